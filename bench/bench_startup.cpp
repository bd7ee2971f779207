// Start-up: from starting the program's process to its main window first painted,
// against a bare Qt window (bench_startup_bare, built beside this with the same Qt) and
// against the text floor (bench_startup_texto: a plain window that shows the same texts
// in the same fonts as the program's first frame, so it pays for fonts as the program
// must), each a fresh process per run, alternated (the order changes every run, through
// all six orders), after one untimed start of each so all find the libraries in the page
// cache. Prints per run the times and their ratios, the peak resident memory of each at
// that moment and its ratios; then min/median/max and the load.
//   bench_startup [--runs K] [--dir DIR]
// The window system is the one the environment gives (QT_QPA_PLATFORM, DISPLAY): run it
// under `xvfb-run -a` for X11; with neither set it uses Qt's offscreen platform. DIR holds
// the settings folder the program starts with (empty, as at a first start).
#include "app/UFPrincipal.h"
#include "bench/PrimeraPintura.h"
#include "common/LineaComandos.h"
#include "widgets/Comandos.h"
#include "widgets/PrecargaFuentes.h"
#include "widgets/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::string valor(int argc, char **argv, const std::string &nombre, const std::string &omision) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == nombre)
            return argv[i + 1];
    return omision;
}

// The program as main.cpp starts it with no arguments, ended at its first paint.
int programa(int argc, char **argv) {
    PrecargaFuentes fuentes;
    TarnwickApp app(argc, argv);
    bench::fases().aplicacion = bench::msDesdeInicio();
    QtPrompts prompts;
    establecerPrompts(&prompts);
    fuentes.esperar();
    TFPrincipal w{LineaComandos()};
    bench::fases().ventana = bench::msDesdeInicio();
    bench::AlPrimerPintado fin(&w);
    w.show();
    return app.exec();
}

struct Medida {
    double ms = 0;
    double mib = 0;
    // As the child saw them: main entered, application made, window made.
    double main = 0, aplicacion = 0, ventana = 0;
    bool ok = false;
};

Medida arrancar(const QString &exe, const QStringList &args, QProcessEnvironment env) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer reloj;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    env.insert(QStringLiteral("TARNWICK_BENCH_T0"), QString::number(double(ts.tv_sec) * 1e9 + double(ts.tv_nsec), 'f', 0));
    p.setProcessEnvironment(env);
    reloj.start();
    p.start(exe, args);
    Medida m;
    if (p.waitForReadyRead(60000)) {
        m.ms = reloj.nsecsElapsed() / 1e6;
        p.waitForFinished(60000);
        const QList<QByteArray> campos = p.readAllStandardOutput().trimmed().split(' ');
        bool ok = campos.size() == 5;
        m.mib = campos.value(0).toDouble(&ok);
        m.main = campos.value(1).toDouble();
        m.aplicacion = campos.value(2).toDouble();
        m.ventana = campos.value(3).toDouble();
        m.ok = ok && p.exitCode() == 0;
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return m;
}

void imprimir(const char *que, std::vector<double> v, const char *unidad) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.2f, median %.2f, max %.2f%s%s\n", que, v.front(), v[v.size() / 2], v.back(),
                *unidad ? " " : "", unidad);
}

std::string carga() {
    char linea[128] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(linea, sizeof linea, f))
            linea[0] = 0;
        std::fclose(f);
    }
    std::string s(linea);
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

} // namespace

