// The table data set on real database files: what it reads, how a posted row is
// written back (and what is left alone), the cursor and state rules, typed values, and
// the tables whose rows cannot be addressed by rowid.
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <sqlite3.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <functional>
#include <vector>

namespace {


// Checks TableData against real SQLite files, both what it shows and what it writes. Each fixture
// test builds a file with crear, connects conn to it, opens td on one table with abrir, then
// drives td's cursor and state through edit, insert, append, post, cancel, deleteRow and the
// moves. Results are checked two ways: on td's held cells (texto, cellAt, keyAt) and on the file
// itself through db, whose rows come back with columns joined by '|' and NULL shown as <null>. td
// is bound to conn when it is built, so crear has to run before abrir. Tests that switch files
// close td and disconnect conn first. The free tests at the top need no database: they check how a
// declared type maps to a field kind and how single cells are read.
class TableDataTest : public ::testing::Test {
protected:
    // Every call takes the same file name t.db inside tmp and sets path, so a test calls crear
    // once. The statements run on the file before conn connects, so the schema and rows are
    // already there when td first reads the table.
    void crear(std::initializer_list<const char *> statements) {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.connect();
    }
    // A limit of 0 means no limit. In OpensAllRowsOrTheFirstOnesOfTheLimit, 0 reads all 10 rows
    // with no LIMIT clause, while 5 adds LIMIT 5. The name and the limit have to be set before
    // open, which builds the select from them.
    void abrir(const QString &table, int limit = 0) {
        td.setTableName(table);
        td.setMaxRecords(limit);
        td.open();
    }
    // Takes path, not conn, so it shows what is in the file and not what td holds. It is how the
    // tests see writes and what was left alone.
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    // cellAt shows the edit buffer for the row being edited: in
    // FailuresLeaveRowsAndStateUnchanged, texto shows the typed 50 while rows().cell still holds
    // 1.
    QString texto(int row, int field) { return td.cellAt(row, field).toString(); }

    // gtest builds a new fixture for each test, so each test gets its own directory and its own
    // database files.
    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // Members are initialised in the order they are declared, so conn exists before td is built on
    // it. Disconnecting conn also closes td (see DisconnectClosesTheDataSet).
    TableData td{conn};
};

} // namespace

// Wide kinds double the declared length: NVARCHAR(10) gives 20 and nchar(4) gives 8. A length with
// no closing bracket, 'varchar(', gives 256. decimal(10,2), int(11), double, bigint and the empty
// type all fall back to Text with 255. NUMERIC reads as Float with any length.
TEST(FieldKinds, FromDeclaredTypes) {
    struct Case { const char *decl; FieldKind kind; int limit; };
    const Case cases[] = {
        {"VARCHAR(10)", FieldKind::Text, 10},       {"char(3)", FieldKind::Text, 3},
        {"varchar2(7)", FieldKind::Text, 7},        {"NVARCHAR(10)", FieldKind::WideText, 20},
        {"nchar(4)", FieldKind::WideText, 8},       {"nvarchar2(5)", FieldKind::WideText, 10},
        {"NUMERIC(10,2)", FieldKind::Float, 0},     {"numeric(10.2)", FieldKind::Float, 0},
        {"numeric(8)", FieldKind::Float, 0},        {"decimal(10,2)", FieldKind::Text, 255},
        {"int(11)", FieldKind::Text, 255},          {"varchar(", FieldKind::Text, 256},
        {"varchar (12)", FieldKind::Text, 12},      {"DATE", FieldKind::Date, 0},
        {"DateTime", FieldKind::DateTime, 0},       {"time", FieldKind::Time, 0},
        {"TIMESTAMP", FieldKind::Timestamp, 0},     {"INTEGER", FieldKind::Integer, 0},
        {"int", FieldKind::Integer, 0},             {"FLOAT", FieldKind::Float, 0},
        {"real", FieldKind::Float, 0},              {"BOOLEAN", FieldKind::Boolean, 0},
        {"logical", FieldKind::Boolean, 0},         {"shorttext", FieldKind::Text, 255},
        {"STRING", FieldKind::Text, 255},           {"widetext", FieldKind::WideText, 512},
        {"WIDESTRING", FieldKind::WideText, 512},   {"currency", FieldKind::Currency, 0},
        {"financial", FieldKind::Currency, 0},      {"MONEY", FieldKind::Currency, 0},
        {"BLOB", FieldKind::Blob, 0},               {"graphic", FieldKind::Graphic, 0},
        {"clob", FieldKind::LongText, 0},           {"MEMO", FieldKind::LongText, 0},
        {"TEXT", FieldKind::LongText, 0},           {"longtext", FieldKind::LongText, 0},
        {"", FieldKind::Text, 255},                 {"double", FieldKind::Text, 255},
        {"bigint", FieldKind::Text, 255},
    };
    for (const Case &c : cases) {
        const FieldInfo f = kindForDeclaredType(QString::fromLatin1(c.decl));
        // The kind is cast to int so EXPECT_EQ can print it, and << c.decl tags every failure with
        // the declared type under test.
        EXPECT_EQ(int(f.kind), int(c.kind)) << c.decl;
        EXPECT_EQ(f.typingLimit, c.limit) << c.decl;
    }
}

