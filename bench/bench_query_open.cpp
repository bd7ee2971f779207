// Loading a whole result into a query against the bare step loop over the same
// statement, and the memory the kept rows cost.
//   bench_query_open [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rows = std::stoi(bench::argValue(argc, argv, "--rows", "1000000"));
    const int runs = std::max(3, std::stoi(bench::argValue(argc, argv, "--runs", "3")));
    const std::string dir = bench::argValue(argc, argv, "--dir", "/tmp");
    const std::string path = bench::ensureDatabase(dir, rows);
    const char *sql = "SELECT *, rowid FROM t";

    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    bench::bareStepLoop(db, sql); // warm the page cache
    const double bare = bench::medianOf(runs, [&] { bench::bareStepLoop(db, sql); });
    sqlite3_close(db);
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
