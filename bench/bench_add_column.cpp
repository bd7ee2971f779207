// Adding a column to a table of a million rows through the table rebuild, against the
// sqlite3 command-line shell running the same statements, in the same transaction, on
// another copy of the same file. Every run starts from fresh copies; the two sides take
// turns going first. The program's memory must stay flat: SQLite copies the rows, none
// pass through the program.
//   bench_add_column [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "common/Estructura.h"
#include "common/Reconstruccion.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <filesystem>

namespace {

// Overwrites the target, so each run rebuilds from an untouched copy of the test table rather than
// from the one the previous run already altered.
void copiar(const std::string &desde, const std::string &hasta) {
    std::filesystem::copy_file(desde, hasta, std::filesystem::copy_options::overwrite_existing);
}

// One run's seconds for each side; the ratio is later taken per run, not from the sums.
struct Corrida {
    double nuestro;
    double shell;
};

} // namespace

// The rebuild plan is built anew each run from the freshly copied file, so both sides always add
// the column to the same starting table.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv, 5);
    if (std::system("sqlite3 -version > /dev/null") != 0) {
        std::printf("the sqlite3 command-line shell is needed (apt-get install sqlite3)\n");
        return 1;
    }
    const std::string nuestro = o.dir + "/bench_add_column_ours.db";
    const std::string shell = o.dir + "/bench_add_column_shell.db";
    const std::string guion = o.dir + "/bench_add_column.sql";

    std::vector<Corrida> corridas;
    // Read once at run 0, before any rebuild; set against the peak at the end, it shows what the
    // rebuilds added to the process's memory.
    double rssAntes = 0;
    for (int run = 0; run < o.runs; ++run) {
        copiar(o.path, nuestro);
        copiar(o.path, shell);
        Corrida c{};

        // A connection per run: the file under it is replaced by the next copy, so it is closed at
        // the end of each run.
        SqliteConnection conn;
        conn.setDatabase(QString::fromStdString(nuestro));
        conn.connect();
        SqliteQuery q(conn);
        QVector<TIndice> indices;
        CargarIndices(q, QStringLiteral("t"), indices);
        const ListaCampos antes = CargarCampos(conn, QStringLiteral("t"), indices);
        // The new field list is the old one plus one TEXT column with a default; Agregar tells the
        // plan this is an added column.
        ListaCampos despues = antes;
        TCampo nuevo;
        nuevo.Nombre = QStringLiteral("added");
        nuevo.Tipo = QStringLiteral("TEXT");
        nuevo.Default = QStringLiteral("none");
        despues.append(nuevo.fila());
        const PlanReconstruccion plan = ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("t"), antes, despues);

        // The shell gets exactly the statements the program runs.
        {
            QFile f(QString::fromStdString(guion));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QTextStream s(&f);
            s << "BEGIN TRANSACTION;\n";
            for (const QString &sql : SentenciasReconstruccion(plan))
                s << sql << ";\n";
            s << "COMMIT;\n";
        }
        const std::string cmd = "sqlite3 '" + shell + "' < '" + guion + "'";
        auto correrShell = [&] {
            c.shell = bench::seconds([&] {
                if (std::system(cmd.c_str()) != 0)
                    std::printf("sqlite3 failed\n");
            });
        };
        auto correrNuestro = [&] {
            c.nuestro = bench::seconds([&] {
                const ResultadoReconstruccion r = EjecutarReconstruccion(conn, q, plan);
                if (!r.hecho)
                    std::printf("rebuild failed: %s\n", r.error.toUtf8().constData());
            });
        };
        if (run == 0)
            rssAntes = bench::peakRssMiB();
        // Even runs put the program first and odd runs the shell, so whatever the first side warms
        // or loads falls on each side in turn.
        if (run % 2 == 0) {
            correrNuestro();
            correrShell();
        } else {
            correrShell();
            correrNuestro();
        }
        corridas.push_back(c);
        conn.disconnect();
        std::printf("run %d: program %.3f s, sqlite3 %.3f s, ratio %.3f\n", run + 1, c.nuestro, c.shell,
                    c.nuestro / c.shell);
    }
    std::remove(nuestro.c_str());
    std::remove(shell.c_str());
    std::remove(guion.c_str());

    // A run's ratio is its own pair of times, e.g. 2.2 s / 2.0 s gives 1.10, the goal's edge.
    std::vector<double> ratios, nuestros, shells;
    for (const Corrida &c : corridas) {
        ratios.push_back(c.nuestro / c.shell);
        nuestros.push_back(c.nuestro);
        shells.push_back(c.shell);
    }
    auto resumen = [](const char *que, std::vector<double> v, const char *unidad) {
        std::sort(v.begin(), v.end());
        std::printf("%s: min %.3f%s, median %.3f%s, max %.3f%s\n", que, v.front(), unidad, bench::median(v), unidad,
                    v.back(), unidad);
    };
    std::printf("rows: %d, runs: %d\n", o.rows, o.runs);
    resumen("program", nuestros, " s");
    resumen("sqlite3", shells, " s");
    resumen("ratio program/sqlite3 (goal <= 1.1)", ratios, "");
    // getrusage's peak only grows, so the second figure is the highest the process reached over
    // every run; if it equals the first, the rebuilds added nothing.
    std::printf("peak RSS: %.1f MiB before the first rebuild, %.1f MiB after the last\n", rssAntes,
                bench::peakRssMiB());
    return 0;
}
