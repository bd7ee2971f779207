// The SQLite layer on real database files: connecting, the statement runners, field
// naming, the metadata reads the other parts rely on, and the compact row store.
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/TramosSQL.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {


// Each test starts with table t holding two rows, (1,'uno',1.5,x'00ff') and (2,NULL,2.0,NULL), and
// with conn already connected to that file.
class SqliteLayer : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, r REAL, b BLOB)",
                         "INSERT INTO t VALUES(1,'uno',1.5,x'00ff')",
                         "INSERT INTO t VALUES(2,NULL,2.0,NULL)"});
        conn.setDatabase(path);
        // connect() runs after the file is filled; later tests that call crearBase on the same
        // path add tables through their own handle while conn stays open.
        conn.connect();
    }
    TempDir tmp;
    QString path;
    SqliteConnection conn;
};

} // namespace

TEST(ParsearParametros, ReplacesNamesOutsideQuotedText) {
    struct Case { const char *in; const char *out; };
    // A lone ":" with no name after it stays as it is, and "::" is an escape that leaves one
    // literal colon; for example "a::b" becomes "a:b".
    const Case cases[] = {
        {"UPDATE t SET a = :valor", "UPDATE t SET a = ?"},
        {"SELECT :a, :b_2, :3", "SELECT ?, ?, ?"},
        {"SELECT 'x:y', \"c:d\", [e:f], `g:h`", "SELECT 'x:y', \"c:d\", [e:f], `g:h`"},
        {"SELECT 'it''s :x' || :y", "SELECT 'it''s :x' || ?"},
        {"SELECT a::b", "SELECT a:b"},
        {"SELECT ::x", "SELECT :x"},
        {"SELECT : , :", "SELECT : , :"},
        {"SELECT 'open :x", "SELECT 'open :x"},
        {"", ""},
        // Comments are skipped as SQLite skips them: a quote inside opens nothing, and a
        // colon inside is no parameter.
        {"/* user's note */ UPDATE t SET c = 'at 10:30' WHERE rowid = 1",
         "/* user's note */ UPDATE t SET c = 'at 10:30' WHERE rowid = 1"},
        {"-- it's :x\nSELECT 'a:b', :y", "-- it's :x\nSELECT 'a:b', ?"},
        {"SELECT 1 -- \"quoted :z\nWHERE :w", "SELECT 1 -- \"quoted :z\nWHERE ?"},
        {"SELECT /* [ */ :a, ']'", "SELECT /* [ */ ?, ']'"},
        {"SELECT '--' || :a, '/*' || :b", "SELECT '--' || ?, '/*' || ?"},
        {"SELECT \"a--b\", [c/*d], `e--`, :f", "SELECT \"a--b\", [c/*d], `e--`, ?"},
        {"SELECT 1 /* never closed :a 'x", "SELECT 1 /* never closed :a 'x"},
        {"SELECT 1 -- to the end :a", "SELECT 1 -- to the end :a"},
        {"SELECT - -:a, 1-:b, 2/ *:c", "SELECT - -?, 1-?, 2/ *?"}, // not comments
        {"SELECT a::b /* :: */ -- ::\n::c", "SELECT a:b /* :: */ -- ::\n:c"},
        {"SELECT \"x\"\"y:z\" , :q", "SELECT \"x\"\"y:z\" , ?"},
    };
    // Quoted text, bracketed and backticked names, and comments are all left as they are, and a
    // quote or comment that is never closed runs to the end of the text.
    for (const Case &c : cases)
        EXPECT_EQ(parsearParametros(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ContarSentencias, CountsPiecesWithContentTriggersAsOne) {
    struct Case { const char *sql; int n; };
    // Pieces holding only blanks or comments are not counted, semicolons inside a trigger's
    // BEGIN…END do not split it, and an unclosed quote swallows the rest of the text.
    const Case cases[] = {
        {"", 0},
        {"  ; ;; ", 0},
        {"-- only a comment\n /* and another */ ;", 0},
        {"SELECT 1", 1},
        {"SELECT 1;", 1},
        {"SELECT 1; SELECT 2", 2},
        {"SELECT 1; SELECT 2; -- done", 2},
        {"SELECT ';'; SELECT \"a;b\"; SELECT 3 /* ; */", 3},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = 1; DELETE FROM u; END; SELECT 1", 2},
        {"SELECT 'never closed; SELECT 2", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contarSentencias(QString::fromUtf8(c.sql)), c.n) << c.sql;
}

TEST_F(SqliteLayer, FirstStatementIsPreparedNotRun) {
    struct Case { const char *sql; bool preparada; int columnas; bool soloLectura; int restantes; };
    // restantes counts the statements after the first; only the first is prepared, which is why a
    // failing first statement reports 0 remaining.
    const Case cases[] = {
        {"SELECT name FROM t", true, 1, true, 0},
        {"WITH x AS (SELECT 1) SELECT * FROM x", true, 1, true, 0},
        {"VALUES (1, 2)", true, 2, true, 0},
        {"DELETE FROM t RETURNING id; SELECT 1", true, 1, false, 1},
        {"PRAGMA user_version = 5", true, 0, false, 0},
        {"DELETE FROM t; DELETE FROM t; -- bye", true, 0, false, 1},
        {"CREATE TABLE n(x); INSERT INTO n VALUES(1)", true, 0, false, 1}, // the second could not prepare yet
        {"SELEKT 1; SELECT 2", false, 0, false, 0},
        {"-- nothing", false, 0, false, 0},
    };
    for (const Case &c : cases) {
        const PrimeraSentencia p = analizarPrimera(conn, QString::fromUtf8(c.sql));
        EXPECT_EQ(p.preparada, c.preparada) << c.sql;
        EXPECT_EQ(p.columnas, c.columnas) << c.sql;
        EXPECT_EQ(p.soloLectura, c.soloLectura) << c.sql;
        EXPECT_EQ(p.restantes, c.restantes) << c.sql;
    }
    // Preparing must not run anything: t still holds both rows and table n was never created.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"}); // nothing ran
    EXPECT_TRUE(filas(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'n'")).isEmpty());
}

TEST(RowStoreTest, KeepsStorageClassesAndEditsInPlace) {
    // The argument is the column count; every row passed in must hold that many cells.
    RowStore rs(3);
    const QByteArray big(100000, 'x');
    const char blob[] = {0, 1, 2};
    Cell r1[] = {Cell::fromInteger(-5), Cell::fromReal(0.1), Cell::fromText("abc", 3)};
    Cell r2[] = {Cell::null(), Cell::fromBlob(blob, 3), Cell::fromText(big.constData(), int(big.size()))};
    Cell r3[] = {Cell::fromInteger(std::numeric_limits<qint64>::min()), Cell::fromText("", 0),
                 Cell::fromReal(-1e300)};
    rs.appendRow(7, r1);
    rs.appendRow(-9, r2);
    // insertRow puts the new row at index 1 and shifts the later one down, so the keys read 7, 42,
    // -9.
    rs.insertRow(1, 42, r3);
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.key(0), 7);
    EXPECT_EQ(rs.key(1), 42);
    EXPECT_EQ(rs.key(2), -9);
    EXPECT_EQ(rs.cell(0, 0).integer, -5);
    EXPECT_EQ(rs.cell(0, 1).real, 0.1);
    EXPECT_EQ(rs.cell(0, 2).toString(), QStringLiteral("abc"));
    EXPECT_EQ(rs.cell(1, 0).integer, std::numeric_limits<qint64>::min());
    EXPECT_EQ(rs.cell(1, 1).type, CellType::Text);
    EXPECT_EQ(rs.cell(1, 1).size, 0);
    EXPECT_TRUE(rs.cell(2, 0).isNull());
    EXPECT_EQ(rs.cell(2, 1).type, CellType::Blob);
    EXPECT_EQ(QByteArray(rs.cell(2, 1).data, 3), QByteArray(blob, 3));
    // The 100000-byte text checks that a value far larger than the others is stored whole.
    EXPECT_EQ(rs.cell(2, 2).toUtf8(), big);

    // After the replace the keys are 8, 42, -9; removing index 1 leaves 8 and -9, so key(1) is -9.
    rs.replaceRow(0, 8, r3);
    EXPECT_EQ(rs.key(0), 8);
    EXPECT_EQ(rs.cell(0, 2).real, -1e300);
    rs.removeRow(1);
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.key(1), -9);
}

TEST(RowStoreTest, ReadRowGivesWhatCellGivesForEveryColumn) {
    // A wide row with every storage class, long and empty values mixed, so a reader that
    // loses its place after a value of some size or class reads the wrong cell.
    const int n = 400;
    const QByteArray big(300, 'y');
    const char blob[] = {0, 1, 2, 3};
    std::vector<Cell> in(n);
    for (int i = 0; i < n; ++i) {
        switch (i % 6) {
        // Every fourth column is negated and scaled, so integers of several widths and both signs
        // occur.
        case 0: in[size_t(i)] = Cell::fromInteger(int64_t(i) * (i % 4 == 0 ? -1000003 : 1)); break;
        case 1: in[size_t(i)] = Cell::fromReal(i / 7.0); break;
        // Text and blob lengths vary by column, from 0 to 299 and 0 to 4, and the zero lengths sit
        // among non-empty ones.
        case 2: in[size_t(i)] = Cell::fromText(big.constData(), i % 300); break;
        case 3: in[size_t(i)] = Cell::null(); break;
        case 4: in[size_t(i)] = Cell::fromBlob(blob, i % 5); break;
        case 5: in[size_t(i)] = Cell::fromText("", 0); break;
        }
    }
    RowStore rs(n);
    rs.appendRow(1, in.data());
    rs.appendRow(-2, in.data());
    // out is filled beforehand with integer 99, so any column readRow failed to write would show a
    // stale value.
    std::vector<Cell> out(n, Cell::fromInteger(99));
    rs.readRow(1, out.data());
    for (int i = 0; i < n; ++i) {
        const Cell one = rs.cell(1, i);
        ASSERT_EQ(out[size_t(i)].type, one.type) << i;
        EXPECT_EQ(out[size_t(i)].integer, one.integer) << i;
        EXPECT_EQ(out[size_t(i)].real, one.real) << i;
        EXPECT_EQ(out[size_t(i)].data, one.data) << i; // points into the store, not a copy
        EXPECT_EQ(out[size_t(i)].size, one.size) << i;
        EXPECT_EQ(out[size_t(i)].toUtf8(), in[size_t(i)].toUtf8()) << i;
    }
}

TEST(RowStoreTest, StatementRowsKeepEveryStorageClassInTheColumnsAsked) {
    // The statement's columns are taken out of order and one is left out, with the key
    // from a column of its own; empty blobs (which SQLite hands over as a null pointer)
    // and text holding a NUL must come back as they went in.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    const char *sql = "SELECT 1, NULL, -9223372036854775808, 0.1, 'a' || char(0) || 'b', x'', x'00ff', '', 77 "
                      "UNION ALL SELECT 2, 'x', 3, -1e300, zeroblob(3), NULL, 5, 'long', -1";
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
    const Sentencia holder(st);
    // The columns are read in reverse, column 0 is left out, and column 8 supplies the key.
    const int cols[] = {7, 6, 5, 4, 3, 2, 1};
    RowStore rs(7);
    RowStore porCeldas(7);
    std::vector<Cell> cells(7);
    while (sqlite3_step(st) == SQLITE_ROW) {
        rs.appendStatementRow(st, cols, 8);
        for (int i = 0; i < 7; ++i)
            cells[size_t(i)] = celdaDe(st, cols[i]);
        // A second store built cell by cell through celdaDe and appendRow gives the reference to
        // compare against.
        porCeldas.appendRow(sqlite3_column_int64(st, 8), cells.data());
    }
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.key(0), 77);
    EXPECT_EQ(rs.key(1), -1);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 7; ++c) {
            const Cell a = rs.cell(r, c), b = porCeldas.cell(r, c);
            ASSERT_EQ(a.type, b.type) << r << "," << c;
            EXPECT_EQ(a.integer, b.integer) << r << "," << c;
            EXPECT_EQ(a.real, b.real) << r << "," << c;
            EXPECT_EQ(a.toUtf8(), b.toUtf8()) << r << "," << c;
        }
    }
    // With the reversed mapping, store column 3 is statement column 4, so the text "a", NUL, "b"
    // comes back three bytes long.
    EXPECT_EQ(rs.cell(0, 3).toUtf8(), QByteArray("a\0b", 3));
    EXPECT_EQ(rs.cell(0, 2).type, CellType::Blob);
    // Column 2 is x'', an empty blob: it must keep the Blob class at size 0 even though SQLite
    // gives no data pointer for it.
    EXPECT_EQ(rs.cell(0, 2).size, 0);
    EXPECT_EQ(rs.cell(0, 4).real, 0.1);
    EXPECT_EQ(rs.cell(0, 5).integer, std::numeric_limits<qint64>::min());
    EXPECT_TRUE(rs.cell(0, 6).isNull());

    // Without a key column every key is 0.
    RowStore sinClave(1);
    // The reset lets the same prepared statement be stepped over both rows again.
    sqlite3_reset(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        sinClave.appendStatementRow(st, cols, -1);
    EXPECT_EQ(sinClave.key(0), 0);
    EXPECT_EQ(sinClave.cell(1, 0).toString(), QStringLiteral("long"));
}

TEST(RowStoreTest, ManyRowsSurviveIndexGrowthEditsAndReuseOfFreedMemory) {
    // Enough rows for the index to move into its own pages and the arena to span many
    // chunks; a second store fills the memory the first gave back while a third is alive.
    const int n = 300000;
    // Row r holds key r + semilla, integer r * semilla and the text "row-semilla-r", so each
    // store's rows can be told apart.
    auto llenar = [](RowStore &rs, int filas, int semilla) {
        char text[32];
        for (int r = 0; r < filas; ++r) {
            const int len = std::snprintf(text, sizeof text, "row-%d-%d", semilla, r);
            Cell cells[] = {Cell::fromInteger(int64_t(r) * semilla), Cell::fromText(text, len)};
            rs.appendRow(r + semilla, cells);
        }
    };
    auto comprobar = [](const RowStore &rs, int filas, int semilla) {
        ASSERT_EQ(rs.rowCount(), filas);
        // Only every 997th row is checked, which keeps the 300000-row test quick while still
        // sampling across the whole range.
        for (int r = 0; r < filas; r += 997) {
            ASSERT_EQ(rs.key(r), r + semilla) << r;
            ASSERT_EQ(rs.cell(r, 0).integer, int64_t(r) * semilla) << r;
            ASSERT_EQ(rs.cell(r, 1).toString(), QStringLiteral("row-%1-%2").arg(semilla).arg(r)) << r;
        }
    };
    RowStore a(2), vivo(2);
    llenar(a, n, 3);
    llenar(vivo, 1000, 5);
    comprobar(a, n, 3);
    // Over 16 bytes a row, at least 4.8 MB in all, shows the memory count covers the stored text
    // and not only an index.
    EXPECT_GT(a.memoryUsed(), size_t(n) * 16);

    Cell nueva[] = {Cell::fromInteger(-1), Cell::fromText("new", 3)};
    // The row that was at 150000, whose key is 150000 + 3, moves to 150001.
    a.insertRow(150000, -7, nueva);
    EXPECT_EQ(a.key(150000), -7);
    EXPECT_EQ(a.key(150001), 150000 + 3);
    a.removeRow(150000);
    // After both removals, row 0 is the old row 1, whose key is 1 + 3.
    a.removeRow(0);
    EXPECT_EQ(a.key(0), 1 + 3);
    EXPECT_EQ(a.rowCount(), n - 1);

    // reset gives the memory back while vivo stays alive; b and the refilled a then reuse it, and
    // all three must still read correctly.
    a.reset(2);
    EXPECT_EQ(a.rowCount(), 0);
    RowStore b(2);
    llenar(b, n, 11);
    llenar(a, n / 2, 13);
    comprobar(b, n, 11);
    comprobar(a, n / 2, 13);
    comprobar(vivo, 1000, 5);
}

TEST(CellText, RealsReadAsSQLiteWritesThem) {
    // Whole reals keep ".0" and large ones use exponent form, matching the text SQLite produces
    // for the same values.
    EXPECT_EQ(Cell::fromReal(1.0).toString(), QStringLiteral("1.0"));
    EXPECT_EQ(Cell::fromReal(0.1).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Cell::fromReal(2.5e20).toString(), QStringLiteral("2.5e+20"));
    EXPECT_EQ(Cell::fromInteger(-3).toString(), QStringLiteral("-3"));
    // NULL becomes a null QString, not an empty one.
    EXPECT_EQ(Cell::null().toString(), QString());
}

TEST(Connection, NameGetsDefaultExtensionAndResolvesInWorkingDirectory) {
    TempDir tmp;
    const QString old = QDir::currentPath();
    // The working directory is process-wide, so it is restored at the end of the test.
    QDir::setCurrent(tmp.path());
    SqliteConnection c;
    // Surrounding blanks are trimmed and ".db" is added to a name with no extension.
    c.setDatabase(QStringLiteral("  nueva  "));
    EXPECT_EQ(c.database(), QStringLiteral("nueva.db"));
    EXPECT_EQ(c.databasePath(), QDir(tmp.path()).absoluteFilePath(QStringLiteral("nueva.db")));
    c.setDatabase(QStringLiteral("x.sqb"));
    EXPECT_EQ(c.database(), QStringLiteral("x.sqb"));
    c.setDatabase(QStringLiteral("sub/y"));
    // A name that already contains a directory is not made absolute.
    EXPECT_EQ(c.databasePath(), QStringLiteral("sub/y.db")); // a path is used as it stands
    QDir::setCurrent(old);
}

TEST(Connection, MissingFileFailsWhenItMustExistAndIsCreatedOtherwise) {
    TempDir tmp;
    SqliteConnection c;
    c.setDatabase(tmp.file(QStringLiteral("nada")));
    // The reported path already carries the added ".db".
    EXPECT_EQ(errorDe([&] { c.connect(); }),
              QStringLiteral("Database ") + tmp.file(QStringLiteral("nada.db")) + QStringLiteral(" does not exist"));
    EXPECT_FALSE(c.connected());

    c.mustExist = false;
    c.connect();
    EXPECT_TRUE(c.connected());
    EXPECT_TRUE(QFile::exists(tmp.file(QStringLiteral("nada.db"))));
    // SQLite leaves the newly created file at zero bytes until the first write.
    EXPECT_EQ(QFileInfo(tmp.file(QStringLiteral("nada.db"))).size(), 0);
    EXPECT_FALSE(c.versionText().isEmpty());
}

TEST(Connection, OpenInUnwritableDirectoryReportsSQLiteMessage) {
    SqliteConnection c;
    c.mustExist = false;
    c.setDatabase(QStringLiteral("/nonexistent-dir/x.db"));
    // The message is SQLite's own text, passed on unchanged.
    EXPECT_EQ(errorDe([&] { c.connect(); }), QStringLiteral("unable to open database file"));
    EXPECT_FALSE(c.connected());
}

TEST_F(SqliteLayer, HooksRunInOrderAndDisconnectClosesEveryDataSet) {
    QStringList calls;
    SqliteQuery q1(conn), q2(conn);
    q1.setSQL(QStringLiteral("SELECT * FROM t"));
    q2.setSQL(QStringLiteral("SELECT 1"));
    q1.open();
    q2.open();
    q1.afterClose = [&] { calls << QStringLiteral("close q1"); };
    q2.afterClose = [&] { calls << QStringLiteral("close q2"); };
    conn.beforeDisconnect = [&] { calls << QStringLiteral("before"); };
    conn.afterDisconnect = [&] { calls << QStringLiteral("after"); };
    conn.disconnect();
    // The data sets are closed between the two hooks, in the order they were opened.
    EXPECT_EQ(calls, (QStringList{"before", "close q1", "close q2", "after"}));
    EXPECT_FALSE(q1.active());
    // A second disconnect on a closed connection runs no hooks.
    conn.disconnect(); // nothing happens a second time
    EXPECT_EQ(calls.size(), 4);
}

TEST_F(SqliteLayer, FailingAfterConnectHookLeavesTheConnectionClosed) {
    conn.disconnect();
    bool disconnected = false;
    conn.afterConnect = [] { throw AppError(QStringLiteral("boom")); };
    conn.afterDisconnect = [&] { disconnected = true; };
    // The hook's exception reaches the caller; the connection is closed again, and afterDisconnect
    // runs for that close.
    EXPECT_EQ(errorDe([&] { conn.connect(); }), QStringLiteral("boom"));
    EXPECT_FALSE(conn.connected());
    EXPECT_TRUE(disconnected);
}

TEST_F(SqliteLayer, OpenFetchesAllRowsWithTheirStorageClass) {
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("SELECT id, name, r, b FROM t ORDER BY id"));
    int scrolls = 0;
    q.afterScroll = [&] { ++scrolls; };
    // open fetches every row at once and lands on the first, which is why afterScroll has fired
    // exactly once.
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(q.fieldNames(), (QStringList{"id", "name", "r", "b"}));
    EXPECT_EQ(q.declaredType(1), QStringLiteral("TEXT"));
    // Field lookup ignores letter case, so "ID" finds id.
    EXPECT_EQ(q.value(QStringLiteral("ID")).type, CellType::Integer);
    EXPECT_EQ(q.value(QStringLiteral("r")).type, CellType::Real);
    EXPECT_EQ(q.value(QStringLiteral("b")).type, CellType::Blob);
    EXPECT_EQ(q.asString(QStringLiteral("name")), QStringLiteral("uno"));
    q.next();
    EXPECT_FALSE(q.eof());
    EXPECT_TRUE(q.value(QStringLiteral("name")).isNull());
    EXPECT_EQ(q.asString(QStringLiteral("r")), QStringLiteral("2.0"));
    // Stepping past the last row sets eof but leaves the current record on row 2.
    q.next(); // past the last row: eof, still on it
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(errorDe([&] { q.value(QStringLiteral("nope")); }), QStringLiteral("Field 'nope' not found"));
}

