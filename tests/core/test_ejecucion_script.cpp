// Running whole scripts without a window: where statements split, what each one did,
// where an error is, stopping, and which statement's rows are the script's result.
#include "data/EjecucionScript.h"
#include "data/SqliteConnection.h"
#include "data/TramosSQL.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Every test gets its own database file in a fresh temporary folder, with a table t(a) that all
// the cases write to. The connection is opened before the test body runs.
class Script : public ::testing::Test {
protected:
    // The table t is created before the connection opens, so the fixture's connection sees it from
    // its first statement.
    void SetUp() override {
        path = tmp.file(QStringLiteral("s.db"));
        crearBase(path, {"CREATE TABLE t(a)"});
        conn.setDatabase(path);
        conn.connect();
    }

    // Runs the whole text; each statement run becomes "line|summary|result".
    EjecucionScript::Estado correr(EjecucionScript &e, QStringList *log = nullptr) {
        // siguiente prepares the next statement. Any other answer than Preparada (Fin when the
        // text is used up, Detenida, Error) ends the run and is handed back as it came.
        for (;;) {
            EjecucionScript::Estado s = e.siguiente();
            if (s != EjecucionScript::Estado::Preparada)
                return s;
            // Preparada from avanzar means the statement is not finished yet, as the sliced count
            // in RowsAreCountedInSlices shows. So avanzar is called again until it reports Hecha,
            // Error or Detenida.
            while ((s = e.avanzar(-1)) == EjecucionScript::Estado::Preparada) {
            }
            const SentenciaScript &a = e.actual();
            if (log)
                *log << QStringLiteral("%1|%2|%3").arg(a.linea).arg(ResumenSentencia(e.texto(), a.inicio, a.fin),
                                                                   s == EjecucionScript::Estado::Hecha
                                                                       ? ResultadoSentencia(a, e.filas(), e.cambios())
                                                                       : e.error());
            // A failed or stopped statement is logged first and then ends the run, so it is always
            // the last line of the log.
            if (s != EjecucionScript::Estado::Hecha)
                return s;
        }
    }

    // Members are destroyed in reverse order: the connection closes before the temporary folder
    // holding its file is removed.
    TempDir tmp;
    QString path;
    SqliteConnection conn;
};

TEST_F(Script, SplitsWhereSQLiteEndsEachStatement) {
    // total is how many statements the text holds; log is the expected "line|summary|result" of
    // each one run.
    struct Case {
        const char *sql;
        int total;
        QStringList log;
    };
    const Case cases[] = {
        {"SELECT 1", 1, {"1|SELECT 1|1 row"}},
        {"-- only a comment\n/* and another; */ ;;\n", 0, {}},
        {"INSERT INTO t VALUES(1),(2);\nUPDATE t SET a = a WHERE 0;\nCREATE TABLE u(x);\nSELECT a FROM t",
         4,
         {"1|INSERT INTO t VALUES(1),(2);|2 rows changed", "2|UPDATE t SET a = a WHERE 0;|0 rows changed",
          "3|CREATE TABLE u(x);|done", "4|SELECT a FROM t|2 rows"}},
        {"CREATE TABLE log(x);\nCREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  INSERT INTO log VALUES(1);\n"
         "  INSERT INTO log VALUES(2);\nEND;\nINSERT INTO t VALUES(5);\nSELECT count(*) FROM log;",
         4,
         {"1|CREATE TABLE log(x);|done",
          "2|CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES(1); INSERT INTO log VALUES(2); END;|done",
          "6|INSERT INTO t VALUES(5);|1 row changed", "7|SELECT count(*) FROM log;|1 row"}},
        {"SELECT 'a;b -- c', \"x;y\" FROM (SELECT 1 AS \"x;y\"); /* ; */ SELECT 'two\nlines;'\n; -- end",
         2,
         {"1|SELECT 'a;b -- c', \"x;y\" FROM (SELECT 1 AS \"x;y\");|1 row", "1|SELECT 'two lines;' ;|1 row"}},
        // A last statement without its ";": the comments after it are not part of it.
        {"INSERT INTO t VALUES(1);\nSELECT a\n  FROM t -- all of them\n/* done */\n", 2,
         {"1|INSERT INTO t VALUES(1);|1 row changed", "2|SELECT a FROM t|1 row"}},
        // Parameters read as Execute reads them: unbound, so NULL; "::" is one colon.
        {"INSERT INTO t VALUES(:v);\nSELECT a FROM t WHERE a IS NULL AND ':x' = '::x';", 2,
         {"1|INSERT INTO t VALUES(:v);|1 row changed", "2|SELECT a FROM t WHERE a IS NULL AND ':x' = '::x';|0 rows"}},
    };
    for (const Case &c : cases) {
        // Clears what earlier cases left, so each CREATE succeeds again and each count starts from
        // an empty t.
        sqlite3_exec(conn.handle(), "DELETE FROM t; DROP TABLE IF EXISTS u; DROP TABLE IF EXISTS log; DROP TRIGGER IF EXISTS tr", nullptr,
                     nullptr, nullptr);
        // total() is read before anything runs, so the count comes from splitting the text alone.
        EjecucionScript e(conn, QString::fromUtf8(c.sql));
        EXPECT_EQ(e.total(), c.total) << c.sql;
        QStringList log;
        // SQLite's message is appended so a case that ends in Error shows why.
        EXPECT_EQ(correr(e, &log), EjecucionScript::Estado::Fin) << c.sql << "\n" << e.error().toStdString();
        EXPECT_EQ(log, c.log) << c.sql;
        EXPECT_EQ(e.hechas(), c.total) << c.sql;
    }
}

