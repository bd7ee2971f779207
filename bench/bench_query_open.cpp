// Loading a whole result into a query against the bare step loop over the same
// statement, and the memory the kept rows cost.
//   bench_query_open [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const int runs = o.runs;
    const std::string path = o.path;
    const char *sql = "SELECT *, rowid FROM t";
    const double bare = bench::bareLoopMedians(path, runs, {{sql, 1}}).at(0);
    const double rssBefore = bench::peakRssMiB();

    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    SqliteQuery q(conn);
    q.setSQL(QString::fromLatin1(sql));
    size_t rowBytes = 0;
    const double ours = bench::medianOf(runs, [&] {
        q.close();
        q.open();
        rowBytes = q.rows().memoryUsed();
    });
    std::printf("rows: %d\n", q.recordCount());
    std::printf("bare sqlite3_step loop: %.3f s (median of %d)\n", bare, runs);
    std::printf("query open (all rows kept): %.3f s (median of %d)\n", ours, runs);
    std::printf("ratio: %.2f (goal <= 2.5)\n", ours / bare);
    std::printf("rows in memory: %.1f MiB; peak RSS: %.1f MiB (before opening: %.1f MiB; goal <= 200)\n",
                rowBytes / 1048576.0, bench::peakRssMiB(), rssBefore);
    return 0;
}
