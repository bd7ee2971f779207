// Execute on a large table as the SQL panel now runs it: the first rows shown at once,
// the rest read in slices between the window's events. Measured against the bare step
// loop over the same statement in the same process:
//   - time from Execute to the first rows painted;
//   - the longest the event loop waits while the rest is read (a 2 ms probe timer);
//   - time until every row is in, as a ratio to the bare loop;
//   - in fresh processes: peak memory with every row kept, against the rows' compact
//     size, and peak memory under a 256 MiB ceiling.
//   bench_result_stream [--rows N] [--dir DIR] [--runs K] [--slice MS]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"
#include "widgets/EsperaAtendida.h"
#include "widgets/LecturaResultado.h"
#include "widgets/QueryModel.h"

#include <QApplication>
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

// A fresh process that runs one Execute and prints its peak memory.
int hijo(const bench::Opciones &o, const std::string &modo, int rebanadaMs) {
    const double antes = picoMiB();
    Panel panel(o.path, "SELECT * FROM t");
    if (modo == "cap")
        panel.q.setMemoryLimit(size_t(256) << 20);
    const double conVentana = picoMiB();
    const Corrida c = ejecutar(panel.q, panel.grid, panel.lector, rebanadaMs);
    std::printf("%s %d %.1f %.1f %.1f %.1f %d\n", modo.c_str(), c.filas, c.bytes / 1048576.0, antes, conVentana,
                picoMiB(), int(c.estado));
    return 0;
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
    std::vector<double> bare, primeras, todas, pausas, ratios;
    Corrida ultima;
    for (int i = 0; i < o.runs; ++i) {
        // Alternated, so load on the machine falls on both sides alike.
        const double b = bench::seconds([&] { bench::bareStepLoop(db, sql); });
        ultima = ejecutar(q, panel.grid, panel.lector, rebanadaMs);
        q.close();
        bare.push_back(b);
        primeras.push_back(ultima.primeras);
        todas.push_back(ultima.todas);
        pausas.push_back(ultima.pausa);
        ratios.push_back(ultima.todas / b);
    }
    sqlite3_close(db);

    std::printf("rows: %d (%s), slice %d ms, %d runs\n", ultima.filas,
                ultima.estado == SqliteQuery::FetchState::Complete ? "all" : "NOT ALL", rebanadaMs, o.runs);
    imprimir("bare sqlite3_step loop", bare, "s", 1);
    imprimir("Execute to first rows painted", primeras, "ms (goal <= 100)", 1000);
    imprimir("longest event-loop wait while reading", pausas, "ms (goal <= 100)", 1000);
    imprimir("Execute to last row in", todas, "s", 1);
    imprimir("  ratio to the bare loop (per run)", ratios, "(goal <= 2.5)", 1);

    // Memory, each in a fresh process: every row kept, and under a 256 MiB ceiling.
    for (const char *m : {"all", "cap"}) {
        QProcess p;
        p.start(QString::fromLocal8Bit("/proc/self/exe"),
                {QStringLiteral("--rows"), QString::number(o.rows), QStringLiteral("--dir"),
                 QString::fromStdString(o.dir), QStringLiteral("--slice"), QString::number(rebanadaMs),
                 QStringLiteral("--child"), QString::fromLatin1(m)});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() < 7) {
            std::printf("%s: the child process failed\n", m);
            continue;
        }
        const double compact = f[2].toDouble(), antes = f[3].toDouble(), ventana = f[4].toDouble(),
                     pico = f[5].toDouble();
        if (std::string(m) == "all")
            std::printf("every row kept (%s rows, state %s; 0 = all): rows' compact size %.1f MiB; peak RSS %.1f MiB "
                        "(%.1f MiB with the window, before Execute); peak / compact %.3f, "
                        "(peak - before) / compact %.3f (goal <= 1.15)\n",
                        f[1].constData(), f[6].constData(), compact, pico, ventana, pico / compact,
                        (pico - ventana) / compact);
        else
            std::printf("256 MiB ceiling: %s rows kept (state %s), %.1f MiB; peak RSS %.1f MiB (goal <= 350)\n",
                        f[1].constData(), f[6].constData(), compact, pico);
        (void)antes;
    }
    return 0;
}