TEST_F(SqliteLayer, RepeatedNamesAreNumberedAndRowidBecomesTheRowIdentity) {
    crearBase(path, {"CREATE TABLE p(name TEXT)", "INSERT INTO p VALUES('x')", "INSERT INTO p VALUES('y')"});
    SqliteQuery q(conn);
    // Expected names: rowid leaves the field list; the second "name" becomes name_1; "NAME"
    // clashes regardless of case with _1 already taken, so it becomes NAME_2; "a" is free; and the
    // second "a" skips the taken a_1 and becomes a_2.
    q.setSQL(QStringLiteral("SELECT rowid, name, name, name AS NAME, 1 AS a_1, 2 AS a, 3 AS a FROM p WHERE rowid = 1"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"name", "name_1", "NAME_2", "a_1", "a", "a_2"}));
    EXPECT_TRUE(q.hasRowId());
    EXPECT_EQ(q.rowIdAt(0), 1);

    SqliteQuery q2(conn);
    q2.setSQL(QStringLiteral("SELECT ROWID, name FROM p ORDER BY name DESC"));
    q2.open();
    EXPECT_EQ(q2.fieldNames(), QStringList{"name"});
    // With names sorted descending, 'y' comes first, and its rowid is 2.
    EXPECT_EQ(q2.rowIdAt(0), 2);

    // SQLite names a selected rowid after the table's INTEGER PRIMARY KEY column, so it
    // stays an ordinary field there.
    SqliteQuery q3(conn);
    q3.setSQL(QStringLiteral("SELECT rowid FROM t"));
    q3.open();
    EXPECT_EQ(q3.fieldNames(), QStringList{"id"});
}