// numero is the failing statement's place in the script; linea and columna point into the text. In
// "SELECT 1;\nSELECT 'ñandú', :p, nosuch", nosuch starts at column 21 counted in characters, where
// a count of UTF-8 bytes would give 23.
TEST_F(Script, AnErrorStopsTheRunAndSaysWhere) {
    struct Case {
        const char *sql;
        int numero, linea, columna, hechas, total;
        const char *mensaje;
    };
    const Case cases[] = {
        // A prepare error: SQLite names the token.
        {"CREATE TABLE a(x);\nINSERT INTO a VALUES(1);\n  SELEC 2;\nSELECT 3", 3, 3, 3, 2, 4,
         "near \"SELEC\": syntax error"},
        {"SELECT 1;\nSELECT 'ñandú', :p, nosuch FROM t;", 2, 2, 21, 1, 2, "no such column: nosuch"},
        // SQLite names no token for a missing table: the statement's start.
        {"SELECT 1; SELECT 2; SELECT * FROM missing", 3, 1, 21, 2, 3, "no such table: missing"},
        // A step error: no token to name, so the statement's start.
        {"CREATE TABLE k(x UNIQUE);\nINSERT INTO k VALUES(1);\n   INSERT INTO k VALUES(1);\nSELECT 9", 3, 3, 4, 2, 4,
         "UNIQUE constraint failed: k.x"},
    };
    // Only the last case leaves k behind, and that last case inserts 1 before failing. The check
    // after the loop depends on that order.
    for (const Case &c : cases) {
        sqlite3_exec(conn.handle(), "DROP TABLE IF EXISTS a; DROP TABLE IF EXISTS k", nullptr, nullptr, nullptr);
        EjecucionScript e(conn, QString::fromUtf8(c.sql));
        // Without the fully run error state, the fields below would describe nothing, so the case
        // stops here.
        ASSERT_EQ(correr(e), EjecucionScript::Estado::Error) << c.sql;
        EXPECT_EQ(e.actual().numero, c.numero) << c.sql;
        EXPECT_EQ(e.lineaError(), c.linea) << c.sql;
        EXPECT_EQ(e.columnaError(), c.columna) << c.sql;
        EXPECT_EQ(e.hechas(), c.hechas) << c.sql;
        EXPECT_EQ(e.total(), c.total) << c.sql;
        EXPECT_EQ(e.error(), QString::fromUtf8(c.mensaje)) << c.sql;
    }
    // The statements before it stay done.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT x FROM k")), QStringList{QStringLiteral("1")});
    // The message follows a carriage return after the place. The stopped text takes line,
    // statements done, then total.
    EXPECT_EQ(TextoErrorScript(3, 4, QStringLiteral("boom")), QStringLiteral("SQL Error at line 3, column 4.\rboom"));
    EXPECT_EQ(TextoDetenidoScript(3, 2, 4), QStringLiteral(" Script: stopped at line 3 after 2 of 4 statements"));
}

