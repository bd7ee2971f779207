// Shared pieces of the benchmarks: the test database they all read, timing, the cold and
// warm runs and their report, and the process's peak memory. Header-only so every
// benchmark stays one source file.
//
// Every comparison is made twice. Cold: each run is the first in a fresh process (the
// benchmark starts itself again with --child NAME, which times that one case once), so
// it pays for memory the process has never touched, as a user's first open does. Warm:
// the same case repeated in one process after an untimed first run. The database file is
// in the page cache for both (it is read once before anything is timed), so cold means a
// fresh process, not a cold disk. The two sides of a comparison run alternately, and the
// ratio is taken per pair, so load from other processes on the machine hits both alike.
#pragma once

#include "common/ResultWriter.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QString>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline bool fileExists(const std::string &p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// Builds (once) a table t of `rows` rows × 6 columns: INTEGER PRIMARY KEY, ~20-char
// text, real, integer, ~60-char text with single quotes; about 10% NULLs.
inline std::string ensureDatabase(const std::string &dir, int rows) {
    const std::string path = dir + "/bench_" + std::to_string(rows) + ".db";
    if (fileExists(path))
        return path;
    std::remove(path.c_str());
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     "CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(30), price REAL, qty INTEGER,"
                     " note TEXT, code INTEGER); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?)", -1, &ins, nullptr);
    unsigned seed = 12345;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xffffff; };
    char text[128];
    for (int i = 1; i <= rows; ++i) {
        sqlite3_bind_int(ins, 1, i);
        if (rnd() % 10 == 0) sqlite3_bind_null(ins, 2);
        else { std::snprintf(text, sizeof text, "customer-%010u", rnd()); sqlite3_bind_text(ins, 2, text, -1, SQLITE_TRANSIENT); }
        if (rnd() % 10 == 0) sqlite3_bind_null(ins, 3); else sqlite3_bind_double(ins, 3, rnd() / 100.0);
        if (rnd() % 10 == 0) sqlite3_bind_null(ins, 4); else sqlite3_bind_int(ins, 4, int(rnd() % 100000));
        if (rnd() % 10 == 0) sqlite3_bind_null(ins, 5);
        else {
            std::snprintf(text, sizeof text, "O'Brien's order %08u, shipped to 'the depot' on day %06u ok", rnd(), rnd());
            sqlite3_bind_text(ins, 5, text, -1, SQLITE_TRANSIENT);
        }
        if (rnd() % 10 == 0) sqlite3_bind_null(ins, 6); else sqlite3_bind_int(ins, 6, int(rnd()));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// Steps through `sql` and, for each column of each row, adds what `leer(st, c)` gives
// to a sum nobody keeps: the frame of the baseline loops below.
template <class Leer> long long recorrer(sqlite3 *db, const char *sql, Leer leer) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    long long sink = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < n; ++c)
            sink += leer(st, c);
    sqlite3_finalize(st);
    return sink;
}

// The baseline every reading benchmark is measured against: step through a statement
// and read every column of every row, keeping nothing.
inline long long bareStepLoop(sqlite3 *db, const char *sql) {
    return recorrer(db, sql, [](sqlite3_stmt *st, int c) -> long long {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(st, c);
        case SQLITE_FLOAT: return (long long)sqlite3_column_double(st, c);
        case SQLITE_TEXT: return sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c);
        case SQLITE_BLOB: sqlite3_column_blob(st, c); return sqlite3_column_bytes(st, c);
        default: return 0;
        }
    });
}

// The same loop fetching each value with one call (sqlite3_column_value), as the
// program's own reader does. The program's ratio to it is what keeping the rows costs
// beyond reading them; against the loop above, the cheaper fetch also counts.
inline long long bareValueLoop(sqlite3 *db, const char *sql) {
    return recorrer(db, sql, [](sqlite3_stmt *st, int c) -> long long {
        sqlite3_value *v = sqlite3_column_value(st, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return sqlite3_value_int64(v);
        case SQLITE_FLOAT: return (long long)sqlite3_value_double(v);
        case SQLITE_TEXT: return sqlite3_value_text(v)[0] + sqlite3_value_bytes(v);
        case SQLITE_BLOB: sqlite3_value_blob(v); return sqlite3_value_bytes(v);
        default: return 0;
        }
    });
}