TEST_F(SqliteLayer, OnlyTheFirstStatementRuns) {
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("CREATE TABLE a(x); CREATE TABLE b(y)"));
    q.execSQL();
    // Only the first statement ran, so a exists and b does not; names come back sorted.
    EXPECT_EQ(conn.tableNames(), (QStringList{"a", "t"}));
}

TEST_F(SqliteLayer, UnboundNamedParameterIsNull) {
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("UPDATE t SET name = :nuevo WHERE id = 1"));
    q.execSQL();
    // An unbound named parameter binds as NULL, which filas shows as "<null>".
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM t WHERE id = 1")), QStringList{"<null>"});
}

TEST_F(SqliteLayer, ErrorsCarrySQLiteMessages) {
    SqliteQuery q(conn);
    struct Case { const char *sql; const char *message; };
    const Case cases[] = {
        {"   ", "no query specified"},
        {"", "no query specified"},
        {" ; ", "no query specified"},
        {"SELECT * FROM missing", "no such table: missing"},
        {"INSERT INTO t(id) VALUES (1)", "UNIQUE constraint failed: t.id"},
        {"SELEC 1", "near \"SELEC\": syntax error"},
    };
    for (const Case &c : cases) {
        // close() comes before each case so the previous failure leaves nothing open.
        q.close();
        q.setSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(errorDe([&] { q.open(); }), QString::fromUtf8(c.message)) << c.sql;
        EXPECT_FALSE(q.active());
        // Each case fails the same way through both open and execSQL.
        EXPECT_EQ(errorDe([&] { q.execSQL(); }), QString::fromUtf8(c.message)) << c.sql;
    }
}