// The run does not roll back on an error. The BEGIN the script ran is still open after statement 3
// fails, and the manual ROLLBACK shows the connection's flag follows the real state.
TEST_F(Script, ATransactionTheScriptOpenedStaysOpen) {
    EjecucionScript e(conn, QStringLiteral("BEGIN;\nINSERT INTO t VALUES(1);\nINSERT INTO nowhere VALUES(2);"));
    ASSERT_EQ(correr(e), EjecucionScript::Estado::Error);
    EXPECT_TRUE(conn.inTransaction());
    sqlite3_exec(conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(Script, ADatabaseOpenReadOnlyRefusesTheFirstChange) {
    // readOnly is set between disconnect and connect, so it takes effect when the file is opened
    // again.
    conn.disconnect();
    conn.readOnly = true;
    conn.connect();
    EjecucionScript e(conn, QStringLiteral("SELECT 1;\nBEGIN;\n  INSERT INTO t VALUES(1);\nCOMMIT;"));
    ASSERT_EQ(correr(e), EjecucionScript::Estado::Error);
    EXPECT_EQ(e.error(), SqliteConnection::MensajeSoloLectura());
    EXPECT_EQ(e.actual().numero, 3);
    EXPECT_EQ(e.lineaError(), 3);
    EXPECT_EQ(e.columnaError(), 3);
    EXPECT_EQ(e.hechas(), 2);
}

// After a stop between statements, siguiente answers Detenida without running anything. actual()
// already names the statement that did not start.
TEST_F(Script, StopEndsTheRunBetweenAndInsideStatements) {
    // Between statements: the next one does not start.
    {
        EjecucionScript e(conn, QStringLiteral("INSERT INTO t VALUES(1);\nINSERT INTO t VALUES(2);"));
        ASSERT_EQ(e.siguiente(), EjecucionScript::Estado::Preparada);
        ASSERT_EQ(e.avanzar(-1), EjecucionScript::Estado::Hecha);
        e.detener();
        EXPECT_EQ(e.siguiente(), EjecucionScript::Estado::Detenida);
        EXPECT_EQ(e.actual().linea, 2);
        EXPECT_EQ(e.hechas(), 1);
    }
    // Inside one long step (a sort that never returns a row until it is done, a CREATE
    // TABLE … AS SELECT, a VACUUM): the window's hook asks to stop.
    crearBase(path, {"CREATE TABLE big(x)",
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 400000) "
                     "INSERT INTO big SELECT randomblob(40) FROM c"});
    // Each statement's first step does all its work before returning. The last one is an endless
    // recursive count that only a stop can end.
    for (const char *sql :
         {"SELECT a.x FROM big a, (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) ORDER BY a.x DESC", "CREATE TABLE copy AS SELECT a.x FROM big a, big b", "VACUUM",
          "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT count(*) FROM c"}) {
        EjecucionScript e(conn, QString::fromUtf8(sql));
        int llamadas = 0;
        // The hook returns true on its first call. Exactly one call means the run stops at the
        // first request, before the statement finishes.
        e.mientrasEspera = [&llamadas] { return ++llamadas >= 1; };
        ASSERT_EQ(e.siguiente(), EjecucionScript::Estado::Preparada) << sql;
        EXPECT_EQ(e.avanzar(-1), EjecucionScript::Estado::Detenida) << sql;
        EXPECT_EQ(llamadas, 1) << sql;
        EXPECT_EQ(e.hechas(), 0) << sql;
    }
    // The stopped CREATE TABLE … AS SELECT left no table, and the stopped VACUUM left the file
    // intact.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'copy'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(filas(path, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

// avanzar(5) returns Preparada while rows remain. A 2,000,000-row select therefore takes more than
// one slice, and filas() sums the rows of all of them.
TEST_F(Script, RowsAreCountedInSlices) {
    EjecucionScript e(conn, QStringLiteral("INSERT INTO t VALUES(1);\n"
                                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                                           "i < 2000000) SELECT i FROM c;\nINSERT INTO t VALUES(2);"));
    ASSERT_EQ(e.siguiente(), EjecucionScript::Estado::Preparada);
    ASSERT_EQ(e.avanzar(-1), EjecucionScript::Estado::Hecha);
    ASSERT_EQ(e.siguiente(), EjecucionScript::Estado::Preparada);
    int rebanadas = 0;
    EjecucionScript::Estado s;
    while ((s = e.avanzar(5)) == EjecucionScript::Estado::Preparada) ++rebanadas;
    EXPECT_EQ(s, EjecucionScript::Estado::Hecha);
    EXPECT_GT(rebanadas, 1);
    EXPECT_EQ(e.filas(), 2000000);
    // correr picks up where the manual steps left off and runs the third statement. The two
    // INSERTs give a count of 2.
    EXPECT_EQ(correr(e), EjecucionScript::Estado::Fin);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("2")});
}

