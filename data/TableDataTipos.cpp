// What a column's declared type means: its kind, a stored value read as that kind, and a
// value the user types or sets converted for it before it goes into the edit buffer (see
// TableData.h).
#include "data/TableData.h"

#include "data/AppError.h"

#include <QLocale>

#include <cmath>

// ---------------------------------------------------------------------------------------
// Column kinds

FieldInfo kindForDeclaredType(const QString &declaredType) {
    FieldInfo f;
    f.declaredType = declaredType;
    // The type is matched after trimming and lowercasing, and a length in parentheses decides the
    // kind before the name table is tried.
    const QString t = declaredType.trimmed().toLower();
    const int open = t.indexOf(QLatin1Char('('));
    const int close = open >= 0 ? t.indexOf(QLatin1Char(')'), open + 1) : -1;
    if (open >= 0 && close >= 0) {
        const QString base = t.left(open).trimmed();
        bool ok = false;
        const int n = t.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
        // A missing, non-numeric or non-positive length falls back to 255, so 'varchar(x)' and
        // 'char(0)' both allow 255 characters.
        const int length = ok && n > 0 ? n : 255;
        if (base == QLatin1String("varchar") || base == QLatin1String("char") || base == QLatin1String("varchar2")) {
            f.kind = FieldKind::Text;
            f.typingLimit = length;
        } else if (base == QLatin1String("nvarchar") || base == QLatin1String("nchar") || base == QLatin1String("nvarchar2")) {
            f.kind = FieldKind::WideText;
            // Wide text gets twice the declared length: 'nvarchar(40)' has a typing limit of 80.
            f.typingLimit = 2 * length;
        } else if (base == QLatin1String("numeric")) {
            // A precision such as 'numeric(10,2)' fails toInt and falls back to 255, but this
            // branch sets no typing limit, so the length goes unused.
            f.kind = FieldKind::Float;
        } else {
            // Any other base with a length, such as 'decimal(8)' or 'int(11)', is treated as text
            // with a limit of 255.
            f.kind = FieldKind::Text;
            f.typingLimit = 255;
        }
        return f;
    }
    // An opening parenthesis with no closing one, as in 'varchar(20', still reads as text, but
    // with a limit of 256 rather than 255.
    if (open >= 0) {
        f.kind = FieldKind::Text;
        f.typingLimit = 256;
        return f;
    }
    // Only a whole-name match counts: 'int' and 'integer' are both listed, while 'bigint' or
    // 'unsigned int' match neither and fall through to text with a limit of 255.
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

// These groups route input in setFieldText and setFieldValue: text kinds keep the string as given,
// binary kinds refuse typing, and the other kinds are parsed and normalised.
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
    // A range running past the end also gives -1, so callers can probe fixed offsets of a short
    // text without checking its length first.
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
    // The result is scaled by the number of digits read: '5' gives 500 ms, '05' gives 50 and '050'
    // gives 50. Digits after the third are ignored.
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
    // Fixed offsets of the layout 'yyyy-MM-dd hh:mm:ss.zzz' are read without checking the
    // separators, so any single character may stand where '-', ' ', 'T' or ':' is written.
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return QDateTime();
    const QDate date(y, mo, d);
    if (!date.isValid())
        return QDateTime();
    int h = 0, mi = 0, sec = 0, ms = 0;
    // A time is read only when the text reaches the minutes (16 characters). Seconds need 19
    // characters and a fraction 21, so a bare date gives midnight, and so does a text cut off
    // after the hour.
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
    // A text long enough to hold a date and a time is tried as one first, so a stored date-time
    // yields its time. Otherwise the text is read as 'hh:mm', with an optional ':ss' and fraction.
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
    // Out-of-range parts, such as hour 25, give an invalid QTime, which the callers treat as no
    // value.
    return QTime(h, mi, sec, ms);
}

// Numbers, dates, times and booleans are short: a longer text is none of them, and is not
// decoded whole (it may be megabytes long) only to find that out.
constexpr int kTextoCorto = 1024;

// A text over the limit becomes an empty string, which then fails every parse that uses it.
QString cellText(const Cell &c) { return c.size > kTextoCorto ? QString() : c.toString(); }

} // namespace

