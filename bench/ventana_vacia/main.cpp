// bench_startup's baseline: a bare Qt window of the main window's size and title, built
// in this tree with the same Qt libraries, nothing else. Prints its peak memory once the
// window is first painted and ends (bench/PrimeraPintura.h).
#include "bench/PrimeraPintura.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
    bench::fases().main = bench::msDesdeInicio();
    QApplication app(argc, argv);
    bench::fases().aplicacion = bench::msDesdeInicio();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Tarnwick"));
    w.resize(669, 566);
    bench::fases().ventana = bench::msDesdeInicio();
    bench::AlPrimerPintado fin(&w);
    w.show();
    return app.exec();
}
