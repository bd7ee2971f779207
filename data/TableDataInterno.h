// What the pieces of the table data set share inside data/ (TableData.cpp reads the rows,
// TableDataValoresGrandes.cpp cuts large values to their start, TableDataEdicion.cpp
// writes a posted row back). Not for use outside the data set.
#pragma once

#include "data/SqliteQuery.h"
#include "data/TableData.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace datos_tabla {

// A value larger than this is not read with its table: the row keeps its start, and the
// window that shows it reads the rest (LecturaValor). SQLite steps over a row by loading
// every value it is asked for whole, and 50 MB of text takes it a quarter of a second.
inline constexpr int kValorGrandeBytes = 1 << 20;
// The start of such a value the row keeps: enough for the grid's preview and the first
// screens of the window while the rest is read.
inline constexpr int kAdelantoBytes = 64 * 1024;

// SQLite's length limit lowered while rows are read, so a step that would load a larger
// value fails at once (SQLITE_TOOBIG) instead; put back on every way out.
class LimiteLongitud {
public:
    LimiteLongitud(sqlite3 *db, int limite) : db_(db), antes_(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1)) {
        if (limite < antes_)
            sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limite);
    }
    ~LimiteLongitud() { quitar(); }
    LimiteLongitud(const LimiteLongitud &) = delete;
    LimiteLongitud &operator=(const LimiteLongitud &) = delete;
    void quitar() {
        if (db_)
            sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, antes_);
        db_ = nullptr;
    }

private:
    sqlite3 *db_;
    int antes_;
};

// One read snapshot over several statements: a row too large to read with the others is
// read on its own and the rest after it, and none of them may see a change made between
// them by another program. A savepoint nests in a transaction the user has open.
class Instantanea {
public:
    explicit Instantanea(sqlite3 *db) : db_(db) {
        if (sqlite3_exec(db, "SAVEPOINT tarnwick_lectura", nullptr, nullptr, nullptr) != SQLITE_OK)
            db_ = nullptr;
    }
    ~Instantanea() {
        if (db_)
            sqlite3_exec(db_, "RELEASE tarnwick_lectura", nullptr, nullptr, nullptr);
    }
    Instantanea(const Instantanea &) = delete;
    Instantanea &operator=(const Instantanea &) = delete;

private:
    sqlite3 *db_;
};

// PRAGMA schema_version, or -1 when it cannot be read.
qint64 versionEsquema(sqlite3 *db);

// Values are read piecewise as the file stores them, so only a UTF-8 database can hand
// its text over that way.
bool textoEnUtf8(sqlite3 *db);

} // namespace datos_tabla

// One row read with its large values cut to their start.
struct TableData::FilaPorPartes {
    qint64 key = 0;
    std::vector<Cell> cells;
    std::vector<QByteArray> bytes;
    std::vector<std::pair<int, qint64>> parciales; // field, bytes of the whole value
};

template <class F> void TableData::notify(F f) {
    for (TableDataListener *l : std::vector<TableDataListener *>(listeners_))
        f(l);
}