// Every statement is finalised on the paths errors leave by too: none is left open on
// the connection afterwards.
TEST_F(SqliteLayer, ErrorsLeaveNoStatementBehind) {
    SqliteQuery q(conn);
    for (const char *sql : {"SELEC 1", "SELECT * FROM missing", "INSERT INTO t(id) VALUES (1)",
                            "SELECT 1 UNION ALL SELECT abs(-9223372036854775807 - 1)"}) {
        q.close();
        q.setSQL(QString::fromLatin1(sql));
        EXPECT_THROW(q.open(), AppError) << sql;
        EXPECT_THROW(q.execSQL(), AppError) << sql;
    }
    TableData missing(conn);
    missing.setTableName(QStringLiteral("missing"));
    EXPECT_THROW(missing.open(), AppError);
    TableData d(conn);
    d.setTableName(QStringLiteral("t"));
    d.open();
    d.edit();
    // Setting id to 2 clashes with the other row's primary key, so post fails inside the engine.
    d.setFieldText(0, QStringLiteral("2")); // the other row's key
    EXPECT_THROW(d.post(), AppError);
    d.cancel();
    // sqlite3_next_stmt returning null means no prepared statement is left on the handle.
    EXPECT_EQ(sqlite3_next_stmt(conn.handle(), nullptr), nullptr);
}

