// "Import CSV" and "Export CSV" of a large file against the sqlite3 shell.
//
// Import: a generated file of N rows × 7 columns (integers, reals, text with commas,
// quotes and line breaks, zero-padded codes, empty fields; ~70 bytes a row) read into a
// new table, the type pass included, against `sqlite3 db ".import --csv file t"` into a
// new database with the same (default) journal mode. Both sides start from a missing
// database file on every run. Cold: each of our runs is the first in a fresh process
// (the shell always is one), with the peak memory it took above what the process held
// before the import. Warm: our side repeated in one process. Afterwards the two tables
// are compared value by value as text: the typed table must read back the file's texts
// exactly as the shell's all-TEXT table holds them.
// Export: the imported table written as CSV against `sqlite3 -csv -header db "SELECT *
// FROM t" > file`.
//   bench_csv [--rows N] [--runs K] [--dir DIR]
#include "bench/BenchUtil.h"
#include "common/ExportarCSV.h"
#include "common/ImportarCSV.h"

#include <QCoreApplication>
#include <QFile>

namespace {

std::string g_dir;

std::string archivoCSV(const std::string &dir, int filas) {
    const std::string path = dir + "/bench_csv_" + std::to_string(filas) + ".csv";
    if (bench::fileExists(path))
        return path;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) { std::perror(path.c_str()); std::exit(2); }
    std::fputs("id,qty,price,name,note,code,ratio\r\n", f);
    unsigned seed = 4242;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xffffff; };
    char real[64];
    for (int i = 1; i <= filas; ++i) {
        std::fprintf(f, "%d,", i);
        if (rnd() % 10) std::fprintf(f, "%u", rnd() % 100000);
        sqlite3_snprintf(sizeof real, real, "%!.15g", (rnd() % 1000000) / 100.0);
        std::fprintf(f, ",%s,\"Smith, John %u\",", real, rnd() % 10000);
        const unsigned k = rnd() % 20;
        if (k == 0) std::fprintf(f, "\"first line\nsecond %u\"", rnd());
        else if (k == 1) std::fprintf(f, "\"say \"\"hi\"\" %u\"", rnd());
        else if (k > 3) std::fprintf(f, "note %u", rnd());
        std::fprintf(f, ",%05u,", rnd() % 100000);
        if (rnd() % 10) {
            sqlite3_snprintf(sizeof real, real, "%!.15g", double(rnd()) / double(rnd() + 1));
            std::fputs(real, f);
        }
        std::fputs("\r\n", f);
    }
    std::fclose(f);
    return path;
}

double rssActualMiB() {
    long paginas = 0, residentes = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
        std::fclose(f);
    }
    return residentes * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// What the dialog does on Import: the pass over the file, the proposed types, the
// import with the window attended every 50 ms.
long long importar(const std::string &csv, const std::string &db) {
    std::remove(db.c_str());
    SqliteConnection conn;
    conn.mustExist = false;
    conn.setDatabase(QString::fromStdString(db));
    conn.connect();
    AvisosCSV avisos;
    avisos.atender = [] {
        QCoreApplication::processEvents();
        return true;
    };
    OpcionesLecturaCSV o;
    o.separador = 0;
    const AnalisisCSV a = AnalizarCSV(QString::fromStdString(csv), o, avisos);
    if (!a.error.isEmpty()) { std::fprintf(stderr, "%s\n", qPrintable(a.error)); std::exit(2); }
    PlanImportacion p;
    p.archivo = QString::fromStdString(csv);
    p.lectura = OpcionesAsentadas(a);
    p.cabecera = a.pareceCabecera;
    p.tabla = QStringLiteral("t");
    p.nombres = NombresDeColumnas(&a.primeras.front(), a.columnas);
    for (const ResumenColumna &r : a.resumen(p.cabecera)) p.tipos << ProponerTipo(r).tipo;
    return ImportarCSV(conn, p, avisos).filas;
}