TEST_F(Script, TheLastStatementWithRowsIsTheResult) {
    struct Case {
        const char *sql;
        QList<int> resultado; // numbers of the statements marked ultimaConFilas
    };
    const Case cases[] = {
        {"SELECT 1; INSERT INTO t VALUES(1); SELECT 2; CREATE TABLE z(a)", {3}},
        {"SELECT 1; CREATE TABLE y(a); SELECT * FROM y", {3}},       // the later one prepares only when it runs
        {"SELECT 1; PRAGMA user_version = 3", {1}},                   // a pragma that answers nothing
        {"SELECT 1; PRAGMA table_info(t)", {2}},
        {"SELECT 1; WITH c AS (SELECT 1) INSERT INTO t SELECT * FROM c", {1}},
        {"SELECT 1; WITH c(x) AS (VALUES(1)) SELECT x FROM c", {2}},
        {"SELECT 1; DELETE FROM t RETURNING a", {2}},
        {"SELECT 1; INSERT INTO t VALUES('returning')", {1}},
        {"VALUES(1); EXPLAIN SELECT 1", {2}},
        {"INSERT INTO t VALUES(1)", {}},
    };
    for (const Case &c : cases) {
        sqlite3_exec(conn.handle(), "DROP TABLE IF EXISTS y; DROP TABLE IF EXISTS z; PRAGMA user_version = 0",
                     nullptr, nullptr, nullptr);
        EjecucionScript e(conn, QString::fromUtf8(c.sql));
        QList<int> marcadas;
        while (e.siguiente() == EjecucionScript::Estado::Preparada) {
            // The mark is read right after siguiente prepares the statement, before it is stepped.
            if (e.actual().ultimaConFilas)
                marcadas << e.actual().numero;
            ASSERT_EQ(e.avanzar(-1), EjecucionScript::Estado::Hecha) << c.sql << " " << e.error().toStdString();
        }
        EXPECT_EQ(marcadas, c.resultado) << c.sql;
    }
}

// BEGIN, 100,000 INSERTs and COMMIT make 100,002 statements, one per line. The sum 0+…+99,999 is
// 99,999·100,000/2 = 4,999,950,000.
TEST_F(Script, AHundredThousandStatements) {
    QString texto = QStringLiteral("BEGIN;\n");
    for (int i = 0; i < 100000; ++i) texto += QStringLiteral("INSERT INTO t VALUES(%1);\n").arg(i);
    texto += QStringLiteral("COMMIT;\n");
    EjecucionScript e(conn, texto);
    EXPECT_EQ(e.total(), 100002);
    EXPECT_EQ(correr(e), EjecucionScript::Estado::Fin);
    EXPECT_EQ(e.hechas(), 100002);
    EXPECT_EQ(e.actual().linea, 100002);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*), sum(a) FROM t")),
              QStringList{QStringLiteral("100000|4999950000")});
}

