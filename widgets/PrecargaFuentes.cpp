#include "widgets/PrecargaFuentes.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

PrecargaFuentes::PrecargaFuentes() {
    try {
        // FcInit loads the default configuration once per process; Qt's font database
        // calls it again and then finds it loaded.
        hilo_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
    }
}

PrecargaFuentes::~PrecargaFuentes() { esperar(); }

void PrecargaFuentes::esperar() {
    if (hilo_.joinable())
        hilo_.join();
}