TEST(ReadingValues, DateTimesByPositionBooleansAndNumbers) {
    // Builds a text cell from a C string and its byte length, so each case can be written as a
    // literal.
    auto text = [](const char *s) { return Cell::fromText(s, int(strlen(s))); };
    struct Case { const char *stored; const char *expected; };
    // Date-times are read by the position of their parts. A date alone gets midnight, and missing
    // seconds or milliseconds become zero. 'T' and a trailing Z are accepted, and .5 becomes 500
    // ms. An impossible day (Feb 30), a word or a letter in a field gives an invalid value, which
    // the loop turns into an empty string.
    const Case dates[] = {
        {"2024-03-05", "2024-03-05 00:00:00.000"},
        {"2024-03-05 10:20", "2024-03-05 10:20:00.000"},
        {"2024-03-05 10:20:30", "2024-03-05 10:20:30.000"},
        {"2024-03-05 10:20:30.123", "2024-03-05 10:20:30.123"},
        {"2024-03-05T10:20:30.5Z", "2024-03-05 10:20:30.500"},
        {"2024-02-30", ""},
        {"yesterday", ""},
        {"2024-03-05 xx:20", ""},
    };
    for (const Case &c : dates) {
        const QDateTime d = readDateTime(text(c.stored));
        EXPECT_EQ(d.isValid() ? dateTimeText(d) : QString(), QString::fromLatin1(c.expected)) << c.stored;
    }
    EXPECT_EQ(readTime(text("10:20")), QTime(10, 20));
    EXPECT_EQ(readTime(text("10:20:30.250")), QTime(10, 20, 30, 250));
    EXPECT_EQ(readTime(text("2024-03-05 10:20:30")), QTime(10, 20, 30));
    EXPECT_FALSE(readTime(text("noon")).isValid());
    // An integer cell is not read as a date-time at all, only text.
    EXPECT_FALSE(readDateTime(Cell::fromInteger(20240305)).isValid());

    // ok tells whether the text parsed. TRUE and false parse, integer 0 reads false, text '2'
    // reads true, and 'maybe' clears ok.
    bool ok = false;
    EXPECT_TRUE(readBoolean(text("TRUE"), &ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(readBoolean(text("false"), &ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(readBoolean(Cell::fromInteger(0), &ok));
    EXPECT_TRUE(readBoolean(text("2"), &ok));
    readBoolean(text("maybe"), &ok);
    EXPECT_FALSE(ok);
    // Spaces around a number are trimmed: ' 2.5 ' reads as 2.5.
    EXPECT_DOUBLE_EQ(readNumber(text(" 2.5 "), &ok), 2.5);
    readNumber(text("abc"), &ok);
    EXPECT_FALSE(ok);
    // numberText prints 0.1 as 0.1, and prints a whole 2.0 with no decimal part.
    EXPECT_EQ(numberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(numberText(2.0), QStringLiteral("2"));
}

// A REAL read as an integer converts only when it is a whole number inside the range; at
// or beyond ±2^63, or infinite, it does not read (and is shown as stored), never wraps.
TEST(ReadingValues, RealsReadAsIntegersOnlyInsideTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double real; bool ok; qint64 value; };
    const Case cases[] = {
        {3.0, true, 3},
        {-7.0, true, -7},
        {2.5, false, 0},
        {-9223372036854775808.0, true, std::numeric_limits<qint64>::min()}, // -2^63 fits
        {9223372036854775808.0, false, 0},                                  // 2^63 does not
        {-9223372036854777856.0, false, 0},                                 // the next double below -2^63
        {1e300, false, 0},
        {-1e300, false, 0},
        {inf, false, 0},
        {-inf, false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case &c : cases) {
        // ok starts at the opposite of the expected result, so the check proves readInteger set it
        // rather than left it alone.
        bool ok = !c.ok;
        EXPECT_EQ(readInteger(Cell::fromReal(c.real), &ok), c.value) << c.real;
        EXPECT_EQ(ok, c.ok) << c.real;
    }
}

// The insert writes ids 10 down to 1, so the insert order differs from rowid order. With LIMIT 5
// the held keys come out 1 to 5: the table's own scan order is what decides which rows are read.
TEST_F(TableDataTest, OpensAllRowsOrTheFirstOnesOfTheLimit) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10) "
           "INSERT INTO t SELECT 11-i, 'v' || (11-i) FROM n"});
    QStringList events;
    // afterOpen fires once, then afterScroll once for landing on the first row. recNo counts from
    // 1, while the row indexes of keyAt and currentRow count from 0.
    td.afterOpen = [&] { events << "open"; };
    td.afterScroll = [&] { events << QStringLiteral("scroll %1/%2").arg(td.recNo()).arg(td.recordCount()); };

    abrir(QStringLiteral("t"), 0);
    EXPECT_EQ(td.recordCount(), 10);
    // The table name is quoted, and rowid is added as one more result column under its own name.
    // With no limit there is no LIMIT clause.
    EXPECT_EQ(td.selectSql(), QStringLiteral("SELECT *, rowid AS rowid FROM \"t\""));
    EXPECT_EQ(td.fieldNames(), (QStringList{"id", "v"})); // the key is no column
    EXPECT_EQ(events, (QStringList{"open", "scroll 1/10"}));

    // events is cleared so that only the callbacks of the second open, the one with limit 5, are
    // checked.
    td.close();
    events.clear();
    abrir(QStringLiteral("t"), 5);
    EXPECT_EQ(td.selectSql(), QStringLiteral("SELECT *, rowid AS rowid FROM \"t\" LIMIT 5"));
    ASSERT_EQ(td.recordCount(), 5);
    for (int r = 0; r < 5; ++r) // the table's own order (by rowid here), no sorting of ours
        EXPECT_EQ(td.keyAt(r), r + 1);
    EXPECT_EQ(events, (QStringList{"open", "scroll 1/5"}));
}

// An empty table still reports its two fields. recNo stays 0 and afterScroll never fires, because
// there is no row to land on. A missing table throws SQLite's own message and leaves td inactive
// with no fields.
TEST_F(TableDataTest, EmptyTableAndMissingTable) {
    crear({"CREATE TABLE vacia(a INTEGER, b TEXT)"});
    bool scrolled = false;
    td.afterScroll = [&] { scrolled = true; };
    abrir(QStringLiteral("vacia"));
    EXPECT_EQ(td.recordCount(), 0);
    EXPECT_EQ(td.fieldCount(), 2);
    EXPECT_EQ(td.recNo(), 0);
    EXPECT_FALSE(scrolled);

    td.close();
    td.setTableName(QStringLiteral("nope"));
    EXPECT_EQ(errorDe([&] { td.open(); }), QStringLiteral("no such table: nope"));
    EXPECT_FALSE(td.active());
    EXPECT_EQ(td.fieldCount(), 0);
}

TEST_F(TableDataTest, AwkwardNamesAreEditedInsertedAndDeletedWithoutTouchingAnotherTable) {
    // The table name has doubled quotes, a semicolon and 'DROP TABLE other'. other holds the same
    // rows, so any statement that split at the semicolon or quoted a name wrongly would show up
    // there. The column names select, 'a b' and it's need quoting in every statement, and the
    // quote in O'Brien must be kept in the value.
    crear({"CREATE TABLE \"my \"\"odd\"\" table; DROP TABLE other\"(\"select\" INTEGER, \"a b\" TEXT, \"it's\" TEXT)",
           "INSERT INTO \"my \"\"odd\"\" table; DROP TABLE other\" VALUES (1, 'one', 'x'), (2, 'two', 'y')",
           "CREATE TABLE other(\"select\" INTEGER, \"a b\" TEXT, \"it's\" TEXT)",
           "INSERT INTO other VALUES (1, 'one', 'x'), (2, 'two', 'y')"});
    const QString name = QStringLiteral("my \"odd\" table; DROP TABLE other");
    abrir(name);
    ASSERT_EQ(td.recordCount(), 2);
    EXPECT_EQ(td.fieldNames(), (QStringList{"select", "a b", "it's"}));

    // Steps: edit row 1 (two) and post; insert a new row before it as 3/three and post; go to the
    // first row and delete it (one). That leaves two and three, in rowid order.
    td.moveTo(1);
    td.edit();
    td.setFieldText(2, QStringLiteral("O'Brien"));
    td.post();
    td.insert();
    td.setFieldText(0, QStringLiteral("3"));
    td.setFieldText(1, QStringLiteral("three"));
    td.post();
    td.first();
    td.deleteRow();

    EXPECT_EQ(db("SELECT \"select\", \"a b\", \"it's\" FROM \"my \"\"odd\"\" table; DROP TABLE other\" ORDER BY rowid"),
              (QStringList{"2|two|O'Brien", "3|three|<null>"})); // a value not given is not written
    EXPECT_EQ(db("SELECT * FROM other ORDER BY rowid"), (QStringList{"1|one|x", "2|two|y"}));
}

TEST_F(TableDataTest, UnchangedValuesAreWrittenBackExactlyAsRead) {
    const QString fifty = QString(50, QLatin1Char('x'));
    // The row holds 50 characters in a VARCHAR(10), NULL in b and c, the inexact sum 0.1+0.2, a
    // blob, text in an INTEGER column, and text that reads as neither a boolean nor a date. Only c
    // is edited, so every other column must come back with the same type and value.
    crear({"CREATE TABLE t(a VARCHAR(10), b INTEGER, c TEXT, d REAL, e BLOB, f INTEGER, g BOOLEAN, h DATE)"});
    // Built with arg so the 50-character value can be put into the statement; crear takes only C
    // strings.
    crearBase(path, QStringList{QStringLiteral("INSERT INTO t VALUES('%1', NULL, NULL, 0.1 + 0.2, x'00ff10', 'abc', 'maybe', 'soon')").arg(fifty)});
    // quote(d) and hex(e) turn the exact stored real and blob into text, so any change made on the
    // way back would show in the comparison.
    const QStringList before = db("SELECT typeof(a), a, typeof(b), typeof(c), typeof(d), quote(d), typeof(e), hex(e), "
                                  "typeof(f), f, g, h FROM t");
    abrir(QStringLiteral("t"));
    EXPECT_EQ(texto(0, 0), fifty); // read whole, whatever the typing limit
    td.edit();
    td.setFieldText(2, QStringLiteral("changed"));
    td.post();
    QStringList after = db("SELECT typeof(a), a, typeof(b), typeof(c), typeof(d), quote(d), typeof(e), hex(e), "
                           "typeof(f), f, g, h FROM t");
    QStringList expected = before;
    // '|null|null|' is typeof(b) followed by typeof(c). Only c turns from null to text, so
    // expected is the before row with that one type changed.
    expected[0].replace(QStringLiteral("|null|null|"), QStringLiteral("|null|text|"));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(db("SELECT c FROM t"), QStringList{"changed"});

    // The posted values are what the row now holds, without reading it again.
    EXPECT_EQ(texto(0, 2), QStringLiteral("changed"));
    // After the post, the held row keeps b as NULL and e as a blob cell, like the file.
    EXPECT_TRUE(td.cellAt(0, 1).isNull());
    EXPECT_EQ(td.cellAt(0, 4).type, CellType::Blob);
}

TEST_F(TableDataTest, NewRowsLeaveTheIntegerPrimaryKeyToSqlite) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20))"});
    abrir(QStringLiteral("t"));
    // The new row is posted untouched. id is left out of the insert, so SQLite assigns 1 and the
    // held row then shows it.
    td.insert();
    EXPECT_EQ(td.state(), TableData::State::Inserting);
    EXPECT_TRUE(td.value(0).isNull()); // empty, not 0
    td.post();
    EXPECT_EQ(db("SELECT id, quote(name) FROM t"), QStringList{"1|NULL"});
    EXPECT_EQ(texto(0, 0), QStringLiteral("1")); // the assigned id shows
    EXPECT_EQ(td.keyAt(0), 1);

    td.append();
    td.setFieldText(1, QStringLiteral("second"));
    td.post();
    EXPECT_EQ(db("SELECT id, name FROM t ORDER BY id"), (QStringList{"1|<null>", "2|second"}));
    EXPECT_EQ(texto(1, 0), QStringLiteral("2"));

    // An id the user types is used; a clash fails and keeps the new row.
    td.append();
    td.setFieldText(0, QStringLiteral("2"));
    // rows() counts only the stored rows, so it stays at 2 while the failed new row is still
    // pending. Retyping the id as 7 then posts it.
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("UNIQUE constraint failed: t.id"));
    EXPECT_EQ(td.state(), TableData::State::Inserting);
    EXPECT_EQ(td.rows().rowCount(), 2); // nothing held changed
    td.setFieldText(0, QStringLiteral("7"));
    td.post();
    EXPECT_EQ(td.keyAt(2), 7);
    EXPECT_EQ(db("SELECT id FROM t ORDER BY id"), (QStringList{"1", "2", "7"}));
}

