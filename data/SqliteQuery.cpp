// Running statements and fetching their rows into a RowStore.
#include "data/SqliteQuery.h"

#include "data/AppError.h"
#include "data/TramosSQL.h"

#include <sqlite3.h>

#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool esCaracterNombre(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QString parsearParametros(const QString &sql) {
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        // Quoted text, names in brackets or backquotes, and comments pass unchanged, so
        // a colon inside them is never altered and a quote inside a comment opens nothing.
        int fin = i;
        if (tramoEn(sql, i, &fin) != Tramo::Ninguno) {
            out += QStringView(sql).mid(i, fin - i);
            i = fin;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                out += QLatin1Char(':');
                i += 2;
                continue;
            }
            if (i + 1 < n && esCaracterNombre(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && esCaracterNombre(sql.at(j))) ++j;
                out += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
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

PrimeraSentencia analizarPrimera(SqliteConnection &conn, const QString &sql) {
    PrimeraSentencia p;
    if (!conn.connected())
        return p;
    const QByteArray utf8 = parsearParametros(sql).toUtf8();
    sqlite3_stmt *crudo = nullptr;
    const char *resto = nullptr;
    const int rc = sqlite3_prepare_v2(conn.handle(), utf8.constData(), int(utf8.size()), &crudo, &resto);
    const Sentencia stmt(crudo);
    if (rc != SQLITE_OK || !stmt)
        return p;
    p.preparada = true;
    p.columnas = sqlite3_column_count(stmt.get());
    p.soloLectura = sqlite3_stmt_readonly(stmt.get()) != 0;
    if (resto)
        p.restantes = contarSentencias(QString::fromUtf8(resto, int(utf8.constData() + utf8.size() - resto)));
    return p;
}

void terminarSentencia(sqlite3 *db, Sentencia &stmt, int lastStep) {
    if (lastStep != SQLITE_DONE && lastStep != SQLITE_ROW) {
        // Every failing step is reported with SQLite's own message (a constraint, a busy
        // database), not only the generic error code. The holder finalises it.
        QString msg = QString::fromUtf8(sqlite3_errmsg(db));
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
    close();
    conn_.unregisterDataSet(this);
}

Sentencia SqliteQuery::prepare() {
    if (!conn_.connected())
        conn_.connect();
    return prepararPrimera(conn_.handle(), parsearParametros(sql_));
}

void SqliteQuery::open() {
    if (active_)
        return;
    Sentencia holder = prepare();
    sqlite3_stmt *stmt = holder.get();
    sqlite3 *db = conn_.handle();

    // Fields: every result column but those named rowid, which give the row identity.
    const int ncols = sqlite3_column_count(stmt);
    std::vector<int> fieldCols;
    int rowIdCol = -1;
    QStringList names, types;
    for (int c = 0; c < ncols; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        if (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
            if (rowIdCol < 0) rowIdCol = c;
            continue;
        }
        QString unique = name;
        for (int k = 1; names.contains(unique, Qt::CaseInsensitive); ++k)
            unique = name + QLatin1Char('_') + QString::number(k);
        names.append(unique);
        types.append(QString::fromUtf8(sqlite3_column_decltype(stmt, c)));
        fieldCols.push_back(c);
    }

    const int nfields = int(fieldCols.size());
    rows_.reset(nfields);
    // The rows read so far go when the read fails (a step error, memory running out).
    struct SoltarFilas {
        RowStore &rows;
        bool soltar = true;
        ~SoltarFilas() {
            if (soltar)
                rows.reset(0);
        }
    } soltarFilas{rows_};
    std::vector<Cell> cells(size_t(nfields > 0 ? nfields : 1));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int f = 0; f < nfields; ++f) {
            const int c = fieldCols[size_t(f)];
            Cell &cell = cells[size_t(f)];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                cell = Cell::fromInteger(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                cell = Cell::fromReal(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                cell = Cell::fromText(p, sqlite3_column_bytes(stmt, c));
                break;
            }
            case SQLITE_BLOB: {
                const char *p = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                cell = Cell::fromBlob(p, sqlite3_column_bytes(stmt, c));
                break;
            }
            default:
                cell = Cell::null();
            }
        }
        const int64_t key = rowIdCol >= 0 ? sqlite3_column_int64(stmt, rowIdCol) : 0;
        rows_.appendRow(key, cells.data());
    }
    terminarSentencia(db, holder, rc);
    soltarFilas.soltar = false;

    fieldNames_ = names;
    declTypes_ = types;
    hasRowId_ = rowIdCol >= 0;
    active_ = true;
    current_ = rows_.rowCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.rowCount() == 0;
    if (afterOpen)
        afterOpen();
    if (rows_.rowCount() > 0)
        scrolled();
}

void SqliteQuery::execSQL() {
    close();
    Sentencia stmt = prepare();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    terminarSentencia(conn_.handle(), stmt, rc);
}

void SqliteQuery::close() {
    if (!active_)
        return;
    if (beforeClose)
        beforeClose();
    active_ = false;
    rows_.reset(0);
    fieldNames_.clear();
    declTypes_.clear();
    hasRowId_ = false;
    current_ = -1;
    eof_ = bof_ = true;
    if (afterClose)
        afterClose();
}

void SqliteQuery::scrolled() {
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
