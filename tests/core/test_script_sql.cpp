// The SQL script export on real database files: the file format byte for byte, how each
// kind of value is written, the options, the round trip through the sqlite3 shell (the
// re-imported database compared with sqldiff), and what a failed export leaves behind.
#include "common/ScriptSQL.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

class ScriptSQLTest : public ::testing::Test {
protected:
    void abrir(std::initializer_list<const char *> sql) {
        // Every test builds its own database file in the temporary directory and connects the
        // fixture's connection to it, which all later exports read.
        db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, sql);
        conn.setDatabase(db);
        conn.connect();
    }
    QByteArray exportar(const QStringList &tablas, OpcionesScript o = {}) {
        // Each call overwrites the same out.sql. Fields not set in the options keep their
        // defaults, which write the transaction, the structure and the data, as the worked example
        // shows.
        const QString out = tmp.file(QStringLiteral("out.sql"));
        ExportarScriptSQL(conn, tablas, o, out);
        return leerArchivo(out);
    }
    // Only the INSERT lines of one table, without the line ends.
    QList<QByteArray> inserts(const QString &tabla) {
        // With the structure and the transaction turned off, only INSERT lines remain. Splitting
        // on LF leaves a CR on each piece, which is then cut off, and the empty piece after the
        // final line end is dropped.
        OpcionesScript o;
        o.estructura = false;
        o.transaccion = false;
        QList<QByteArray> lineas = exportar({tabla}, o).split('\n');
        lineas.removeAll(QByteArray());
        for (QByteArray &l : lineas) l.chop(1); // the CR
        return lineas;
    }

    TempDir tmp;
    QString db;
    SqliteConnection conn;
};

QByteArray valor(const Cell &c, bool sinComillas) {
    // AgregarValorSQL appends to the buffer it is given. A true sinComillas writes numbers bare,
    // and a false one quotes them.
    QByteArray out;
    AgregarValorSQL(out, c, sinComillas);
    return out;
}

