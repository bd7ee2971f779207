// Undo and Redo through the table data set: the step each post, insert and delete leaves,
// the conflict check of a post (a column another program changed is not written over
// unless the user says so), refusals, what clears the history, and the log lines.
#include "data/AppError.h"
#include "data/HistorialEdicion.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class DeshacerTablaTest : public ::testing::Test {
protected:
    void crear(std::initializer_list<const char *> statements, const char *tabla = "t") {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.busyTimeout = 50;
        conn.connect();
        td.setTableName(QString::fromUtf8(tabla));
        td.open();
    }
    void ejecutar(const char *sql) {
        SqliteQuery q(conn);
        q.setSQL(QString::fromUtf8(sql));
        q.execSQL();
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    void otro(const char *sql) { crearBase(path, {sql}); }
    void editar(int row, int field, const char *texto) {
        td.moveTo(row);
        td.edit();
        td.setFieldText(field, QString::fromUtf8(texto));
        td.post();
    }
    QString texto(int row, int field) { return td.cellAt(row, field).toString(); }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    TableData td{conn};
};

const char *kIpk = "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b INT)";
const char *kFilas = "INSERT INTO t VALUES (1, 'one', 10), (2, 'two', 20), (3, 'three', 30)";

} // namespace

TEST_F(DeshacerTablaTest, EditInsertAndDeleteAreUndoneAndRedone) {
    for (const char *tabla : {kIpk, "CREATE TABLE t (id INT, a TEXT, b INT)"}) {
        SCOPED_TRACE(tabla);
        if (td.active()) {
            td.close();
            conn.disconnect();
            QFile::remove(path);
        }
        crear({tabla, kFilas});
        const char *todo = "SELECT id, a, b FROM t ORDER BY id";
        const QStringList inicio = db(todo);
        EXPECT_FALSE(td.puedeDeshacer());
        editar(1, 1, "dos");
        td.last();
        td.append();
        td.setFieldText(0, QStringLiteral("4"));
        td.setFieldText(1, QStringLiteral("four"));
        td.post();
        td.moveTo(0);
        td.deleteRow();
        const QStringList fin = db(todo);
        EXPECT_EQ(fin, (QStringList{"2|dos|20", "3|three|30", "4|four|<null>"}));

        td.deshacer(); // the delete: the row is back under its key, and current
        EXPECT_EQ(texto(td.currentRow(), 1), QStringLiteral("one"));
        td.deshacer(); // the insert
        td.deshacer(); // the edit
        EXPECT_FALSE(td.puedeDeshacer());
        EXPECT_EQ(db(todo), inicio);
        EXPECT_EQ(db("SELECT rowid FROM t WHERE a = 'one'"), QStringList{"1"});
        EXPECT_EQ(texto(1, 1), QStringLiteral("two"));
        td.rehacer();
        td.rehacer();
        td.rehacer();
        EXPECT_FALSE(td.puedeRehacer());
        EXPECT_EQ(db(todo), fin);
        // A new change ends what could be redone.
        td.deshacer();
        editar(0, 1, "x");
        EXPECT_FALSE(td.puedeRehacer());
    }
}

// A post writes only while the columns it changes hold what was read; another column
// changed meanwhile is no conflict. Overwrite writes anyway; the delete of a changed row
// is refused the same way.
TEST_F(DeshacerTablaTest, APostNeverGoesOverAnotherProgramsChangeUnasked) {
    crear({kIpk, kFilas});
    otro("UPDATE t SET a = 'ONE' WHERE id = 1");
    td.moveTo(0);
    td.edit();
    td.setFieldText(1, QStringLiteral("mine"));
    try {
        td.post();
        FAIL() << "posted over another program's change";
    } catch (const FilaNoEscrita &e) {
        EXPECT_EQ(e.motivo(), FilaNoEscrita::Motivo::Cambiada);
    }
    EXPECT_TRUE(td.editing());
    EXPECT_EQ(db("SELECT a FROM t WHERE id = 1"), QStringList{"ONE"});
    td.post(true);
    EXPECT_EQ(db("SELECT a FROM t WHERE id = 1"), QStringList{"mine"});

    otro("UPDATE t SET b = 99 WHERE id = 2");
    editar(1, 1, "dos");
    EXPECT_EQ(db("SELECT a, b FROM t WHERE id = 2"), QStringList{"dos|99"});

    otro("UPDATE t SET b = 0 WHERE id = 3");
    td.moveTo(2);
    EXPECT_THROW(td.deleteRow(), FilaNoEscrita);
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"3"});
    td.deleteRow(true);
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"2"});
}

