// "Save as Text", "Save as XML" and "Save as HTML" of a large result that is already
// open, against the sqlite3 command-line shell writing the same rows as CSV with ";".
//   bench_result_export [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "common/ResultWriter.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const int runs = o.runs;
    const std::string dir = o.dir;
    const std::string path = o.path;
    const char *sql = "SELECT * FROM t";
    const std::string cliOut = dir + "/bench_export_cli.csv";
    const std::string cmd = "sqlite3 -csv -separator ';' '" + path + "' \"" + sql + "\" > '" + cliOut + "'";

    if (std::system("sqlite3 -version > /dev/null") != 0) {
        std::printf("the sqlite3 command-line shell is needed (apt-get install sqlite3)\n");
        return 1;
    }
    std::system(cmd.c_str()); // warm the page cache
    const double cli = bench::medianOf(runs, [&] {
        if (std::system(cmd.c_str()) != 0) std::printf("sqlite3 failed\n");
    });

    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    SqliteQuery q(conn);
    q.setSQL(QString::fromLatin1(sql));
    q.open();
    ResultWriter writer;

    std::printf("rows: %d\n", q.recordCount());
    std::printf("sqlite3 -csv -separator ';': %.3f s (median of %d), %.1f MiB\n", cli, runs,
                QFileInfo(QString::fromStdString(cliOut)).size() / 1048576.0);
    struct Layout { const char *tipo; const char *ext; double goal; };
    for (const Layout &l : {Layout{"textfile", "txt", 1.0}, Layout{"xmlfile", "xml", 1.5},
                            Layout{"htmlfile", "html", 1.5}}) {
        const QString out = QString::fromStdString(dir) + QStringLiteral("/bench_export.") + QLatin1String(l.ext);
        writer.OutputType = QString::fromLatin1(l.tipo);
        const double t = bench::medianOf(runs, [&] { writer.Guardar(q, out); });
        std::printf("save as %-4s: %.3f s (median of %d), %.1f MiB, ratio %.2f (goal <= %.1f)\n", l.ext, t, runs,
                    QFileInfo(out).size() / 1048576.0, t / cli, l.goal);
        QFile::remove(out);
    }
    std::remove(cliOut.c_str());
    std::printf("peak RSS: %.1f MiB\n", bench::peakRssMiB());
    return 0;
}