// Runs a program, failing the test when it cannot start or reports an error.
QByteArray correr(const QString &programa, const QStringList &args, const QByteArray &entrada = {}) {
    // The input is written to the program's standard input, and closing that channel lets a
    // program such as sqlite3 see the end of input and exit. The wait lasts at most 60 seconds,
    // and any non-zero exit code fails the test with the program's stderr attached.
    QProcess p;
    p.start(programa, args);
    if (!p.waitForStarted()) {
        ADD_FAILURE() << programa.toStdString() << " did not start";
        return {};
    }
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

TEST_F(ScriptSQLTest, WorkedExampleByteForByte) {
    abrir({"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), price REAL)",
           "INSERT INTO t VALUES(1, 'Ann''s', 2.5)", "INSERT INTO t VALUES(2, NULL, NULL)"});
    // The CREATE text is copied as the database stores it, while the INSERT always quotes the
    // table name. The quote in Ann's is doubled, and NULLs and REAL numbers are written bare.
    EXPECT_EQ(exportar({QStringLiteral("t")}),
              QByteArray("BEGIN TRANSACTION;\r\n"
                         "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), price REAL);\r\n"
                         "INSERT INTO \"t\" (id,name,price) VALUES(1,'Ann''s',2.5);\r\n"
                         "INSERT INTO \"t\" (id,name,price) VALUES(2,NULL,NULL);\r\n"
                         "COMMIT;\r\n"));
}

TEST_F(ScriptSQLTest, OptionsDecideWhichLinesAreWritten) {
    abrir({"CREATE TABLE a(x)", "CREATE TABLE vacia(x)", "INSERT INTO a VALUES(1)"});
    // Brace order is structure, data, transaction, as the expected outputs show. With only the
    // transaction on, even a table that holds rows adds nothing between BEGIN and COMMIT.
    OpcionesScript nada{false, false, true};
    EXPECT_EQ(exportar({}, nada), QByteArray("BEGIN TRANSACTION;\r\nCOMMIT;\r\n"));
    EXPECT_EQ(exportar({QStringLiteral("a")}, nada), QByteArray("BEGIN TRANSACTION;\r\nCOMMIT;\r\n"));
    // With the transaction off and no tables, the file is completely empty, not absent.
    EXPECT_EQ(exportar({}, OpcionesScript{true, true, false}), QByteArray());
    OpcionesScript soloDatos{false, true, false};
    // An empty table gives no INSERT lines, so a data-only export of it is empty as well.
    EXPECT_EQ(exportar({QStringLiteral("vacia")}, soloDatos), QByteArray());
    EXPECT_EQ(exportar({QStringLiteral("vacia"), QStringLiteral("a")}, soloDatos),
              QByteArray("INSERT INTO \"a\" (x) VALUES(1);\r\n"));
    // The tables come in the order given, whatever the database's own order.
    EXPECT_EQ(exportar({QStringLiteral("vacia"), QStringLiteral("a")}, OpcionesScript{true, false, false}),
              QByteArray("CREATE TABLE vacia(x);\r\nCREATE TABLE a(x);\r\n"));
}

TEST_F(ScriptSQLTest, ValuesFollowTheColumnTypeAndTheStorageClass) {
    abrir({"CREATE TABLE v(p POINT, d DATE, b BLOB, n, t TEXT, r DOUBLE, s VARCHAR(10) NOT NULL)",
           "INSERT INTO v VALUES(3, '2024-01-31', 'blob text', 'O''Brien', NULL, 'x', 'a')",
           "INSERT INTO v VALUES(2.5, 20240131, x'00ff10', 7, 'NULL', 1.5, '')",
           "INSERT INTO v VALUES('1); DROP TABLE v; --', NULL, 4.0, 0.1, '', 2, 'it''s')"});
    const QList<QByteArray> l = inserts(QStringLiteral("v"));
    ASSERT_EQ(l.size(), 3);
    const QByteArray prefijo = "INSERT INTO \"v\" (p,d,b,n,t,r,s) VALUES(";
    // POINT holds "int": its numbers bare. DATE and DOUBLE are not numeric types: their
    // numbers quoted (their affinity turns them back into numbers). A column with no
    // type or BLOB keeps a quoted number as text, so its numbers stay bare.
    EXPECT_EQ(l[0], prefijo + "3,'2024-01-31','blob text','O''Brien',NULL,'x','a');");
    // r has REAL affinity, so the stored 2 in the last row reads back as 2.0 and is written '2.0'.
    // The blob x'00ff10' comes out as X'00ff10', and the text 'NULL' stays quoted, so it reloads
    // as text rather than as a NULL.
    EXPECT_EQ(l[1], prefijo + "2.5,'20240131',X'00ff10',7,'NULL','1.5','');");
    // Text stored in a numeric column is quoted, so it stays a value.
    EXPECT_EQ(l[2], prefijo + "'1); DROP TABLE v; --',NULL,4.0,0.1,'','2.0','it''s');");
}

TEST(ValorSQL, EachStorageClass) {
    // The lengths passed to fromText and fromBlob count bytes. A length of 0 gives an empty value
    // from the same buffer.
    const char texto[] = "a'b''c";
    const char lineas[] = "a\r\nb\0c\r";
    const char bytes[] = "\x00\x7f\xff";
    struct Caso { Cell c; bool sinComillas; const char *esperado; };
    // NULL is bare either way. Integers and reals are quoted only when sinComillas is false. Text
    // doubles each quote, so "a'b''c" becomes 'a''b''''c'. A CR and a NUL each close the literal
    // and are joined in as char(13) and char(0), so "a\r\nb\0c\r" is traced as 'a' then char(13),
    // then '\nb' with its LF kept inside, then char(0), then 'c', then char(13), then ''. Blobs
    // are written as lowercase hex after X.
    const Caso casos[] = {
        {Cell::null(), false, "NULL"},
        {Cell::null(), true, "NULL"},
        {Cell::fromInteger(-9223372036854775807LL - 1), true, "-9223372036854775808"},
        {Cell::fromInteger(42), false, "'42'"},
        {Cell::fromReal(2.5), true, "2.5"},
        {Cell::fromReal(2.5), false, "'2.5'"},
        {Cell::fromText(texto, 6), true, "'a''b''''c'"},
        {Cell::fromText(texto, 0), true, "''"},
        {Cell::fromText(lineas, 7), true, "'a'||char(13)||'\nb'||char(0)||'c'||char(13)||''"},
        {Cell::fromBlob(bytes, 3), true, "X'007fff'"},
        {Cell::fromBlob(bytes, 0), false, "X''"},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(valor(k.c, k.sinComillas), QByteArray(k.esperado)) << k.esperado;
}

TEST(ValorSQL, RealsReadBackAsTheSameDouble) {
    struct Caso { double v; const char *esperado; };
    // A whole number keeps ".0", so it reloads as a REAL and not as an INTEGER. Enough digits are
    // written for strtod to give back the same double. Infinities are written as 1e999, a number
    // too large for a double.
    const Caso casos[] = {
        {5.0, "5.0"}, {-0.5, "-0.5"}, {0.1, "0.1"}, {1e20, "1e+20"}, {1e-300, "1e-300"},
        {0.1 + 0.2, "0.30000000000000004"}, // 15 digits would say 0.3
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "1e999"},
        {-std::numeric_limits<double>::infinity(), "-1e999"},
    };
    for (const Caso &k : casos) {
        const QByteArray t = TextoRealExacto(k.v);
        EXPECT_EQ(t, QByteArray(k.esperado));
        if (std::isfinite(k.v)) {
            EXPECT_EQ(std::strtod(t.constData(), nullptr), k.v) << k.esperado;
        }
    }
}

TEST(NumerosSinComillas, FollowsTheDeclaredType) {
    // Case is ignored, and a type containing INT counts, as POINT shows. No type, a blank type,
    // BLOB and ANY write numbers bare. DOUBLE, DATE and BOOLEAN quote them, and so does TEXT BLOB,
    // despite its BLOB.
    for (const char *t : {"INTEGER", "int", "POINT", "NUMERIC(10,2)", "FLOAT", "real", "", "  ", "BLOB", "blob data",
                          "ANY", "any"})
        EXPECT_TRUE(NumerosSinComillas(QString::fromLatin1(t))) << t;
    for (const char *t : {"TEXT", "VARCHAR(20)", "DATE", "DATETIME", "DOUBLE", "BOOLEAN", "CLOB", "TEXT BLOB"})
        EXPECT_FALSE(NumerosSinComillas(QString::fromLatin1(t))) << t;
}

TEST(PrefijoInsert, PlainNamesStayBareOthersAreQuoted) {
    // The table name is always quoted, with inner quotes doubled. A column name stays bare only
    // when it is plain: blanks, a quote or a keyword such as select make it quoted.
    EXPECT_EQ(PrefijoInsert(QStringLiteral("t"), {QStringLiteral("id"), QStringLiteral("name")}),
              QStringLiteral("INSERT INTO \"t\" (id,name) VALUES("));
    EXPECT_EQ(PrefijoInsert(QStringLiteral("my \"odd\" table"),
                            {QStringLiteral("first name"), QStringLiteral("select"), QStringLiteral("a\"b")}),
              QStringLiteral("INSERT INTO \"my \"\"odd\"\" table\" (\"first name\",\"select\",\"a\"\"b\") VALUES("));
}

TEST_F(ScriptSQLTest, GeneratedColumnsAreLeftOutOfTheInsert) {
    // b is GENERATED ALWAYS, so a value for it cannot be inserted. The column list and the values
    // skip it, which keeps the INSERT loadable.
    abrir({"CREATE TABLE g(a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2), c TEXT)", "INSERT INTO g(a, c) VALUES(3, 'x')"});
    EXPECT_EQ(inserts(QStringLiteral("g")), QList<QByteArray>{"INSERT INTO \"g\" (a,c) VALUES(3,'x');"});
}

// Every storage class, unicode, quotes, blanks and keywords in names, a CREATE text that
// spans lines: run through the sqlite3 shell into an empty database, sqldiff finds no
// difference.
TEST_F(ScriptSQLTest, RoundTripThroughTheShellIsIdentical) {
    // The test is skipped, not failed, when either tool is missing from PATH.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString sqldiff = QStandardPaths::findExecutable(QStringLiteral("sqldiff"));
    if (sqlite3.isEmpty() || sqldiff.isEmpty())
        GTEST_SKIP() << "sqlite3 and sqldiff (packages sqlite3, sqlite3-tools) are needed";
    // The CREATE text spans a CRLF line break and must reload as written. Row 7 is inserted before
    // row 6, and sqldiff compares by key, so the order of rows in the script does not matter.
    abrir({"CREATE TABLE \"mixed values\" (id INTEGER PRIMARY KEY, anything, \"select\" TEXT,\r\n"
           "  \"it's \"\"here\"\"\" REAL, b BLOB, d DATE, n NUMERIC)",
           "INSERT INTO \"mixed values\" VALUES(1, 42, 'plain', 2.5, x'00ff', '2024-01-31', 10)",
           "INSERT INTO \"mixed values\" VALUES(2, 1.5, 'O''Brien', 0.1, 'text in blob', 20240131, 1.25)",
           "INSERT INTO \"mixed values\" VALUES(3, 'héllo ✓ 日本', 'line\r\nbreak', 1e300, 7, NULL, 'abc')",
           "INSERT INTO \"mixed values\" VALUES(4, x'', '', -0.000001, 3.0, 1.5, 9223372036854775807)",
           "INSERT INTO \"mixed values\" VALUES(5, NULL, NULL, NULL, NULL, 'x''y', NULL)",
           "INSERT INTO \"mixed values\" VALUES(7, 'nul' || char(0) || 'inside', 'cr\r', 0, 0, 'crlf\r\n', 0)",
           "INSERT INTO \"mixed values\" VALUES(6, 0.30000000000000004, '1); DROP TABLE x; --', 1e-300, '', "
           "-9223372036854775808, 5e20)",
           "CREATE TABLE ñandú(\"blank name \" INTEGER PRIMARY KEY, [order] TEXT) WITHOUT ROWID",
           "CREATE TABLE vacia(a)",
           "CREATE TABLE strict_any(id INTEGER PRIMARY KEY, v ANY) STRICT",
           "INSERT INTO strict_any VALUES(1, 5), (2, '5'), (3, 1.5), (4, x'05'), (5, 2.0)",
           "INSERT INTO ñandú VALUES(1, 'ü'), (2, 'a''b')"});
    const QString script = tmp.file(QStringLiteral("round.sql"));
    ExportarScriptSQL(conn, conn.tableNames(), OpcionesScript{}, script);
    const QString copia = tmp.file(QStringLiteral("copy.db"));
    // -bail makes sqlite3 stop at the first failing statement with a non-zero exit, which correr
    // turns into a test failure.
    correr(sqlite3, {QStringLiteral("-bail"), copia}, leerArchivo(script));
    // sqldiff prints nothing when the two databases hold the same schema and the same rows.
    EXPECT_EQ(QString::fromUtf8(correr(sqldiff, {db, copia})).toStdString(), "");
    // The column with no type keeps each value's storage class, integer 42, real 1.5, text and
    // blob among them. This only holds if numbers are written bare and text is written quoted.
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT typeof(anything) FROM \"mixed values\" ORDER BY id")),
              (QStringList{"integer", "real", "text", "blob", "null", "real", "text"}));
    // In a STRICT table an ANY column keeps '5' as text and 2.0 as a real, so the script must
    // write each one in its own form.
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT typeof(v) FROM strict_any ORDER BY id")),
              (QStringList{"integer", "text", "real", "blob", "real"}));
}

