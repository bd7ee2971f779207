// Opening a table in the table data set against the bare step loop over the same SELECT:
// the whole table (row limit 0), cold (first open in a fresh process) and warm (the open
// repeated), and the first 1,000 rows (what a click on a table does with the default row
// limit), warm. Also the peak memory of a process that holds every row.
//   bench_table_open [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"

#include <QCoreApplication>

namespace {

bench::Caso casoTabla(const std::string &nombre, const std::string &path, int limite, int veces) {
    return {nombre, [path, limite, veces]() -> std::function<void()> {
                struct Estado {
                    SqliteConnection conn;
                    TableData td{conn};
                };
                auto e = std::make_shared<Estado>();
                e->conn.setDatabase(QString::fromStdString(path));
                e->conn.connect();
                e->td.setTableName(QStringLiteral("t"));
                e->td.setMaxRecords(limite);
                return [e, veces] {
                    for (int i = 0; i < veces; ++i) {
                        e->td.close();
                        e->td.open();
                    }
                };
            }};
}

// The bare loop `veces` times over a statement too quick to time alone.
bench::Caso casoBucleVeces(const std::string &nombre, const std::string &path, const std::string &sql, int veces) {
    bench::Caso c = bench::casoBucle(nombre, path, sql);
    auto preparar = c.preparar;
    c.preparar = [preparar, veces]() -> std::function<void()> {
        auto paso = preparar();
        return [paso, veces] {
            for (int i = 0; i < veces; ++i) paso();
        };
    };
    return c;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const std::vector<bench::Caso> casos = {
        bench::casoBucle("bare", o.path, "SELECT *, rowid AS rowid FROM \"t\""),
        bench::casoBucle("bare-value", o.path, "SELECT *, rowid AS rowid FROM \"t\"", bench::bareValueLoop),
        casoTabla("open", o.path, 0, 1),
        casoBucleVeces("bare1000x20", o.path, "SELECT *, rowid AS rowid FROM \"t\" LIMIT 1000", 20),
        casoTabla("open1000x20", o.path, 1000, 20),
    };
    if (bench::hijo(argc, argv, casos))
        return 0;

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "table data open of all rows vs bare sqlite3_step loop");
    bench::informarLectura(argc, argv, casos, "open", o.runs);

    std::printf("table data open with row limit 1000 (times for 20 opens)\n");
    auto mil = bench::tibios(casos, {"bare1000x20", "open1000x20"}, o.runs);
    bench::informar("warm", "bare1000x20", "open1000x20", mil, 0);
    std::printf("  one open: %.2f ms median (goal <= 20 ms)\n", bench::serie(mil["open1000x20"].t).med / 20 * 1000);
    return 0;
}