inline double seconds(const std::function<void()> &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double medianOf(int runs, const std::function<void()> &f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(seconds(f));
    return median(t);
}

inline double peakRssMiB() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

inline std::string argValue(int argc, char **argv, const std::string &name, const std::string &def) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return def;
}

// The options every benchmark takes: --rows N (table size), --runs K (at least 3, default 5),
// --dir DIR (where the test database is built once and kept).
struct Opciones {
    int rows;
    int runs;
    std::string dir;
    std::string path; // the test database, built when missing
};

inline Opciones opciones(int argc, char **argv, int defaultRuns = 5) {
    Opciones o;
    o.rows = std::stoi(argValue(argc, argv, "--rows", "1000000"));
    o.runs = std::max(3, std::stoi(argValue(argc, argv, "--runs", std::to_string(defaultRuns))));
    o.dir = argValue(argc, argv, "--dir", "/tmp");
    o.path = ensureDatabase(o.dir, o.rows);
    return o;
}

// Reads the whole file once, so every timed run finds it in the page cache.
inline void calentarArchivo(const std::string &path) {
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        static char buf[1 << 16];
        while (std::fread(buf, 1, sizeof buf, f) == sizeof buf) {
        }
        std::fclose(f);
    }
}

// A case: `preparar` sets up what the case needs (untimed) and returns the action timed.
// An external case (the sqlite3 shell) starts a process of its own on every run, so its
// cold runs are timed from here rather than from a child.
struct Caso {
    std::string nombre;
    std::function<std::function<void()>()> preparar;
    bool externo = false;
};

struct Medida {
    std::vector<double> t;   // seconds, one per run
    std::vector<double> rss; // peak RSS of the process, MiB (cold runs of our own cases)
};

inline const Caso &buscarCaso(const std::vector<Caso> &casos, const std::string &nombre) {
    for (const Caso &c : casos)
        if (c.nombre == nombre) return c;
    std::fprintf(stderr, "unknown case %s\n", nombre.c_str());
    std::exit(2);
}

// In a child (--child NAME): runs that case once, prints "seconds peakRssMiB" and
// returns true; the benchmark's main then returns at once.
inline bool hijo(int argc, char **argv, const std::vector<Caso> &casos) {
    const std::string nombre = argValue(argc, argv, "--child", "");
    if (nombre.empty()) return false;
    std::function<void()> paso = buscarCaso(casos, nombre).preparar();
    const double t = seconds(paso);
    std::printf("%.6f %.2f\n", t, peakRssMiB());
    std::fflush(stdout);
    return true;
}

inline std::string citar(const std::string &s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// `runs` cold runs of each named case, alternating between them.
inline std::map<std::string, Medida> frios(int argc, char **argv, const std::vector<Caso> &casos,
                                           const std::vector<std::string> &nombres, int runs) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) { std::perror("readlink"); std::exit(2); }
    self[n] = 0;
    std::string pasar;
    for (int i = 1; i < argc; ++i) pasar += " " + citar(argv[i]);
    std::map<std::string, Medida> out;
    for (int r = 0; r < runs; ++r) {
        for (const std::string &nombre : nombres) {
            const Caso &c = buscarCaso(casos, nombre);
            Medida &m = out[nombre];
            if (c.externo) {
                std::function<void()> paso = c.preparar();
                m.t.push_back(seconds(paso));
                continue;
            }
            const std::string cmd = citar(self) + pasar + " --child " + citar(nombre);
            FILE *p = ::popen(cmd.c_str(), "r");
            double t = 0, rss = 0;
            if (!p || std::fscanf(p, "%lf %lf", &t, &rss) != 2) {
                std::fprintf(stderr, "child %s failed\n", nombre.c_str());
                std::exit(2);
            }
            ::pclose(p);
            m.t.push_back(t);
            m.rss.push_back(rss);
        }
    }
    return out;
}