// A post writes only what the user set: changes made since the rows were read, by the
// SQL panel, a trigger or another program, stay.
TEST_F(TableDataTest, APostWritesOnlyTheChangedColumns) {
    crear({"CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT, price REAL, stamp TEXT)",
           "INSERT INTO item VALUES (1, 'pen', 2.5, NULL)",
           "CREATE TRIGGER st AFTER UPDATE OF name ON item BEGIN UPDATE item SET stamp = 'renamed' WHERE id = new.id; END",
           "CREATE TABLE log(sql TEXT)"});
    abrir(QStringLiteral("item"));
    crearBase(path, {"UPDATE item SET price = price * 2"}); // after the grid read the row
    td.edit();
    td.setFieldText(1, QStringLiteral("ink pen"));
    td.post();
    EXPECT_EQ(db("SELECT name, price, stamp FROM item"), QStringList{"ink pen|5.0|renamed"});
    // The row shows what the table now holds, the trigger's change included.
    EXPECT_EQ(texto(0, 2), QStringLiteral("5.0"));
    EXPECT_EQ(texto(0, 3), QStringLiteral("renamed"));

    // The trigger's value survives a later post of another column too.
    td.edit();
    // This post names only price. stamp is not in its SET list, so it keeps 'renamed'.
    td.setFieldText(2, QStringLiteral("6"));
    td.post();
    EXPECT_EQ(db("SELECT name, price, stamp FROM item"), QStringList{"ink pen|6.0|renamed"});
}

