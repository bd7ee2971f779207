// Writes made after the rows were read, when something else changed the database in
// between: a VACUUM that numbered the rows anew, another program that deleted or changed
// the row, another program that renamed a new file over the open one. Nothing is ever
// written to a row the grid did not read, and the user is told when nothing was written.
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {

class CambiosAjenosTest : public ::testing::Test {
protected:
    void crear(std::initializer_list<const char *> statements) {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.connect();
    }
    void abrir(const QString &table) {
        td.setTableName(table);
        td.open();
    }
    void ejecutar(const char *sql) {
        SqliteQuery q(conn);
        q.setSQL(QString::fromUtf8(sql));
        q.execSQL();
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    QString texto(int row, int field) { return td.cellAt(row, field).toString(); }
    // The reason of the FilaNoEscrita `f` throws; nullopt when it throws none.
    std::optional<FilaNoEscrita::Motivo> rechazo(const std::function<void()> &f) {
        try {
            f();
        } catch (const FilaNoEscrita &e) {
            EXPECT_EQ(e.texto(), MensajeFilaNoEscrita());
            return e.motivo();
        }
        return std::nullopt;
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    TableData td{conn};
};

} // namespace

// A table without INTEGER PRIMARY KEY with a gap in its rowids: VACUUM numbers its rows
// 1..4. A grid that kept the old keys would write "c"'s edit into "d" and the last row's
// into nothing; it refuses instead, and once reloaded its edits land on the rows shown.
TEST_F(CambiosAjenosTest, AfterAVacuumEditsLandOnTheRowsShownOrNowhere) {
    crear({"CREATE TABLE t(name TEXT, qty INTEGER)",
           "INSERT INTO t VALUES('a', 1), ('b', 1), ('c', 1), ('d', 1), ('e', 1)", "DELETE FROM t WHERE name = 'b'"});
    abrir(QStringLiteral("t"));
    ASSERT_EQ(texto(1, 0), QStringLiteral("c"));
    ejecutar("VACUUM");
    ASSERT_EQ(db("SELECT rowid, name FROM t"), (QStringList{"1|a", "2|c", "3|d", "4|e"}));

    // The stale key of "c" (3) now names "d", which holds the same qty: only the
    // whole row tells them apart.
    td.moveTo(1);
    td.edit();
    td.setFieldText(1, QStringLiteral("7"));
    EXPECT_EQ(rechazo([&] { td.post(); }), FilaNoEscrita::Motivo::Cambiada);
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(texto(1, 1), QStringLiteral("7")); // the user's value stays
    td.cancel();
    // The last row's stale key (5) names no row at all; a delete is refused the same way.
    td.moveTo(3);
    EXPECT_EQ(rechazo([&] { td.deleteRow(); }), FilaNoEscrita::Motivo::Borrada);
    EXPECT_EQ(td.recordCount(), 4);
    td.moveTo(0);
    EXPECT_EQ(rechazo([&] { td.deleteRow(); }), std::nullopt); // "a" kept rowid 1 and its values
    EXPECT_EQ(db("SELECT name, qty FROM t"), (QStringList{"c|1", "d|1", "e|1"}));

    // Read again, the rows carry their new keys and edits land where they are shown.
    td.moveTo(2);
    td.reload();
    EXPECT_EQ(td.currentRow(), 2);
    EXPECT_EQ(texto(2, 0), QStringLiteral("e"));
    td.moveTo(0);
    td.edit();
    td.setFieldText(0, QStringLiteral("C"));
    td.moveTo(2); // posts
    td.edit();
    td.setFieldText(0, QStringLiteral("E"));
    td.post();
    EXPECT_EQ(db("SELECT name, qty FROM t"), (QStringList{"C|1", "d|1", "E|1"}));
}

// A post or delete whose row another program deleted, or changed, writes nothing and says
// so; the edit stays for a Refresh. In a table whose key can be renumbered a delete needs
// the whole row as read, an edit (no VACUUM since the read) the columns it overwrites; a
// table whose INTEGER PRIMARY KEY is the key compares nothing but the key, as always.
TEST_F(CambiosAjenosTest, ARowDeletedOrChangedByAnotherProgramIsNotWrittenAndTheUserIsTold) {
    crear({"CREATE TABLE k(id INTEGER PRIMARY KEY, v TEXT)", "CREATE TABLE r(v TEXT COLLATE NOCASE, w TEXT)"});
    using M = FilaNoEscrita::Motivo;
    struct Caso {
        const char *tabla;        // k or r
        int campo;                // the column the user edits: v
        const char *otroPrograma; // run by another connection after the rows were read
        std::optional<M> borrar, publicar;
        const char *despues; // the row after the post
    };
    const Caso casos[] = {
        {"k", 1, "DELETE FROM k WHERE id = 2", M::Borrada, M::Borrada, nullptr},
        // The key is the row, but the value being changed is not what was read: not
        // written over unasked (the user may overwrite, see test_deshacer_tabla.cpp).
        {"k", 1, "UPDATE k SET v = 'B' WHERE id = 2", M::Cambiada, M::Cambiada, nullptr},
        {"r", 0, "DELETE FROM r WHERE v = 'b'", M::Borrada, M::Borrada, nullptr},
        {"r", 0, "UPDATE r SET v = 'B' WHERE v = 'b'", M::Cambiada, M::Cambiada, nullptr}, // not equal under NOCASE
        {"r", 0, "UPDATE r SET w = 'y' WHERE v = 'b'", M::Cambiada, std::nullopt, "typed|y"}, // the other change stays
        {"r", 0, "UPDATE r SET w = 'y' WHERE v = 'c'", std::nullopt, std::nullopt, "typed|x"}, // another row
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.otroPrograma);
        crearBase(path, {"DELETE FROM k", "INSERT INTO k VALUES(1, 'a'), (2, 'b'), (3, 'c')", "DELETE FROM r",
                         "INSERT INTO r VALUES('a', 'x'), ('b', 'x'), ('c', 'x')"});
        const bool k = c.tabla[0] == 'k';
        abrir(QString::fromLatin1(c.tabla));
        td.moveTo(1);
        crearBase(path, {c.otroPrograma});
        const char *todo = k ? "SELECT * FROM k" : "SELECT * FROM r";
        const QStringList antes = db(todo);
        if (c.borrar) {
            EXPECT_EQ(rechazo([&] { td.deleteRow(); }), c.borrar);
            EXPECT_EQ(td.recordCount(), 3);
        }
        td.edit();
        td.setFieldText(c.campo, QStringLiteral("typed"));
        EXPECT_EQ(rechazo([&] { td.post(); }), c.publicar);
        if (c.publicar) {
            EXPECT_EQ(td.state(), TableData::State::Editing);
            EXPECT_EQ(texto(1, c.campo), QStringLiteral("typed"));
            EXPECT_EQ(db(todo), antes);
        } else {
            EXPECT_EQ(td.state(), TableData::State::Browsing);
            EXPECT_EQ(db(k ? "SELECT * FROM k WHERE id = 2" : "SELECT * FROM r WHERE v = 'typed'"),
                      QStringList{QString::fromLatin1(c.despues)});
        }
        td.close();
    }
}

// A change the table itself refuses without an error (a trigger's RAISE(IGNORE)) is no
// other program's doing: the row is there as read, and the message says what happened.
TEST_F(CambiosAjenosTest, AChangeTheTableIgnoresIsReportedAsSuch) {
    crear({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a')",
           "CREATE TRIGGER ni BEFORE UPDATE ON t BEGIN SELECT RAISE(IGNORE); END",
           "CREATE TRIGGER nd BEFORE DELETE ON t BEGIN SELECT RAISE(IGNORE); END"});
    abrir(QStringLiteral("t"));
    td.edit();
    td.setFieldText(0, QStringLiteral("b"));
    EXPECT_EQ(errorDe([&] { td.post(); }), QStringLiteral("The row was not changed: the table ignored the change"));
    EXPECT_EQ(td.state(), TableData::State::Editing);
    td.cancel();
    EXPECT_EQ(errorDe([&] { td.deleteRow(); }), QStringLiteral("The row was not deleted: the table ignored it"));
    EXPECT_EQ(td.recordCount(), 1);
}

// The row comparison is one row value, not a chain of ANDs SQLite would refuse as too
// deep for a wide table; a value the rows hold only the start of is left out of it.
TEST_F(CambiosAjenosTest, WideRowsAndPartialValuesAreStillWritten) {
    QString create = QStringLiteral("CREATE TABLE w(");
    QString insert = QStringLiteral("INSERT INTO w VALUES(");
    for (int i = 0; i < 1200; ++i) {
        create += (i ? QStringLiteral(", c") : QStringLiteral("c")) + QString::number(i);
        insert += (i ? QStringLiteral(", ") : QString()) + QString::number(i);
    }
    path = tmp.file(QStringLiteral("t.db"));
    crearBase(path, QStringList{create + QLatin1Char(')'), insert + QLatin1Char(')'),
                                QStringLiteral("CREATE TABLE p(a TEXT, big BLOB)"),
                                QStringLiteral("INSERT INTO p VALUES('x', randomblob(1500000))")});
    conn.setDatabase(path);
    conn.connect();
    abrir(QStringLiteral("w"));
    td.edit();
    td.setFieldText(5, QStringLiteral("55"));
    td.post();
    EXPECT_EQ(db("SELECT c5, c1199 FROM w"), QStringList{"55|1199"});
    td.deleteRow();
    EXPECT_EQ(db("SELECT count(*) FROM w"), QStringList{"0"});

    td.close();
    abrir(QStringLiteral("p"));
    ASSERT_TRUE(td.esParcial(0, 1));
    td.edit();
    td.setFieldText(0, QStringLiteral("y"));
    td.post();
    EXPECT_EQ(db("SELECT a, length(big) FROM p"), QStringList{"y|1500000"});
    td.deleteRow();
    EXPECT_EQ(db("SELECT count(*) FROM p"), QStringList{"0"});
}

// Another program renames a new database over the open one. Every write is refused before
// it reaches either file — a grid post, a delete, a statement of the program's, the
// COMMIT of a transaction the user began — and the new file stays whole, also after this
// connection closes. A read still answers from the file that was opened.
TEST_F(CambiosAjenosTest, AFileReplacedOnDiskIsNeverWritten) {
    for (const char *modo : {"wal", "delete"}) {
        SCOPED_TRACE(modo);
        TempDir dir;
        const QString abierto = dir.file(QStringLiteral("a.db"));
        const QString nuevo = dir.file(QStringLiteral("b.db"));
        const QString journal = QStringLiteral("PRAGMA journal_mode=") + QLatin1String(modo);
        crearBase(abierto, QStringList{journal, QStringLiteral("CREATE TABLE t(v TEXT)"),
                                       QStringLiteral("INSERT INTO t VALUES('a'), ('b')")});
        crearBase(nuevo, QStringList{journal, QStringLiteral("CREATE TABLE u(y INTEGER, z TEXT)"),
                                     QStringLiteral("INSERT INTO u VALUES(1, 'one'), (2, 'two')")});
        SqliteConnection c;
        c.setDatabase(abierto);
        c.connect();
        TableData datos(c);
        datos.setTableName(QStringLiteral("t"));
        datos.open();
        SqliteQuery q(c);
        q.setSQL(QStringLiteral("BEGIN"));
        q.execSQL();
        q.setSQL(QStringLiteral("INSERT INTO t VALUES('in a transaction')"));
        q.execSQL();

        ASSERT_EQ(std::rename(nuevo.toUtf8().constData(), abierto.toUtf8().constData()), 0);

        q.setSQL(QStringLiteral("/* the end */ COMMIT"));
        EXPECT_EQ(errorDe([&] { q.execSQL(); }), MensajeArchivoReemplazado());
        q.setSQL(QStringLiteral("ROLLBACK")); // always possible
        EXPECT_EQ(errorDe([&] { q.execSQL(); }), QStringLiteral("<no error>"));
        datos.edit();
        datos.setFieldText(0, QStringLiteral("changed"));
        EXPECT_EQ(errorDe([&] { datos.post(); }), MensajeArchivoReemplazado());
        EXPECT_EQ(datos.state(), TableData::State::Editing);
        datos.cancel();
        EXPECT_EQ(errorDe([&] { datos.deleteRow(); }), MensajeArchivoReemplazado());
        for (const char *sql : {"INSERT INTO t VALUES('c')", "CREATE TABLE x(a)", "PRAGMA user_version = 7", "VACUUM"}) {
            q.setSQL(QString::fromLatin1(sql));
            EXPECT_EQ(errorDe([&] { q.execSQL(); }), MensajeArchivoReemplazado()) << sql;
        }
        q.setSQL(QStringLiteral("SELECT count(*) FROM t"));
        EXPECT_EQ(errorDe([&] { q.open(); }), QStringLiteral("<no error>"));
        q.close();

        const QStringList esperado{"ok|1|one|2|two|0"};
        const QString control = QStringLiteral("SELECT (SELECT group_concat(integrity_check) FROM pragma_integrity_check), "
                                               "(SELECT group_concat(y || '|' || z, '|') FROM u), "
                                               "(SELECT user_version FROM pragma_user_version)");
        EXPECT_EQ(filas(abierto, control), esperado);
        datos.close();
        c.disconnect();
        EXPECT_EQ(filas(abierto, control), esperado);
    }
}

// A file moved away (or deleted) counts as replaced: the write would go to a file no
// path names any more.
TEST_F(CambiosAjenosTest, AFileMovedAwayIsRefusedToo) {
    crear({"CREATE TABLE t(v TEXT)"});
    const QString movido = path + QStringLiteral(".moved");
    ASSERT_EQ(std::rename(path.toUtf8().constData(), movido.toUtf8().constData()), 0);
    EXPECT_EQ(errorDe([&] { ejecutar("INSERT INTO t VALUES('x')"); }), MensajeArchivoReemplazado());
    conn.disconnect();
    EXPECT_EQ(filas(movido, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
}