TEST_F(ScriptSQLTest, AFailedExportLeavesNothingBehind) {
    // A missing directory fails before any file is made.
    abrir({"CREATE TABLE t(a)", "INSERT INTO t VALUES(1)"});
    const QString noDir = tmp.file(QStringLiteral("missing/out.sql"));
    EXPECT_NE(errorDe([&] { ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, noDir); }), QStringLiteral("<no error>"));
    EXPECT_FALSE(QFileInfo::exists(noDir));

    // A table that cannot be read stops the export: the old file stays as it was.
    const QString destino = tmp.file(QStringLiteral("keep.sql"));
    escribirArchivo(destino, "old content");
    // Table t is read and written before "gone" fails, yet the old file keeps its bytes, so the
    // export does not write into the destination as it goes.
    EXPECT_EQ(errorDe([&] { ExportarScriptSQL(conn, {QStringLiteral("t"), QStringLiteral("gone")}, {}, destino); }),
              QStringLiteral("no such table: gone"));
    EXPECT_EQ(leerArchivo(destino), QByteArray("old content"));

    // The open database itself is never replaced by its script.
    EXPECT_NE(errorDe([&] { ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, db); }), QStringLiteral("<no error>"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t")), QStringList{"1"});

    // Hidden files are listed too, so any temporary file left behind by the failed exports would
    // show up here.
    const QStringList restos = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(restos, (QStringList{"keep.sql", "t.db"}));
}