TEST_F(TableDataTest, AnInsertNamesOnlyTheColumnsGivenSoDefaultsApply) {
    // qty, made and note have defaults. The grid shows the kind's starting values, but the insert
    // names only the columns that were set, so SQLite fills in 5, today's date and 'none'. flag is
    // written because it was set.
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, qty INTEGER DEFAULT 5, made TEXT DEFAULT CURRENT_DATE, "
           "note TEXT NOT NULL DEFAULT 'none', flag BOOLEAN)"});
    abrir(QStringLiteral("t"));
    td.append();
    EXPECT_EQ(texto(0, 1), QStringLiteral("0")); // the usual starting values still show
    td.setFieldText(4, QStringLiteral("False")); // typed: written, though it is what showed
    td.post();
    // made = date('now') is compared inside SQLite and gives 1 when the default filled in the
    // current date.
    EXPECT_EQ(db("SELECT id, qty, made = date('now'), note, flag FROM t"), QStringList{"1|5|1|none|False"});
    EXPECT_EQ(texto(0, 1), QStringLiteral("5"));

    // Post of an untouched new row inserts the defaults alone.
    td.append();
    td.post();
    EXPECT_EQ(db("SELECT id, qty, note, quote(flag) FROM t WHERE id = 2"), QStringList{"2|5|none|NULL"});
}

TEST_F(TableDataTest, GeneratedColumnsAreShownNeverWritten) {
    // b is VIRTUAL and c is STORED. Both are flagged as generated, and setFieldText refuses them
    // with a message, yet the table as a whole stays editable. After the post, the row shows the
    // computed values 8 and #4.
    crear({"CREATE TABLE g(a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2) VIRTUAL, "
           "c TEXT GENERATED ALWAYS AS ('#' || a) STORED, d TEXT)",
           "INSERT INTO g(a, d) VALUES (1, 'x')"});
    abrir(QStringLiteral("g"));
    ASSERT_EQ(td.fieldNames(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_FALSE(td.field(0).generated);
    EXPECT_TRUE(td.field(1).generated);
    EXPECT_TRUE(td.field(2).generated);
    EXPECT_FALSE(td.readOnly());
    td.edit();
    td.setFieldText(0, QStringLiteral("4"));
    EXPECT_EQ(errorDe([&] { td.setFieldText(1, QStringLiteral("9")); }),
              QStringLiteral("Column \"b\" is generated by the table and cannot be changed."));
    td.post();
    EXPECT_EQ(db("SELECT a, b, c, d FROM g"), QStringList{"4|8|#4|x"});
    EXPECT_EQ(texto(0, 1), QStringLiteral("8"));

    td.append();
    // A new row starts b as NULL, not as the integer start value. d is not set, so the insert
    // leaves it NULL.
    EXPECT_TRUE(td.value(1).isNull());
    td.setFieldText(0, QStringLiteral("5"));
    td.post();
    EXPECT_EQ(db("SELECT a, b, c, quote(d) FROM g ORDER BY rowid"), (QStringList{"4|8|#4|'x'", "5|10|#5|NULL"}));
    EXPECT_EQ(texto(1, 2), QStringLiteral("#5"));
}

TEST_F(TableDataTest, ChangingTheIntegerPrimaryKeyMovesTheRowKey) {
    // Setting the INTEGER PRIMARY KEY changes the rowid, so keyAt follows it to 5. The newcomer
    // then takes key 1. The later edit and delete of row 0 go to key 5 and leave the newcomer
    // alone; had the key stayed 1, both would have hit the newcomer.
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)", "INSERT INTO t VALUES(1, 'a'), (2, 'b')"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.setFieldText(0, QStringLiteral("5"));
    td.post();
    EXPECT_EQ(td.keyAt(0), 5);
    crearBase(path, {"INSERT INTO t VALUES(1, 'newcomer')"}); // takes the old key
    td.edit();
    td.setFieldText(1, QStringLiteral("A"));
    td.post();
    EXPECT_EQ(db("SELECT id, v FROM t ORDER BY id"), (QStringList{"1|newcomer", "2|b", "5|A"}));
    td.deleteRow();
    EXPECT_EQ(db("SELECT id FROM t ORDER BY id"), (QStringList{"1", "2"}));
}

TEST_F(TableDataTest, NewRowStartingValuesPerKindAreWrittenWhenTyped) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, d DATETIME, ts TIMESTAMP, dt DATE, tm TIME, b BOOLEAN, "
           "n NUMERIC(10,2), r REAL, c CURRENCY, s VARCHAR(5), m TEXT, x BLOB)"});
    abrir(QStringLiteral("t"));
    // before is set one millisecond early, which gives slack when it is compared with the start
    // time read back from text with millisecond precision.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    td.insert();
    // What each kind starts with, as the grid shows it.
    QStringList shown;
    // shown holds each field's starting value as text, indexed by field number.
    for (int f = 0; f < td.fieldCount(); ++f) shown << td.value(f).toString();
    const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    EXPECT_TRUE(td.value(0).isNull());
    EXPECT_TRUE(dateTime.match(shown[1]).hasMatch()) << shown[1].toStdString();
    EXPECT_TRUE(dateTime.match(shown[2]).hasMatch()) << shown[2].toStdString();
    const QDateTime start = QDateTime::fromString(shown[1], QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    EXPECT_GE(start, before);
    EXPECT_LE(start, QDateTime::currentDateTime());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(shown[3]).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(shown[4]).hasMatch());
    // From b on: BOOLEAN shows False; NUMERIC, REAL and CURRENCY show 0; VARCHAR and TEXT show an
    // empty string. The BLOB shows as empty text but keeps the Blob type.
    EXPECT_EQ(shown.mid(5), (QStringList{"False", "0", "0", "0", "", "", ""}));
    EXPECT_EQ(td.value(11).type, CellType::Blob);

    // Each value the user sets (here: the one that showed) is written as it stands.
    for (int f = 1; f < td.fieldCount() - 1; ++f)
        td.setFieldText(f, shown[f]);
    td.post();
    // The single result row is split into its 12 columns. The date and time columns come back
    // exactly as they were shown, r is stored as the real 0.0, and s and m are stored as empty
    // strings, not NULL.
    const QStringList row = db("SELECT d, ts, dt, tm, b, n, typeof(r), r, c, quote(s), quote(m), typeof(x) FROM t")
                                .value(0).split(QLatin1Char('|'));
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(row.mid(0, 4), shown.mid(1, 4));
    EXPECT_EQ(row.mid(4), (QStringList{"False", "0", "real", "0.0", "0", "''", "''", "null"}));
}