int main(int argc, char **argv) {
    bench::fases().main = bench::msDesdeInicio();
    if (valor(argc, argv, "--child", "") == "app")
        return programa(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = std::max(3, std::stoi(valor(argc, argv, "--runs", "10")));
    const QString dir = QString::fromStdString(valor(argc, argv, "--dir", "/tmp/bench_startup"));
    const QString casa = dir + QStringLiteral("/home");
    QDir().mkpath(casa + QStringLiteral("/.config"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), casa);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), casa + QStringLiteral("/.config"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString plataforma = env.contains(QStringLiteral("QT_QPA_PLATFORM"))
                                   ? env.value(QStringLiteral("QT_QPA_PLATFORM"))
                                   : QStringLiteral("default (DISPLAY %1)").arg(env.value(QStringLiteral("DISPLAY")));

    const QString propio = QCoreApplication::applicationFilePath();
    const QString desnudo = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare");
    const QString texto = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_texto");
    const QStringList argsApp{QStringLiteral("--child"), QStringLiteral("app")};

    std::printf("bench_startup — process start to the first painted main window vs a bare Qt window; %d runs "
                "each, alternated; platform %s\n",
                runs, qPrintable(plataforma));
    std::printf("load average at start: %s on %d cores\n", carga().c_str(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("text floor: a plain window showing the program's first-frame texts in its fonts (%s)\n",
                qPrintable(texto));
    if (!arrancar(desnudo, {}, env).ok || !arrancar(texto, {}, env).ok || !arrancar(propio, argsApp, env).ok) {
        std::printf("a start failed (are %s and %s built?)\n", qPrintable(desnudo), qPrintable(texto));
        return 1;
    }
    // The six orders of bare (0), program (1) and text floor (2), one per run in turn.
    static const int ordenes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    std::vector<double> tb, ta, rt, mb, ma, rm;
    std::vector<double> tt, mt, rtt, rmt, rtb, rmb;
    for (int i = 0; i < runs; ++i) {
        Medida b, a, t;
        for (int quien : ordenes[i % 6]) {
            if (quien == 0)
                b = arrancar(desnudo, {}, env);
            else if (quien == 1)
                a = arrancar(propio, argsApp, env);
            else
                t = arrancar(texto, {}, env);
        }
        if (!a.ok || !b.ok || !t.ok) {
            std::printf("run %d: a start failed\n", i + 1);
            return 1;
        }
        tb.push_back(b.ms);
        ta.push_back(a.ms);
        rt.push_back(a.ms / b.ms);
        mb.push_back(b.mib);
        ma.push_back(a.mib);
        rm.push_back(a.mib / b.mib);
        std::printf("run %d: bare %.1f ms %.1f MiB, program %.1f ms %.1f MiB: ratios time %.2f, memory %.2f\n", i + 1,
                    b.ms, b.mib, a.ms, a.mib, a.ms / b.ms, a.mib / b.mib);
        std::printf("  main / application / window made (ms): bare %.1f / %.1f / %.1f, program %.1f / %.1f / %.1f\n",
                    b.main, b.aplicacion, b.ventana, a.main, a.aplicacion, a.ventana);
        tt.push_back(t.ms);
        mt.push_back(t.mib);
        rtt.push_back(a.ms / t.ms);
        rmt.push_back(a.mib / t.mib);
        rtb.push_back(t.ms / b.ms);
        rmb.push_back(t.mib / b.mib);
        std::printf("  text floor %.1f ms %.1f MiB (main / application / window made %.1f / %.1f / %.1f): program / "
                    "text floor ratios time %.2f, memory %.2f\n",
                    t.ms, t.mib, t.main, t.aplicacion, t.ventana, a.ms / t.ms, a.mib / t.mib);
    }
    imprimir("bare window, start to first paint", tb, "ms");
    imprimir("program, start to first paint", ta, "ms");
    imprimir("  time ratio (per run)", rt, "(goal <= 1.3)");
    imprimir("bare window, peak RSS", mb, "MiB");
    imprimir("program, peak RSS", ma, "MiB");
    imprimir("  memory ratio (per run)", rm, "(goal <= 1.3)");
    imprimir("text floor, start to first paint", tt, "ms");
    imprimir("text floor, peak RSS", mt, "MiB");
    imprimir("  program / text floor, time ratio (per run)", rtt, "");
    imprimir("  program / text floor, memory ratio (per run)", rmt, "");
    imprimir("  text floor / bare window, time ratio (per run)", rtb, "");
    imprimir("  text floor / bare window, memory ratio (per run)", rmb, "");
    std::printf("load average at end: %s\n", carga().c_str());
    return 0;
}
