// Reading a table's rows, the cursor and edit buffer, and the statements that write a
// posted row back (see TableData.h).
#include "data/TableData.h"

#include "data/AppError.h"
#include "data/LecturaValor.h"
#include "data/SqliteQuery.h"

#include <QLocale>
#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <optional>
#include <cmath>

// ---------------------------------------------------------------------------------------
// Column kinds

FieldInfo kindForDeclaredType(const QString &declaredType) {
    FieldInfo f;
    f.declaredType = declaredType;
    const QString t = declaredType.trimmed().toLower();
    const int open = t.indexOf(QLatin1Char('('));
    const int close = open >= 0 ? t.indexOf(QLatin1Char(')'), open + 1) : -1;
    if (open >= 0 && close >= 0) {
        const QString base = t.left(open).trimmed();
        bool ok = false;
        const int n = t.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
        const int length = ok && n > 0 ? n : 255;
        if (base == QLatin1String("varchar") || base == QLatin1String("char") || base == QLatin1String("varchar2")) {
            f.kind = FieldKind::Text;
            f.typingLimit = length;
        } else if (base == QLatin1String("nvarchar") || base == QLatin1String("nchar") || base == QLatin1String("nvarchar2")) {
            f.kind = FieldKind::WideText;
            f.typingLimit = 2 * length;
        } else if (base == QLatin1String("numeric")) {
            f.kind = FieldKind::Float;
        } else {
            f.kind = FieldKind::Text;
            f.typingLimit = 255;
        }
        return f;
    }
    if (open >= 0) {
        f.kind = FieldKind::Text;
        f.typingLimit = 256;
        return f;
    }
    struct Name { const char *name; FieldKind kind; int limit; };
    static const Name names[] = {
        {"date", FieldKind::Date, 0},          {"datetime", FieldKind::DateTime, 0},
        {"time", FieldKind::Time, 0},          {"timestamp", FieldKind::Timestamp, 0},
        {"integer", FieldKind::Integer, 0},    {"int", FieldKind::Integer, 0},
        {"float", FieldKind::Float, 0},        {"real", FieldKind::Float, 0},
        {"boolean", FieldKind::Boolean, 0},    {"logical", FieldKind::Boolean, 0},
        {"shorttext", FieldKind::Text, 255},   {"string", FieldKind::Text, 255},
        {"widetext", FieldKind::WideText, 512}, {"widestring", FieldKind::WideText, 512},
        {"currency", FieldKind::Currency, 0},  {"financial", FieldKind::Currency, 0},
        {"money", FieldKind::Currency, 0},     {"blob", FieldKind::Blob, 0},
        {"graphic", FieldKind::Graphic, 0},    {"clob", FieldKind::LongText, 0},
        {"memo", FieldKind::LongText, 0},      {"text", FieldKind::LongText, 0},
        {"longtext", FieldKind::LongText, 0},
    };
    for (const Name &n : names) {
        if (t == QLatin1String(n.name)) {
            f.kind = n.kind;
            f.typingLimit = n.limit;
            return f;
        }
    }
    f.kind = FieldKind::Text;
    f.typingLimit = 255;
    return f;
}

bool isTextKind(FieldKind k) {
    return k == FieldKind::Text || k == FieldKind::WideText || k == FieldKind::LongText;
}
bool isBinaryKind(FieldKind k) { return k == FieldKind::Blob || k == FieldKind::Graphic; }
bool isNumberKind(FieldKind k) {
    return k == FieldKind::Integer || k == FieldKind::Float || k == FieldKind::Currency;
}
bool isDateKind(FieldKind k) {
    return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime || k == FieldKind::Timestamp;
}

// ---------------------------------------------------------------------------------------
// Reading stored values