// `runs` warm runs of each named case in this process, after one untimed run of each.
inline std::map<std::string, Medida> tibios(const std::vector<Caso> &casos, const std::vector<std::string> &nombres,
                                            int runs) {
    std::vector<std::function<void()>> pasos;
    for (const std::string &nombre : nombres) {
        pasos.push_back(buscarCaso(casos, nombre).preparar());
        pasos.back()();
    }
    std::map<std::string, Medida> out;
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < nombres.size(); ++i)
            out[nombres[i]].t.push_back(seconds(pasos[i]));
    return out;
}

// The bare step loop over `sql` as a case; the database is opened while preparing, with
// the flags the program's connection uses (no mutex), so both sides make the same calls.
// `bucle` is bareStepLoop unless told otherwise.
inline Caso casoBucle(const std::string &nombre, const std::string &path, const std::string &sql,
                      long long (*bucle)(sqlite3 *, const char *) = bareStepLoop) {
    return Caso{nombre, [path, sql, bucle]() -> std::function<void()> {
                    sqlite3 *db = nullptr;
                    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
                    std::shared_ptr<sqlite3> h(db, sqlite3_close);
                    return [h, sql, bucle] { bucle(h.get(), sql.c_str()); };
                }};
}

// Our side of a case: a connection to the test database with a query set to `sql` (not
// yet opened) and a result writer.
struct Consulta {
    SqliteConnection conn;
    SqliteQuery q{conn};
    ResultWriter writer;
};

inline std::shared_ptr<Consulta> consulta(const std::string &path, const QString &sql) {
    auto e = std::make_shared<Consulta>();
    e->conn.setDatabase(QString::fromStdString(path));
    e->conn.connect();
    e->q.setSQL(sql);
    return e;
}

struct Serie {
    double min, med, max;
};

inline Serie serie(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return Serie{v.front(), v[v.size() / 2], v.back()};
}

// One line: both sides' times (min/median/max) and the ratio ours/base taken per run.
inline void informar(const char *como, const std::string &base, const std::string &nuestro,
                     std::map<std::string, Medida> &m, double meta) {
    const Medida &b = m[base], &o = m[nuestro];
    std::vector<double> r;
    for (size_t i = 0; i < b.t.size() && i < o.t.size(); ++i) r.push_back(o.t[i] / b.t[i]);
    const Serie sb = serie(b.t), so = serie(o.t), sr = serie(r);
    std::printf("  %-5s n=%zu  %s %.3f/%.3f/%.3f s  %s %.3f/%.3f/%.3f s  ratio %.2f (%.2f..%.2f)%s",
                como, r.size(), base.c_str(), sb.min, sb.med, sb.max, nuestro.c_str(), so.min, so.med, so.max,
                sr.med, sr.min, sr.max, meta > 0 ? "" : "\n");
    if (meta > 0)
        std::printf("  goal <= %.2f%s\n", meta, sr.med <= meta ? "" : "  MISSED");
    if (!o.rss.empty())
        std::printf("        peak RSS of a fresh process: %.1f MiB (max of %zu)\n", serie(o.rss).max, o.rss.size());
}

// The report of a reading bench: `nuestro` against the "bare" loop, cold (goal 1.3) and
// warm (goal 1.1), and warm against "bare-value" too. The cases must include all three.
inline void informarLectura(int argc, char **argv, const std::vector<Caso> &casos, const std::string &nuestro,
                            int runs) {
    auto cold = frios(argc, argv, casos, {"bare", nuestro}, runs);
    informar("cold", "bare", nuestro, cold, 1.3);
    auto warm = tibios(casos, {"bare", "bare-value", nuestro}, runs);
    informar("warm", "bare", nuestro, warm, 1.1);
    std::printf("  against the loop that fetches each value with one call, as the program does:\n");
    informar("warm", "bare-value", nuestro, warm, 0);
    std::printf("  peak RSS goal for 1,000,000 rows: <= 150 MiB\n");
}

inline void cabecera(const Opciones &o, const char *que) {
    std::printf("%s — %d rows; %d runs each; min/median/max; ratio = median of per-run ratios (min..max)\n", que,
                o.rows, o.runs);
    double carga[3] = {0, 0, 0};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &carga[0], &carga[1], &carga[2]) != 3) carga[0] = -1;
        std::fclose(f);
    }
    std::printf("load average at start: %.2f %.2f %.2f on %ld cores\n", carga[0], carga[1], carga[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace bench