TEST_F(TableDataTest, InsertedRowIsEditedAndDeletedAtOnceAndHeldInPlace) {
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a'), ('b'), ('c')"});
    abrir(QStringLiteral("t"));
    td.moveTo(1);
    // The new row takes the current position, pushing b to 2. After the post it gets rowid 4, the
    // largest, but stays held at position 1: the held rows are not re-sorted.
    td.insert(); // before the current row
    EXPECT_EQ(td.currentRow(), 1);
    EXPECT_EQ(texto(2, 0), QStringLiteral("b"));
    td.setFieldText(0, QStringLiteral("new"));
    td.post();
    EXPECT_EQ(td.recordCount(), 4);
    EXPECT_EQ(texto(1, 0), QStringLiteral("new"));
    EXPECT_EQ(td.keyAt(1), db("SELECT rowid FROM t WHERE v = 'new'").value(0).toLongLong());

    td.edit();
    td.setFieldText(0, QStringLiteral("newer"));
    td.post();
    EXPECT_EQ(db("SELECT v FROM t ORDER BY rowid"), (QStringList{"a", "b", "c", "newer"}));
    td.deleteRow();
    EXPECT_EQ(db("SELECT v FROM t ORDER BY rowid"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(td.currentRow(), 1); // the row after the deleted one
    EXPECT_EQ(texto(1, 0), QStringLiteral("b"));

    td.last();
    // append adds after the last row, at position 3.
    td.append();
    EXPECT_EQ(td.currentRow(), 3);
    td.setFieldText(0, QStringLiteral("end"));
    td.post();
    EXPECT_EQ(texto(3, 0), QStringLiteral("end"));
    td.deleteRow(); // the last row: the new last one becomes current
    EXPECT_EQ(td.currentRow(), 2);
}

TEST_F(TableDataTest, MovingPostsAChangedRowAndCancelsAnUnchangedOne) {
    // The triggers log every UPDATE and INSERT on t, so the log shows which moves actually issued
    // a statement.
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a'), ('b'), ('c')",
           "CREATE TABLE log(what TEXT)",
           "CREATE TRIGGER tu AFTER UPDATE ON t BEGIN INSERT INTO log VALUES('update ' || new.v); END",
           "CREATE TRIGGER ti AFTER INSERT ON t BEGIN INSERT INTO log VALUES('insert ' || new.v); END"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.next(); // untouched edit: back to browsing, no statement
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    EXPECT_EQ(td.currentRow(), 1);

    td.insert(); // untouched new row at 1; moving to the row shown at 3 ("c") lands on it
    EXPECT_EQ(td.recordCount(), 4);
    // Position 3 is counted with the untouched new row at 1. Dropping that row shifts 'c' to
    // position 2, and that is where the cursor lands.
    td.moveTo(3);
    EXPECT_EQ(td.recordCount(), 3);
    EXPECT_EQ(texto(td.currentRow(), 0), QStringLiteral("c"));

    td.edit();
    td.setFieldText(0, QStringLiteral("C"));
    // Moving with a changed row posts it (the log gains 'update C') and returns to Browsing.
    td.first();
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    td.append();
    td.setFieldText(0, QStringLiteral("d"));
    // prior() posts the appended row before it moves, so the log gains 'insert d' and the cursor
    // goes from 3 to 2.
    td.prior();
    EXPECT_EQ(td.currentRow(), 2);
    EXPECT_EQ(db("SELECT what FROM log"), (QStringList{"update C", "insert d"}));
    EXPECT_EQ(db("SELECT v FROM t ORDER BY rowid"), (QStringList{"a", "b", "C", "d"}));

    // Post of an unchanged row writes nothing; cancel drops a change.
    td.edit();
    td.post();
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    td.edit();
    td.setFieldText(0, QStringLiteral("zzz"));
    td.cancel();
    EXPECT_EQ(texto(2, 0), QStringLiteral("C"));
    // The log is unchanged, which shows that neither the empty post nor the cancel wrote anything.
    EXPECT_EQ(db("SELECT what FROM log"), (QStringList{"update C", "insert d"}));
}

TEST_F(TableDataTest, FailuresLeaveRowsAndStateUnchanged) {
    // The CHECK rejects 50 when next() tries to post. The move is abandoned, and the state and the
    // typed value stay, while rows().cell still holds 1. The BEFORE DELETE trigger raises on every
    // delete, so the held rows and the file both stay at 2.
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER CHECK (n < 10))", "INSERT INTO t VALUES(1, 1), (2, 2)",
           "CREATE TRIGGER nd BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'rows of t are kept'); END"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.setFieldText(1, QStringLiteral("50"));
    EXPECT_EQ(errorDe([&] { td.next(); }), QStringLiteral("CHECK constraint failed: n < 10"));
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(td.currentRow(), 0);
    EXPECT_EQ(texto(0, 1), QStringLiteral("50")); // the user's value is kept
    EXPECT_EQ(td.rows().cell(0, 1).integer, 1);
    td.cancel();
    EXPECT_EQ(texto(0, 1), QStringLiteral("1"));

    EXPECT_EQ(errorDe([&] { td.deleteRow(); }), QStringLiteral("rows of t are kept"));
    EXPECT_EQ(td.recordCount(), 2);
    EXPECT_EQ(td.currentRow(), 0);
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"2"});

    // After cancel, td is back in Browsing, so setting a field throws before any conversion
    // happens.
    EXPECT_EQ(errorDe([&] { td.setFieldText(1, QStringLiteral("3")); }),
              QStringLiteral("Dataset not in edit or insert mode"));
}

TEST_F(TableDataTest, AnInsertTheTableIgnoresGetsNoOtherRowsKey) {
    // ON CONFLICT IGNORE makes SQLite skip the duplicate 'a' without an error. TableData reports
    // it as an error instead of giving the new row a key, and keeps Inserting. Posting 'c'
    // afterwards gets rowid 3.
    crear({"CREATE TABLE t(code TEXT UNIQUE ON CONFLICT IGNORE)", "INSERT INTO t VALUES('a'), ('b')"});
    abrir(QStringLiteral("t"));
    td.append();
    td.setFieldText(0, QStringLiteral("a"));
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("The row was not inserted: the table ignored it"));
    EXPECT_EQ(td.state(), TableData::State::Inserting);
    EXPECT_EQ(td.rows().rowCount(), 2);
    td.setFieldText(0, QStringLiteral("c"));
    td.post();
    EXPECT_EQ(td.keyAt(2), 3);
}

