// The index, trigger and view statements: the worked examples byte for byte (the two
// blanks before ON CONFLICT, the CR before a trigger or view body, CR LF inside bodies),
// the rules for columns, timing and event, and names that must reach SQLite as exactly
// the object the user meant, checked on a real database.
#include "common/Estructura.h"
#include "common/ObjetosSQL.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// The trigger body used by the worked examples and by the rejection test, with CR LF inside.
// ArmarCreateTrigger puts it after a lone CR, so each expected statement reads header line, then
// "\r", then this text unchanged.
const QString kCuerpo = QStringLiteral("BEGIN\r\nUPDATE t SET c = 0;\r\nEND");
// Two ordinary column names that stay bare. They come out as "a ASC, b ASC" in an index and as
// "a,b" (a bare comma, no blank) in a trigger's UPDATE OF list.
const QStringList kAB = {QStringLiteral("a"), QStringLiteral("b")};

} // namespace

// Each column gets " ASC", the columns are joined by ", ", and a blank follows the closing
// parenthesis. A conflict clause adds a second blank before "ON CONFLICT", which gives the two
// blanks. Without one, the statement ends in that single blank.
TEST(ArmarCreateIndex, WorkedExamples) {
    EXPECT_EQ(ArmarCreateIndex(QStringLiteral("t"), QStringLiteral("idx_ab"), true, kAB, QStringLiteral("REPLACE")),
              QStringLiteral("CREATE UNIQUE INDEX idx_ab ON t (a ASC, b ASC)  ON CONFLICT REPLACE"));
    EXPECT_EQ(ArmarCreateIndex(QStringLiteral("t"), QStringLiteral("idx_ab"), false, kAB, QString()),
              QStringLiteral("CREATE INDEX idx_ab ON t (a ASC, b ASC) "));
    // A single column gives no separator: "(c ASC) " still closes with the one blank.
    EXPECT_EQ(ArmarCreateIndex(QStringLiteral("t"), QStringLiteral("i"), false, {QStringLiteral("c")}, QString()),
              QStringLiteral("CREATE INDEX i ON t (c ASC) "));
}

// A name stays bare only if it is an ordinary identifier. "order" is a keyword and "my table" and
// "a b" hold a blank, so each of these is double-quoted. A double quote inside a name is doubled:
// x"y becomes "x""y". ok_1 stays bare.
TEST(ArmarCreateIndex, OddNamesAreQuotedOrdinaryOnesStayBare) {
    EXPECT_EQ(ArmarCreateIndex(QStringLiteral("my table"), QStringLiteral("order"), false,
                               {QStringLiteral("a b"), QStringLiteral("x\"y"), QStringLiteral("ok_1")}, QString()),
              QStringLiteral("CREATE INDEX \"order\" ON \"my table\" (\"a b\" ASC, \"x\"\"y\" ASC, ok_1 ASC) "));
}

TEST(ArmarCreateTrigger, WorkedExamples) {
    const QString t = QStringLiteral("t");
    const QString n = QStringLiteral("trg_ab");
    // momento and evento go into the header as given. An empty one still leaves its blanks, which
    // is why the "INSERT" case has two blanks after the name and the all-empty case has three.
    struct Caso { const char *momento; const char *evento; QStringList columnas; bool temporal; const char *linea; };
    const Caso casos[] = {
        {"AFTER", "UPDATE OF", kAB, false, "CREATE TRIGGER trg_ab AFTER UPDATE OF a,b ON t "},
        {"BEFORE", "INSERT", {}, false, "CREATE TRIGGER trg_ab BEFORE INSERT ON t "},
        {"AFTER", "UPDATE OF", {}, false, "CREATE TRIGGER trg_ab AFTER UPDATE OF ON t "},
        {"", "INSERT", {}, false, "CREATE TRIGGER trg_ab  INSERT ON t "},
        {"", "", {}, false, "CREATE TRIGGER trg_ab   ON t "},
        // Check marks left behind when another event was chosen are not written.
        {"AFTER", "UPDATE", kAB, false, "CREATE TRIGGER trg_ab AFTER UPDATE ON t "},
        {"BEFORE", "DELETE", {}, true, "CREATE TEMPORARY TRIGGER trg_ab BEFORE DELETE ON t "},
        {"", "UPDATE OF", {QStringLiteral("c")}, true, "CREATE TEMPORARY TRIGGER trg_ab  UPDATE OF c ON t "},
    };
    // The expected text is the case's header, a CR, then kCuerpo. Comparing the UTF-8 bytes makes
    // a stray or missing CR or blank fail the match.
    for (const Caso &c : casos) {
        const QString sql = ArmarCreateTrigger(t, n, c.columnas, c.temporal, kCuerpo, QString::fromLatin1(c.evento),
                                               QString::fromLatin1(c.momento));
        EXPECT_EQ(sql.toUtf8(), (QString::fromLatin1(c.linea) + QLatin1Char('\r') + kCuerpo).toUtf8())
            << c.momento << "/" << c.evento;
    }
}

