// A statement run against the connection, with its rows held in memory.
//
// One class serves the helper query of metadata reads and statements, and the SQL
// panel's result set. Opening runs the first statement of its text to the end and keeps
// every row (compact, see RowStore); a cursor then walks them. Result columns become
// fields named after the columns (a repeated name gets "_1", "_2"…), and a column named
// rowid, in any letter case, becomes the row's hidden identity instead of a field.
//
// A large result can instead be read in slices (openFirstRows, then fetchMore), so a
// window shows the first rows at once and keeps reading between its events: the
// statement stays prepared between slices and the rows arrive in the same store, in the
// same order, with the same fields as a whole open would give. Reading can be stopped
// (the rows read stay) and is stopped by a ceiling on the memory the rows take. While a
// single step runs long (a sort, a scan that finds nothing), a hook lets the window
// repaint and ask for the statement to be interrupted.
//
// Before preparing, parameters are parsed the way the program has always done it: outside
// quoted text and comments a colon followed by a name becomes "?", a doubled colon
// becomes one colon. Parameters are never bound, so SQLite reads them as NULL.
#pragma once

#include "data/RowStore.h"
#include "data/SqliteConnection.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3_stmt;

// A prepared statement that is finalised when its holder goes, on every path (an error
// between preparing and finishing included).
struct FinalizarSentencia {
    void operator()(sqlite3_stmt *stmt) const noexcept;
};
using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

// Replaces named parameters outside quoted text and comments by "?" and "::" by ":".
// `ajustes`, when given, receives where the text's length changed: from index a of the
// result on, the index in `sql` is a + d, for each pair (a, d) in order.
QString parsearParametros(const QString &sql, std::vector<std::pair<int, int>> *ajustes = nullptr);
// The same over UTF-8 bytes, positions in bytes.
QByteArray parsearParametros(const QByteArray &sql, std::vector<std::pair<int, int>> *ajustes = nullptr);

// A view over a query (the result grid's model, the reading of a large result) hears of
// its events here. Listeners hear in the order they registered, before the owner's
// handler of the same event (after it for the closing that starts a close), so a view is
// up to date when the owner's handler runs.
class SqliteQueryListener {
public:
    virtual ~SqliteQueryListener() = default;
    virtual void queryOpened() {}
    virtual void queryScrolled() {}   // the current row moved
    virtual void queryClosing() {}
    virtual void queryClosed() {}
    virtual void rowsFetched(int /*first*/, int /*count*/) {} // appended by fetchMore
    virtual void fetchEnded() {}      // a reading after openFirstRows ended
    virtual void queryDestroyed() {}  // the query is going away: forget it
};

class SqliteQuery : public DataSetBase {
public:
    explicit SqliteQuery(SqliteConnection &conn);
    ~SqliteQuery() override;
    SqliteQuery(const SqliteQuery &) = delete;
    SqliteQuery &operator=(const SqliteQuery &) = delete;

    void setSQL(const QString &sql) { sql_ = sql; }
    void clearSQL() { sql_.clear(); }
    const QString &sql() const { return sql_; }

    // Runs the first statement of the text and keeps all its rows; the first row becomes
    // current. Does nothing when already open. Throws AppError with SQLite's message.
    void open();
    void close() override;
    // Runs the first statement of the text to its end without keeping rows. `preparada`,
    // when given, is that statement already prepared (analizarPrimera): it runs as it is.
    void execSQL(Sentencia preparada = Sentencia());
    bool active() const { return active_; }

    // ---- Reading in slices ----------------------------------------------------------
    // How the reading of the rows stands.
    enum class FetchState {
        Complete, // every row is in
        Fetching, // the statement is still open; fetchMore() reads on
        Stopped,  // stopped on request: the rows read stay, the rest was not read
        Capped,   // the memory ceiling was reached: the rows read stay, the result has more
    };
    // Like open(), but reads rows only for about `ms` milliseconds (every row when the
    // statement ends sooner; a negative `ms` reads them all). afterOpen runs with the
    // rows read so far; the statement stays open while fetching(). `preparada`, when
    // given, is the text's first statement already prepared: it is read as it is.
    void openFirstRows(int ms, Sentencia preparada = Sentencia());
    // Reads on for about `ms` milliseconds; returns fetching(). Rows read go to
    // afterFetch, the end of the reading to afterFetchEnd. A step error closes the
    // query (its rows go, as with open()) and throws AppError with SQLite's message.
    bool fetchMore(int ms);
    // Ends the reading: the rows read stay and the statement is finalised. Called while a
    // step runs (from whileWaiting), it has SQLite interrupt that step instead and the
    // reading ends when the step returns. For execSQL() the statement fails with
    // SQLite's "interrupted".
    void stopFetching();
    void terminarLectura() override { stopFetching(); }
    bool fetching() const { return pendiente_ != nullptr; }
    FetchState fetchState() const { return fetchState_; }
    // Milliseconds from the start of the open to the end of the reading (-1 while
    // fetching or closed).
    qint64 fetchMilliseconds() const { return fetchMs_; }
    // Bytes the kept rows may take in memory (RowStore::memoryUsed). Without a disk
    // limit, reaching it ends the reading as Capped (0: no ceiling); with one, the rows
    // past it go to a temporary file in `folder` (the system's temporary folder when
    // empty) of at most `diskBytes`, and reaching that ends the reading as Capped.
    // Both apply from the next open.
    void setMemoryLimit(size_t bytes) { memoryLimit_ = bytes; }
    size_t memoryLimit() const { return memoryLimit_; }
    void setDiskLimit(size_t diskBytes, const QString &folder = QString()) {
        diskLimit_ = diskBytes;
        diskFolder_ = folder;
    }
    // Why the last reading ended early when the temporary file failed (a full disk, a
    // folder that cannot be written): the folder and the system's reason. Empty
    // otherwise; the reading then ends as Capped with the rows read so far.
    const QString &fetchError() const { return fetchError_; }
    // Runs the statement again and hands every row to `fila` (the fields only, in field
    // order) without keeping it: a complete pass over a result the store holds only in
    // part. The statement must still give the same fields and change nothing (a
    // statement that writes is not run again). `fila` may throw to stop the pass.
    // Throws AppError.
    void rerun(const std::function<void(const Cell *cells)> &fila);

