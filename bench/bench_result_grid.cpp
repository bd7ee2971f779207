// From "Execute" to rows on screen: opening a large SELECT into the result query with
// its model and grid attached, and painting the grid, against the bare step loop over
// the same statement. Also the peak memory and the time to jump to the last row.
//   bench_result_grid [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

#include <QApplication>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const int runs = o.runs;
    const std::string path = o.path;
    const char *sql = "SELECT * FROM t";
    const double bare = bench::bareLoopMedians(path, runs, {{sql, 1}}).at(0);
    const double rssBefore = bench::peakRssMiB();

    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    SqliteQuery q(conn);
    DataGrid grid;
    q.afterOpen = [&] { AjustarAnchoColumnas(&grid, 150); };
    QueryModel model(&q);
    enlazarGrilla(&grid, &model);
    grid.resize(1000, 600);
    grid.show();
    QCoreApplication::processEvents();
    q.setSQL(QString::fromLatin1(sql));

    // What the Execute button does with a result already on screen: close it, open the
    // new one, and the grid paints its first page.
    const double shown = bench::medianOf(runs, [&] {
        q.close();
        q.open();
        QCoreApplication::processEvents();
        grid.repaint();
    });
    const int last = q.recordCount() - 1;
    std::vector<double> jumps;
    for (int i = 0; i < runs; ++i) {
        jumps.push_back(bench::seconds([&] {
            q.last();
            grid.repaint();
        }));
        jumps.push_back(bench::seconds([&] {
            q.first();
            grid.repaint();
        }));
    }
    const double scrollBar = bench::seconds([&] {
        grid.scrollToBottom();
        grid.repaint();
    });

    std::printf("rows: %d, columns: %d, grid rows: %d, current row after last(): %d\n", q.recordCount(),
                q.fieldCount(), model.rowCount(), last);
    std::printf("bare sqlite3_step loop: %.3f s (median of %d)\n", bare, runs);
    std::printf("execute to rows shown (close, open, model reset, paint): %.3f s (median of %d)\n", shown, runs);
    std::printf("ratio: %.2f (goal <= 2.5)\n", shown / bare);
    std::printf("jump to last/first row and repaint: %.2f ms (median); scroll bar to bottom: %.2f ms\n",
                bench::median(jumps) * 1000.0, scrollBar * 1000.0);
    std::printf("peak RSS: %.1f MiB (before opening: %.1f MiB; goal <= 200)\n", bench::peakRssMiB(), rssBefore);
    return 0;
}