bench::Caso casoShellImport(const std::string &csv, const std::string &db) {
    const std::string cmd = "rm -f " + bench::citar(db) + " && sqlite3 " + bench::citar(db) + " " +
                            bench::citar(".import --csv " + csv + " t");
    bench::Caso c{"sqlite3-import", [cmd]() -> std::function<void()> {
                      return [cmd] {
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
                      };
                  }};
    c.externo = true;
    return c;
}

bench::Caso casoImport(const std::string &csv, const std::string &db) {
    return {"import", [csv, db]() -> std::function<void()> { return [csv, db] { importar(csv, db); }; }};
}

bench::Caso casoShellExport(const std::string &db, const std::string &out) {
    const std::string cmd = "sqlite3 -csv -header " + bench::citar(db) + " 'SELECT * FROM t' > " + bench::citar(out);
    bench::Caso c{"sqlite3-csv", [cmd]() -> std::function<void()> {
                      return [cmd] {
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
                      };
                  }};
    c.externo = true;
    return c;
}

bench::Caso casoExport(const std::string &db, const std::string &out) {
    return {"export", [db, out]() -> std::function<void()> {
                auto conn = std::make_shared<SqliteConnection>();
                conn->setDatabase(QString::fromStdString(db));
                conn->connect();
                return [conn, out] {
                    AvisosCSV avisos;
                    avisos.atender = [] {
                        QCoreApplication::processEvents();
                        return true;
                    };
                    ExportarTablaCSV(*conn, QStringLiteral("t"), OpcionesEscrituraCSV{}, QString::fromStdString(out), avisos);
                };
            }};
}

// A child of the cold runs: the case once, printing seconds, peak RSS and the RSS the
// process held before the case started.
bool hijoConMemoria(int argc, char **argv, const std::vector<bench::Caso> &casos) {
    const std::string nombre = bench::argValue(argc, argv, "--child", "");
    if (nombre.empty()) return false;
    std::function<void()> paso = bench::buscarCaso(casos, nombre).preparar();
    const double antes = rssActualMiB();
    const double t = bench::seconds(paso);
    std::printf("%.6f %.2f %.2f\n", t, bench::peakRssMiB(), antes);
    return true;
}

struct Frio {
    std::map<std::string, bench::Medida> m;
    std::vector<double> sobre; // peak above the start, MiB, per run of our case
};

Frio friosConMemoria(int argc, char **argv, const std::vector<bench::Caso> &casos, const std::vector<std::string> &nombres, int runs) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    std::string pasar;
    for (int i = 1; i < argc; ++i) pasar += " " + bench::citar(argv[i]);
    Frio out;
    for (int r = 0; r < runs; ++r) {
        for (const std::string &nombre : nombres) {
            const bench::Caso &c = bench::buscarCaso(casos, nombre);
            bench::Medida &m = out.m[nombre];
            if (c.externo) {
                std::function<void()> paso = c.preparar();
                m.t.push_back(bench::seconds(paso));
                continue;
            }
            FILE *p = ::popen((bench::citar(self) + pasar + " --child " + bench::citar(nombre)).c_str(), "r");
            double t = 0, pico = 0, antes = 0;
            if (!p || std::fscanf(p, "%lf %lf %lf", &t, &pico, &antes) != 3) {
                std::fprintf(stderr, "child %s failed\n", nombre.c_str());
                std::exit(2);
            }
            ::pclose(p);
            m.t.push_back(t);
            m.rss.push_back(pico);
            out.sobre.push_back(pico - antes);
        }
    }
    return out;
}