// Leading comments and empty ";" statements are skipped. Semicolons inside a quoted string, a
// comment or a trigger's BEGIN…END do not end a statement, even after EXPLAIN. A last statement
// without ";" ends at the text's end, and after it the start equals the text's size.
TEST(SiguienteSentencia, SkipsBlanksAndEndsAtTheSemicolon) {
    const QString s = QStringLiteral("  -- c\n ;; SELECT ';' /* ; */ ; CREATE TRIGGER x AFTER INSERT ON t BEGIN "
                                     "SELECT 1; END; EXPLAIN CREATE TRIGGER y AFTER INSERT ON t BEGIN SELECT 1; END");
    PosicionSentencia p = siguienteSentencia(s, 0);
    EXPECT_EQ(s.mid(p.inicio, p.fin - p.inicio), QStringLiteral("SELECT ';' /* ; */ ;"));
    p = siguienteSentencia(s, p.fin);
    EXPECT_EQ(s.mid(p.inicio, p.fin - p.inicio),
              QStringLiteral("CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT 1; END;"));
    p = siguienteSentencia(s, p.fin);
    EXPECT_EQ(s.mid(p.inicio, p.fin - p.inicio),
              QStringLiteral("EXPLAIN CREATE TRIGGER y AFTER INSERT ON t BEGIN SELECT 1; END"));
    p = siguienteSentencia(s, p.fin);
    EXPECT_EQ(p.inicio, s.size());
}

// The walk over a script's UTF-8 bytes cuts every text where the walk over its QString
// does, non-ASCII characters, quotes and comments around them included.
TEST(SiguienteSentencia, TheBytesAreCutWhereTheTextIs) {
    // The texts mix multi-byte characters with string, bracket, backtick and double-quote quoting,
    // an unterminated string, an unterminated comment, and a text of blanks only.
    const char *const textos[] = {
        "  -- c\n ;; SELECT ';' /* ; */ ; CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT 1; END; SELECT 2",
        "SELECT 'ñ;ü' AS \"é;\"; -- ¿;?\nINSERT INTO [ta;ble] VALUES(`x;`);/* ☃ ; */SELECT '𝄞'",
        "CREATEÑ TABLE a(x); SELECT 'unterminated ; ñ",
        "créate trigger; SELECT 1 /* open ; ñ",
        ";;; -- nothing\n",
    };
    for (const char *t : textos) {
        const QByteArray u(t);
        const QString s = QString::fromUtf8(u);
        EXPECT_EQ(contarSentencias(QByteArrayView(u)), contarSentencias(s)) << t;
        // Both walks begin from a default position's fin, and each later call starts where the
        // previous statement ended.
        PosicionSentencia ps, pu;
        do {
            ps = siguienteSentencia(s, ps.fin);
            pu = siguienteSentencia(QByteArrayView(u), pu.fin);
            EXPECT_EQ(QString::fromUtf8(u.mid(pu.inicio, pu.fin - pu.inicio)), s.mid(ps.inicio, ps.fin - ps.inicio)) << t;
            // The byte offset is turned into a character offset by decoding its prefix. Each of ñ
            // and ü is two bytes but one QChar, and 𝄞 is four bytes but two QChars.
            EXPECT_EQ(QString::fromUtf8(u.left(pu.inicio)).size(), ps.inicio) << t;
        } while (ps.inicio < s.size() && pu.inicio < u.size());
        // Both walks must stop at their ends together; one stopping early would leave the other's
        // last checks unmet.
        EXPECT_EQ(ps.inicio, s.size()) << t;
        EXPECT_EQ(pu.inicio, u.size()) << t;
    }
}

} // namespace