// "x y" is quoted and z stays bare, joined by a bare comma. The trigger and table names are quoted
// for their blanks, and the header's closing blank comes before the CR.
TEST(ArmarCreateTrigger, ColumnsAndNamesAreQuotedWhenTheyNeedIt) {
    EXPECT_EQ(ArmarCreateTrigger(QStringLiteral("my t"), QStringLiteral("a trigger"),
                                 {QStringLiteral("x y"), QStringLiteral("z")}, false, QStringLiteral("BEGIN END"),
                                 QStringLiteral("UPDATE OF"), QStringLiteral("AFTER")),
              QStringLiteral("CREATE TRIGGER \"a trigger\" AFTER UPDATE OF \"x y\",z ON \"my t\" \rBEGIN END"));
}

// A view is "CREATE [TEMPORARY ]VIEW name AS ", a CR, then the SELECT text untouched, CR LF
// included. An empty SELECT leaves just the header and the CR; the last test in this group shows
// that SQLite refuses it.
TEST(ArmarCreateView, WorkedExamples) {
    EXPECT_EQ(ArmarCreateView(QStringLiteral("v_big"), QStringLiteral("SELECT * FROM t WHERE n > 10"), false),
              QStringLiteral("CREATE VIEW v_big AS \rSELECT * FROM t WHERE n > 10"));
    EXPECT_EQ(ArmarCreateView(QStringLiteral("v_big"), QStringLiteral("SELECT *\r\nFROM t\r\nWHERE n > 10"), true),
              QStringLiteral("CREATE TEMPORARY VIEW v_big AS \rSELECT *\r\nFROM t\r\nWHERE n > 10"));
    EXPECT_EQ(ArmarCreateView(QStringLiteral("my view"), QString(), false), QStringLiteral("CREATE VIEW \"my view\" AS \r"));
}

TEST(ArmarDropAndSelect, BracketedDropsAndTheViewsSelect) {
    // Each case holds a function pointer taking only the name, so one table covers the three drop
    // builders and the SELECT of a view.
    struct Caso { QString (*f)(const QString &); const char *nombre; const char *esperado; };
    const Caso casos[] = {
        {ArmarDropIndex, "idx_ab", "DROP INDEX [idx_ab] "},
        // Triggers and views of the lists are main's.
        {ArmarDropTrigger, "trg ab", "DROP TRIGGER main.[trg ab] "},
        {ArmarDropView, "v", "DROP VIEW main.[v] "},
        // A "]" cannot stand inside brackets; the name is double-quoted instead.
        {ArmarDropView, "a]b\"c", "DROP VIEW main.\"a]b\"\"c\" "},
        {ArmarSelectView, "v_big", "SELECT * FROM main.v_big "},
        {ArmarSelectView, "my view", "SELECT * FROM main.\"my view\" "},
    };
    // A bracketed name gets no doubling, because "]" is the only character brackets cannot hold.
    // Names with "]" fall back to double quotes with inner quotes doubled, as in the a]b"c case.
    for (const Caso &c : casos)
        EXPECT_EQ(c.f(QString::fromUtf8(c.nombre)), QString::fromUtf8(c.esperado)) << c.nombre;
}

// The statements run on a real database with hostile names: each makes and removes the
// object of exactly that name and nothing else.
TEST(ObjetosSQL, HostileNamesCreateRunAndDropExactlyThatObject) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("o.db"));
    // The table's own names need a bracket, a double quote and a keyword. Its columns become the
    // view's column names checked below.
    crearBase(path, {"CREATE TABLE [my t](\"x y\", [it's], \"select\")", "INSERT INTO [my t] VALUES (1, 2, 3)"});
    SqliteConnection conn;
    conn.setDatabase(path);
    conn.connect();
    SqliteQuery q{conn};
    const QString tabla = QStringLiteral("my t");
    const QStringList columnas = {QStringLiteral("x y"), QStringLiteral("it's"), QStringLiteral("select")};
    // This name holds a double quote, a bracket, a semicolon, a second statement and a comment
    // mark. Only correct quoting keeps each statement to the one object named.
    const QString malo = QStringLiteral("x\" ON [my t](\"x y\"); DROP TABLE [my t]; --");
    // The "]" rules out the bracket form, so the drop uses double quotes. The blank, apostrophe
    // and colon must pass through the view statements as part of the name.
    const QString corchete = QStringLiteral("v]1 ' :p");

    // A UNIQUE index over all three odd columns, with no conflict clause.
    EjecutarSentencia(q, ArmarCreateIndex(tabla, malo, true, columnas, QString()));
    EjecutarSentencia(q, ArmarCreateTrigger(tabla, malo, columnas, false,
                                            QStringLiteral("BEGIN\r\nSELECT 1;\r\nEND"), QStringLiteral("UPDATE OF"),
                                            QStringLiteral("AFTER")));
    EjecutarSentencia(q, ArmarCreateView(corchete, QStringLiteral("SELECT * FROM [my t]"), false));
    // The schema lists exactly the table plus the three new objects, each under its literal name.
    // A view's tbl_name is its own name, so the view row repeats corchete twice.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master ORDER BY type, name")),
              (QStringList{"index|" + malo + "|my t", "table|my t|my t", "trigger|" + malo + "|my t",
                           "view|" + corchete + "|" + corchete}));
    // ArmarSelectView qualifies the name with main. and quotes it. The view yields the table's one
    // row and the three column names unchanged.
    q.setSQL(ArmarSelectView(corchete));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldNames(), columnas);
    q.close();

    // After the three drops only the table is left, and its one row is intact. So nothing from the
    // names took effect beyond naming each object.
    EjecutarSentencia(q, ArmarDropIndex(malo));
    EjecutarSentencia(q, ArmarDropTrigger(malo));
    EjecutarSentencia(q, ArmarDropView(corchete));
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM sqlite_master")), QStringList{"my t"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT * FROM [my t]")), QStringList{"1|2|3"});
}