QDateTime readDateTime(const Cell &c) {
    // Only stored text carries a date here. An integer or real cell is never converted to one.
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

// Text is parsed with the C locale only, so '1.5' reads and '1,5' fails. Any failure, including a
// BLOB or NULL cell, returns 0 with *ok set to false.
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
            // For example, 3.0 converts to 3 and passes, while 3.5 truncates to 3, no longer
            // equals the stored value, and fails.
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

// 'true' and 'false' in any letter case are tried first. Anything else goes through readNumber, so
// '0' is false, '2' or '-1.5' is true, and 'yes' fails.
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
    // Milliseconds are written only when they are not zero, so a whole-second time keeps the
    // shorter form.
    return t.toString(t.msec() != 0 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

// Unlike timeText, milliseconds are always written here, even when they are zero.
QString dateTimeText(const QDateTime &d) { return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")); }

// This gives the shortest text that reads back as the same double: 0.1 stays '0.1', while 1e20 is
// written '1e+20'.
QString numberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

QVariant TableData::typedValue(int row, int field) const {
    // A field outside the table gives an invalid QVariant rather than throwing. The row is handed
    // to cellAt without being checked here.
    if (field < 0 || field >= fieldCount())
        return QVariant();
    return typedValueOf(cellAt(row, field), fields_[size_t(field)].kind);
}

QVariant typedValueOf(const Cell &c, FieldKind kind) {
    // NULL and a stored value that does not read as the column's kind both give an invalid
    // QVariant, so callers cannot tell them apart. Text kinds return the value as stored, whatever
    // its type.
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
// Setting values

namespace {

// This names the kind in the error message built by setFieldText. Float and Currency share the
// word 'numeric', and DateTime and Timestamp share 'date and time'.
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

// Parses are tried in order: the C locale, then the user's locale. For currency only, the user's
// locale is tried again after removing its currency symbol, and finally the C locale on that
// stripped text. The text is taken by value, so removing the symbol leaves the caller's string
// unchanged.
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

// This is the shared guard of every setter. It throws unless editing is on and the field exists
// and is not generated, and it throws before anything is written.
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
    // Text kinds store the string exactly as given, surrounding blanks included, and an empty
    // string is not turned into NULL here.
    if (isTextKind(f.kind)) {
        setBufferText(field, text);
        return;
    }
    if (isBinaryKind(f.kind))
        throw AppError(QStringLiteral("Column \"%1\" holds binary data and cannot be typed into.").arg(f.name));
    const QString t = text.trimmed();
    // For every kind that is not text, blank input clears the field to NULL.
    if (t.isEmpty()) {
        setFieldNull(field);
        return;
    }
    // The error is built once, before the switch, and thrown by whichever parse fails. Its message
    // quotes the text as typed, before trimming.
    const AppError wrong(QStringLiteral("'%1' is not a valid %2 value for column \"%3\".")
                             .arg(text, kindWord(f.kind), f.name));
    bool ok = false;
    switch (f.kind) {
    case FieldKind::Integer: {
        // The C locale is tried first, then the user's locale. Either way the buffer receives the
        // number written back as plain decimal digits, not the text as typed.
        qint64 v = QLocale::c().toLongLong(t, &ok);
        if (!ok) v = QLocale().toLongLong(t, &ok);
        if (!ok) throw wrong;
        setBufferText(field, QString::number(v));
        return;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        double v = 0;
        // Infinity and NaN are refused even when they parse.
        if (!parseDouble(t, f.kind, &v) || !std::isfinite(v)) throw wrong;
        setBufferText(field, numberText(v));
        return;
    }
    case FieldKind::Boolean: {
        const QByteArray utf8 = t.toUtf8();
        // Typed input goes through the same reader as stored values, so 'TRUE', '1' or '0.0' are
        // accepted. The result is stored as 'True' or 'False'.
        const bool v = readBoolean(Cell::fromText(utf8.constData(), int(utf8.size())), &ok);
        if (!ok) throw wrong;
        setBufferText(field, v ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    case FieldKind::Date: {
        // The fixed layout is tried first, so a typed date-time gives its date. The locale's short
        // date format is tried next, and the date is always stored as yyyy-MM-dd.
        QDate d = dateTimeFromText(t).date();
        if (!d.isValid()) d = QLocale().toDate(t, QLocale::ShortFormat);
        if (!d.isValid()) throw wrong;
        setBufferText(field, dateText(d));
        return;
    }
    case FieldKind::Time: {
        QTime tm = timeFromText(t);
        // This mirrors the date case: the fixed layout first, then the locale's short time format.
        // The result is stored by timeText, with seconds always written.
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

// The variant's type decides the path. Dates and times are formatted for the column's kind,
// numbers go back through setFieldText so they are validated like typed input, byte arrays become
// BLOBs, and anything else is converted to text and typed.
void TableData::setFieldValue(int field, const QVariant &value) {
    // checkChangeable runs first, so a bad field index throws before fields_ is indexed below.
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
        // A QDate put into a DateTime or Timestamp column becomes that day at midnight, with
        // milliseconds written.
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
        // A QDateTime keeps only the part that a Date or Time column holds. Every other kind
        // receives the full date-time text.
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
        // A bool for a column that is not boolean falls through to its string form, 'true' or
        // 'false', which is then typed into that column.
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // For a text or binary column the number instead falls through to the final setFieldText
        // as a string, and for a binary column that call throws.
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
        // A byte array is stored as a BLOB whatever the column's kind, even in a text or number
        // column.
        setFieldBlob(field, value.toByteArray());
        return;
    default: break;
    }
    setFieldText(field, value.toString());
}

void TableData::setFieldNull(int field) {
    checkChangeable(field);
    // Unlike the text paths, these setters store a Cell directly and then mark the field as
    // modified themselves.
    setBufferCell(field, Cell::null());
    markModified(field);
}

void TableData::setFieldBlob(int field, const QByteArray &bytes) {
    checkChangeable(field);
    setBufferCell(field, Cell::fromBlob(bytes.constData(), int(bytes.size())));
    markModified(field);
}