TEST_F(TableDataTest, TypedTextIsConvertedForTheColumnOrRefused) {
    crear({"CREATE TABLE t(i INTEGER, f FLOAT, n NUMERIC(10,2), b BOOLEAN, d DATE, dt DATETIME, tm TIME, "
           "s VARCHAR(10), x BLOB)",
           "INSERT INTO t VALUES(1, 1.0, 1, 'True', '2020-01-01', '2020-01-01 00:00:00.000', '00:00:00', 's', x'01')"});
    abrir(QStringLiteral("t"));
    // Each good case runs edit, set, post, then reads the column with typeof. Integers are
    // trimmed. Empty text becomes NULL for numbers but stays empty text for VARCHAR. NUMERIC keeps
    // 7 as an integer and stores 12.50 as the real 12.5. Booleans are stored as True or False
    // text, and dates and times are filled out to their full text forms.
    struct Case { int field; const char *typed; const char *stored; };
    const Case good[] = {
        {0, " 42 ", "42|integer"},       {0, "", "<null>|null"},
        {1, "2.5", "2.5|real"},          {1, "1e3", "1000.0|real"},
        {2, "12.50", "12.5|real"},       {2, "7", "7|integer"},
        {3, "false", "False|text"},      {3, "1", "True|text"},
        {4, "2024-02-29", "2024-02-29|text"},
        {5, "2024-02-29 13:45", "2024-02-29 13:45:00.000|text"},
        {5, "2024-02-29", "2024-02-29 00:00:00.000|text"},
        {6, "07:05", "07:05:00|text"},
        {7, "", "|text"},                {7, "  spaced  ", "  spaced  |text"},
    };
    const char *names[] = {"i", "f", "n", "b", "d", "dt", "tm", "s"};
    for (const Case &c : good) {
        td.edit();
        // errorDe returns the thrown message, or '<no error>' when the call throws nothing.
        const QString err = errorDe([&] { td.setFieldText(c.field, QString::fromUtf8(c.typed)); });
        EXPECT_EQ(err, QStringLiteral("<no error>")) << c.typed;
        td.post();
        const QString sql = QStringLiteral("SELECT %1, typeof(%1) FROM t").arg(QLatin1String(names[c.field]));
        EXPECT_EQ(filas(path, sql), QStringList{QString::fromUtf8(c.stored)}) << c.typed;
    }

    struct Bad { int field; const char *typed; const char *message; };
    // 1.5 has a fraction, so it is not an integer. 2023-02-30 does not exist, while 2024-02-29
    // above is a leap day. 25:00 has no such hour.
    const Bad bad[] = {
        {0, "12abc", "'12abc' is not a valid integer value for column \"i\"."},
        {0, "1.5", "'1.5' is not a valid integer value for column \"i\"."},
        {1, "1-2", "'1-2' is not a valid numeric value for column \"f\"."},
        {3, "maybe", "'maybe' is not a valid boolean value for column \"b\"."},
        {4, "2023-02-30", "'2023-02-30' is not a valid date value for column \"d\"."},
        {5, "tomorrow", "'tomorrow' is not a valid date and time value for column \"dt\"."},
        {6, "25:00", "'25:00' is not a valid time value for column \"tm\"."},
    };
    // All bad cases run in one edit. Each one is refused before it reaches the buffer, so
    // modified() stays false. Text into the blob column is refused too; only the fact that it
    // throws is checked, not the message.
    td.edit();
    for (const Bad &b : bad)
        EXPECT_EQ(errorDe([&] { td.setFieldText(b.field, QString::fromUtf8(b.typed)); }), QString::fromUtf8(b.message));
    EXPECT_FALSE(td.modified()); // nothing refused reached the row
    EXPECT_NE(errorDe([&] { td.setFieldText(8, QStringLiteral("text")); }), QStringLiteral("<no error>"));
    td.cancel();
}

TEST_F(TableDataTest, TypedValuesAndBlobs) {
    // setFieldValue takes Qt values. Dates and times are written in the same text forms that
    // setFieldText produces, true as 'True', 0.1 as a real, 1<<40 as the integer 1099511627776,
    // and bytes as a blob. typedValue turns them back into Qt values, and a null QVariant writes
    // NULL.
    crear({"CREATE TABLE t(d DATE, dt DATETIME, tm TIME, b BOOLEAN, f FLOAT, i INTEGER, x BLOB)",
           "INSERT INTO t VALUES(NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.setFieldValue(0, QDate(2024, 1, 2));
    td.setFieldValue(1, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)));
    td.setFieldValue(2, QTime(23, 59, 58));
    td.setFieldValue(3, true);
    td.setFieldValue(4, 0.1);
    td.setFieldValue(5, qint64(1) << 40);
    td.setFieldValue(6, QByteArray("\0\1\2", 3));
    td.post();
    EXPECT_EQ(db("SELECT d, dt, tm, b, f, typeof(f), i, typeof(x), hex(x) FROM t"),
              QStringList{"2024-01-02|2024-01-02 03:04:05.006|23:59:58|True|0.1|real|1099511627776|blob|000102"});
    EXPECT_EQ(td.typedValue(0, 0).toDate(), QDate(2024, 1, 2));
    EXPECT_EQ(td.typedValue(0, 1).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)));
    EXPECT_EQ(td.typedValue(0, 3).toBool(), true);
    EXPECT_EQ(td.typedValue(0, 6).toByteArray(), QByteArray("\0\1\2", 3));

    td.edit();
    td.setFieldValue(0, QVariant());
    td.post();
    EXPECT_EQ(db("SELECT typeof(d) FROM t"), QStringList{"null"});
}

TEST_F(TableDataTest, ARealRowidColumnIsNeverTakenForTheKey) {
    // The text column rowid hides SQLite's rowid under that name, so the key is read as _rowid_.
    // The column holds '2' and '1' while the real rowids are 1 and 2, so keying on the column
    // would have edited 'second' and deleted 'first'.
    crear({"CREATE TABLE t(rowid TEXT, v TEXT)",
           "INSERT INTO t(rowid, v) VALUES('2', 'first'), ('1', 'second')"});
    abrir(QStringLiteral("t"));
    EXPECT_EQ(td.keyName(), QStringLiteral("_rowid_"));
    EXPECT_FALSE(td.readOnly());
    EXPECT_EQ(td.fieldNames(), (QStringList{"rowid", "v"}));
    td.edit();
    td.setFieldText(1, QStringLiteral("FIRST"));
    td.post();
    td.next();
    td.deleteRow();
    EXPECT_EQ(db("SELECT rowid, v FROM t"), QStringList{"2|FIRST"});
    td.insert();
    td.setFieldText(0, QStringLiteral("9"));
    td.post();
    EXPECT_EQ(td.keyAt(0), db("SELECT _rowid_ FROM t WHERE rowid = '9'").value(0).toLongLong());
}

