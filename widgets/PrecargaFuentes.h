// The system's font configuration read on a second thread while the program makes its
// application object: reading it (fontconfig's files, some milliseconds) would otherwise
// happen on the window's thread when the window first measures a text. The window waits
// for it before it is made, so Qt finds the configuration ready and never reads it twice.
#pragma once

#include <thread>

class PrecargaFuentes {
public:
    // Starts the read; without a thread to spare it is left to Qt, as before.
    PrecargaFuentes();
    ~PrecargaFuentes();
    PrecargaFuentes(const PrecargaFuentes &) = delete;
    PrecargaFuentes &operator=(const PrecargaFuentes &) = delete;

    // Returns once the configuration is read.
    void esperar();

private:
    std::thread hilo_;
};