namespace {

// Digits at [pos, pos+len) of s as a number; -1 when any is not a digit.
int digitsAt(const QString &s, int pos, int len) {
    if (pos + len > s.size())
        return -1;
    int v = 0;
    for (int i = pos; i < pos + len; ++i) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Milliseconds from the digits at pos (up to three, read as a fraction of a second).
int millisecondsAt(const QString &s, int pos) {
    int ms = 0, n = 0;
    for (int i = pos; i < s.size() && n < 3; ++i, ++n) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return n == 0 ? 0 : ms * (n == 1 ? 100 : n == 2 ? 10 : 1);
        ms = ms * 10 + (c.unicode() - '0');
    }
    return n == 0 ? 0 : ms * (n == 1 ? 100 : n == 2 ? 10 : 1);
}

QDateTime dateTimeFromText(const QString &s) {
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return QDateTime();
    const QDate date(y, mo, d);
    if (!date.isValid())
        return QDateTime();
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (s.size() >= 16) {
        h = digitsAt(s, 11, 2);
        mi = digitsAt(s, 14, 2);
        if (h < 0 || mi < 0)
            return QDateTime();
        if (s.size() >= 19) {
            sec = digitsAt(s, 17, 2);
            if (sec < 0)
                return QDateTime();
            if (s.size() >= 21)
                ms = millisecondsAt(s, 20);
        }
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QTime timeFromText(const QString &s) {
    if (s.size() >= 16) {
        const QDateTime dt = dateTimeFromText(s);
        if (dt.isValid())
            return dt.time();
    }
    const int h = digitsAt(s, 0, 2), mi = digitsAt(s, 3, 2);
    if (h < 0 || mi < 0)
        return QTime();
    int sec = 0, ms = 0;
    if (s.size() >= 8) {
        sec = digitsAt(s, 6, 2);
        if (sec < 0)
            return QTime();
        if (s.size() >= 10)
            ms = millisecondsAt(s, 9);
    }
    return QTime(h, mi, sec, ms);
}

// Numbers, dates, times and booleans are short: a longer text is none of them, and is not
// decoded whole (it may be megabytes long) only to find that out.
constexpr int kTextoCorto = 1024;

QString cellText(const Cell &c) { return c.size > kTextoCorto ? QString() : c.toString(); }

} // namespace

QDateTime readDateTime(const Cell &c) {
    if (c.type != CellType::Text)
        return QDateTime();
    return dateTimeFromText(cellText(c).trimmed());
}

QDate readDate(const Cell &c) {
    const QDateTime dt = readDateTime(c);
    return dt.isValid() ? dt.date() : QDate();
}

QTime readTime(const Cell &c) {
    if (c.type != CellType::Text)
        return QTime();
    return timeFromText(cellText(c).trimmed());
}

double readNumber(const Cell &c, bool *ok) {
    bool good = false;
    double v = 0;
    switch (c.type) {
    case CellType::Integer: v = double(c.integer); good = true; break;
    case CellType::Real: v = c.real; good = true; break;
    case CellType::Text: v = QLocale::c().toDouble(cellText(c).trimmed(), &good); break;
    default: break;
    }
    if (ok) *ok = good;
    return good ? v : 0;
}

qint64 readInteger(const Cell &c, bool *ok) {
    bool good = false;
    qint64 v = 0;
    switch (c.type) {
    case CellType::Integer: v = c.integer; good = true; break;
    case CellType::Real:
        // Only a whole number inside the range converts: casting ±2^63 and beyond, an
        // infinity or NaN is undefined. Such a value does not read as an integer, and the
        // grid shows it as stored.
        if (std::isfinite(c.real) && c.real >= -9223372036854775808.0 && c.real < 9223372036854775808.0) {
            v = qint64(c.real);
            good = double(v) == c.real;
        }
        break;
    case CellType::Text: v = QLocale::c().toLongLong(cellText(c).trimmed(), &good); break;
    default: break;
    }
    if (ok) *ok = good;
    return good ? v : 0;
}

bool readBoolean(const Cell &c, bool *ok) {
    if (c.type == CellType::Text) {
        const QString s = cellText(c).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) { if (ok) *ok = true; return true; }
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) { if (ok) *ok = true; return false; }
    }
    bool good = false;
    const double v = readNumber(c, &good);
    if (ok) *ok = good;
    return good && v != 0;
}

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString timeText(const QTime &t) {
    return t.toString(t.msec() != 0 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

QString dateTimeText(const QDateTime &d) { return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")); }

QString numberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// ---------------------------------------------------------------------------------------
// The data set

TableData::TableData(SqliteConnection &conn) : conn_(conn), rows_(new RowStore(0)) {
    conn_.registerDataSet(this);
}

TableData::~TableData() {
    beforeClose = nullptr;
    afterClose = nullptr;
    close();
    notify([](TableDataListener *l) { l->dataSetDestroyed(); });
    listeners_.clear();
    conn_.unregisterDataSet(this);
}

void TableData::addListener(TableDataListener *l) { listeners_.push_back(l); }

void TableData::removeListener(TableDataListener *l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

template <class F> void TableData::notify(F f) {
    for (TableDataListener *l : std::vector<TableDataListener *>(listeners_))
        f(l);
}

QString TableData::readOnlyNotice() const {
    switch (readOnlyReason_) {
    case ReadOnlyReason::WithoutRowid: return QStringLiteral(" Read-only: WITHOUT ROWID table ");
    case ReadOnlyReason::RowidShadowed: return QStringLiteral(" Read-only: rowid, _rowid_ and oid are all columns ");
    case ReadOnlyReason::NoRoomForKey: return QStringLiteral(" Read-only: no room for the row key (SQLite column limit) ");
    case ReadOnlyReason::Database: return QStringLiteral(" Read-only: the database is open read-only ");
    case ReadOnlyReason::None: break;
    }
    return QString();
}

QString TableData::selectSql() const {
    QString sql = QStringLiteral("SELECT *");
    if (!keyName_.isEmpty())
        sql += QStringLiteral(", ") + keyName_ + QStringLiteral(" AS ") + keyName_;
    sql += QStringLiteral(" FROM ") + comillasDobles(tableName_);
    if (maxRecords_ > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(maxRecords_);
    return sql;
}

QString TableData::selectDesde(int offset) const {
    assert(!keyName_.isEmpty());
    const int limite = maxRecords_ > 0 ? maxRecords_ - offset : -1;
    return QStringLiteral("SELECT *, ") + keyName_ + QStringLiteral(" AS ") + keyName_ + QStringLiteral(" FROM ") +
           comillasDobles(tableName_) + QStringLiteral(" LIMIT ") + QString::number(limite) + QStringLiteral(" OFFSET ") +
           QString::number(offset);
}

QStringList TableData::fieldNames() const {
    QStringList names;
    for (const FieldInfo &f : fields_)
        names.append(f.name);
    return names;
}

int TableData::fieldIndex(const QString &name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TableData::checkActive() const {
    if (!active())
        throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TableData::checkWritable() const {
    if (readOnlyReason_ == ReadOnlyReason::Database)
        throw AppError(SqliteConnection::MensajeSoloLectura());
    if (readOnly())
        throw AppError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TableData::checkEditing() const {
    if (!editing())
        throw AppError(QStringLiteral("Dataset not in edit or insert mode"));
}

namespace {

// The table's generated columns (hidden 2 or 3 in PRAGMA table_xinfo). A table the
// pragma cannot read has none as far as editing knows.
QStringList columnasGeneradas(sqlite3 *db, const QString &table) {
    QStringList out;
    sqlite3_stmt *crudo = nullptr;
    const QByteArray sql = (QStringLiteral("PRAGMA table_xinfo(") + comillasDobles(table) + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
        crudo = nullptr;
    const Sentencia stmt(crudo);
    if (!stmt)
        return out;
    int cName = -1, cHidden = -1;
    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
        const QLatin1String n(sqlite3_column_name(stmt.get(), c));
        if (n == QLatin1String("name")) cName = c;
        if (n == QLatin1String("hidden")) cHidden = c;
    }
    while (cName >= 0 && cHidden >= 0 && sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const int hidden = sqlite3_column_int(stmt.get(), cHidden);
        if (hidden == 2 || hidden == 3)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), cName))));
    }
    return out;
}

// A value larger than this is not read with its table: the row keeps its start, and the
// window that shows it reads the rest (LecturaValor). SQLite steps over a row by loading
// every value it is asked for whole, and 50 MB of text takes it a quarter of a second.
constexpr int kValorGrandeBytes = 1 << 20;
// The start of such a value the row keeps: enough for the grid's preview and the first
// screens of the window while the rest is read.
constexpr int kAdelantoBytes = 64 * 1024;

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

// Values are read piecewise as the file stores them, so only a UTF-8 database can hand
// its text over that way.
bool textoEnUtf8(sqlite3 *db) {
    sqlite3_stmt *crudo = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &crudo, nullptr) != SQLITE_OK)
        return false;
    const Sentencia stmt(crudo);
    return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW &&
           qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)), "UTF-8") == 0;
}

} // namespace