// An undo over a row another program changed, after the user's own transaction was
// rolled back, or a step taken under a lock: nothing written, told why.
TEST_F(DeshacerTablaTest, RefusedAndFailedStepsWriteNothing) {
    crear({kIpk, kFilas});
    editar(0, 1, "uno");
    otro("UPDATE t SET a = 'UNO' WHERE id = 1");
    EXPECT_EQ(errorDe([&] { td.deshacer(); }), MensajeDeshacerRechazado());
    EXPECT_EQ(db("SELECT a FROM t WHERE id = 1"), QStringList{"UNO"});
    EXPECT_FALSE(td.puedeDeshacer());

    ejecutar("BEGIN");
    td.refresh();
    editar(1, 1, "dos");
    ejecutar("ROLLBACK");
    EXPECT_EQ(errorDe([&] { td.deshacer(); }), MensajeDeshacerRechazado());
    EXPECT_EQ(db("SELECT a FROM t WHERE id = 2"), QStringList{"two"});

    // A post under a lock leaves no step.
    td.refresh();
    sqlite3 *otra = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    td.moveTo(2);
    td.edit();
    td.setFieldText(1, QStringLiteral("tres"));
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("database is locked"));
    td.cancel();
    EXPECT_FALSE(td.puedeDeshacer());
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
}

// A deleted row's large values are kept whole for Undo while the row fits in a step;
// a larger row can be deleted (after the question the window asks) but not undone.
TEST_F(DeshacerTablaTest, LargeValuesOfADeletedRow) {
    crear({"CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)",
           "INSERT INTO t VALUES (1, randomblob(2000000)), (2, zeroblob(50000000)), (3, 'x')"});
    const QStringList antes = db("SELECT id, length(v), hex(substr(v, 1999990)) FROM t WHERE id = 1");
    EXPECT_TRUE(td.esParcial(0, 1));
    EXPECT_TRUE(td.cabeEnDeshacer(0));
    EXPECT_FALSE(td.cabeEnDeshacer(1));
    td.moveTo(0);
    td.deleteRow();
    td.deshacer();
    EXPECT_EQ(db("SELECT id, length(v), hex(substr(v, 1999990)) FROM t WHERE id = 1"), antes);
    EXPECT_EQ(db("SELECT typeof(v) FROM t WHERE id = 1"), QStringList{"blob"});

    td.rehacer(); // deleted again
    td.moveTo(0); // row 2 now first
    EXPECT_EQ(td.keyAt(0), 2);
    td.deleteRow();
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"1"});
    // The 50 MB row left no step; the step before it (the redo of 1's delete) is next.
    td.deshacer();
    EXPECT_EQ(db("SELECT id FROM t ORDER BY id"), (QStringList{"1", "3"}));
}

// A schema change (here another program's index) ends every history; so do an explicit
// forget and a close of the database.
TEST_F(DeshacerTablaTest, ASchemaChangeClearsTheHistory) {
    crear({kIpk, kFilas});
    editar(0, 1, "uno");
    EXPECT_TRUE(td.puedeDeshacer());
    otro("CREATE INDEX i ON t (b)");
    EXPECT_FALSE(td.puedeDeshacer());
    editar(0, 1, "un");
    td.olvidarHistorial(QStringLiteral("T"));
    EXPECT_FALSE(td.puedeDeshacer());
}

// Every write of the grid and of its undo is a line of the statement log.
TEST_F(DeshacerTablaTest, WritesAndStepsAreLogged) {
    crear({kIpk, kFilas});
    RegistroSentencias &r = conn.registro();
    const int antes = r.cantidad();
    editar(0, 1, "it's");
    td.deshacer();
    ASSERT_EQ(r.cantidad(), antes + 2);
    EXPECT_EQ(r.linea(antes).sentencia,
              QStringLiteral("UPDATE \"t\" SET \"a\" = 'it''s' WHERE rowid = 1 AND (\"a\" COLLATE BINARY) IS ('one')"));
    EXPECT_EQ(resultadoLinea(r.linea(antes)), QStringLiteral("1 row"));
    EXPECT_EQ(r.linea(antes + 1).sentencia,
              QStringLiteral("UPDATE \"t\" SET \"a\" = 'one' WHERE rowid = 1 AND (\"a\" COLLATE BINARY) IS ('it''s')"));
}