TEST_F(ScriptSQLTest, ProgressNamesEachTableWithItsRowCount) {
    abrir({"CREATE TABLE a(x)", "CREATE TABLE b(x)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) INSERT INTO a SELECT i FROM n"});
    QStringList avisos;
    ExportarScriptSQL(conn, {QStringLiteral("a"), QStringLiteral("b")}, {}, tmp.file(QStringLiteral("p.sql")),
                      [&](const QString &t, qint64 n) { avisos << t + QLatin1Char(':') + QString::number(n); });
    // Progress is reported every 256 rows and once more at the end of each table with its total,
    // so 600 rows give 256, 512 and 600. An empty table still reports 0 once.
    EXPECT_EQ(avisos, (QStringList{"a:256", "a:512", "a:600", "b:0"}));
}

// The script that no longer fits: the error names the file, the old script stays whole.
TEST_F(ScriptSQLTest, AFullDiskKeepsTheOldScript) {
    // The test is skipped, with the helper's reason, when the small disk cannot be mounted.
    DiscoPequeno disco(256);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    // 5000 rows of at least 100 characters each are meant to outgrow the small disk before the
    // script is complete.
    abrir({"CREATE TABLE t(a TEXT)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
           "INSERT INTO t SELECT printf('%0100d', i) FROM n"});
    const QString destino = disco.file(QStringLiteral("out.sql"));
    escribirArchivo(destino, "old script");
    EXPECT_EQ(errorDe([&] { ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, destino); }),
              QStringLiteral("Cannot write \"") + destino + QStringLiteral("\": No space left on device"));
    EXPECT_EQ(leerArchivo(destino), QByteArray("old script"));
    // Only out.sql is left on the disk, so the partial output was removed after the failure.
    EXPECT_EQ(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.sql"});
}