    // Cursor, in the way data sets have always worked: next() on the last row sets eof()
    // and stays there; prior() on the first sets bof().
    int recordCount() const { return rows_.rowCount(); }
    int recNo() const { return active_ && recordCount() > 0 ? current_ + 1 : 0; } // 1-based
    int currentRow() const { return current_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    // Makes row `row` (0-based) current; out of range is ignored.
    void moveTo(int row);

    int fieldCount() const { return fieldNames_.size(); }
    const QStringList &fieldNames() const { return fieldNames_; }
    // The declared type SQLite reports for a field ("" for expressions).
    QString declaredType(int field) const { return declTypes_.value(field); }
    // Index of a field by name, letter case ignored; -1 when absent.
    int fieldIndex(const QString &name) const;

    // Values of the current row; a field that does not exist throws AppError.
    Cell value(int field) const;
    Cell value(const QString &name) const;
    QString asString(const QString &name) const { return value(name).toString(); }
    qint64 asInteger(const QString &name) const;

    // Any row, any field (a negative field gives NULL).
    Cell cellAt(int row, int field) const;
    // Every field of a row in one pass: cells[0..fieldCount()-1] are overwritten.
    void readRow(int row, Cell *cells) const { rows_.readRow(row, cells); }
    qint64 rowIdAt(int row) const { return rows_.key(row); }
    bool hasRowId() const { return hasRowId_; }
    const RowStore &rows() const { return rows_; }

    // Views over this query; a listener removes itself before it goes.
    void addListener(SqliteQueryListener *l);
    void removeListener(SqliteQueryListener *l);

    // The owner's handlers of the query's events.
    std::function<void()> afterOpen;
    std::function<void()> afterScroll;
    std::function<void()> beforeClose;
    std::function<void()> afterClose;
    // Rows [first, first + count) were appended by fetchMore.
    std::function<void(int first, int count)> afterFetch;
    // A reading that was still going after openFirstRows ended (all rows in, stopped or
    // capped); not run when the query closes.
    std::function<void()> afterFetchEnd;
    // While a statement of this query holds the thread longer than a moment (one long
    // step, or a whole open()), called about every 50 ms: a window repaints there and
    // looks for a stop request. Returning true interrupts the statement. It must not use
    // this query or its connection. SQLite calls it between instructions, so work done
    // inside one instruction (sorting a large result, say) is not broken up.
    std::function<bool()> whileWaiting;

private:
    // The text's first statement: `preparada` when given, else prepared now.
    Sentencia prepare(Sentencia preparada = Sentencia());
    void scrolled();
    void fetchEnded();
    template <class F> void notify(F f);
    // Steps the open statement, keeping rows, for about `ms` ms (all when negative).
    // Ends the reading when the statement ends, a stop is asked for or the ceiling is
    // reached; a step error finalises the statement and throws.
    void readRows(int ms);
    void endFetch(FetchState state);
    int step(sqlite3_stmt *stmt);
    static int onProgress(void *self);

    SqliteConnection &conn_;
    std::vector<SqliteQueryListener *> listeners_;
    QString sql_;
    bool active_ = false;
    RowStore rows_;
    QStringList fieldNames_;
    QStringList declTypes_;
    bool hasRowId_ = false;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    // The statement being read in slices, and how its columns map to fields.
    Sentencia pendiente_;
    std::vector<int> fieldCols_;
    int rowIdCol_ = -1;
    FetchState fetchState_ = FetchState::Complete;
    size_t memoryLimit_ = 0;
    size_t diskLimit_ = 0;
    QString diskFolder_;
    QString fetchError_;
    QElapsedTimer fetchClock_;
    qint64 fetchMs_ = -1;
    // Set while sqlite3_step runs, and when a stop was asked for meanwhile.
    bool inStep_ = false;
    bool stopAsked_ = false;
    QElapsedTimer stepClock_;
};

// The first statement of a text as SQLite reads it: prepared (after parameter parsing)
// but not run, so nothing in the database changes. The statement is kept, so the run
// that follows (openFirstRows, execSQL) steps this same statement instead of preparing
// the text again.
struct PrimeraSentencia {
    bool preparada = false; // false when it does not prepare: running it shows the error
    int columnas = 0;       // result columns; above 0 the statement returns rows
    bool soloLectura = false;
    int restantes = 0;      // statements after it, which a run leaves out
    Sentencia sentencia;    // empty when it did not prepare
};
PrimeraSentencia analizarPrimera(SqliteConnection &conn, const QString &sql);

// Resets and finalises a statement after its steps (the holder is empty afterwards): a
// step error throws SQLite's message, a failing finalise throws "SQLiteExecute error: "
// + the code. Shared by every data set.
void terminarSentencia(sqlite3 *db, Sentencia &stmt, int lastStep);
// Prepares the first statement of `sql` (already parameter-parsed); "no query specified"
// when the text holds none.
Sentencia prepararPrimera(sqlite3 *db, const QString &sql);
// A result column of the statement's current row as a cell pointing into the statement's
// memory (valid until the next step).
Cell celdaDe(sqlite3_stmt *stmt, int c);