// A column called rowid stands for the row key only when it is the INTEGER PRIMARY KEY;
// changing any other column of that name must leave the key alone, or the next post of
// the row would land on another one.
TEST_F(TableDataTest, AColumnCalledRowidIsTheKeyOnlyWhenItIsTheIntegerPrimaryKey) {
    struct Caso {
        const char *create;
        bool mueveClave;
    };
    // Only the last case makes rowid the INTEGER PRIMARY KEY, so there setting it to 30 moves the
    // key. In the other three it is ordinary data (TEXT, an INTEGER that is not a key, part of a
    // composite key), and the key stays as read.
    const Caso casos[] = {{"CREATE TABLE t(rowid TEXT, v TEXT)", false},
                          {"CREATE TABLE t(ROWID INTEGER, v TEXT)", false},
                          {"CREATE TABLE t(rowid INTEGER, v TEXT, PRIMARY KEY(rowid, v))", false},
                          {"CREATE TABLE t(rowid INTEGER PRIMARY KEY, v TEXT)", true}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.create);
        // td is closed before conn disconnects, and every case gets a new file (k1.db, k2.db, …)
        // so the schemas do not clash.
        td.close();
        conn.disconnect();
        path = tmp.file(QStringLiteral("k%1.db").arg(++n));
        crearBase(path, {c.create, "INSERT INTO t(rowid, v) VALUES(10, 'a'), (20, 'b')"});
        conn.setDatabase(path);
        conn.connect();
        abrir(QStringLiteral("t"));
        const qint64 clave = td.keyAt(0);
        td.edit();
        td.setFieldText(0, QStringLiteral("30"));
        td.post();
        EXPECT_EQ(td.keyAt(0), c.mueveClave ? 30 : clave);
        td.edit();
        td.setFieldText(1, QStringLiteral("A"));
        td.post();
        // The second post, of v, must reach the same row as the first. The other row keeps 20 in
        // every case.
        EXPECT_EQ(db("SELECT rowid, v FROM t ORDER BY v"), (QStringList{"30|A", "20|b"}));
    }
}

// The column-name pragmas rename result columns ("t.a"); the grid keeps the table's own
// names and every statement it writes still finds its columns.
TEST_F(TableDataTest, ColumnNamesDoNotFollowTheColumnNamePragmas) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)", "INSERT INTO t VALUES(1, 'a'), (2, 'b')"});
    sqlite3_exec(conn.handle(), "PRAGMA full_column_names = 1; PRAGMA short_column_names = 0", nullptr, nullptr, nullptr);
    abrir(QStringLiteral("t"));
    EXPECT_EQ(td.fieldNames(), (QStringList{"id", "v"}));
    // Row 1 gets id 7 and v 'B', and its key follows to 7. A new row is inserted and deleted
    // straight away, leaving only 1|a and 7|B.
    td.next();
    td.edit();
    td.setFieldText(0, QStringLiteral("7"));
    td.setFieldText(1, QStringLiteral("B"));
    td.post();
    EXPECT_EQ(td.keyAt(1), 7);
    td.insert();
    td.setFieldText(1, QStringLiteral("c"));
    td.post();
    td.deleteRow();
    EXPECT_EQ(db("SELECT id, v FROM t ORDER BY id"), (QStringList{"1|a", "7|B"}));
}

TEST_F(TableDataTest, TablesWithoutAUsableRowidOpenReadOnly) {
    // shadow uses all three rowid names (rowid, _rowid_, OID) as columns, so no rowid can be
    // selected; wr is WITHOUT ROWID. Both tables open and can be read, but edit, insert and
    // deleteRow throw. shadow has 3 fields and wr 2, which the field-count check works out from
    // the reason.
    crear({"CREATE TABLE shadow(rowid TEXT, _rowid_ TEXT, OID TEXT)", "INSERT INTO shadow VALUES('a', 'b', 'c')",
           "CREATE TABLE wr(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID", "INSERT INTO wr VALUES('x', 1), ('y', 2)"});
    struct Case { const char *table; TableData::ReadOnlyReason reason; int rows; };
    const Case cases[] = {{"shadow", TableData::ReadOnlyReason::RowidShadowed, 1},
                          {"wr", TableData::ReadOnlyReason::WithoutRowid, 2}};
    for (const Case &c : cases) {
        td.close();
        abrir(QString::fromLatin1(c.table));
        EXPECT_TRUE(td.readOnly()) << c.table;
        EXPECT_EQ(int(td.readOnlyReason()), int(c.reason)) << c.table;
        EXPECT_FALSE(td.readOnlyNotice().isEmpty());
        EXPECT_EQ(td.recordCount(), c.rows) << c.table;
        EXPECT_EQ(td.fieldCount(), 3 - (c.reason == TableData::ReadOnlyReason::WithoutRowid)) << c.table;
        const QString refused = QStringLiteral("Cannot modify a read-only dataset");
        EXPECT_EQ(errorDe([&] { td.edit(); }), refused);
        EXPECT_EQ(errorDe([&] { td.insert(); }), refused);
        EXPECT_EQ(errorDe([&] { td.deleteRow(); }), refused);
        td.last();
        td.refresh(); // returns to the same row by position
        EXPECT_EQ(td.currentRow(), c.rows - 1);
    }
    // wr's rows on disk are unchanged after all the refused calls.
    EXPECT_EQ(db("SELECT * FROM wr"), (QStringList{"x|1", "y|2"}));
}

TEST_F(TableDataTest, ReadRowGivesTheRowsAsTheGridShowsThem) {
    crear({"CREATE TABLE t(a INTEGER, b TEXT, c REAL)", "INSERT INTO t VALUES(1,'x',1.5), (2,NULL,2.5)"});
    abrir(QStringLiteral("t"));
    auto fila = [&](int row) {
        // The cells start as integer 99, so a cell that readRow did not write would show up. Each
        // cell's type must also match cellAt.
        std::vector<Cell> cells(3, Cell::fromInteger(99));
        td.readRow(row, cells.data());
        QStringList out;
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(int(cells[size_t(f)].type), int(td.cellAt(row, f).type)) << row << "," << f;
            out << (cells[size_t(f)].isNull() ? QStringLiteral("<null>") : cells[size_t(f)].toString());
        }
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(fila(0), QStringLiteral("1|x|1.5"));
    EXPECT_EQ(fila(1), QStringLiteral("2|<null>|2.5"));
    // The row being edited shows its edit buffer; a new row being inserted shows its
    // starting values and shifts the stored rows after it.
    td.moveTo(1);
    td.edit();
    td.setFieldText(1, QStringLiteral("typed"));
    EXPECT_EQ(fila(1), QStringLiteral("2|typed|2.5"));
    td.cancel();
    td.first();
    td.insert();
    EXPECT_EQ(fila(0), QStringLiteral("0||0"));
    EXPECT_EQ(fila(1), QStringLiteral("1|x|1.5"));
    EXPECT_EQ(fila(2), QStringLiteral("2|<null>|2.5"));
    EXPECT_EQ(fila(3), QStringLiteral("<null>|<null>|<null>")); // out of range
}

