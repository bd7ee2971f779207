// Execute on a large table as the SQL panel now runs it: the first rows shown at once,
// the rest read in slices between the window's events, rows past the memory budget
// (64 MiB) going to a temporary file. Measured against the bare step loop over the same
// statement, both in this process and in a fresh process per run, alternated:
//   - time from Execute to the first rows painted;
//   - the longest the event loop waits while the rest is read (a 2 ms probe timer);
//   - time until every row is in, as a ratio to each bare loop;
//   - a jump of the grid to the last row and back, painted;
//   - in a fresh process: peak memory with every row reachable (the last one painted).
//   bench_result_stream [--rows N] [--dir DIR] [--runs K] [--slice MS]
#include "bench/BenchUtil.h"
#include "common/Configuracion.h"
#include "common/ResultadoGrande.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"
#include "widgets/EsperaAtendida.h"
#include "widgets/LecturaResultado.h"
#include "widgets/QueryModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace {

struct Corrida {
    double primeras = 0; // Execute to first rows painted, s
    double todas = 0;    // Execute to the last row in, s
    double pausa = 0;    // longest event-loop wait while reading, s
    double salto = 0;    // grid to the last row and back, painted, s
    int filas = 0;
    size_t bytes = 0;
    SqliteQuery::FetchState estado = SqliteQuery::FetchState::Complete;
};

// One Execute, as the window does it, with the grid on screen.
Corrida ejecutar(SqliteQuery &q, DataGrid &grid, LecturaResultado &lector, int rebanadaMs) {
    Corrida c;
    QEventLoop loop;
    QElapsedTimer reloj;
    QElapsedTimer desdeUltimo;
    qint64 pausaNs = 0;
    QTimer sonda;
    sonda.setInterval(2);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        pausaNs = std::max(pausaNs, desdeUltimo.nsecsElapsed());
        desdeUltimo.start();
        if (!q.fetching())
            loop.quit();
    });
    reloj.start();
    q.close();
    q.openFirstRows(rebanadaMs);
    AjustarAnchoColumnas(&grid, 150);
    QCoreApplication::processEvents();
    grid.repaint();
    c.primeras = reloj.nsecsElapsed() / 1e9;
    lector.rebanadaMs = rebanadaMs;
    lector.continuar();
    desdeUltimo.start();
    sonda.start();
    if (q.fetching())
        loop.exec();
    sonda.stop();
    c.todas = reloj.nsecsElapsed() / 1e9;
    c.pausa = pausaNs / 1e9;
    if (q.recordCount() > 0) {
        QElapsedTimer s;
        s.start();
        grid.scrollTo(grid.model()->index(q.recordCount() - 1, 0));
        grid.repaint();
        grid.scrollTo(grid.model()->index(0, 0));
        grid.repaint();
        c.salto = s.nsecsElapsed() / 1e9;
    }
    c.filas = q.recordCount();
    c.bytes = q.rows().memoryUsed();
    c.estado = q.fetchState();
    return c;
}

// The SQL panel's pieces over `sql` on the database at `path`, the grid on screen.
struct Panel {
    Panel(const std::string &path, const char *sql) {
        conn.setDatabase(QString::fromStdString(path));
        conn.connect();
        q.setSQL(QString::fromLatin1(sql));
        // As the window sets a result up with no settings written.
        const Configuracion config;
        q.setMemoryLimit(TechoMemoriaResultado(config, MemoriaFisica()));
        q.setDiskLimit(TechoDiscoResultado(config, EspacioLibre(CarpetaTemporal())), CarpetaTemporal());
        enlazarGrilla(&grid, &model);
        grid.resize(1000, 600);
        grid.show();
        QCoreApplication::processEvents();
    }
    SqliteConnection conn;
    SqliteQuery q{conn};
    DataGrid grid;
    QueryModel model{&q};
    EsperaAtendida espera;
    LecturaResultado lector{&q, &espera};
};

// The peak resident size of this process (its own memory map only: ru_maxrss would carry
// the parent's peak over the exec).
double picoMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return bench::peakRssMiB();
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return bench::peakRssMiB();
}

void imprimir(const char *que, std::vector<double> v, const char *unidad, double escala) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.1f, median %.1f, max %.1f %s\n", que, v.front() * escala, v[v.size() / 2] * escala,
                v.back() * escala, unidad);
}

