// Running statements and fetching their rows into a RowStore.
#include "data/SqliteQuery.h"

#include "data/AppError.h"
#include "data/RegistroSentencias.h"
#include "data/TramosSQL.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

bool esCaracterNombre(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// In UTF-8 every byte of a non-ASCII character is >= 0x80, and SQLite reads each such
// byte as part of a name.
bool esCaracterNombre(char b) {
    const unsigned c = static_cast<unsigned char>(b);
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// One walk for both forms of the text (QString, or QByteArray of UTF-8): the rules look
// at ASCII characters only.
template <class Texto, class Vista>
Texto parsear(const Texto &sql, std::vector<std::pair<int, int>> *ajustes) {
    using Car = std::decay_t<decltype(sql.at(0))>;
    Texto out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        // Quoted text, names in brackets or backquotes, and comments pass unchanged, so
        // a colon inside them is never altered and a quote inside a comment opens nothing.
        int fin = i;
        if (tramoEn(Vista(sql), i, &fin) != Tramo::Ninguno) {
            out.append(Vista(sql).sliced(i, fin - i));
            i = fin;
            continue;
        }
        const Car c = sql.at(i);
        if (c == Car(':')) {
            if (i + 1 < n && sql.at(i + 1) == Car(':')) {
                out += Car(':');
                i += 2;
                if (ajustes)
                    ajustes->emplace_back(int(out.size()), i - int(out.size()));
                continue;
            }
            if (i + 1 < n && esCaracterNombre(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && esCaracterNombre(sql.at(j))) ++j;
                out += Car('?');
                i = j;
                if (ajustes)
                    ajustes->emplace_back(int(out.size()), i - int(out.size()));
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString parsearParametros(const QString &sql, std::vector<std::pair<int, int>> *ajustes) {
    return parsear<QString, QStringView>(sql, ajustes);
}

QByteArray parsearParametros(const QByteArray &sql, std::vector<std::pair<int, int>> *ajustes) {
    return parsear<QByteArray, QByteArrayView>(sql, ajustes);
}

void FinalizarSentencia::operator()(sqlite3_stmt *stmt) const noexcept { sqlite3_finalize(stmt); }

Sentencia prepararPrimera(sqlite3 *db, const QString &sql) {
    if (db == nullptr)
        throw AppError(QStringLiteral("Database is not open"));
    if (sql.trimmed().isEmpty())
        throw AppError(QStringLiteral("no query specified"));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr);
    Sentencia stmt(raw);
    if (rc != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    if (!stmt) // only blanks, comments or semicolons
        throw AppError(QStringLiteral("no query specified"));
    return stmt;
}

Cell celdaDe(sqlite3_stmt *stmt, int c) { return celdaDeValor(sqlite3_column_value(stmt, c)); }

PrimeraSentencia analizarPrimera(SqliteConnection &conn, const QString &sql) {
    PrimeraSentencia p;
    if (!conn.connected())
        return p;
    const QByteArray utf8 = parsearParametros(sql).toUtf8();
    sqlite3_stmt *crudo = nullptr;
    const char *resto = nullptr;
    const int rc = sqlite3_prepare_v2(conn.handle(), utf8.constData(), int(utf8.size()), &crudo, &resto);
    Sentencia stmt(crudo);
    if (rc != SQLITE_OK || !stmt)
        return p;
    p.preparada = true;
    p.columnas = sqlite3_column_count(stmt.get());
    p.soloLectura = sqlite3_stmt_readonly(stmt.get()) != 0;
    if (resto)
        p.restantes = contarSentencias(QString::fromUtf8(resto, int(utf8.constData() + utf8.size() - resto)));
    p.sentencia = std::move(stmt);
    return p;
}

void terminarSentencia(sqlite3 *db, Sentencia &stmt, int lastStep) {
    if (lastStep != SQLITE_DONE && lastStep != SQLITE_ROW) {
        // Every failing step is reported with SQLite's own message (a constraint, a busy
        // database), not only the generic error code. The holder finalises it. SQLite's
        // own finding that the file was moved reads "attempt to write a readonly
        // database", which tells the user nothing of what happened.
        QString msg = sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED ? MensajeArchivoReemplazado()
                                                                            : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(stmt.get());
        stmt.reset();
        throw AppError(msg);
    }
    sqlite3_reset(stmt.get());
    int rc = sqlite3_finalize(stmt.release());
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("SQLiteExecute error: ") + QString::number(rc));
}

SqliteQuery::SqliteQuery(SqliteConnection &conn) : conn_(conn) { conn_.registerDataSet(this); }

SqliteQuery::~SqliteQuery() {
    beforeClose = nullptr;
    afterClose = nullptr;
    // The views hear nothing of the close below: they forget the query now.
    notify([](SqliteQueryListener *l) { l->queryDestroyed(); });
    listeners_.clear();
    close();
    conn_.unregisterDataSet(this);
}

void SqliteQuery::addListener(SqliteQueryListener *l) { listeners_.push_back(l); }

void SqliteQuery::removeListener(SqliteQueryListener *l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

template <class F> void SqliteQuery::notify(F f) {
    // A listener may remove itself (or another) while it hears: only those still
    // registered hear on.
    const std::vector<SqliteQueryListener *> copia(listeners_);
    for (SqliteQueryListener *l : copia)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            f(l);
}

Sentencia SqliteQuery::prepare(Sentencia preparada) {
    if (!conn_.connected())
        conn_.connect();
    Sentencia s = preparada ? std::move(preparada) : prepararPrimera(conn_.handle(), parsearParametros(sql_));
    // Every statement that writes (a post aside, all of the program's and the user's
    // writes come this way) first makes sure the file is still the one opened.
    conn_.comprobarAntesDeEjecutar(s.get());
    // A statement that changes the database ends another query's read first: SQLite
    // refuses a change to a table being read ("database table is locked"). While the
    // database is open read-only (or its file could only be opened so) it is refused
    // before it runs.
    if (!sqlite3_stmt_readonly(s.get())) {
        if (conn_.readOnlyFile())
            throw AppError(SqliteConnection::MensajeSoloLectura());
        conn_.terminarLecturas(this);
    }
    return s;
}

namespace {

// The fields of a prepared statement: every result column but those named rowid, which
// give the row identity (the first of them).
struct Columnas {
    std::vector<int> fieldCols;
    int rowIdCol = -1;
    QStringList names, types;
};

Columnas describir(sqlite3_stmt *stmt) {
    Columnas c;
    const int ncols = sqlite3_column_count(stmt);
    for (int i = 0; i < ncols; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
            if (c.rowIdCol < 0) c.rowIdCol = i;
            continue;
        }
        QString unique = name;
        for (int k = 1; c.names.contains(unique, Qt::CaseInsensitive); ++k)
            unique = name + QLatin1Char('_') + QString::number(k);
        c.names.append(unique);
        c.types.append(QString::fromUtf8(sqlite3_column_decltype(stmt, i)));
        c.fieldCols.push_back(i);
    }
    return c;
}

// The fields of the row the statement stands on; text and blobs point into SQLite's
// buffers, valid until the next step.
void leerCeldas(sqlite3_stmt *stmt, const std::vector<int> &fieldCols, Cell *cells) {
    for (size_t f = 0; f < fieldCols.size(); ++f)
        cells[f] = celdaDe(stmt, fieldCols[f]);
}

// How long a statement may hold the thread before the window gets a turn.
constexpr qint64 kPasoLargoMs = 50;
// SQLite calls the progress handler after this many virtual machine instructions: often
// enough to notice 50 ms, rarely enough to cost nothing.
constexpr int kInstruccionesProgreso = 1000;

// Installs a query's progress handler on the connection while a statement of it runs.
class Vigilancia {
public:
    Vigilancia(sqlite3 *db, bool on, int (*cb)(void *), void *self) : db_(on ? db : nullptr) {
        if (db_)
            sqlite3_progress_handler(db_, kInstruccionesProgreso, cb, self);
    }
    ~Vigilancia() {
        if (db_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    Vigilancia(const Vigilancia &) = delete;
    Vigilancia &operator=(const Vigilancia &) = delete;

private:
    sqlite3 *db_;
};

} // namespace

void SqliteQuery::open() { openFirstRows(-1); }

void SqliteQuery::openFirstRows(int ms, Sentencia preparada) {
    if (active_)
        return;
    fetchClock_.start();
    const QString texto = preparada ? QString::fromUtf8(sqlite3_sql(preparada.get())) : parsearParametros(sql_);
    // The user's queries and any statement that writes are lines of the statement log;
    // the program's own reads (structure, pragmas) are not.
    bool anotar = conn_.registro().delUsuario();
    Sentencia holder;
    try {
        holder = prepare(std::move(preparada));
    } catch (const AppError &e) {
        if (anotar)
            conn_.registro().anotar(texto, {}, -1, e.texto(), fetchClock_.elapsed());
        throw;
    }
    anotar = anotar || !sqlite3_stmt_readonly(holder.get());
    Columnas cols = describir(holder.get());

    rows_.reset(int(cols.fieldCols.size()));
    rows_.setDesborde(memoryLimit_, diskLimit_, diskFolder_);
    fetchError_.clear();
    fieldCols_ = std::move(cols.fieldCols);
    rowIdCol_ = cols.rowIdCol;
    pendiente_ = std::move(holder);
    fetchState_ = FetchState::Fetching;
    fetchMs_ = -1;
    stopAsked_ = false;
    try {
        readRows(ms);
    } catch (const AppError &e) {
        if (anotar)
            conn_.registro().anotar(texto, {}, -1, e.texto(), fetchClock_.elapsed());
        // The rows read so far go when the read fails (a step error, say).
        pendiente_.reset();
        rows_.reset(0);
        fetchState_ = FetchState::Complete;
        throw;
    } catch (...) {
        // The rows read so far go when the read fails (a step error, say).
        pendiente_.reset();
        rows_.reset(0);
        fetchState_ = FetchState::Complete;
        throw;
    }

    fieldNames_ = cols.names;
    declTypes_ = cols.types;
    hasRowId_ = rowIdCol_ >= 0;
    active_ = true;
    current_ = rows_.rowCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.rowCount() == 0;
    notify([](SqliteQueryListener *l) { l->queryOpened(); });
    if (afterOpen)
        afterOpen();
    if (rows_.rowCount() > 0)
        scrolled();
    if (anotar)
        conn_.registro().anotar(texto, {}, -1, QString(), fetchClock_.elapsed());
}

int SqliteQuery::onProgress(void *self) {
    auto *q = static_cast<SqliteQuery *>(self);
    if (q->stopAsked_)
        return 1;
    if (!q->whileWaiting || q->stepClock_.elapsed() < kPasoLargoMs)
        return 0;
    bool parar = true;
    try {
        parar = q->whileWaiting();
    } catch (...) {
        // Nothing may cross SQLite's frames; a failing hook ends the statement.
    }
    q->stepClock_.restart();
    if (parar)
        q->stopAsked_ = true;
    return q->stopAsked_ ? 1 : 0;
}

int SqliteQuery::step(sqlite3_stmt *stmt) {
    inStep_ = true;
    const int rc = sqlite3_step(stmt);
    inStep_ = false;
    return rc;
}

void SqliteQuery::readRows(int ms) {
    sqlite3 *db = conn_.handle();
    sqlite3_stmt *stmt = pendiente_.get();
    QElapsedTimer reloj;
    reloj.start();
    stepClock_.start();
    Vigilancia vigilancia(db, bool(whileWaiting), &SqliteQuery::onProgress, this);
    int rc;
    for (int n = 1;; ++n) {
        rc = step(stmt);
        if (rc != SQLITE_ROW)
            break;
        // The ceiling is looked at before a row is kept, so a capped result always has
        // at least one row more than it holds.
        if (rows_.alTope()) {
            endFetch(FetchState::Capped);
            return;
        }
        try {
            rows_.appendStatementRow(stmt, fieldCols_.data(), rowIdCol_);
        } catch (const std::bad_alloc &) {
            // The machine ran out before the ceiling did: keep what fits.
            endFetch(FetchState::Capped);
            return;
        } catch (const ErrorDesborde &e) {
            // The disk filled (or the folder cannot be written): keep what was read.
            fetchError_ = e.texto();
            endFetch(FetchState::Capped);
            return;
        }
        if (ms >= 0 && (n & 31) == 0 && reloj.elapsed() >= ms)
            return;
    }
    if (rc == SQLITE_INTERRUPT && stopAsked_) {
        endFetch(FetchState::Stopped);
        return;
    }
    terminarSentencia(db, pendiente_, rc); // a step error throws SQLite's message
    endFetch(FetchState::Complete);
}

void SqliteQuery::endFetch(FetchState state) {
    pendiente_.reset();
    fetchState_ = state;
    fetchMs_ = fetchClock_.elapsed();
    stopAsked_ = false;
}

bool SqliteQuery::fetchMore(int ms) {
    if (!fetching())
        return false;
    const int first = rows_.rowCount();
    try {
        readRows(ms);
    } catch (...) {
        pendiente_.reset();
        close();
        throw;
    }
    const int added = rows_.rowCount() - first;
    if (added > 0) {
        // The cursor leaves eof once rows follow it; the first rows make a current row.
        if (current_ < 0) {
            current_ = 0;
            bof_ = true;
        }
        eof_ = false;
        notify([first, added](SqliteQueryListener *l) { l->rowsFetched(first, added); });
        if (afterFetch)
            afterFetch(first, added);
        if (first == 0)
            scrolled();
    }
    if (!fetching())
        fetchEnded();
    return fetching();
}

void SqliteQuery::fetchEnded() {
    notify([](SqliteQueryListener *l) { l->fetchEnded(); });
    if (afterFetchEnd)
        afterFetchEnd();
}

void SqliteQuery::stopFetching() {
    if (inStep_) {
        stopAsked_ = true;
        return;
    }
    if (!fetching())
        return;
    endFetch(FetchState::Stopped);
    fetchEnded();
}

void SqliteQuery::rerun(const std::function<void(const Cell *cells)> &fila) {
    Sentencia holder = prepare();
    sqlite3_stmt *stmt = holder.get();
    if (!sqlite3_stmt_readonly(stmt))
        throw AppError(QStringLiteral("The result was not read to its end, and its statement changes data, so "
                                      "it is not run again to read the rest."));
    const Columnas cols = describir(stmt);
    if (cols.names != fieldNames_)
        throw AppError(QStringLiteral("The statement no longer gives the columns of the result; run it again."));
    std::vector<Cell> cells(size_t(cols.fieldCols.empty() ? 1 : cols.fieldCols.size()));
    stepClock_.start();
    stopAsked_ = false;
    Vigilancia vigilancia(conn_.handle(), bool(whileWaiting), &SqliteQuery::onProgress, this);
    int rc;
    while ((rc = step(stmt)) == SQLITE_ROW) {
        leerCeldas(stmt, cols.fieldCols, cells.data());
        fila(cells.data());
    }
    stopAsked_ = false;
    terminarSentencia(conn_.handle(), holder, rc);
}

void SqliteQuery::execSQL(Sentencia preparada) {
    close();
    // Every statement of the runner (the program's commands, the user's statements that
    // return no rows) is a line of the statement log, failed ones included.
    QElapsedTimer reloj;
    reloj.start();
    QString texto = preparada ? QString::fromUtf8(sqlite3_sql(preparada.get())) : parsearParametros(sql_);
    try {
        Sentencia stmt = prepare(std::move(preparada));
        const bool lectura = sqlite3_stmt_readonly(stmt.get()) != 0;
        const qint64 antes = sqlite3_total_changes64(conn_.handle());
        stepClock_.start();
        stopAsked_ = false;
        Vigilancia vigilancia(conn_.handle(), bool(whileWaiting), &SqliteQuery::onProgress, this);
        int rc;
        while ((rc = step(stmt.get())) == SQLITE_ROW) {
        }
        stopAsked_ = false;
        terminarSentencia(conn_.handle(), stmt, rc);
        conn_.registro().anotar(texto, {}, lectura ? -1 : sqlite3_total_changes64(conn_.handle()) - antes, QString(),
                                reloj.elapsed());
    } catch (const AppError &e) {
        conn_.registro().anotar(texto, {}, -1, e.texto(), reloj.elapsed());
        throw;
    }
}

void SqliteQuery::close() {
    if (!active_)
        return;
    if (beforeClose)
        beforeClose();
    notify([](SqliteQueryListener *l) { l->queryClosing(); });
    active_ = false;
    // A reading still going ends here: the statement is finalised with the rows.
    pendiente_.reset();
    fetchState_ = FetchState::Complete;
    fetchMs_ = -1;
    rows_.reset(0);
    fieldNames_.clear();
    declTypes_.clear();
    hasRowId_ = false;
    current_ = -1;
    eof_ = bof_ = true;
    notify([](SqliteQueryListener *l) { l->queryClosed(); });
    if (afterClose)
        afterClose();
}

void SqliteQuery::scrolled() {
    notify([](SqliteQueryListener *l) { l->queryScrolled(); });
    if (afterScroll)
        afterScroll();
}

void SqliteQuery::first() {
    if (!active_ || recordCount() == 0) return;
    current_ = 0;
    bof_ = true;
    eof_ = false;
    scrolled();
}

void SqliteQuery::last() {
    if (!active_ || recordCount() == 0) return;
    current_ = recordCount() - 1;
    eof_ = true;
    bof_ = false;
    scrolled();
}

void SqliteQuery::next() {
    if (!active_ || recordCount() == 0) return;
    if (current_ < recordCount() - 1) {
        ++current_;
        bof_ = false;
        eof_ = false;
        scrolled();
    } else {
        eof_ = true;
    }
}

void SqliteQuery::prior() {
    if (!active_ || recordCount() == 0) return;
    if (current_ > 0) {
        --current_;
        bof_ = false;
        eof_ = false;
        scrolled();
    } else {
        bof_ = true;
    }
}

void SqliteQuery::moveTo(int row) {
    if (!active_ || row < 0 || row >= recordCount() || row == current_) return;
    current_ = row;
    bof_ = eof_ = false;
    scrolled();
}

int SqliteQuery::fieldIndex(const QString &name) const {
    for (int i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Cell SqliteQuery::cellAt(int row, int field) const {
    if (field < 0) return Cell::null();
    return rows_.cell(row, field);
}

Cell SqliteQuery::value(int field) const {
    if (!active_ || field < 0 || field >= fieldCount())
        throw AppError(QStringLiteral("Field index out of range"));
    if (current_ < 0)
        return Cell::null();
    return rows_.cell(current_, field);
}

Cell SqliteQuery::value(const QString &name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    return value(i);
}

qint64 SqliteQuery::asInteger(const QString &name) const {
    const Cell c = value(name);
    switch (c.type) {
    case CellType::Integer: return c.integer;
    case CellType::Real:
        // Clamped: converting a REAL outside the range (or NaN) is undefined.
        if (std::isnan(c.real)) return 0;
        if (c.real >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
        if (c.real < -9223372036854775808.0) return std::numeric_limits<qint64>::min();
        return qint64(c.real);
    case CellType::Null: return 0;
    default: {
        bool ok = false;
        qint64 v = c.toString().trimmed().toLongLong(&ok);
        return ok ? v : 0;
    }
    }
}