// A trigger may carry its table's name: the structure line is the table's CREATE.
TEST_F(ScriptSQLTest, ATriggerNamedLikeItsTableIsNotWrittenInItsPlace) {
    // The trigger t2 shares its table's name. The export must pick the table's CREATE, not the
    // trigger's, and must not write the trigger at all.
    abrir({"CREATE TABLE t2(a INTEGER CHECK (a > 0))", "INSERT INTO t2 VALUES(1)",
           "CREATE TRIGGER t2 AFTER INSERT ON t2 BEGIN SELECT 1; END"});
    EXPECT_EQ(exportar({QStringLiteral("t2")}),
              QByteArray("BEGIN TRANSACTION;\r\n"
                         "CREATE TABLE t2(a INTEGER CHECK (a > 0));\r\n"
                         "INSERT INTO \"t2\" (a) VALUES(1);\r\n"
                         "COMMIT;\r\n"));
}

// The database's own files are never a destination, however they are reached: the
// database, its -wal, -shm and -journal, through a link, a dangling link, a hard link or
// a linked folder. Each stays byte for byte.
TEST_F(ScriptSQLTest, TheDatabaseAndItsCompanionFilesAreRefusedAsDestinations) {
    // The connection is reopened after the switch to WAL so that it works through a -wal file.
    abrir({"PRAGMA journal_mode = WAL", "CREATE TABLE t(a)"});
    conn.disconnect();
    conn.connect();
    // A committed change that lives only in the -wal while the connection holds it.
    sqlite3_exec(conn.handle(), "PRAGMA wal_autocheckpoint = 0; INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr);
    const QString wal = db + QStringLiteral("-wal");
    ASSERT_TRUE(QFileInfo::exists(wal));
    QDir(tmp.path()).mkdir(QStringLiteral("sub"));
    QFile::link(wal, tmp.file(QStringLiteral("link-to-wal.sql")));
    // The -journal does not exist, so this link dangles. It must still be refused by the name it
    // points to.
    QFile::link(db + QStringLiteral("-journal"), tmp.file(QStringLiteral("dangling.sql")));
    // ::link makes a hard link and returns 0 on success, so hard.sql and the database are one file
    // under two names.
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(tmp.file(QStringLiteral("hard.sql"))).constData()), 0);
    // sub/up points back at the temporary directory, so sub/up/t.db-wal reaches the -wal through a
    // linked folder.
    QFile::link(tmp.path(), tmp.file(QStringLiteral("sub/up")));
    const QByteArray antesWal = leerArchivo(wal);
    const QByteArray antesDb = leerArchivo(db);

    struct Caso {
        QString destino;
        const char *mensaje;
    };
    const Caso casos[] = {
        {db, "The destination file is the open database: "},
        {wal, "The destination file is the open database's -wal file: "},
        {db + QStringLiteral("-shm"), "The destination file is the open database's -shm file: "},
        {db + QStringLiteral("-journal"), "The destination file is the open database's -journal file: "},
        {tmp.file(QStringLiteral("link-to-wal.sql")), "The destination file is the open database's -wal file: "},
        {tmp.file(QStringLiteral("dangling.sql")), "The destination file is the open database's -journal file: "},
        {tmp.file(QStringLiteral("hard.sql")), "The destination file is the open database: "},
        {tmp.file(QStringLiteral("sub/up/t.db-wal")), "The destination file is the open database's -wal file: "},
        {tmp.file(QStringLiteral("sub/../t.db-shm")), "The destination file is the open database's -shm file: "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.destino.toStdString());
        // The message ends with the destination exactly as given, not with the resolved path.
        EXPECT_EQ(errorDe([&] { ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, c.destino); }),
                  QString::fromUtf8(c.mensaje) + c.destino);
    }
    EXPECT_EQ(leerArchivo(wal), antesWal);
    EXPECT_EQ(leerArchivo(db), antesDb);
    // Refusing the -journal must not create it as a side effect.
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t")), QStringList{"1"});
    // A name that only starts like them is an ordinary file.
    ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, db + QStringLiteral("-wal.sql"));
    EXPECT_TRUE(QFileInfo::exists(db + QStringLiteral("-wal.sql")));
}