TEST_F(SqliteLayer, TableNamesComeInByteOrderAndIncludeInternalTables) {
    crearBase(path, {"CREATE TABLE b(x)", "CREATE TABLE Alpha(x)", "CREATE TABLE a(x)",
                     "CREATE TABLE s(id INTEGER PRIMARY KEY AUTOINCREMENT)", "CREATE VIEW v AS SELECT 1",
                     "CREATE INDEX i ON b(x)", "CREATE TEMP TABLE tmp(x)"});
    // Byte order puts "Alpha" before "a"; the sqlite_sequence table created for AUTOINCREMENT is
    // listed, while the view, index and temp table are not.
    EXPECT_EQ(conn.tableNames(), (QStringList{"Alpha", "a", "b", "s", "sqlite_sequence", "t"}));
}

// SQLite builds that follow SQLite's advice take a double-quoted word for a name only;
// the table names must be read the same way there.
TEST_F(SqliteLayer, TableNamesWithDoubleQuotedStringsOff) {
    // Both settings are changed on conn's own handle, the one tableNames reads through.
    ASSERT_EQ(sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr), SQLITE_OK);
    crearBase(path, {"CREATE TABLE b(x)", "CREATE VIEW v AS SELECT 1"});
    EXPECT_EQ(conn.tableNames(), (QStringList{"b", "t"}));
}