// One row read with its large values cut to their start.
struct TableData::FilaPorPartes {
    qint64 key = 0;
    std::vector<Cell> cells;
    std::vector<QByteArray> bytes;
    std::vector<std::pair<int, qint64>> parciales; // field, bytes of the whole value
};

QString TableData::sqlSondeo(const std::vector<FieldInfo> &fields, const QString &donde) const {
    // typeof() of a column is answered from the row's header without loading the value,
    // and the CASE loads only numbers: no text or BLOB of this row is read here.
    QString sql = QStringLiteral("SELECT ") + keyName_;
    for (const FieldInfo &f : fields) {
        const QString c = comillasDobles(f.name);
        sql += QStringLiteral(", typeof(") + c + QStringLiteral("), CASE WHEN typeof(") + c +
               QStringLiteral(") IN ('text', 'blob') THEN NULL ELSE ") + c + QStringLiteral(" END");
    }
    return sql + QStringLiteral(" FROM ") + comillasDobles(tableName_) + QLatin1Char(' ') + donde;
}

bool TableData::leerPorPartes(sqlite3 *db, const std::vector<FieldInfo> &fields, const QString &donde, qint64 valor,
                              FilaPorPartes &fila) const {
    const int n = int(fields.size());
    fila.cells.assign(size_t(n), Cell::null());
    fila.bytes.assign(size_t(n), QByteArray());
    fila.parciales.clear();
    std::vector<std::pair<int, bool>> piezas; // text (true) and BLOB fields, read below
    {
        sqlite3_stmt *crudo = nullptr;
        const QByteArray sql = sqlSondeo(fields, donde).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
            return false; // more columns than a result may have, say
        const Sentencia stmt(crudo);
        if (!stmt || sqlite3_bind_int64(stmt.get(), 1, valor) != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW)
            return false;
        fila.key = sqlite3_column_int64(stmt.get(), 0);
        for (int f = 0; f < n; ++f) {
            const QByteArray tipo(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1 + 2 * f)));
            if (tipo == "text" || tipo == "blob")
                piezas.push_back({f, tipo == "text"});
            else
                fila.cells[size_t(f)] = celdaDe(stmt.get(), 2 + 2 * f);
        }
    }
    bool alguna = false;
    for (const auto &[f, texto] : piezas) {
        try {
            LecturaValor lector(db, tableName_, fields[size_t(f)].name, fila.key);
            QByteArray &b = fila.bytes[size_t(f)];
            const bool entero = lector.total() <= kValorGrandeBytes;
            lector.leer(b, entero ? lector.total() : kAdelantoBytes);
            if (!entero) {
                alguna = true;
                fila.parciales.push_back({f, lector.total()});
            }
            fila.cells[size_t(f)] = texto ? Cell::fromText(b.constData(), int(b.size()))
                                          : Cell::fromBlob(b.constData(), int(b.size()));
        } catch (const AppError &) {
            return false; // not a table of main, say: the caller reads the row whole
        }
    }
    return alguna;
}