// A TEMP view or trigger of the same name shadows main's for an unqualified name; the
// statements for the lists' entries reach main's.
TEST(ObjetosSQL, TempObjectsOfTheSameNameAreLeftAlone) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("s.db"));
    crearBase(path, {"CREATE TABLE t(a)", "INSERT INTO t VALUES (1)", "CREATE VIEW v AS SELECT 'main' AS de",
                     "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"});
    SqliteConnection conn;
    conn.setDatabase(path);
    conn.connect();
    SqliteQuery q{conn};
    // TEMP objects with the same names as main's, made on the same connection, so they would win
    // for an unqualified name.
    EjecutarSentencia(q, QStringLiteral("CREATE TEMP VIEW v AS SELECT 'temp' AS de"));
    EjecutarSentencia(q, QStringLiteral("CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN SELECT 2; END"));

    q.setSQL(ArmarSelectView(QStringLiteral("v")));
    q.open();
    // "main" rather than "temp" shows that the main. prefix reached main's view past the TEMP one.
    EXPECT_EQ(q.cellAt(0, 0).toString(), QStringLiteral("main"));
    q.close();
    EjecutarSentencia(q, ArmarDropView(QStringLiteral("v")));
    EjecutarSentencia(q, ArmarDropTrigger(QStringLiteral("tr")));
    // Both drops removed main's objects: only table t is left in sqlite_master.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM sqlite_master")), QStringList{"t"});
    q.setSQL(QStringLiteral("SELECT type || ' ' || name FROM sqlite_temp_master ORDER BY 1"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2); // both TEMP ones still there
    q.close();
}

// What the database answers to the texts the dialogs can produce but SQLite refuses.
TEST(ObjetosSQL, StatementsSqliteRejectsFailWithItsMessage) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("r.db"));
    crearBase(path, {"CREATE TABLE t(a, b, c)"});
    SqliteConnection conn;
    conn.setDatabase(path);
    conn.connect();
    SqliteQuery q{conn};
    // errorDe runs the lambda and returns the error text. A ROLLBACK conflict clause on a plain
    // index, as built here, comes back from SQLite as a syntax error.
    const QString conConflicto =
        errorDe([&] { EjecutarSentencia(q, ArmarCreateIndex(QStringLiteral("t"), QStringLiteral("i"), false, kAB,
                                                                  QStringLiteral("ROLLBACK"))); });
    EXPECT_TRUE(conConflicto.contains(QStringLiteral("syntax error"))) << conConflicto.toStdString();
    // UPDATE OF with no columns leaves "UPDATE OF ON t", which SQLite also rejects as a syntax
    // error.
    const QString sinColumnas = errorDe([&] {
        EjecutarSentencia(q, ArmarCreateTrigger(QStringLiteral("t"), QStringLiteral("g"), {}, false, kCuerpo,
                                                QStringLiteral("UPDATE OF"), QStringLiteral("AFTER")));
    });
    EXPECT_TRUE(sinColumnas.contains(QStringLiteral("syntax error"))) << sinColumnas.toStdString();
    // The empty view body fails with some message; errorDe returns "<no error>" only when nothing
    // was thrown.
    EXPECT_NE(errorDe([&] { EjecutarSentencia(q, ArmarCreateView(QStringLiteral("v"), QString(), false)); }),
              QStringLiteral("<no error>"));
    // None of the three refused statements left an object behind.
    EXPECT_TRUE(filas(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name <> 't'")).isEmpty());
}

TEST(Recortar, TakesOffBlanksAndControlCharactersAtBothEnds) {
    // Blanks, tabs, CR, LF and the control characters \x01 and \x1f come off both ends. The inner
    // blank stays.
    EXPECT_EQ(Recortar(QStringLiteral(" \t\r\n\x01 a b \x1f ")), QStringLiteral("a b"));
    // All blanks trims to an empty string, the same as the null input of the next line.
    EXPECT_EQ(Recortar(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(Recortar(QString()), QString());
    EXPECT_EQ(Recortar(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0")); // not a control character
}