TEST_F(SqliteLayer, TableInfoReportsEveryColumnRecord) {
    // The table name contains a double quote; tableInfo takes the raw name and must still address
    // the right table.
    crearBase(path, {"CREATE TABLE \"we\"\"ird\"(a INTEGER NOT NULL DEFAULT 5, \"b c\" VARCHAR(10) DEFAULT 'x', d, "
                     "PRIMARY KEY(a, d))"});
    const auto info = conn.tableInfo(QStringLiteral("we\"ird"));
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0].name, QStringLiteral("a"));
    EXPECT_EQ(info[0].type, QStringLiteral("INTEGER"));
    EXPECT_EQ(info[0].notnull, 1);
    EXPECT_EQ(info[0].dfltValue, QStringLiteral("5"));
    // pk gives each column's position in the composite key, so a is 1 and d is 2.
    EXPECT_EQ(info[0].pk, 1);
    EXPECT_EQ(info[1].name, QStringLiteral("b c"));
    EXPECT_EQ(info[1].dfltValue, QStringLiteral("'x'"));
    EXPECT_EQ(info[2].cid, 2);
    EXPECT_EQ(info[2].type, QString());
    EXPECT_EQ(info[2].dfltValue, QString());
    EXPECT_EQ(info[2].pk, 2);
    EXPECT_EQ(SqliteConnection::tableInfoSql(QStringLiteral("t")), QStringLiteral("PRAGMA table_info(\"t\");"));
    EXPECT_EQ(SqliteConnection::indexListSql(QStringLiteral("t")), QStringLiteral("PRAGMA  index_list(\"t\");"));
}

