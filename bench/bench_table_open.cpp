// Opening a table in the table data set: the first 1,000 rows of a large table (what a
// click on a table does with the default row limit) and the whole table, against the
// bare step loop over the same SELECT, and the memory the kept rows cost.
//   bench_table_open [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv, 5);
    const int runs = o.runs;
    const std::string path = o.path;
    const char *sqlAll = "SELECT *, rowid AS rowid FROM \"t\"";
    const char *sql1000 = "SELECT *, rowid AS rowid FROM \"t\" LIMIT 1000";
    const std::vector<double> bare = bench::bareLoopMedians(path, runs, {{sqlAll, 1}, {sql1000, 10}});
    const double bareAll = bare.at(0), bare1000 = bare.at(1);
    const double rssBefore = bench::peakRssMiB();

    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    TableData td(conn);
    td.setTableName(QStringLiteral("t"));

    td.setMaxRecords(1000);
    const double ours1000 = bench::medianOf(runs * 10, [&] {
        td.close();
        td.open();
    });
    const int rows1000 = td.recordCount();

    td.setMaxRecords(0);
    size_t rowBytes = 0;
    const double oursAll = bench::medianOf(runs, [&] {
        td.close();
        td.open();
        rowBytes = td.rows().memoryUsed();
    });

    std::printf("table rows: %d\n", o.rows);
    std::printf("open with limit 1000 (%d rows): %.2f ms (goal <= 20 ms); bare step loop %.2f ms; ratio %.2f\n",
                rows1000, ours1000 * 1000, bare1000 * 1000, ours1000 / bare1000);
    std::printf("open all (%d rows): %.3f s; bare step loop %.3f s; ratio %.2f (goal <= 2.5)\n",
                td.recordCount(), oursAll, bareAll, oursAll / bareAll);
    std::printf("rows in memory: %.1f MiB; peak RSS: %.1f MiB (before opening: %.1f MiB; goal <= 200)\n",
                rowBytes / 1048576.0, bench::peakRssMiB(), rssBefore);
    return 0;
}