std::string salidaDe(const std::string &cmd) {
    std::string out;
    if (FILE *p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int filas = std::stoi(bench::argValue(argc, argv, "--rows", "1000000"));
    const int runs = std::max(3, std::stoi(bench::argValue(argc, argv, "--runs", "5")));
    const std::string dir = bench::argValue(argc, argv, "--dir", "/tmp");
    const std::string csv = archivoCSV(dir, filas);
    const std::string dbShell = dir + "/bench_csv_shell.db", dbNuestra = dir + "/bench_csv_ours.db";
    const std::string outShell = dir + "/bench_csv_shell.csv", outNuestro = dir + "/bench_csv_ours.csv";
    const std::vector<bench::Caso> casos = {casoShellImport(csv, dbShell), casoImport(csv, dbNuestra),
                                            casoShellExport(dbNuestra, outShell), casoExport(dbNuestra, outNuestro)};
    if (hijoConMemoria(argc, argv, casos))
        return 0;
    if (std::system("sqlite3 -version > /dev/null") != 0) {
        std::printf("the sqlite3 shell is needed (apt-get install sqlite3)\n");
        return 1;
    }
    bench::calentarArchivo(csv);
    bench::Opciones o{filas, runs, dir, csv};
    bench::cabecera(o, "CSV import into a new table (type pass included) vs sqlite3 .import --csv");
    std::printf("file: %.1f MiB; journal mode: %s", QFile(QString::fromStdString(csv)).size() / 1048576.0,
                salidaDe("rm -f " + bench::citar(dir + "/bench_csv_jm.db") + "; sqlite3 " + bench::citar(dir + "/bench_csv_jm.db") +
                         " 'PRAGMA journal_mode' ; rm -f " + bench::citar(dir + "/bench_csv_jm.db")).c_str());

    Frio cold = friosConMemoria(argc, argv, casos, {"sqlite3-import", "import"}, runs);
    bench::informar("cold", "sqlite3-import", "import", cold.m, 1.1);
    const bench::Serie s = bench::serie(cold.sobre);
    std::printf("        memory the import took above the process before it: %.1f/%.1f/%.1f MiB  goal <= 60%s\n", s.min,
                s.med, s.max, s.max <= 60 ? "" : "  MISSED");
    auto warm = bench::tibios(casos, {"sqlite3-import", "import"}, runs);
    bench::informar("warm", "sqlite3-import", "import", warm, 1.1);

    // Both tables hold the file's texts: ours typed, the shell's as TEXT.
    const std::string cols = "CAST(id AS TEXT), CAST(qty AS TEXT), CAST(price AS TEXT), name, note, code, CAST(ratio AS TEXT)";
    const std::string diff = salidaDe("sqlite3 " + bench::citar(dbNuestra) + " " +
                                      bench::citar("ATTACH " + std::string("'") + dbShell + "' AS s; "
                                                   "SELECT count(*) FROM (SELECT " + cols + " FROM t EXCEPT SELECT * FROM s.t); "
                                                   "SELECT count(*) FROM t; SELECT count(*) FROM s.t; "
                                                   "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('t');"));
    std::printf("rows differing from the shell's / rows ours / rows shell's / our types:\n%s", diff.c_str());

    std::printf("\nCSV export of the table vs sqlite3 -csv -header \"SELECT * FROM t\" > file\n");
    Frio coldE = friosConMemoria(argc, argv, casos, {"sqlite3-csv", "export"}, runs);
    bench::informar("cold", "sqlite3-csv", "export", coldE.m, 0.9);
    auto warmE = bench::tibios(casos, {"sqlite3-csv", "export"}, runs);
    bench::informar("warm", "sqlite3-csv", "export", warmE, 0.9);
    std::printf("sizes: shell %.1f MiB, ours %.1f MiB\n", QFile(QString::fromStdString(outShell)).size() / 1048576.0,
                QFile(QString::fromStdString(outNuestro)).size() / 1048576.0);
    for (const std::string &f : {dbShell, dbNuestra, outShell, outNuestro})
        std::remove(f.c_str());
    std::printf("load average at the end: %s", salidaDe("cat /proc/loadavg").c_str());
    return 0;
}