// With every table ticked (sqlite_sequence and sqlite_stat1 among them) the script loads
// with -bail, and each AUTOINCREMENT table hands out the next id the original would, even
// after its highest rows were deleted.
TEST_F(ScriptSQLTest, AutoincrementCountersGoWithTheirTablesAndSqlitesOwnTablesAreLeftOut) {
    // Only sqlite3 is needed here, since the checks are made with queries and not with sqldiff.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        GTEST_SKIP() << "sqlite3 (package sqlite3) is needed";
    // a is left with ids 1 and 2 while its counter stays at 5. b'q has a quote in its name and a
    // counter of 1. nunca is AUTOINCREMENT but never gets a counter row, and ANALYZE creates
    // sqlite_stat1.
    abrir({"CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, v)", "CREATE TABLE \"b'q\"(id INTEGER PRIMARY KEY AUTOINCREMENT)",
           "CREATE TABLE nunca(id INTEGER PRIMARY KEY AUTOINCREMENT)", "CREATE TABLE plana(x)",
           "INSERT INTO a(v) VALUES (1), (2), (3), (4), (5)", "DELETE FROM a WHERE id > 2",
           "INSERT INTO \"b'q\" DEFAULT VALUES", "INSERT INTO plana VALUES (1)", "CREATE INDEX ix ON plana(x)",
           "ANALYZE"});
    const QStringList todas = conn.tableNames();
    ASSERT_TRUE(todas.contains(QStringLiteral("sqlite_sequence")));
    ASSERT_TRUE(todas.contains(QStringLiteral("sqlite_stat1")));
    const QString script = tmp.file(QStringLiteral("auto.sql"));
    const ResumenScript r = ExportarScriptSQL(conn, todas, OpcionesScript{}, script);
    // sqlite_sequence is handled through its tables' counters, so only sqlite_stat1 is named as
    // left out.
    EXPECT_EQ(r.internas, QStringList{"sqlite_stat1"});
    const QByteArray texto = leerArchivo(script);
    EXPECT_FALSE(texto.contains("CREATE TABLE sqlite_")) << texto.toStdString();
    // The counter follows its table's rows: a DELETE, then an INSERT, so the reloaded row replaces
    // the one the earlier inserts created. That is why exactly one row for a remains.
    EXPECT_TRUE(texto.contains("INSERT INTO \"a\" (id,v) VALUES(2,2);\r\n"
                               "DELETE FROM sqlite_sequence WHERE name = 'a';\r\n"
                               "INSERT INTO sqlite_sequence (name,seq) VALUES('a',5);\r\n"))
        << texto.toStdString();

    const QString copia = tmp.file(QStringLiteral("auto-copy.db"));
    correr(sqlite3, {QStringLiteral("-bail"), copia}, texto);
    for (const QString &base : {db, copia})
        crearBase(base, {"INSERT INTO a(v) VALUES ('next')", "INSERT INTO \"b'q\" DEFAULT VALUES",
                         "INSERT INTO nunca DEFAULT VALUES"});
    const QString ids = QStringLiteral("SELECT (SELECT max(id) FROM a), (SELECT max(id) FROM \"b'q\"), (SELECT max(id) FROM nunca)");
    // After one more insert, a hands out 6 (its counter of 5 plus one), b'q hands out 2, and nunca
    // hands out 1, the same in both databases.
    EXPECT_EQ(filas(copia, ids), QStringList{"6|2|1"});
    EXPECT_EQ(filas(copia, ids), filas(db, ids));
    EXPECT_EQ(filas(copia, QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = 'a'")), QStringList{"1"});

    // Without the structure option the counters are not written, and sqlite_sequence is
    // named among what the script leaves out.
    OpcionesScript soloDatos;
    // A data-only export writes no counters, so sqlite_sequence joins sqlite_stat1 among the
    // tables left out.
    soloDatos.estructura = false;
    const ResumenScript d = ExportarScriptSQL(conn, todas, soloDatos, script);
    EXPECT_EQ(d.internas, (QStringList{"sqlite_sequence", "sqlite_stat1"}));
    EXPECT_FALSE(leerArchivo(script).contains("sqlite_"));
}

// What a script leaves out is counted for its tables only: their own indexes (not those
// SQLite makes for UNIQUE), their triggers, and the views that read them, however.
TEST_F(ScriptSQLTest, TheSummaryCountsWhatTheScriptLeavesOut) {
    // The trigger names T in capitals, and it still counts for t. The view v_rota reads a table
    // that was dropped.
    abrir({"CREATE TABLE t(a UNIQUE, b)", "CREATE INDEX ix_b ON t(b)", "CREATE INDEX ix_ab ON t(a, b)",
           "CREATE TRIGGER tr AFTER INSERT ON T BEGIN SELECT 1; END", "CREATE TABLE otra(x)",
           "CREATE INDEX ix_x ON otra(x)", "CREATE TRIGGER tr_o AFTER INSERT ON otra BEGIN SELECT 1; END",
           "CREATE VIEW v_cuenta AS SELECT count(*) FROM t", "CREATE VIEW v_b AS SELECT b FROM t WHERE b > 1",
           "CREATE VIEW v_sobre AS SELECT * FROM v_b", "CREATE VIEW v_otra AS SELECT x FROM otra",
           "CREATE VIEW v_nada AS SELECT 1", "CREATE TABLE rota(z)", "CREATE VIEW v_rota AS SELECT z FROM rota",
           "DROP TABLE rota"});
    const ResumenScript r = ExportarScriptSQL(conn, {QStringLiteral("t")}, {}, tmp.file(QStringLiteral("r.sql")));
    // ix_b and ix_ab count, while the index SQLite makes for UNIQUE does not.
    EXPECT_EQ(r.indices, 2);
    EXPECT_EQ(r.triggers, 1);
    // v_cuenta and v_b read t directly, and v_sobre reads it through v_b. v_otra, v_nada and
    // v_rota do not count.
    EXPECT_EQ(r.vistas, 3);
    EXPECT_TRUE(r.internas.isEmpty());
    EXPECT_EQ(MensajeNoExportado(r),
              QStringLiteral("The script holds tables only: 2 indexes, 1 trigger and 3 views were not exported."));

    const ResumenScript ambas =
        ExportarScriptSQL(conn, {QStringLiteral("otra"), QStringLiteral("t")}, {}, tmp.file(QStringLiteral("r.sql")));
    // Adding otra brings in its one index, its one trigger and v_otra, which gives 3, 2 and 4.
    EXPECT_EQ(ambas.indices, 3);
    EXPECT_EQ(ambas.triggers, 2);
    EXPECT_EQ(ambas.vistas, 4);
}

TEST(MensajeNoExportado, NamesEachKindOnceInTheRightNumber) {
    struct Caso {
        ResumenScript r;
        const char *texto;
    };
    // Brace order is indexes, triggers, views, then SQLite's own tables. An empty summary gives an
    // empty text. Each count takes its singular or plural word, the last two kinds are joined by
    // "and", and the two sentences are separated by a lone CR.
    const Caso casos[] = {
        {{}, ""},
        {{1, 0, 0, {}}, "The script holds tables only: 1 index was not exported."},
        {{0, 2, 0, {}}, "The script holds tables only: 2 triggers were not exported."},
        {{0, 1, 1, {}}, "The script holds tables only: 1 trigger and 1 view were not exported."},
        {{2, 1, 1, {}}, "The script holds tables only: 2 indexes, 1 trigger and 1 view were not exported."},
        {{0, 0, 0, {"sqlite_stat1"}}, "SQLite's own table sqlite_stat1 was not exported."},
        {{1, 0, 0, {"sqlite_sequence", "sqlite_stat1"}},
         "The script holds tables only: 1 index was not exported.\r"
         "SQLite's own tables sqlite_sequence and sqlite_stat1 were not exported."},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MensajeNoExportado(c.r), QString::fromUtf8(c.texto));
}
