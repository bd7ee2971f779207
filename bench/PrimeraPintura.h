// The moment a window is first on screen, for the start-up bench and its bare window
// (bench_startup, ventana_vacia/main.cpp): Qt only, so the bare window links nothing
// else.
#pragma once

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace bench {

// Milliseconds since the moment the parent put in TARNWICK_BENCH_T0 (CLOCK_MONOTONIC
// nanoseconds) just before it started this process; -1 without it.
inline double msDesdeInicio() {
    const QByteArray t0 = qgetenv("TARNWICK_BENCH_T0");
    if (t0.isEmpty())
        return -1;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double(ts.tv_sec) * 1e9 + double(ts.tv_nsec) - t0.toDouble()) / 1e6;
}

// Where start-up stands: main entered, the application object made, the window made,
// the window painted (milliseconds from the process's start).
struct Fases {
    double main = -1, aplicacion = -1, ventana = -1;
};
inline Fases &fases() {
    static Fases f;
    return f;
}

// The process's peak resident size in MiB (VmHWM: its own, whatever the parent's was).
inline double picoResidenteMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Once `w` has painted for the first time, and the events of that paint are handled (the
// frame is then on screen), prints the peak memory and ends the process at once: the
// bench times start-up, not closing. The parent times from starting the process to this
// line.
class AlPrimerPintado : public QObject {
public:
    explicit AlPrimerPintado(QWidget *w) : QObject(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && !visto_) {
            visto_ = true;
            QTimer::singleShot(0, [] {
                const Fases &f = fases();
                std::printf("%.2f %.2f %.2f %.2f %.2f\n", picoResidenteMiB(), f.main, f.aplicacion, f.ventana,
                            msDesdeInicio());
                std::fflush(stdout);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    bool visto_ = false;
};

} // namespace bench
