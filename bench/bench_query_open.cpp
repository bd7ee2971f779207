// Loading a whole result into a query against the bare step loop over the same
// statement, cold (first open in a fresh process) and warm (the open repeated), and the
// peak memory of a process that holds the rows.
//   bench_query_open [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const std::string sql = "SELECT *, rowid FROM t";
    const std::vector<bench::Caso> casos = {
        bench::casoBucle("bare", o.path, sql),
        bench::casoBucle("bare-value", o.path, sql, bench::bareValueLoop),
        {"open",
         [&]() -> std::function<void()> {
             auto e = bench::consulta(o.path, QString::fromStdString(sql));
             return [e] {
                 e->q.close();
                 e->q.open();
             };
         }},
    };
    if (bench::hijo(argc, argv, casos))
        return 0;

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "query open (all rows kept) vs bare sqlite3_step loop");
    bench::informarLectura(argc, argv, casos, "open", o.runs);
    return 0;
}
