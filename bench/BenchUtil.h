// Shared pieces of the benchmarks: the test database they all read, timing, medians and
// the process's peak memory. Header-only so every benchmark stays one source file.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

// The baseline every reading benchmark is measured against: step through a statement
// and read every column of every row, keeping nothing.
inline long long bareStepLoop(sqlite3 *db, const char *sql) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    long long sink = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(st, c); break;
            case SQLITE_TEXT: sink += sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c); break;
            case SQLITE_BLOB: sqlite3_column_blob(st, c); sink += sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sink;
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

// The options every benchmark takes: --rows N (table size), --runs K (at least 3),
// --dir DIR (where the test database is built once and kept).
struct Opciones {
    int rows;
    int runs;
    std::string dir;
    std::string path; // the test database, built when missing
};

inline Opciones opciones(int argc, char **argv, int defaultRuns = 3) {
    Opciones o;
    o.rows = std::stoi(argValue(argc, argv, "--rows", "1000000"));
    o.runs = std::max(3, std::stoi(argValue(argc, argv, "--runs", std::to_string(defaultRuns))));
    o.dir = argValue(argc, argv, "--dir", "/tmp");
    o.path = ensureDatabase(o.dir, o.rows);
    return o;
}

// The median of the bare step loop over each statement, after one run that warms the
// page cache; `repeat` multiplies the runs (for statements too quick to time alone).
inline std::vector<double> bareLoopMedians(const std::string &path, int runs,
                                           const std::vector<std::pair<const char *, int>> &sqls) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    bareStepLoop(db, sqls.front().first);
    std::vector<double> out;
    for (const auto &[sql, repeat] : sqls)
        out.push_back(medianOf(runs * repeat, [&] { bareStepLoop(db, sql); }));
    sqlite3_close(db);
    return out;
}

} // namespace bench
