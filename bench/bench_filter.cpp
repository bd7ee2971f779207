// The Table Data filters against the bare step loop over the same SQL with the same values
// bound and the same LIMIT: `=v` on the indexed integer and text columns and `v*` on the
// indexed text column (first 1,000 rows; goal: within 1.2x and at most 50 ms), a contains
// filter on an unindexed column (first 1,000 matching rows; goal 1.2x), and how long the
// contains read keeps the event loop waiting between two calls of its watcher (goal at
// most 100 ms). Warm runs in one process, alternating, plus cold ones (a fresh process per
// run) for the contains filter. Also the filtered count's time, which the rows never wait
// for. The test table gets an index on qty and on name the first time.
//   bench_filter [--rows N] [--dir DIR] [--runs K]      (default 10,000,000 rows)
#include "bench/BenchUtil.h"
#include "data/CuentaFiltrada.h"
#include "data/FiltroTabla.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

const std::vector<ColumnaFiltro> kColumnas = {{"id", "INTEGER"}, {"name", "VARCHAR(30)"}, {"price", "REAL"},
                                              {"qty", "INTEGER"},  {"note", "TEXT"},        {"code", "INTEGER"}};

struct Filtro {
    const char *nombre;
    const char *columna;
    const char *texto;
    bool indexado;
};
const Filtro kFiltros[] = {
    {"eq-int", "qty", "=4242", true},
    {"eq-text", "name", "=customer-0000012345", true},
    {"prefix", "name", "customer-00001*", true},
    {"contains", "note", "order 0000", false},
};

FiltrosTabla filtrosDe(const Filtro &f) {
    FiltrosTabla t;
    t.columnas[QString::fromUtf8(f.columna)] = QString::fromUtf8(f.texto);
    return t;
}

// What TableData runs for the filter (its first statement), and the values it binds.
ConsultaFiltrada consultaDe(const Filtro &f) { return ConstruirFiltro(filtrosDe(f), kColumnas, QStringLiteral("rowid")); }
std::string sqlDe(const Filtro &f) {
    const ConsultaFiltrada c = consultaDe(f);
    return (QStringLiteral("SELECT *, rowid AS rowid FROM \"t\" ") + c.donde + QStringLiteral(" LIMIT 1000"))
        .toStdString();
}

// What the bare loop read, kept so the compiler cannot drop the loop.
volatile long long gSumidero = 0;

bench::Caso casoBare(const Filtro &f, const std::string &path) {
    return {std::string("bare-") + f.nombre, [path, f]() -> std::function<void()> {
                sqlite3 *db = nullptr;
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
                RegistrarRegexp(db);
                std::shared_ptr<sqlite3> h(db, sqlite3_close);
                const std::string sql = sqlDe(f);
                const ConsultaFiltrada c = consultaDe(f);
                return [h, sql, c] {
                    sqlite3_stmt *st = nullptr;
                    sqlite3_prepare_v2(h.get(), sql.c_str(), -1, &st, nullptr);
                    EnlazarParametros(st, c.parametros);
                    long long s = 0;
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        const int n = sqlite3_column_count(st);
                        for (int i = 0; i < n; ++i) {
                            sqlite3_value *v = sqlite3_column_value(st, i);
                            const int t = sqlite3_value_type(v);
                            if (t == SQLITE_TEXT || t == SQLITE_BLOB) s += sqlite3_value_bytes(v);
                            else s += sqlite3_value_int64(v);
                        }
                    }
                    sqlite3_finalize(st);
                    gSumidero = s;
                };
            }};
}

// The longest wait of the event loop in the last read, in seconds.
double gMaxEspera = 0;

bench::Caso casoTabla(const Filtro &f, const std::string &path) {
    return {std::string("open-") + f.nombre, [path, f]() -> std::function<void()> {
                struct Estado {
                    SqliteConnection conn;
                    TableData td{conn};
                    QElapsedTimer reloj;
                    qint64 ultimo = 0;
                    qint64 maximo = 0;
                };
                auto e = std::make_shared<Estado>();
                e->conn.setDatabase(QString::fromStdString(path));
                e->conn.connect();
                e->td.setTableName(QStringLiteral("t"));
                e->td.setMaxRecords(1000);
                e->td.setFiltros(filtrosDe(f));
                // The window's watcher, which here only notes how long it was kept waiting.
                e->td.mientrasLee = [p = e.get()] {
                    const qint64 ahora = p->reloj.nsecsElapsed();
                    p->maximo = std::max(p->maximo, ahora - p->ultimo);
                    p->ultimo = ahora;
                    return false;
                };
                return [e] {
                    e->td.close();
                    e->reloj.start();
                    e->ultimo = 0;
                    e->maximo = 0;
                    e->td.open();
                    const qint64 fin = e->reloj.nsecsElapsed();
                    e->maximo = std::max(e->maximo, fin - e->ultimo);
                    gMaxEspera = std::max(gMaxEspera, e->maximo / 1e9);
                };
            }};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    bool conFilas = false;
    for (int i = 0; i < argc; ++i)
        conFilas = conFilas || std::string(argv[i]) == "--rows";
    std::string diez = "--rows", diezN = "10000000";
    if (!conFilas) {
        args.push_back(diez.data());
        args.push_back(diezN.data());
    }
    int n = int(args.size());
    const bench::Opciones o = bench::opciones(n, args.data());
    {
        sqlite3 *db = nullptr;
        sqlite3_open(o.path.c_str(), &db);
        sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS t_qty ON t(qty); CREATE INDEX IF NOT EXISTS t_name ON t(name);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::vector<bench::Caso> casos;
    for (const Filtro &f : kFiltros) {
        casos.push_back(casoBare(f, o.path));
        casos.push_back(casoTabla(f, o.path));
    }
    if (bench::hijo(n, args.data(), casos))
        return 0;

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "Table Data filters vs bare sqlite3_step loop over the same SQL, LIMIT 1000");
    for (const Filtro &f : kFiltros) {
        const std::string b = std::string("bare-") + f.nombre, t = std::string("open-") + f.nombre;
        std::printf("%s: %s %s  (%s)\n", f.nombre, f.columna, f.texto, sqlDe(f).c_str());
        gMaxEspera = 0;
        auto warm = bench::tibios(casos, {b, t}, o.runs);
        bench::informar("warm", b, t, warm, 1.2);
        if (f.indexado)
            std::printf("        first rows: %.1f ms median (goal <= 50 ms)\n", bench::serie(warm[t].t).med * 1000);
        else
            std::printf("        longest wait of the event loop: %.1f ms (goal <= 100 ms)\n", gMaxEspera * 1000);
        if (!f.indexado) {
            auto cold = bench::frios(n, args.data(), casos, {b, t}, o.runs);
            bench::informar("cold", b, t, cold, 1.2);
        }
    }
    // The count the status line shows afterwards, off the window's thread.
    for (const Filtro &f : kFiltros) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(o.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        RegistrarRegexp(db);
        std::vector<double> t;
        std::pair<qint64, qint64> r;
        for (int i = 0; i < 3; ++i)
            t.push_back(bench::seconds([&] { r = CuentaFiltrada::contar(db, QStringLiteral("t"), consultaDe(f), nullptr); }));
        sqlite3_close(db);
        const bench::Serie s = bench::serie(t);
        std::printf("count %-8s %lld of %lld: %.3f/%.3f/%.3f s\n", f.nombre, (long long)r.first, (long long)r.second,
                    s.min, s.med, s.max);
    }
    return 0;
}