// A fresh process that runs one Execute and prints its peak memory ("all"), or the bare
// step loop once and its time ("bare").
int hijo(const bench::Opciones &o, const std::string &modo, int rebanadaMs) {
    if (modo == "bare") {
        sqlite3 *db = nullptr;
        sqlite3_open(o.path.c_str(), &db);
        const double t = bench::seconds([&] { bench::bareStepLoop(db, "SELECT * FROM t"); });
        sqlite3_close(db);
        std::printf("%.6f\n", t);
        return 0;
    }
    const double antes = picoMiB();
    Panel panel(o.path, "SELECT * FROM t");
    const double conVentana = picoMiB();
    const Corrida c = ejecutar(panel.q, panel.grid, panel.lector, rebanadaMs);
    std::printf("%s %d %.1f %.1f %.1f %.1f %d %.1f\n", modo.c_str(), c.filas, c.bytes / 1048576.0, antes, conVentana,
                picoMiB(), int(c.estado), panel.q.rows().diskUsed() / 1048576.0);
    return 0;
}

QList<QByteArray> correrHijo(const bench::Opciones &o, int rebanadaMs, const char *modo) {
    QProcess p;
    p.start(QString::fromLocal8Bit("/proc/self/exe"),
            {QStringLiteral("--rows"), QString::number(o.rows), QStringLiteral("--dir"), QString::fromStdString(o.dir),
             QStringLiteral("--slice"), QString::number(rebanadaMs), QStringLiteral("--child"),
             QString::fromLatin1(modo)});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().split(' ');
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv, 5);
    const int rebanadaMs = std::stoi(bench::argValue(argc, argv, "--slice", "15"));
    const std::string modo = bench::argValue(argc, argv, "--child", "");
    if (!modo.empty())
        return hijo(o, modo, rebanadaMs);

    const char *sql = "SELECT * FROM t";
    Panel panel(o.path, sql);
    SqliteQuery &q = panel.q;

    sqlite3 *db = nullptr;
    sqlite3_open(o.path.c_str(), &db);
    bench::bareStepLoop(db, sql); // warms the page cache
    std::vector<double> bare, fresca, primeras, todas, pausas, saltos, ratios, ratiosFresca;
    Corrida ultima;
    bench::cabecera(o, "bench_result_stream");
    for (int i = 0; i < o.runs; ++i) {
        // Alternated, so load on the machine falls on all three alike.
        const QList<QByteArray> f = correrHijo(o, rebanadaMs, "bare");
        const double bf = f.value(0).toDouble();
        const double b = bench::seconds([&] { bench::bareStepLoop(db, sql); });
        ultima = ejecutar(q, panel.grid, panel.lector, rebanadaMs);
        q.close();
        bare.push_back(b);
        fresca.push_back(bf);
        primeras.push_back(ultima.primeras);
        todas.push_back(ultima.todas);
        pausas.push_back(ultima.pausa);
        saltos.push_back(ultima.salto);
        ratios.push_back(ultima.todas / b);
        ratiosFresca.push_back(bf > 0 ? ultima.todas / bf : 0);
        std::printf("run %d: fresh bare %.3f s, bare %.3f s, Execute %.3f s: ratios %.3f, %.3f\n", i + 1, bf, b,
                    ultima.todas, ultima.todas / bf, ultima.todas / b);
    }
    sqlite3_close(db);

    std::printf("rows: %d (%s), slice %d ms, %d runs\n", ultima.filas,
                ultima.estado == SqliteQuery::FetchState::Complete ? "all" : "NOT ALL", rebanadaMs, o.runs);
    imprimir("bare sqlite3_step loop, fresh process", fresca, "s", 1);
    imprimir("bare sqlite3_step loop, this process", bare, "s", 1);
    imprimir("Execute to first rows painted", primeras, "ms (goal <= 50)", 1000);
    imprimir("longest event-loop wait while reading", pausas, "ms (goal <= 100)", 1000);
    imprimir("Execute to last row in", todas, "s", 1);
    imprimir("  ratio to the fresh-process bare loop (per run)", ratiosFresca, "(goal <= 1.2)", 1);
    imprimir("  ratio to the bare loop in this process (per run)", ratios, "", 1);
    imprimir("grid to the last row and back, painted", saltos, "ms (goal <= 50)", 1000);

    // Memory in a fresh process: every row reachable, the last one painted.
    const QList<QByteArray> f = correrHijo(o, rebanadaMs, "all");
    if (f.size() < 8) {
        std::printf("all: the child process failed\n");
    } else {
        std::printf("every row reachable (%s rows, state %s; 0 = all): %.1f MiB in memory, %.1f MiB in the temporary "
                    "file; peak RSS %.1f MiB (goal <= 200; %.1f MiB with the window, before Execute)\n",
                    f[1].constData(), f[6].constData(), f[2].toDouble(), f[7].toDouble(), f[5].toDouble(),
                    f[4].toDouble());
    }
    if (FILE *l = std::fopen("/proc/loadavg", "r")) {
        char carga[64] = {};
        if (std::fgets(carga, sizeof carga, l))
            std::printf("load average at end: %s", carga);
        std::fclose(l);
    }
    return 0;
}
