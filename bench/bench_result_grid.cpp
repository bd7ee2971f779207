// From "Execute" to rows on screen: opening a large SELECT into the result query with its
// model and grid attached, and painting the grid, against the bare step loop over the
// same statement, cold (first open in a fresh process) and warm (repeated). Also the
// time to jump to the last row and back, and the peak memory.
//   bench_result_grid [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

#include <QApplication>

namespace {

struct Pantalla {
    SqliteConnection conn;
    SqliteQuery q{conn};
    DataGrid grid;
    std::unique_ptr<QueryModel> model;

    explicit Pantalla(const std::string &path) {
        // Set before the model is made, which runs it after its own reset.
        q.afterOpen = [this] { AjustarAnchoColumnas(&grid, 150); };
        model = std::make_unique<QueryModel>(&q);
        enlazarGrilla(&grid, model.get());
        grid.resize(1000, 600);
        grid.show();
        QCoreApplication::processEvents();
        conn.setDatabase(QString::fromStdString(path));
        conn.connect();
        q.setSQL(QStringLiteral("SELECT * FROM t"));
    }
    ~Pantalla() { q.close(); }
    // What the Execute button does with a result already on screen: close it, open the
    // new one, and the grid paints its first page.
    void ejecutar() {
        q.close();
        q.open();
        QCoreApplication::processEvents();
        grid.repaint();
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const std::vector<bench::Caso> casos = {
        bench::casoBucle("bare", o.path, "SELECT * FROM t"),
        bench::casoBucle("bare-value", o.path, "SELECT * FROM t", bench::bareValueLoop),
        {"shown",
         [&]() -> std::function<void()> {
             auto p = std::make_shared<Pantalla>(o.path);
             return [p] { p->ejecutar(); };
         }},
    };
    if (bench::hijo(argc, argv, casos))
        return 0;

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "Execute to rows shown (close, open, model reset, paint) vs bare sqlite3_step loop");
    bench::informarLectura(argc, argv, casos, "shown", o.runs);

    Pantalla p(o.path);
    p.ejecutar();
    std::vector<double> saltos;
    for (int i = 0; i < o.runs; ++i) {
        saltos.push_back(bench::seconds([&] {
            p.q.last();
            p.grid.repaint();
        }));
        saltos.push_back(bench::seconds([&] {
            p.q.first();
            p.grid.repaint();
        }));
    }
    const bench::Serie s = bench::serie(saltos);
    std::printf("jump to last/first row and repaint: %.2f/%.2f/%.2f ms\n", s.min * 1000, s.med * 1000, s.max * 1000);
    return 0;
}