TEST_F(TableDataTest, ATableWithAsManyColumnsAsSQLiteAllowsOpensReadOnly) {
    // SQLite's column limit leaves no room for the key beside these columns; one column
    // fewer still has room and stays editable.
    path = tmp.file(QStringLiteral("t.db"));
    // 2000 is SQLite's default column limit; the ASSERT below checks that conn runs with it.
    const int limite = 2000;
    QStringList sql;
    // Builds w2000 and w1999, each with one row whose columns 'c 0', 'c 1', … hold 0 up to cols-1.
    for (int cols : {limite, limite - 1}) {
        QStringList defs, vals;
        for (int c = 0; c < cols; ++c) {
            defs << QStringLiteral("\"c %1\" INTEGER").arg(c);
            vals << QString::number(c);
        }
        const QString t = QStringLiteral("w%1").arg(cols);
        sql << QStringLiteral("CREATE TABLE %1(%2)").arg(t, defs.join(QLatin1Char(',')))
            << QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(t, vals.join(QLatin1Char(',')));
    }
    crearBase(path, sql);
    conn.setDatabase(path);
    conn.connect();
    ASSERT_EQ(sqlite3_limit(conn.handle(), SQLITE_LIMIT_COLUMN, -1), limite);

    abrir(QStringLiteral("w%1").arg(limite));
    EXPECT_TRUE(td.readOnly());
    EXPECT_EQ(int(td.readOnlyReason()), int(TableData::ReadOnlyReason::NoRoomForKey));
    EXPECT_FALSE(td.readOnlyNotice().isEmpty());
    // At the limit, the select is a plain SELECT * with no rowid column, since one more result
    // column would pass the limit. w1999 has room for it, so its edit of 'c 1998' is posted.
    EXPECT_EQ(td.selectSql(), QStringLiteral("SELECT * FROM \"w2000\""));
    ASSERT_EQ(td.fieldCount(), limite);
    ASSERT_EQ(td.recordCount(), 1);
    EXPECT_EQ(td.field(limite - 1).name, QStringLiteral("c 1999"));
    std::vector<Cell> fila(static_cast<size_t>(limite));
    td.readRow(0, fila.data());
    EXPECT_EQ(fila[0].integer, 0);
    EXPECT_EQ(fila[size_t(limite - 1)].integer, limite - 1);
    EXPECT_EQ(errorDe([&] { td.edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
    td.refresh();
    EXPECT_EQ(td.recordCount(), 1);

    td.close();
    abrir(QStringLiteral("w%1").arg(limite - 1));
    EXPECT_FALSE(td.readOnly());
    td.edit();
    td.setFieldText(limite - 2, QStringLiteral("7"));
    td.post();
    EXPECT_EQ(db("SELECT \"c 1998\", \"c 0\" FROM w1999"), QStringList{"7|0"});
}

TEST_F(TableDataTest, RefreshPostsReopensAndReturnsToTheSameRow) {
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a'), ('b'), ('c')"});
    abrir(QStringLiteral("t"));
    QStringList events;
    // The callbacks are set after abrir, so the first open is not logged. refresh posts the
    // pending 'C', closes, reopens and fires afterRefresh. The outside insert of 'd' brings the
    // count to 4, and the cursor stays at position 2.
    td.afterRefresh = [&] { events << "refresh"; };
    td.beforeClose = [&] { events << "close"; };
    td.afterOpen = [&] { events << "open"; };
    td.moveTo(2);
    td.edit();
    td.setFieldText(0, QStringLiteral("C"));
    crearBase(path, {"INSERT INTO t VALUES('d')"});
    td.refresh();
    EXPECT_EQ(events, (QStringList{"close", "open", "refresh"}));
    EXPECT_EQ(td.recordCount(), 4);
    EXPECT_EQ(td.currentRow(), 2);
    EXPECT_EQ(texto(2, 0), QStringLiteral("C"));

    crearBase(path, {"DELETE FROM t WHERE v = 'C'"});
    // Once the current row is deleted outside td, refresh lands on row 0.
    td.refresh();
    EXPECT_EQ(td.currentRow(), 0);
}

TEST_F(TableDataTest, DisconnectClosesTheDataSet) {
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a')"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.setFieldText(0, QStringLiteral("lost"));
    bool closed = false;
    // Disconnecting conn closes td and fires beforeClose. The edit was never posted, so the file
    // still holds 'a'.
    td.beforeClose = [&] { closed = true; };
    conn.disconnect();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(td.active());
    EXPECT_EQ(td.recordCount(), 0);
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"a"});
}

// Another program's short write makes a post wait, not fail; a lock held past the
// timeout fails with SQLite's message and the edit stays for a retry.
TEST_F(TableDataTest, ALockedDatabaseIsWaitedForThenReported) {
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a')"});
    abrir(QStringLiteral("t"));
    // otro is a second raw connection to the same file. BEGIN IMMEDIATE with an UPDATE holds its
    // write lock.
    sqlite3 *otro = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE; UPDATE t SET v = v", nullptr, nullptr, nullptr), SQLITE_OK);
    // suelta commits after one second, so the post has to wait through conn's busy handling and
    // succeed, not fail at once.
    std::thread suelta([otro] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
    });
    td.edit();
    td.setFieldText(0, QStringLiteral("b"));
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("<no error>"));
    suelta.join();
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"b"});

    // otro holds BEGIN IMMEDIATE until the ROLLBACK, longer than 200 ms, so the post throws
    // SQLite's 'database is locked' and keeps Editing along with the typed 'c'.
    sqlite3_busy_timeout(conn.handle(), 200); // a lock held longer than the wait
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    td.edit();
    td.setFieldText(0, QStringLiteral("c"));
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("database is locked"));
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(texto(0, 0), QStringLiteral("c"));
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    td.post(); // the retry
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"c"});
    // otro is closed only after the retry has posted.
    sqlite3_close(otro);
}