void TableData::open() {
    if (active())
        return;
    if (!conn_.connected())
        conn_.connect();
    sqlite3 *db = conn_.handle();

    // First the table's own columns, to pick a name for the row key that no column
    // shadows; a real column called rowid would otherwise be read (and written) as the key.
    keyName_.clear();
    Sentencia holder = prepararPrimera(db, selectSql());
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(holder.get()); ++c)
        columns.append(QString::fromUtf8(sqlite3_column_name(holder.get(), c)));
    ReadOnlyReason reason = ReadOnlyReason::RowidShadowed;
    for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
            keyName_ = QLatin1String(candidate);
            reason = ReadOnlyReason::None;
            break;
        }
    }
    // A result holds at most SQLite's column limit: a table that has that many columns
    // leaves no room for the key, so its rows are shown but cannot be addressed.
    if (!keyName_.isEmpty() && columns.size() >= sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1)) {
        keyName_.clear();
        reason = ReadOnlyReason::NoRoomForKey;
    }
    if (!keyName_.isEmpty()) {
        sqlite3_stmt *raw = nullptr;
        const QByteArray sql = selectSql().toUtf8();
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
        Sentencia keyed(raw);
        if (rc == SQLITE_OK && keyed) {
            holder = std::move(keyed);
        } else {
            // The table has no rowid at all (WITHOUT ROWID): its rows can be shown but not
            // addressed, so they are read-only.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            if (!msg.startsWith(QLatin1String("no such column"))) {
                keyName_.clear();
                throw AppError(msg);
            }
            keyName_.clear();
            reason = ReadOnlyReason::WithoutRowid;
        }
    }

    // SQLite names a bare rowid after the INTEGER PRIMARY KEY column it stands for; that
    // column is the key itself, so changing it moves the row to a new key.
    int keyAlias = -1;
    if (!keyName_.isEmpty()) {
        sqlite3_stmt *raw = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT ") + keyName_ + QStringLiteral(" FROM ") +
                                comillasDobles(tableName_)).toUtf8();
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
        const Sentencia probe(raw);
        if (rc == SQLITE_OK && probe) {
            const QString name = QString::fromUtf8(sqlite3_column_name(probe.get(), 0));
            if (name.compare(keyName_, Qt::CaseInsensitive) != 0)
                keyAlias = columns.indexOf(name);
        }
    }

    sqlite3_stmt *stmt = holder.get();
    const int ncols = sqlite3_column_count(stmt);
    const int nfields = keyName_.isEmpty() ? ncols : ncols - 1;
    const QStringList generadas = columnasGeneradas(db, tableName_);
    std::vector<FieldInfo> fields;
    fields.reserve(size_t(nfields));
    for (int c = 0; c < nfields; ++c) {
        FieldInfo f = kindForDeclaredType(QString::fromUtf8(sqlite3_column_decltype(stmt, c)));
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        f.generated = generadas.contains(f.name, Qt::CaseInsensitive);
        fields.push_back(f);
    }

    auto rows = std::make_unique<RowStore>(nfields);
    std::vector<int> cols(size_t(nfields > 0 ? nfields : 1));
    for (int c = 0; c < nfields; ++c)
        cols[size_t(c)] = c;
    const int keyCol = keyName_.isEmpty() ? -1 : nfields;
    // Rows are read with SQLite's length limit lowered: a row holding a larger value stops
    // the statement before the value is loaded, that row is read with the value cut to its
    // start, and a new statement goes on after it. Rows without a key cannot have a value
    // read later, so they are read whole.
    std::map<std::pair<qint64, int>, qint64> parciales;
    const bool porPartes = !keyName_.isEmpty() && textoEnUtf8(db);
    std::optional<Instantanea> instantanea;
    std::optional<LimiteLongitud> limite;
    if (porPartes) {
        instantanea.emplace(db);
        limite.emplace(db, kValorGrandeBytes);
    }
    int leidas = 0;
    int rc;
    try {
        for (;;) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                rows->appendStatementRow(stmt, cols.data(), keyCol);
                ++leidas;
            }
            if (rc != SQLITE_TOOBIG || !limite)
                break;
            holder.reset();
            FilaPorPartes fila;
            if (leerPorPartes(db, fields, QStringLiteral("LIMIT 1 OFFSET ?"), leidas, fila)) {
                rows->appendRow(fila.key, fila.cells.data());
                for (const auto &[f, bytes] : fila.parciales)
                    parciales[{fila.key, f}] = bytes;
                ++leidas;
            } else {
                // The row cannot be read in parts: it and the rest are read whole.
                limite->quitar();
                limite.reset();
            }
            if (maxRecords_ > 0 && leidas >= maxRecords_) {
                rc = SQLITE_DONE;
                break;
            }
            holder = prepararPrimera(db, selectDesde(leidas));
            stmt = holder.get();
        }
        terminarSentencia(db, holder, rc);
    } catch (...) {
        holder.reset(); // before the snapshot ends
        keyName_.clear();
        throw;
    }

    notify([](TableDataListener *l) { l->tableResetting(); });
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    parciales_ = std::move(parciales);
    if (reason == ReadOnlyReason::None && conn_.readOnlyFile())
        reason = ReadOnlyReason::Database;
    readOnlyReason_ = reason;
    keyAlias_ = keyAlias;
    state_ = State::Browsing;
    current_ = rows_->rowCount() > 0 ? 0 : -1;
    insertAt_ = -1;
    clearModified();
    buffer_.assign(fields_.size(), Cell::null());
    bufferBytes_.assign(fields_.size(), QByteArray());
    changed_.assign(fields_.size(), 0);
    notify([](TableDataListener *l) { l->tableReset(); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterOpen);
    if (current_ >= 0)
        fire(afterScroll);
}