TEST_F(SqliteLayer, IndexNamesAreTheReverseOfThePragmaOrder) {
    // The UNIQUE constraint adds an automatic index, so three entries are expected.
    crearBase(path, {"CREATE TABLE u(a UNIQUE, b, c)", "CREATE INDEX ix ON u(b)", "CREATE INDEX iy ON u(c)"});
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("PRAGMA index_list(u)"));
    q.open();
    QStringList pragmaOrder;
    for (int r = 0; r < q.recordCount(); ++r) pragmaOrder << q.cellAt(r, q.fieldIndex(QStringLiteral("name"))).toString();
    QStringList reversed(pragmaOrder.rbegin(), pragmaOrder.rend());
    EXPECT_EQ(pragmaOrder.size(), 3);
    EXPECT_EQ(conn.indexNames(QStringLiteral("u")), reversed);
    // An INTEGER PRIMARY KEY makes no separate index, so t has none.
    EXPECT_TRUE(conn.indexNames(QStringLiteral("t")).isEmpty());
}

TEST_F(SqliteLayer, IntegerPragma) {
    crearBase(path, {"PRAGMA user_version = 42"});
    EXPECT_EQ(conn.integerPragma(QStringLiteral("user_version")), 42);
    EXPECT_EQ(conn.integerPragma(QStringLiteral("encoding")), 0); // "UTF-8" is not a number
}