void TableData::close() {
    if (!active())
        return;
    fire(beforeClose);
    notify([](TableDataListener *l) { l->tableResetting(); });
    state_ = State::Closed;
    rows_ = std::make_unique<RowStore>(0);
    fields_.clear();
    buffer_.clear();
    bufferBytes_.clear();
    changed_.clear();
    current_ = -1;
    insertAt_ = -1;
    clearModified();
    readOnlyReason_ = ReadOnlyReason::None;
    keyName_.clear();
    keyAlias_ = -1;
    parciales_.clear();
    notify([](TableDataListener *l) { l->tableReset(); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterClose);
}

void TableData::refresh() {
    checkActive();
    if (editing())
        post();
    const bool byKey = !keyName_.isEmpty();
    const int row = current_;
    const qint64 key = row >= 0 ? keyAt(row) : 0;
    close();
    open();
    int target = -1;
    if (row >= 0) {
        if (byKey) {
            for (int r = 0; r < rows_->rowCount(); ++r)
                if (rows_->key(r) == key) { target = r; break; }
        } else if (row < rows_->rowCount()) {
            target = row;
        }
    }
    if (target >= 0)
        setCurrent(target);
    fire(afterRefresh);
}

int TableData::recordCount() const { return rows_->rowCount() + (state_ == State::Inserting ? 1 : 0); }

int TableData::storedRow(int row) const {
    if (state_ == State::Inserting) {
        if (row == insertAt_) return -1;
        if (row > insertAt_) return row - 1;
    }
    return row;
}

Cell TableData::cellAt(int row, int field) const {
    if (field < 0 || field >= fieldCount() || row < 0 || row >= recordCount())
        return Cell::null();
    if (editing() && row == current_)
        return buffer_[size_t(field)];
    return rows_->cell(storedRow(row), field);
}

void TableData::readRow(int row, Cell *cells) const {
    const int n = fieldCount();
    if (row < 0 || row >= recordCount()) {
        std::fill(cells, cells + n, Cell::null());
        return;
    }
    if (editing() && row == current_) {
        std::copy(buffer_.begin(), buffer_.end(), cells);
        return;
    }
    rows_->readRow(storedRow(row), cells);
}

qint64 TableData::keyAt(int row) const {
    if (row < 0 || row >= recordCount())
        return 0;
    const int sr = storedRow(row);
    return sr < 0 ? 0 : rows_->key(sr);
}

bool TableData::esParcial(int row, int field) const {
    if (parciales_.empty() || field < 0 || field >= fieldCount() || row < 0 || row >= recordCount())
        return false;
    const int sr = storedRow(row);
    // A value the user has set in the row being edited is whole in the edit buffer.
    if (sr < 0 || (editing() && row == current_ && changed_[size_t(field)]))
        return false;
    return parciales_.count({rows_->key(sr), field}) > 0;
}

qint64 TableData::tamanoValor(int row, int field) const {
    if (esParcial(row, field))
        return parciales_.at({keyAt(row), field});
    const Cell c = cellAt(row, field);
    return c.type == CellType::Text || c.type == CellType::Blob ? c.size : 0;
}

std::unique_ptr<LecturaValor> TableData::leerValor(int row, int field) const {
    checkActive();
    if (keyName_.isEmpty() || field < 0 || field >= fieldCount() || row < 0 || row >= recordCount() ||
        storedRow(row) < 0)
        throw AppError(QStringLiteral("This value cannot be read from the table"));
    return std::make_unique<LecturaValor>(conn_.handle(), tableName_, fields_[size_t(field)].name, keyAt(row));
}

void TableData::olvidarParciales(qint64 key) {
    auto it = parciales_.lower_bound({key, 0});
    while (it != parciales_.end() && it->first.first == key)
        it = parciales_.erase(it);
}

QVariant TableData::typedValue(int row, int field) const {
    if (field < 0 || field >= fieldCount())
        return QVariant();
    return typedValueOf(cellAt(row, field), fields_[size_t(field)].kind);
}

QVariant typedValueOf(const Cell &c, FieldKind kind) {
    if (c.isNull())
        return QVariant();
    bool ok = false;
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::LongText: return c.toString();
    case FieldKind::Integer: {
        const qint64 v = readInteger(c, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        const double v = readNumber(c, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldKind::Boolean: {
        const bool v = readBoolean(c, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldKind::Date: {
        const QDate d = readDate(c);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        const QTime t = readTime(c);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldKind::DateTime:
    case FieldKind::Timestamp: {
        const QDateTime d = readDateTime(c);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Blob:
    case FieldKind::Graphic: return c.toUtf8();
    }
    return QVariant();
}

// ---------------------------------------------------------------------------------------
// Cursor

void TableData::setCurrent(int row) {
    if (row == current_)
        return;
    current_ = row;
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterScroll);
}

void TableData::checkBrowseMode() {
    if (!editing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void TableData::moveTo(int row) {
    if (!active() || row < 0 || row >= recordCount() || row == current_)
        return;
    // Rows are numbered as the grid shows them; when the untouched new row is dropped
    // on the way, the rows after it move up by one.
    int target = row;
    if (state_ == State::Inserting && !modified_ && row > insertAt_)
        --target;
    checkBrowseMode();
    setCurrent(target);
}

void TableData::first() {
    if (!active() || recordCount() == 0)
        return;
    checkBrowseMode();
    setCurrent(recordCount() > 0 ? 0 : -1);
}

void TableData::last() {
    if (!active() || recordCount() == 0)
        return;
    checkBrowseMode();
    setCurrent(recordCount() - 1);
}

void TableData::next() {
    if (!active() || recordCount() == 0)
        return;
    if (current_ >= recordCount() - 1) {
        checkBrowseMode();
        return;
    }
    moveTo(current_ + 1);
}

void TableData::prior() {
    if (!active() || recordCount() == 0)
        return;
    if (current_ <= 0) {
        checkBrowseMode();
        return;
    }
    moveTo(current_ - 1);
}

// ---------------------------------------------------------------------------------------
// Editing

void TableData::loadBuffer(int storedRow) {
    rows_->readRow(storedRow, buffer_.data());
    for (int f = 0; f < fieldCount(); ++f) {
        const Cell c = buffer_[size_t(f)];
        if (c.type == CellType::Text || c.type == CellType::Blob) {
            bufferBytes_[size_t(f)] = QByteArray(c.data, c.size);
            Cell copy = c;
            copy.data = bufferBytes_[size_t(f)].constData();
            buffer_[size_t(f)] = copy;
        } else {
            bufferBytes_[size_t(f)].clear();
            buffer_[size_t(f)] = c;
        }
    }
}

void TableData::setBufferCell(int field, const Cell &c) {
    QByteArray &bytes = bufferBytes_[size_t(field)];
    if (c.type == CellType::Text || c.type == CellType::Blob) {
        bytes = QByteArray(c.data, c.size);
        Cell copy = c;
        copy.data = bytes.constData();
        buffer_[size_t(field)] = copy;
    } else {
        bytes.clear();
        buffer_[size_t(field)] = c;
    }
}

void TableData::setBufferText(int field, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    setBufferCell(field, Cell::fromText(utf8.constData(), int(utf8.size())));
    markModified(field);
}

void TableData::markModified(int field) {
    modified_ = true;
    changed_[size_t(field)] = 1;
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
}

void TableData::clearModified() {
    modified_ = false;
    std::fill(changed_.begin(), changed_.end(), 0);
}

bool TableData::fieldModified(int field) const {
    return editing() && field >= 0 && field < int(changed_.size()) && changed_[size_t(field)];
}

std::vector<int> TableData::changedFields() const {
    std::vector<int> out;
    for (int f = 0; f < fieldCount(); ++f)
        if (changed_[size_t(f)])
            out.push_back(f);
    return out;
}

void TableData::edit() {
    checkActive();
    if (editing())
        return;
    checkWritable();
    if (rows_->rowCount() == 0) {
        append();
        return;
    }
    fire(beforeEdit);
    loadBuffer(current_);
    state_ = State::Editing;
    clearModified();
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterEdit);
}

void TableData::insert() { beginNewRow(-1); }

void TableData::append() { beginNewRow(-2); }

void TableData::beginNewRow(int where) {
    checkActive();
    checkWritable();
    checkBrowseMode();
    fire(beforeInsert);
    const int at = where == -2 ? rows_->rowCount() : std::max(current_, 0);

    // The values a new row starts with, shown at once and written as they stand.
    const QDateTime now = QDateTime::currentDateTime();
    for (int f = 0; f < fieldCount(); ++f) {
        Cell c;
        QString text;
        bool isText = true;
        switch (fields_[size_t(f)].kind) {
        case FieldKind::Text:
        case FieldKind::WideText:
        case FieldKind::LongText: break;
        case FieldKind::Integer:
        case FieldKind::Float:
        case FieldKind::Currency: c = Cell::fromInteger(0); isText = false; break;
        case FieldKind::Boolean: text = QStringLiteral("False"); break;
        case FieldKind::Date: text = dateText(now.date()); break;
        case FieldKind::Time: {
            const QTime t = now.time();
            text = timeText(QTime(t.hour(), t.minute(), t.second()));
            break;
        }
        case FieldKind::DateTime:
        case FieldKind::Timestamp: text = dateTimeText(now); break;
        case FieldKind::Blob:
        case FieldKind::Graphic: c = Cell::fromBlob("", 0); isText = false; break;
        }
        // Values the table makes itself start empty: a generated column's, and the
        // INTEGER PRIMARY KEY's, which SQLite assigns when the row is inserted.
        if (fields_[size_t(f)].generated || f == keyAlias_)
            setBufferCell(f, Cell::null());
        else if (isText) {
            const QByteArray utf8 = text.toUtf8();
            setBufferCell(f, Cell::fromText(utf8.constData(), int(utf8.size())));
        } else {
            setBufferCell(f, c);
        }
    }

    notify([at](TableDataListener *l) { l->rowInserting(at); });
    state_ = State::Inserting;
    insertAt_ = at;
    current_ = at;
    clearModified();
    notify([at](TableDataListener *l) { l->rowInserted(at); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterInsert);
    fire(afterScroll);
}

namespace {

void bindCell(sqlite3 *db, sqlite3_stmt *stmt, int index, const Cell &c) {
    int rc = SQLITE_OK;
    switch (c.type) {
    case CellType::Null: rc = sqlite3_bind_null(stmt, index); break;
    case CellType::Integer: rc = sqlite3_bind_int64(stmt, index, c.integer); break;
    case CellType::Real: rc = sqlite3_bind_double(stmt, index, c.real); break;
    case CellType::Text:
        // A null pointer would bind NULL; the empty text must stay text.
        rc = sqlite3_bind_text(stmt, index, c.data ? c.data : "", c.size, SQLITE_TRANSIENT);
        break;
    case CellType::Blob:
        rc = c.size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                         : sqlite3_bind_blob(stmt, index, c.data, c.size, SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void TableData::runWrite(const QString &sql, const std::vector<int> &bound, const qint64 *key) {
    if (!conn_.connected())
        throw AppError(QStringLiteral("Database is not open"));
    sqlite3 *db = conn_.handle();
    Sentencia stmt = prepararPrimera(db, sql);
    conn_.antesDeEscribir();
    int index = 1;
    for (int f : bound)
        bindCell(db, stmt.get(), index++, buffer_[size_t(f)]);
    if (key)
        bindCell(db, stmt.get(), index, Cell::fromInteger(*key));
    const int rc = sqlite3_step(stmt.get());
    terminarSentencia(db, stmt, rc);
}

std::vector<Cell> TableData::readBack(qint64 key, std::vector<QByteArray> &bytes,
                                      std::vector<std::pair<int, qint64>> &parciales) {
    std::vector<Cell> cells(buffer_);
    parciales.clear();
    // What the row held only the start of, and the user did not set, is still only a
    // start in the edit buffer: when the row cannot be read back, those stay partial.
    const qint64 antes = current_ >= 0 && state_ == State::Editing ? rows_->key(current_) : key;
    for (int f = 0; f < fieldCount(); ++f) {
        const auto it = parciales_.find({antes, f});
        if (it != parciales_.end() && state_ == State::Editing && !changed_[size_t(f)])
            parciales.push_back({f, it->second});
    }
    sqlite3 *db = conn_.handle();
    sqlite3_stmt *crudo = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + comillasDobles(tableName_) + QStringLiteral(" WHERE ") +
                            keyName_ + QStringLiteral(" = ?")).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
        crudo = nullptr;
    Sentencia stmt(crudo);
    if (!stmt || sqlite3_column_count(stmt.get()) != fieldCount() || sqlite3_bind_int64(stmt.get(), 1, key) != SQLITE_OK)
        return cells;
    // A value too large to read with the row is read back as its start, as open() does.
    const bool porPartes = textoEnUtf8(db);
    std::optional<Instantanea> instantanea;
    std::optional<LimiteLongitud> limite;
    if (porPartes) {
        instantanea.emplace(db);
        limite.emplace(db, kValorGrandeBytes);
    }
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        bytes.assign(cells.size(), QByteArray());
        for (int f = 0; f < fieldCount(); ++f) {
            Cell c = celdaDe(stmt.get(), f);
            if (c.type == CellType::Text || c.type == CellType::Blob) {
                bytes[size_t(f)] = QByteArray(c.data, c.size);
                c.data = bytes[size_t(f)].constData();
            }
            cells[size_t(f)] = c;
        }
        parciales.clear();
        stmt.reset(); // before the snapshot ends
        return cells;
    }
    if (rc == SQLITE_TOOBIG && porPartes) {
        stmt.reset();
        FilaPorPartes fila;
        if (leerPorPartes(db, fields_, QStringLiteral("WHERE ") + keyName_ + QStringLiteral(" = ?"), key, fila)) {
            bytes = std::move(fila.bytes); // the cells point into these buffers, which move along
            parciales = std::move(fila.parciales);
            return fila.cells;
        }
    }
    return cells;
}

void TableData::post() {
    checkActive();
    if (!editing())
        return;
    const QString table = comillasDobles(tableName_);
    const std::vector<int> changed = changedFields();
    std::vector<QByteArray> bytes;
    if (state_ == State::Editing) {
        // Only what the user set: any other column may have changed since the rows were
        // read, and writing the old value back would undo that change unseen.
        const qint64 key = rows_->key(current_);
        qint64 newKey = key;
        if (!changed.empty()) {
            QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
            for (size_t i = 0; i < changed.size(); ++i) {
                if (i > 0) sql += QStringLiteral(", ");
                sql += comillasDobles(fields_[size_t(changed[i])].name) + QStringLiteral(" = ?");
            }
            sql += QStringLiteral(" WHERE ") + keyName_ + QStringLiteral(" = ?");
            runWrite(sql, changed, &key);
            // A new value in the INTEGER PRIMARY KEY column is the row's new rowid; keeping
            // the old key would send the next edit of this row to no row, or to another one.
            if (keyAlias_ >= 0 && changed_[size_t(keyAlias_)]) {
                bool ok = false;
                const Cell &c = buffer_[size_t(keyAlias_)];
                const qint64 v = c.type == CellType::Text ? QLocale::c().toLongLong(c.toString().trimmed(), &ok)
                                                          : readInteger(c, &ok);
                if (ok)
                    newKey = v;
            }
            std::vector<std::pair<int, qint64>> parciales;
            const std::vector<Cell> cells = readBack(newKey, bytes, parciales);
            rows_->replaceRow(current_, newKey, cells.data());
            olvidarParciales(key);
            olvidarParciales(newKey);
            for (const auto &[f, total] : parciales)
                parciales_[{newKey, f}] = total;
        }
    } else {
        QString sql = QStringLiteral("INSERT INTO ") + table;
        if (changed.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QString names, marks;
            for (size_t i = 0; i < changed.size(); ++i) {
                if (i > 0) { names += QStringLiteral(", "); marks += QStringLiteral(", "); }
                names += comillasDobles(fields_[size_t(changed[i])].name);
                marks += QLatin1Char('?');
            }
            sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        }
        runWrite(sql, changed, nullptr);
        // A table whose constraints say ON CONFLICT IGNORE can drop the row without an
        // error; the last inserted rowid then belongs to some other row, which must never
        // become this row's key.
        if (sqlite3_changes(conn_.handle()) == 0)
            throw AppError(QStringLiteral("The row was not inserted: the table ignored it"));
        const qint64 key = conn_.lastInsertRowid();
        std::vector<std::pair<int, qint64>> parciales;
        const std::vector<Cell> cells = readBack(key, bytes, parciales);
        rows_->insertRow(insertAt_, key, cells.data());
        olvidarParciales(key);
        for (const auto &[f, total] : parciales)
            parciales_[{key, f}] = total;
        insertAt_ = -1;
    }
    state_ = State::Browsing;
    clearModified();
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterPost);
}

void TableData::cancel() {
    if (!editing())
        return;
    fire(beforeCancel);
    if (state_ == State::Inserting) {
        const int at = insertAt_;
        notify([at](TableDataListener *l) { l->rowRemoving(at); });
        state_ = State::Browsing;
        insertAt_ = -1;
        clearModified();
        // Back to the row that was current when the insert began.
        current_ = std::min(at, rows_->rowCount() - 1);
        notify([at](TableDataListener *l) { l->rowRemoved(at); });
        notify([](TableDataListener *l) { l->cursorChanged(); });
        fire(afterCancel);
        fire(afterScroll);
        return;
    }
    state_ = State::Browsing;
    clearModified();
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterCancel);
}

void TableData::deleteRow() {
    checkActive();
    if (state_ == State::Inserting) {
        cancel();
        return;
    }
    checkWritable();
    if (rows_->rowCount() == 0 || current_ < 0)
        throw AppError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(beforeDelete);
    const qint64 key = rows_->key(current_);
    runWrite(QStringLiteral("DELETE FROM ") + comillasDobles(tableName_) + QStringLiteral(" WHERE ") +
                 keyName_ + QStringLiteral(" = ?"),
             {}, &key);
    state_ = State::Browsing;
    clearModified();
    const int at = current_;
    notify([at](TableDataListener *l) { l->rowRemoving(at); });
    rows_->removeRow(at);
    olvidarParciales(key);
    current_ = std::min(at, rows_->rowCount() - 1);
    notify([at](TableDataListener *l) { l->rowRemoved(at); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterDelete);
    fire(afterScroll);
}

// ---------------------------------------------------------------------------------------
// Setting values

namespace {

QString kindWord(FieldKind k) {
    switch (k) {
    case FieldKind::Integer: return QStringLiteral("integer");
    case FieldKind::Float:
    case FieldKind::Currency: return QStringLiteral("numeric");
    case FieldKind::Boolean: return QStringLiteral("boolean");
    case FieldKind::Date: return QStringLiteral("date");
    case FieldKind::Time: return QStringLiteral("time");
    case FieldKind::DateTime:
    case FieldKind::Timestamp: return QStringLiteral("date and time");
    default: return QStringLiteral("text");
    }
}

bool parseDouble(QString t, FieldKind kind, double *out) {
    bool ok = false;
    *out = QLocale::c().toDouble(t, &ok);
    if (ok) return true;
    const QLocale loc;
    *out = loc.toDouble(t, &ok);
    if (ok) return true;
    if (kind == FieldKind::Currency) {
        const QString symbol = loc.currencySymbol();
        if (!symbol.isEmpty()) {
            t.remove(symbol);
            t = t.trimmed();
            *out = loc.toDouble(t, &ok);
            if (!ok) *out = QLocale::c().toDouble(t, &ok);
        }
    }
    return ok;
}

} // namespace

void TableData::checkChangeable(int field) const {
    checkEditing();
    if (field < 0 || field >= fieldCount())
        throw AppError(QStringLiteral("Field index out of range"));
    if (fields_[size_t(field)].generated)
        throw AppError(QStringLiteral("Column \"%1\" is generated by the table and cannot be changed.")
                           .arg(fields_[size_t(field)].name));
}

void TableData::setFieldText(int field, const QString &text) {
    checkChangeable(field);
    const FieldInfo &f = fields_[size_t(field)];
    if (isTextKind(f.kind)) {
        setBufferText(field, text);
        return;
    }
    if (isBinaryKind(f.kind))
        throw AppError(QStringLiteral("Column \"%1\" holds binary data and cannot be typed into.").arg(f.name));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        setFieldNull(field);
        return;
    }
    const AppError wrong(QStringLiteral("'%1' is not a valid %2 value for column \"%3\".")
                             .arg(text, kindWord(f.kind), f.name));
    bool ok = false;
    switch (f.kind) {
    case FieldKind::Integer: {
        qint64 v = QLocale::c().toLongLong(t, &ok);
        if (!ok) v = QLocale().toLongLong(t, &ok);
        if (!ok) throw wrong;
        setBufferText(field, QString::number(v));
        return;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        double v = 0;
        if (!parseDouble(t, f.kind, &v) || !std::isfinite(v)) throw wrong;
        setBufferText(field, numberText(v));
        return;
    }
    case FieldKind::Boolean: {
        const QByteArray utf8 = t.toUtf8();
        const bool v = readBoolean(Cell::fromText(utf8.constData(), int(utf8.size())), &ok);
        if (!ok) throw wrong;
        setBufferText(field, v ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    case FieldKind::Date: {
        QDate d = dateTimeFromText(t).date();
        if (!d.isValid()) d = QLocale().toDate(t, QLocale::ShortFormat);
        if (!d.isValid()) throw wrong;
        setBufferText(field, dateText(d));
        return;
    }
    case FieldKind::Time: {
        QTime tm = timeFromText(t);
        if (!tm.isValid()) tm = QLocale().toTime(t, QLocale::ShortFormat);
        if (!tm.isValid()) throw wrong;
        setBufferText(field, timeText(tm));
        return;
    }
    case FieldKind::DateTime:
    case FieldKind::Timestamp: {
        QDateTime d = dateTimeFromText(t);
        if (!d.isValid()) d = QLocale().toDateTime(t, QLocale::ShortFormat);
        if (!d.isValid()) throw wrong;
        setBufferText(field, dateTimeText(d));
        return;
    }
    default: break;
    }
    setBufferText(field, text);
}

void TableData::setFieldValue(int field, const QVariant &value) {
    checkChangeable(field);
    const FieldKind kind = fields_[size_t(field)].kind;
    if (!value.isValid()) {
        setFieldNull(field);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid()) { setFieldNull(field); return; }
        setBufferText(field, kind == FieldKind::DateTime || kind == FieldKind::Timestamp
                                 ? dateTimeText(QDateTime(d, QTime(0, 0)))
                                 : dateText(d));
        return;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (!t.isValid()) { setFieldNull(field); return; }
        setBufferText(field, timeText(t));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        if (!d.isValid()) { setFieldNull(field); return; }
        setBufferText(field, kind == FieldKind::Date   ? dateText(d.date())
                             : kind == FieldKind::Time ? timeText(d.time())
                                                       : dateTimeText(d));
        return;
    }
    case QMetaType::Bool:
        if (kind == FieldKind::Boolean) {
            setBufferText(field, value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            return;
        }
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (!isTextKind(kind) && !isBinaryKind(kind)) {
            setFieldText(field, QString::number(value.toLongLong()));
            return;
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (!isTextKind(kind) && !isBinaryKind(kind)) {
            setFieldText(field, numberText(value.toDouble()));
            return;
        }
        break;
    case QMetaType::QByteArray:
        setFieldBlob(field, value.toByteArray());
        return;
    default: break;
    }
    setFieldText(field, value.toString());
}

void TableData::setFieldNull(int field) {
    checkChangeable(field);
    setBufferCell(field, Cell::null());
    markModified(field);
}

void TableData::setFieldBlob(int field, const QByteArray &bytes) {
    checkChangeable(field);
    setBufferCell(field, Cell::fromBlob(bytes.constData(), int(bytes.size())));
    markModified(field);
}