TEST(HeaderCheck, ClassifiesTheFirstFifteenBytes) {
    TempDir tmp;
    struct Case { const char *name; QByteArray bytes; int expected; };
    // Empty files and files of blanks or control characters give 0, any other content that is not
    // the real header gives 2, and the header check is case-sensitive.
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"blanks", QByteArray(15, ' '), 0},
        {"controls", QByteArray("\t\r\n  \x01"), 0},
        {"text", QByteArray("hello, world\n"), 2},
        {"almost", QByteArray("SQLite format 2 and more"), 2},
        {"lowercase", QByteArray("sqlite format 3\0", 16), 2},
        {"short", QByteArray("SQLite"), 2},
    };
    for (const Case &c : cases) {
        const QString p = tmp.file(QString::fromLatin1(c.name));
        escribirArchivo(p, c.bytes);
        EXPECT_EQ(EsBaseSQLite3(p), c.expected) << c.name;
    }
    const QString db = tmp.file(QStringLiteral("real.db"));
    crearBase(db, {"CREATE TABLE x(a)"});
    EXPECT_EQ(EsBaseSQLite3(db), 3);
    // A file that cannot be read throws instead of returning a code.
    EXPECT_THROW(EsBaseSQLite3(tmp.file(QStringLiteral("missing"))), AppError);
}
