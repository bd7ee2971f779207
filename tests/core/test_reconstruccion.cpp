// The table rebuild on real databases: the statement texts, rows and values kept, the
// failures that leave the table as it was, indexes and triggers made again, foreign
// keys, the AUTOINCREMENT counter, loaded defaults, and names that need quoting. Also
// the reading of what a field list cannot express and the index rewrite.
#include "common/Estructura.h"
#include "common/Reconstruccion.h"
#include "common/SqlTexto.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Builds one field-list row from a TCampo. The default is empty and the field nullable unless
// given.
FilaCampo campo(const char *nombre, const char *tipo, const char *def = "", bool null = true) {
    TCampo c;
    c.Nombre = QString::fromUtf8(nombre);
    c.Tipo = QString::fromUtf8(tipo);
    c.Default = QString::fromUtf8(def);
    c.Null = null;
    return c.fila();
}

class Reconstruccion : public ::testing::Test {
protected:
    // Makes the one database file of the test and connects to it. It runs again in a loop only
    // after the previous file is removed.
    void abrir(std::initializer_list<const char *> sql) {
        path = tmp.file(QStringLiteral("r.db"));
        crearBase(path, sql);
        conn.setDatabase(path);
        conn.connect();
    }
    // The field list as the main window loads it on a click.
    ListaCampos cargar(const QString &tabla) {
        // The indexes are loaded first because CargarCampos takes them.
        QVector<TIndice> indices;
        CargarIndices(q, tabla, indices);
        return CargarCampos(conn, tabla, indices);
    }
    // antes stays as loaded, so the plan can compare the old and new lists; the new row goes last.
    ResultadoReconstruccion agregar(const QString &tabla, const FilaCampo &nuevo) {
        const ListaCampos antes = cargar(tabla);
        ListaCampos despues = antes;
        despues.append(nuevo);
        return EjecutarReconstruccion(conn, q, ArmarPlanReconstruccion(CambioCampos::Agregar, tabla, antes, despues));
    }
    // Replaces row `i` as the field dialog does: the row keeps its loaded default.
    ResultadoReconstruccion editar(const QString &tabla, int i, const FilaCampo &nuevo) {
        const ListaCampos antes = cargar(tabla);
        ListaCampos despues = antes;
        despues[i] = nuevo;
        // The dialog row replaces every cell, then gets back the default as it was loaded. That
        // way an untouched default is written in its original kind.
        despues[i].cargarDefault(antes.at(i).defaultCargado);
        return EjecutarReconstruccion(conn, q, ArmarPlanReconstruccion(CambioCampos::Editar, tabla, antes, despues));
    }
    ResultadoReconstruccion borrar(const QString &tabla, int i) {
        const ListaCampos antes = cargar(tabla);
        ListaCampos despues = antes;
        despues.removeAt(i);
        return EjecutarReconstruccion(conn, q, ArmarPlanReconstruccion(CambioCampos::Borrar, tabla, antes, despues));
    }
    // Closes any open result first. A NULL cell shows as "<null>" so it can be told from empty
    // text, and each row's cells are joined by "|".
    QStringList sel(const QString &sql) {
        QStringList out;
        q.close();
        q.setSQL(sql);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList fila;
            for (int c = 0; c < q.fieldCount(); ++c)
                fila << (q.cellAt(r, c).isNull() ? QStringLiteral("<null>") : q.cellAt(r, c).toString());
            out << fila.join(QLatin1Char('|'));
        }
        q.close();
        return out;
    }
    QString esquema(const QString &tabla) {
        // One line per object whose tbl_name is the table, "type name: sql", sorted by type then
        // name, so indexes come before the table and triggers. A null sql becomes empty.
        return sel(QStringLiteral("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master WHERE "
                                  "tbl_name = ") +
                   LiteralSQL(tabla) + QStringLiteral(" ORDER BY type, name"))
            .join(QLatin1Char('\n'));
    }
    // Nothing left of a rebuild: no transaction, no temporary table.
    void limpio() {
        // A nonzero autocommit means no transaction is left open. The empty TEMP schema means the
        // intermediate table was dropped.
        EXPECT_TRUE(sqlite3_get_autocommit(conn.handle()));
        EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), QStringList{"0"});
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    SqliteQuery q{conn};
};

} // namespace

TEST(PlanReconstruccion, StatementsOfTheThreeChanges) {
    const ListaCampos antes = {campo("id", "INTEGER"), campo("nombre", "TEXT")};
    // With the prefix QWERTYUIOP, the intermediate table is "QWERTYUIOP_clientes", made TEMPORARY
    // and bracketed in its CREATE.
    const QString create = QStringLiteral("CREATE TEMPORARY TABLE [QWERTYUIOP_clientes] (");

    ListaCampos conNuevo = antes;
    conNuevo.append(campo("alta", "DATE"));
    QStringList s = SentenciasReconstruccion(
        ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("clientes"), antes, conNuevo, QStringLiteral("QWERTYUIOP")));
    // Six statements in order: make the copy, fill it, drop the table, make the table anew, copy
    // the rows back, drop the copy.
    ASSERT_EQ(s.size(), 6);
    EXPECT_TRUE(s.at(0).startsWith(create));
    EXPECT_TRUE(s.at(0).contains(QStringLiteral("alta DATE")));
    // The new table gets the same column definitions as the copy, everything from the first "("
    // on.
    EXPECT_EQ(s.at(3).mid(s.at(3).indexOf(QLatin1Char('('))), s.at(0).mid(s.at(0).indexOf(QLatin1Char('('))));
    // When adding, the copy lists only the old columns, so the new one takes its default.
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO QWERTYUIOP_clientes(id,nombre) SELECT id,nombre FROM clientes"));
    EXPECT_EQ(s.at(2), QStringLiteral("DROP TABLE clientes"));
    EXPECT_TRUE(s.at(3).startsWith(QStringLiteral("CREATE TABLE [clientes] (")));
    EXPECT_EQ(s.at(4), QStringLiteral("INSERT INTO clientes(id,nombre) SELECT id,nombre FROM QWERTYUIOP_clientes"));
    EXPECT_EQ(s.at(5), QStringLiteral("DROP TABLE QWERTYUIOP_clientes"));

    ListaCampos editado = antes;
    editado[1] = campo("apellido", "TEXT");
    const PlanReconstruccion pe = ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("clientes"), antes,
                                                          editado, QStringLiteral("QWERTYUIOP"));
    s = SentenciasReconstruccion(pe);
    // When editing, columns pair by position: the old name nombre is read into the new name
    // apellido. The copy back uses the new names on both sides.
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO QWERTYUIOP_clientes(id,apellido) SELECT id,nombre FROM clientes"));
    EXPECT_EQ(s.at(4), QStringLiteral("INSERT INTO clientes(id,apellido) SELECT id,apellido FROM QWERTYUIOP_clientes"));
    // renombradas maps each old name to its new one.
    EXPECT_EQ(pe.renombradas.value(QStringLiteral("nombre")), QStringLiteral("apellido"));

    const PlanReconstruccion pb = ArmarPlanReconstruccion(CambioCampos::Borrar, QStringLiteral("clientes"), antes,
                                                          {antes.at(0)}, QStringLiteral("QWERTYUIOP"));
    s = SentenciasReconstruccion(pb);
    // When dropping, the INSERT has no column list: the SELECT names the remaining columns in
    // order. borradas holds the dropped names.
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO QWERTYUIOP_clientes SELECT id FROM clientes"));
    EXPECT_EQ(s.at(4), QStringLiteral("INSERT INTO clientes SELECT id FROM QWERTYUIOP_clientes"));
    EXPECT_EQ(pb.borradas, QStringList{"nombre"});

    // Names that are not ordinary identifiers are quoted everywhere.
    const ListaCampos raros = {campo("a b", "TEXT"), campo("q\"t", "TEXT"), campo("[x]", "TEXT")};
    ListaCampos rarosNuevo = raros;
    rarosNuevo[0] = campo("order", "TEXT");
    s = SentenciasReconstruccion(ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("my \"t]"), raros,
                                                         rarosNuevo, QStringLiteral("ABCDEFGHIJ")));
    // Every odd name is double-quoted with inner quotes doubled, even "[x]", which looks
    // bracketed. The intermediate name is prefix plus "_" plus the table's own name, quoted as a
    // whole.
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO \"ABCDEFGHIJ_my \"\"t]\"(\"order\",\"q\"\"t\",\"[x]\") SELECT "
                                      "\"a b\",\"q\"\"t\",\"[x]\" FROM \"my \"\"t]\""));
    EXPECT_EQ(s.at(2), QStringLiteral("DROP TABLE \"my \"\"t]\""));

    // Without a prefix, ten random capitals.
    const QString i = ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("t"), antes, antes).intermedia;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{10}_t$")).match(i).hasMatch()) << i.toStdString();
}

TEST_F(Reconstruccion, AddEditDropKeepEveryRow) {
    abrir({"CREATE TABLE t(id INTEGER PRIMARY KEY, nombre TEXT, n INTEGER)",
           "INSERT INTO t VALUES (1, 'ana', 10), (2, 'bob', 20), (3, NULL, NULL)"});

    // A NOT NULL field without a default fills the existing rows with the empty text. The
    // statement is shown before the transaction begins: no lock is held while it is read.
    const ListaCampos antes = cargar(QStringLiteral("t"));
    ListaCampos despues = antes;
    despues.append(campo("extra", "TEXT", "", false));
    QString mostrado;
    // The callback gets the text to show and runs while autocommit is still on, that is, before
    // BEGIN.
    ResultadoReconstruccion r = EjecutarReconstruccion(
        conn, q, ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("t"), antes, despues),
        [&](const QString &sql) {
            mostrado = sql;
            EXPECT_TRUE(sqlite3_get_autocommit(conn.handle()));
        });
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("CREATE TEMPORARY TABLE [")));
    // typeof text with an empty value: the NOT NULL column with no default filled the old rows
    // with '' rather than NULL.
    EXPECT_EQ(sel(QStringLiteral("SELECT id, nombre, n, extra, typeof(extra) FROM t")),
              (QStringList{"1|ana|10||text", "2|bob|20||text", "3|<null>|<null>||text"}));

    // A renamed column keeps its values.
    r = editar(QStringLiteral("t"), 1, campo("apodo", "VARCHAR(20)"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    // editar row 1 renamed nombre to apodo, and the values came across by position.
    EXPECT_EQ(sel(QStringLiteral("SELECT id, apodo, n FROM t")), (QStringList{"1|ana|10", "2|bob|20", "3|<null>|<null>"}));

    // After the rename the columns are id, apodo, n, extra, so row 2 is n; the rows keep id, apodo
    // and an empty extra.
    r = borrar(QStringLiteral("t"), 2);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM t")), (QStringList{"1|ana|", "2|bob|", "3|<null>|"}));
    EXPECT_TRUE(r.noConservados.isEmpty());
    limpio();
}

TEST_F(Reconstruccion, AFailedChangeLeavesTheTableAsItWas) {
    abrir({"CREATE TABLE t(a TEXT, b INTEGER)", "INSERT INTO t VALUES ('x', 1), ('x', 2)", "CREATE INDEX ib ON t(b)"});
    const QString antes = esquema(QStringLiteral("t"));
    FilaCampo unico = campo("a", "TEXT");
    // Marking a UNIQUE on a while both rows hold 'x' makes the copy back break the new constraint.
    unico.cells[CeldaUnique] = QStringLiteral("Yes");
    const ResultadoReconstruccion r = editar(QStringLiteral("t"), 0, unico);
    EXPECT_FALSE(r.hecho);
    // The error is SQLite's own message; the schema and the two rows are as before.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("UNIQUE constraint failed"))) << r.error.toStdString();
    EXPECT_EQ(esquema(QStringLiteral("t")), antes);
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM t")), (QStringList{"x|1", "x|2"}));
    limpio();

    // A duplicate column name fails before anything is copied.
    EXPECT_FALSE(agregar(QStringLiteral("t"), campo("A", "TEXT")).hecho);
    EXPECT_EQ(esquema(QStringLiteral("t")), antes);
    limpio();
}

TEST_F(Reconstruccion, ALockedDatabaseIsReportedAndNothingChanges) {
    abrir({"CREATE TABLE t(a)", "INSERT INTO t VALUES (1)"});
    sqlite3 *otra = nullptr;
    // A second connection takes a write lock with BEGIN IMMEDIATE, so the rebuild's writes cannot
    // start.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("b", "TEXT"));
    // The lock is released right after the attempt and before the checks.
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    EXPECT_FALSE(r.hecho);
    EXPECT_EQ(r.error, QStringLiteral("database is locked"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("t")), QStringLiteral("CREATE TABLE t(a)"));
    limpio();

    // A rename alone is not tried again as a rebuild when the database is locked.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ListaCampos renombrada = cargar(QStringLiteral("t"));
    renombrada[0].caption = QStringLiteral("b");
    const ResultadoReconstruccion rr = EjecutarRenombre(
        conn, q, ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("t"), cargar(QStringLiteral("t")), renombrada));
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    EXPECT_FALSE(rr.hecho);
    // sinAlterTable is false: the failure is the lock, not SQLite refusing the ALTER TABLE. This
    // result does not point to the rebuild fallback used when ALTER TABLE is refused.
    EXPECT_FALSE(rr.sinAlterTable);
    EXPECT_EQ(rr.error, QStringLiteral("database is locked"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("t")), QStringLiteral("CREATE TABLE t(a)"));
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM t")), QStringList{"1"});
    limpio();
}

TEST_F(Reconstruccion, AnOpenTransactionOfTheUserIsNeitherUsedNorRolledBack) {
    abrir({"CREATE TABLE t(a)", "INSERT INTO t VALUES (1)"});
    // The user's transaction holds an uncommitted row when the rebuild starts.
    EjecutarSentencia(q, QStringLiteral("BEGIN"));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t VALUES (2)"));
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("b", "TEXT"));
    EXPECT_FALSE(r.hecho);
    // The rebuild's own BEGIN fails with SQLite's message. The user's transaction stays open
    // (autocommit off), and committing it keeps row 2.
    EXPECT_EQ(r.error, QStringLiteral("cannot start a transaction within a transaction"));
    EXPECT_FALSE(sqlite3_get_autocommit(conn.handle()));
    EjecutarSentencia(q, QStringLiteral("COMMIT"));
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM t")), (QStringList{"1", "2"}));
}

TEST_F(Reconstruccion, IndexesAndTriggersAreMadeAgain) {
    abrir({"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c INTEGER)",
           "CREATE INDEX i_a ON t(a)", "CREATE UNIQUE INDEX i_ab ON t(a DESC, b COLLATE NOCASE)",
           "CREATE INDEX i_c ON t(c) WHERE c > 0", "CREATE INDEX i_expr ON t(lower(b))",
           "CREATE TABLE log(x)",
           "CREATE TRIGGER tr_ins AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.a); END",
           "CREATE TRIGGER tr_upd AFTER UPDATE OF c ON t BEGIN INSERT INTO log VALUES (new.c); END",
           "INSERT INTO t VALUES (1, 'x', 'y', 5)"});

    // Adding a column keeps every index and trigger as it was.
    const QString antes = esquema(QStringLiteral("t"));
    ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("d", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_TRUE(r.noConservados.isEmpty()) << r.noConservados.join(QLatin1Char('\n')).toStdString();
    QString despues = esquema(QStringLiteral("t"));
    // The first four esquema lines are the four indexes, sorted before the table. Adding d must
    // leave each index text identical.
    EXPECT_EQ(despues.section(QLatin1Char('\n'), 0, 3), antes.section(QLatin1Char('\n'), 0, 3)); // the indexes
    EXPECT_TRUE(despues.contains(QStringLiteral("trigger tr_ins")));
    EXPECT_TRUE(despues.contains(QStringLiteral("trigger tr_upd")));

    // Renaming a (and making it NOT NULL): the indexes and the trigger follow the name.
    r = editar(QStringLiteral("t"), 1, campo("alfa", "TEXT", "", false));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    despues = esquema(QStringLiteral("t"));
    // The index texts are rewritten in place: i_ab keeps DESC and b's COLLATE NOCASE, and only a
    // becomes alfa.
    EXPECT_TRUE(despues.contains(QStringLiteral("index i_a: CREATE INDEX i_a ON t(alfa)")));
    EXPECT_TRUE(despues.contains(QStringLiteral("index i_ab: CREATE UNIQUE INDEX i_ab ON t(alfa DESC, b COLLATE NOCASE)")));
    EXPECT_TRUE(despues.contains(QStringLiteral("INSERT INTO log VALUES (new.alfa)")));
    EXPECT_TRUE(r.noConservados.isEmpty()) << r.noConservados.join(QLatin1Char('\n')).toStdString();

    // Dropping c: its partial index and the UPDATE OF c trigger go, and are named.
    r = borrar(QStringLiteral("t"), 3);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    // After the earlier steps the columns are id, alfa, b, c, d, so row 3 is c. i_c's WHERE and
    // tr_upd's UPDATE OF name c, and both are reported with a reason. i_expr reads only b and is
    // kept.
    EXPECT_EQ(r.noConservados,
              (QStringList{"Index i_c: names the dropped column c", "Trigger tr_upd: no such column: c"}));
    despues = esquema(QStringLiteral("t"));
    for (const char *i : {"i_a", "i_ab", "i_expr"})
        EXPECT_TRUE(despues.contains(QStringLiteral("index %1:").arg(QLatin1String(i)))) << i;
    // The header and each item are joined by CR.
    EXPECT_EQ(MensajeNoConservados(QStringLiteral("t"), r.noConservados),
              QStringLiteral("Table \"t\" was changed, but these could not be kept:\rIndex i_c: names the dropped "
                             "column c\rTrigger tr_upd: no such column: c"));
    EXPECT_EQ(sel(QStringLiteral("SELECT id, alfa, b FROM t")), QStringList{"1|x|y"});
    limpio();
}

TEST_F(Reconstruccion, AViewThatStopsWorkingIsNamed) {
    abrir({"CREATE TABLE t(a, b)", "CREATE VIEW v AS SELECT b FROM t", "CREATE VIEW w AS SELECT a FROM t"});
    // Row 1 is b. View v reads b and is named, while w reads only a and is not.
    const ResultadoReconstruccion r = borrar(QStringLiteral("t"), 1);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(r.noConservados, QStringList{"View v (still there, but it fails): no such column: b"});
}

TEST_F(Reconstruccion, ForeignKeysOnLoseNoChildRowsAndAreCheckedBeforeTheCommit) {
    abrir({"CREATE TABLE padre(id INTEGER PRIMARY KEY, nombre TEXT)",
           "CREATE TABLE hijo(id INTEGER PRIMARY KEY, padre_id INTEGER REFERENCES padre(id) ON DELETE CASCADE)",
           "INSERT INTO padre VALUES (1, 'a'), (2, 'b')", "INSERT INTO hijo VALUES (10, 1), (11, 2), (12, 2)"});
    EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = ON"));

    // The children reference padre with ON DELETE CASCADE. All three children are still there
    // after padre is dropped and made again with foreign keys on, and foreign_keys reads 1
    // afterwards.
    const ResultadoReconstruccion r = agregar(QStringLiteral("padre"), campo("extra", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM hijo")), QStringList{"3"});
    EXPECT_EQ(conn.integerPragma(QStringLiteral("foreign_keys")), 1);

    // Renaming the key the children refer to and dropping its PRIMARY KEY would leave
    // them without a parent key: rolled back, told why.
    const ResultadoReconstruccion roto = editar(QStringLiteral("padre"), 0, campo("clave", "INTEGER"));
    EXPECT_FALSE(roto.hecho);
    EXPECT_EQ(roto.error,
              QStringLiteral("foreign key mismatch - \"hijo\" referencing \"padre\"; the table was not changed."));
    EXPECT_EQ(sel(QStringLiteral("SELECT name FROM pragma_table_info('padre')")), (QStringList{"id", "nombre", "extra"}));
    EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'hijo'")),
              QStringList{"CREATE TABLE hijo(id INTEGER PRIMARY KEY, padre_id INTEGER REFERENCES padre(id) ON DELETE "
                          "CASCADE)"});
    EXPECT_EQ(conn.integerPragma(QStringLiteral("foreign_keys")), 1);
    limpio();

    // A change that leaves child rows without their parent is not committed (here the
    // parent key loses its COLLATE NOCASE, the user having agreed to lose it); rows that
    // lacked a parent before do not stop a rebuild.
    crearBase(path, {"CREATE TABLE p2(id TEXT PRIMARY KEY COLLATE NOCASE, x)",
                     "CREATE TABLE c2(pid TEXT REFERENCES p2(id))", "INSERT INTO p2 VALUES ('a', 1), ('b', 2)",
                     "INSERT INTO c2 VALUES ('A'), ('b')", "PRAGMA foreign_keys = OFF", "INSERT INTO c2 VALUES ('zz')"});
    const ResultadoReconstruccion huerfano = agregar(QStringLiteral("p2"), campo("y", "TEXT"));
    EXPECT_FALSE(huerfano.hecho);
    // Adding y rebuilds p2 without COLLATE NOCASE, so 'A' (row 1 of c2) loses its parent and the
    // rebuild is refused.
    EXPECT_EQ(huerfano.error, QStringLiteral("FOREIGN KEY constraint failed; the table was not changed.\rRow 1 of "
                                             "table \"c2\" has no parent row in table \"p2\"."));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("p2")),
              QStringLiteral("CREATE TABLE p2(id TEXT PRIMARY KEY COLLATE NOCASE, x)"));
    limpio();
    // With 'A' gone, the only row without a parent is 'zz', which lacked one before the change,
    // and the rebuild goes through.
    crearBase(path, {"DELETE FROM c2 WHERE pid = 'A'"});
    const ResultadoReconstruccion conHuerfanoViejo = agregar(QStringLiteral("p2"), campo("y", "TEXT"));
    EXPECT_TRUE(conHuerfanoViejo.hecho) << conHuerfanoViejo.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM c2")), QStringList{"2"});
    limpio();
}

namespace {

// The fixture of a column rename: a view, a view through aliases, an index and a trigger
// of the table, and a trigger of another table that reads the column.
const std::initializer_list<const char *> kItems = {
    "CREATE TABLE items(id INTEGER PRIMARY KEY, precio REAL, nombre TEXT CHECK (nombre <> ''))",
    "CREATE TABLE log(x)",
    "CREATE TABLE other(a, precio)",
    "CREATE INDEX ix_precio ON items(precio)",
    "CREATE VIEW v_caros AS SELECT nombre, precio FROM items WHERE precio > 5",
    "CREATE VIEW v_alias AS SELECT i.precio AS precio, o.precio AS otro FROM items AS i, other o",
    "CREATE TRIGGER tr_upd AFTER UPDATE OF precio ON items BEGIN INSERT INTO log VALUES (new.precio); END",
    "CREATE TRIGGER tr_otra AFTER INSERT ON other BEGIN INSERT INTO log SELECT max(precio) FROM items; END",
    "INSERT INTO items VALUES (1, 2.5, 'a'), (2, 10, 'b')",
};

} // namespace

// kItems gives the table items a view, a view through aliases, an index, a trigger, a CHECK, and a
// trigger on another table that reads precio.
TEST_F(Reconstruccion, ARenamedColumnIsRenamedInTriggersViewsAndIndexes) {
    // Three ways: a rename alone (ALTER TABLE, no rebuild); a rename with another change
    // (SQLite renames, then the rebuild); the same when an unrelated broken view keeps
    // SQLite from renaming (the program's own scanner rewrites the texts).
    struct Caso {
        const char *que;
        bool soloRenombre;
        bool vistaRota;
    };
    for (const Caso c : {Caso{"rename alone", true, false}, Caso{"rename and NOT NULL", false, false},
                         Caso{"rename alone, SQLite refuses", true, true},
                         Caso{"rename and NOT NULL, SQLite refuses", false, true}}) {
        SCOPED_TRACE(c.que);
        abrir(kItems);
        // A view over a table that is then dropped leaves a broken view in the schema, which makes
        // SQLite refuse ALTER TABLE ... RENAME COLUMN.
        if (c.vistaRota)
            crearBase(path, {"CREATE TABLE gone(z)", "CREATE VIEW roto AS SELECT z FROM gone", "DROP TABLE gone"});
        const ListaCampos antes = cargar(QStringLiteral("items"));
        ListaCampos despues = antes;
        // Row 1 is precio. Changing Null to "No" as well makes it more than a rename, so the plan
        // is a rebuild.
        despues[1].caption = QStringLiteral("price");
        if (!c.soloRenombre)
            despues[1].cells[CeldaNull] = QStringLiteral("No");
        const PlanReconstruccion plan =
            ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("items"), antes, despues);
        EXPECT_EQ(plan.soloRenombre, c.soloRenombre);
        ResultadoReconstruccion r;
        if (c.soloRenombre) {
            // A rename alone tries ALTER TABLE first. Refused by the broken view, it reports not
            // done and sinAlterTable true.
            r = EjecutarRenombre(conn, q, plan);
            EXPECT_EQ(r.hecho, !c.vistaRota) << r.error.toStdString();
            EXPECT_EQ(r.sinAlterTable, c.vistaRota);
            limpio();
        }
        // The cases that skip the rename reach here with r still default-constructed. They rely on
        // it reading as not done, so every case that is not yet done runs the rebuild.
        if (!r.hecho)
            r = EjecutarReconstruccion(conn, q, plan);
        ASSERT_TRUE(r.hecho) << r.error.toStdString();
        EXPECT_TRUE(r.noConservados.isEmpty()) << r.noConservados.join(QLatin1Char('\n')).toStdString();
        limpio();

        // The column's REAL affinity stores 10 as 10.0, which shows as "10.0" through the renamed
        // column.
        EXPECT_EQ(sel(QStringLiteral("SELECT nombre, price, typeof(price) FROM v_caros")), QStringList{"b|10.0|real"});
        EXPECT_EQ(sel(QStringLiteral("SELECT precio, otro FROM v_alias")), QStringList{});
        // The UPDATE fires tr_upd and logs 3.0. The INSERT into other fires tr_otra and logs
        // max(price), 10.0. Both triggers had to follow the rename.
        EjecutarSentencia(q, QStringLiteral("UPDATE items SET price = 3 WHERE id = 1"));
        EjecutarSentencia(q, QStringLiteral("INSERT INTO other VALUES (1, 99)"));
        EXPECT_EQ(sel(QStringLiteral("SELECT x FROM log")), (QStringList{"3.0", "10.0"}));
        EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_precio'")),
                  QStringList{"CREATE INDEX ix_precio ON items(price)"});
        // The CHECK the field list cannot express stays when nothing but the name changed.
        EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'items' AND sql LIKE '%CHECK%'")),
                  QStringList{c.soloRenombre && !c.vistaRota ? "1" : "0"});
        // The broken view would make a table rename fail too, so this check runs only without it.
        if (!c.vistaRota) {
            // Nothing left broken: renaming the table works afterwards.
            EjecutarSentencia(q, QStringLiteral("ALTER TABLE items RENAME TO articulos"));
            EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM v_caros")), QStringList{"1"});
        }
        // Disconnecting and removing the file lets the next case's abrir start from an empty file.
        conn.disconnect();
        QFile::remove(path);
    }
}

// ReescribirReferencias swaps old column names for new ones in a trigger or view text. deLaTabla
// says the text is a trigger of the table itself, where NEW, OLD, UPDATE OF and unqualified names
// refer to it.
TEST(ReescribirReferencias, NamesOfTheTableRenamedOthersLeftAlone) {
    const ListaCampos antes = {campo("id", "INTEGER"), campo("precio", "REAL")};
    ListaCampos despues = antes;
    despues[1].caption = QStringLiteral("new price");
    // Only precio is renamed, to "new price", which needs quoting wherever it is written.
    const PlanReconstruccion plan = ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("items"), antes, despues);
    struct Caso {
        const char *antes, *despues;
        bool deLaTabla;
    };
    const Caso casos[] = {
        {"CREATE TRIGGER tr AFTER UPDATE OF precio ON items BEGIN INSERT INTO log VALUES (new.precio, OLD.\"precio\"); "
         "UPDATE items SET precio = precio + 1 WHERE main.items.precio < 0; END",
         "CREATE TRIGGER tr AFTER UPDATE OF \"new price\" ON items BEGIN INSERT INTO log VALUES (new.\"new price\", "
         "OLD.\"new price\"); UPDATE items SET \"new price\" = \"new price\" + 1 WHERE main.items.\"new price\" < 0; END",
         true},
        // Aliases of the table are followed; another table's column and an alias the
        // view gives are not.
        {"CREATE VIEW v AS SELECT i.precio AS precio, o.precio FROM items i JOIN other AS o ON o.id = i.id",
         "CREATE VIEW v AS SELECT i.\"new price\" AS precio, o.precio FROM items i JOIN other AS o ON o.id = i.id", false},
        // A view named like the column keeps its name; strings, functions and
        // collations are not names of the column.
        {"CREATE VIEW precio(precio) AS SELECT 'precio', precio(1), precio COLLATE precio FROM items",
         "CREATE VIEW precio(precio) AS SELECT 'precio', precio(1), \"new price\" COLLATE precio FROM items", false},
        // NEW and OLD belong to the table only in its own triggers.
        {"CREATE TRIGGER t2 AFTER INSERT ON other BEGIN SELECT new.precio FROM items; END",
         "CREATE TRIGGER t2 AFTER INSERT ON other BEGIN SELECT new.precio FROM items; END", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ReescribirReferencias(QString::fromUtf8(c.antes), plan, c.deLaTabla), QString::fromUtf8(c.despues))
            << c.antes;
    // With an Agregar plan and no renames, the text comes back unchanged.
    const PlanReconstruccion nada = ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("items"), antes, antes);
    EXPECT_EQ(ReescribirReferencias(QStringLiteral("CREATE VIEW v AS SELECT precio FROM items"), nada, false),
              QStringLiteral("CREATE VIEW v AS SELECT precio FROM items"));
}

TEST_F(Reconstruccion, RenamingAParentKeyRenamesItInTheChildTables) {
    // Foreign keys are off (SQLite's default), so nothing else would notice.
    const std::initializer_list<const char *> esquemaInicial = {
        "CREATE TABLE padre(id INTEGER PRIMARY KEY, codigo TEXT NOT NULL UNIQUE, nota TEXT)",
        "CREATE TABLE hijo(pid TEXT REFERENCES padre(codigo))", "INSERT INTO padre VALUES (1, 'a', 'x')",
        "INSERT INTO hijo VALUES ('a')"};
    // The same rename runs once through EjecutarRenombre and once as a rebuild, by also changing
    // the type.
    for (const bool soloRenombre : {true, false}) {
        SCOPED_TRACE(soloRenombre ? "rename alone" : "rename with another change");
        abrir(esquemaInicial);
        const ListaCampos antes = cargar(QStringLiteral("padre"));
        ListaCampos despues = antes;
        despues[1].caption = QStringLiteral("code");
        if (!soloRenombre)
            despues[1].cells[CeldaTipo] = QStringLiteral("VARCHAR(10)");
        const PlanReconstruccion plan = ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("padre"), antes, despues);
        const ResultadoReconstruccion r = soloRenombre ? EjecutarRenombre(conn, q, plan) : EjecutarReconstruccion(conn, q, plan);
        ASSERT_TRUE(r.hecho) << r.error.toStdString();
        // The child's REFERENCES clause follows the new parent column name in both paths.
        EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'hijo'")),
                  QStringList{"CREATE TABLE hijo(pid TEXT REFERENCES padre(code))"});
        EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = ON"));
        EjecutarSentencia(q, QStringLiteral("INSERT INTO hijo VALUES ('a')"));
        // With foreign keys now on, a second child row 'a' goes in, so the renamed column still
        // acts as its parent key: two rows.
        EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM hijo")), QStringList{"2"});
        conn.disconnect();
        QFile::remove(path);
    }

    // When SQLite cannot rename it (a view elsewhere is broken), the rebuild would leave
    // the child without its parent column: refused, naming the child.
    abrir(esquemaInicial);
    // The broken view makes SQLite refuse the rename, so only the rebuild is left, and it would
    // leave hijo pointing at codigo.
    crearBase(path, {"CREATE TABLE gone(z)", "CREATE VIEW roto AS SELECT z FROM gone", "DROP TABLE gone"});
    const QStringList esquemaAntes = sel(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
    ListaCampos despues = cargar(QStringLiteral("padre"));
    despues[1].caption = QStringLiteral("code");
    ResultadoReconstruccion r = EjecutarReconstruccion(
        conn, q, ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("padre"), cargar(QStringLiteral("padre")), despues));
    EXPECT_FALSE(r.hecho);
    EXPECT_EQ(r.error, QStringLiteral("A renamed column of table \"padre\" is the parent key of the foreign keys of table "
                                      "\"hijo\", and SQLite could not rename it where they name it. Rebuilding the "
                                      "table would leave them without their parent column, so it was not changed."));
    // The refusal changed nothing in the schema.
    EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")), esquemaAntes);
    limpio();

    // Dropping the parent column is checked though foreign keys are off.
    r = borrar(QStringLiteral("padre"), 1);
    // Row 1 is codigo, the parent column. The rebuild reports SQLite's mismatch and leaves
    // foreign_keys at 0, as it found it.
    EXPECT_FALSE(r.hecho);
    EXPECT_EQ(r.error, QStringLiteral("foreign key mismatch - \"hijo\" referencing \"padre\"; the table was not changed."));
    EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")), esquemaAntes);
    EXPECT_EQ(conn.integerPragma(QStringLiteral("foreign_keys")), 0);
    limpio();
}

TEST_F(Reconstruccion, EveryTriggerAndViewOfTheSchemaIsChecked) {
    abrir({"CREATE TABLE parent(id INTEGER PRIMARY KEY, note TEXT, n INTEGER)", "CREATE TABLE other(x)",
           "CREATE TABLE log(y)",
           "CREATE TRIGGER lee_nota AFTER INSERT ON other BEGIN INSERT INTO log SELECT note FROM parent; END",
           "CREATE TRIGGER lee_n AFTER INSERT ON other BEGIN INSERT INTO log SELECT n FROM parent; END",
           "CREATE TRIGGER borra AFTER DELETE ON other BEGIN INSERT INTO log SELECT parent.note FROM parent; END",
           "CREATE VIEW vista AS SELECT id FROM parent",
           "CREATE TRIGGER en_vez INSTEAD OF INSERT ON vista BEGIN UPDATE parent SET note = 'v'; END",
           // Broken before the change: not the rebuild's doing, so not named.
           "CREATE TRIGGER ya_roto AFTER UPDATE ON log BEGIN SELECT nada FROM parent; END"});
    // Row 1 is note. Triggers of other tables and of the view that read note are named, each with
    // SQLite's message; lee_n reads n and is not.
    const ResultadoReconstruccion r = borrar(QStringLiteral("parent"), 1);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(r.noConservados, (QStringList{"Trigger lee_nota (still there, but it fails): no such column: note",
                                            "Trigger borra (still there, but it fails): no such column: parent.note",
                                            "Trigger en_vez (still there, but it fails): no such column: note"}));
    // They are still there, as the message says; the one that works still works.
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")), QStringList{"5"});
    // Dropping lee_nota leaves lee_n as the only trigger on INSERT into other, so the log gets
    // just n, 7.
    EjecutarSentencia(q, QStringLiteral("DROP TRIGGER lee_nota"));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO parent(n) VALUES (7)"));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO other VALUES (1)"));
    EXPECT_EQ(sel(QStringLiteral("SELECT y FROM log")), QStringList{"7"});
    limpio();
}

TEST_F(Reconstruccion, TheAutoincrementCounterSurvives) {
    // t's counter stands at 5 with max(id) at 3. vacia's stands at 1 with no rows at all.
    abrir({"CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
           "INSERT INTO t(a) VALUES ('1'), ('2'), ('3'), ('4'), ('5')", "DELETE FROM t WHERE id >= 4",
           "CREATE TABLE vacia(id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)", "INSERT INTO vacia(a) VALUES ('x')",
           "DELETE FROM vacia"});
    for (const char *tabla : {"t", "vacia"}) {
        const ResultadoReconstruccion r = agregar(QString::fromLatin1(tabla), campo("b", "TEXT"));
        ASSERT_TRUE(r.hecho) << r.error.toStdString();
    }
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t(a) VALUES ('nuevo')"));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO vacia(a) VALUES ('nuevo')"));
    // 6 and 2 show that the counters survived the rebuild. Without them SQLite would have given
    // the next free values, 4 and 1.
    EXPECT_EQ(sel(QStringLiteral("SELECT max(id) FROM t")), QStringList{"6"});
    EXPECT_EQ(sel(QStringLiteral("SELECT id FROM vacia")), QStringList{"2"});
    // One sqlite_sequence row for t: the rebuild did not leave a second.
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM main.sqlite_sequence WHERE name = 't'")), QStringList{"1"});
    // The temporary copy made no sequence table that would hide the database's own.
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), QStringList{"0"});
}

TEST_F(Reconstruccion, LoadedDefaultsKeepTheirKindAlsoInUntouchedColumns) {
    abrir({"CREATE TABLE t(k INTEGER, n INTEGER DEFAULT 5, r REAL DEFAULT -1.5, z TEXT DEFAULT NULL, "
           "s TEXT DEFAULT 'abc', e TEXT DEFAULT (upper('x')), c TEXT DEFAULT CURRENT_DATE, nn TEXT NOT NULL)"});
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("extra", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    // dflt_value keeps each default's text as it was declared: a number, NULL, a quoted string, an
    // expression without its parentheses, CURRENT_DATE.
    EXPECT_EQ(sel(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('t')")),
              (QStringList{"k|<null>", "n|5", "r|-1.5", "z|NULL", "s|'abc'", "e|upper('x')", "c|CURRENT_DATE",
                           "nn|<null>", "extra|<null>"}));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t(k, nn) VALUES (1, 'v')"));
    // Inserting only k and nn runs every default: integer 5, a real, a true NULL, 'abc',
    // upper('x') evaluated to X, and today's date.
    EXPECT_EQ(sel(QStringLiteral("SELECT typeof(n), n, typeof(r), typeof(z), s, e, c = date('now') FROM t")),
              QStringList{"integer|5|real|null|abc|X|1"});
}

TEST_F(Reconstruccion, OddTableAndColumnNames) {
    abrir({"CREATE TABLE [my \"odd' table] (\"a b\" TEXT, \"it's\" INTEGER, \"[x]\" TEXT)",
           "INSERT INTO [my \"odd' table] VALUES ('uno', 1, 'p'), ('dos', 2, 'q')",
           "CREATE INDEX [ix a b] ON [my \"odd' table](\"a b\")"});
    const QString t = QStringLiteral("my \"odd' table");
    // The new column's default 'z' fills the two existing rows.
    ResultadoReconstruccion r = agregar(t, campo("new col", "TEXT", "z"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    // Row 0 "a b" becomes b "c] d. The index [ix a b] follows, with the name double-quoted and its
    // quote doubled.
    r = editar(t, 0, campo("b \"c] d", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_TRUE(r.noConservados.isEmpty()) << r.noConservados.join(QLatin1Char('\n')).toStdString();
    // After the add and rename, row 2 is "[x]", so the rows keep the renamed column, it's and new
    // col.
    r = borrar(t, 2);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM [my \"odd' table]")), (QStringList{"uno|1|z", "dos|2|z"}));
    EXPECT_EQ(sel(QStringLiteral("SELECT name FROM pragma_table_info('my \"odd'' table')")),
              (QStringList{"b \"c] d", "it's", "new col"}));
    EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix a b'")),
              QStringList{"CREATE INDEX [ix a b] ON [my \"odd' table](\"b \"\"c] d\")"});
    limpio();

    // A rename alone, to a keyword, through ALTER TABLE.
    const ListaCampos antes = cargar(t);
    // Row 1 is it's. Renaming it to the keyword select is a rename alone, done through ALTER
    // TABLE.
    ListaCampos despues = antes;
    despues[1].caption = QStringLiteral("select");
    const PlanReconstruccion plan = ArmarPlanReconstruccion(CambioCampos::Editar, t, antes, despues);
    ASSERT_TRUE(plan.soloRenombre);
    r = EjecutarRenombre(conn, q, plan);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT \"select\" FROM [my \"odd' table]")), (QStringList{"1", "2"}));
    limpio();
}

TEST_F(Reconstruccion, HostileDeclaredTypesComeBackAsTheyWere) {
    // Each type as SQLite records it must survive a rebuild: no column gained, no
    // constraint or collation made out of a type's text, no value converted.
    abrir({"CREATE TABLE t(a \"TEXT, injected INTEGER DEFAULT 666\", b \"TEXT COLLATE NOCASE UNIQUE\", "
           "c 'str type', d VARCHAR (30), e DOUBLE   PRECISION, f [br type], g \"q\"\"x\", h INT(10,   2), "
           "i NUMERIC(+1, -2), j \"\", k, l \"INTEGER PRIMARY KEY\", m \"TEXT) , z (INT\", n \"a\nb\", "
           "o `REAL CHECK (o > 0)`, p REAL, q DATETIME)",
           "INSERT INTO t VALUES ('1', 'Abc', 3, 4, 5.5, x'06', 7, 8, 9, 10, 11, 12, 13, 14, -15, 16, '2020-01-01')"});
    // xinfo records each column's name, declared type, NOT NULL, primary key and hidden flag.
    const QString xinfo = QStringLiteral("SELECT cid, name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo('t')");
    const QString tipos = QStringLiteral("SELECT typeof(a), typeof(b), typeof(c), typeof(d), typeof(e), typeof(f), "
                                         "typeof(g), typeof(h), typeof(i), typeof(j), typeof(k), typeof(l), "
                                         "typeof(m), typeof(n), typeof(o), typeof(p), typeof(q) FROM t");
    // Both snapshots are taken before any change. Each rebuild must reproduce them exactly.
    const QStringList columnas = sel(xinfo);
    const QStringList valores = sel(tipos);
    ASSERT_EQ(columnas.size(), 17);

    ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("r", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    // The added column is cid 17. Every earlier row is identical, so no extra column appeared and
    // no type changed.
    EXPECT_EQ(sel(xinfo), columnas + QStringList{"17|r|TEXT|0|0|0"});
    EXPECT_EQ(sel(tipos), valores);
    // Row 17 is the added r. Dropping it gives back the original column list and value kinds.
    r = borrar(QStringLiteral("t"), 17);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(xinfo), columnas);
    EXPECT_EQ(sel(tipos), valores);
    // No UNIQUE or NOCASE came out of b's type, no CHECK out of o's.
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t(b, o) VALUES ('ABC', -1), ('abc', -2)"));
    // Two rows went in with b 'ABC' and 'abc' and o negative. Only one b equals 'abc', so b
    // compares as binary with no UNIQUE, and o has no CHECK.
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM t WHERE b = 'abc'")), QStringList{"1"});
    limpio();
}

TEST(PartesNoExpresables, WhatAFieldListCannotHold) {
    struct Caso {
        const char *sql;
        QStringList partes;
    };
    // Words inside quoted names, strings, comments or parenthesised defaults do not count, and
    // neither do single-column UNIQUE and composite PRIMARY KEY. A UNIQUE over several columns
    // does count. The last case gives the order of the list: CHECK, foreign keys, COLLATE, WITHOUT
    // ROWID, STRICT.
    const Caso casos[] = {
        {"CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT NOT NULL DEFAULT 'x' UNIQUE, c NUMERIC(10,2))", {}},
        {"CREATE TABLE t(a, b, PRIMARY KEY(a, b), UNIQUE(b))", {}},
        {"CREATE TABLE t(\"check\" TEXT, [references] TEXT, `collate` INT, d DEFAULT 'CHECK (x)')", {}},
        {"CREATE TABLE t(e TEXT DEFAULT ('a' COLLATE NOCASE), generated INT, strict INT) -- CHECK", {}},
        {"CREATE TABLE t(a INT CHECK (a > 0))", {"CHECK constraints"}},
        {"CREATE TABLE t(a INT, CONSTRAINT c CHECK(a <> 1))", {"CHECK constraints"}},
        {"CREATE TABLE t(a INT REFERENCES p(id))", {"foreign keys (FOREIGN KEY / REFERENCES)"}},
        {"CREATE TABLE t(a INT, FOREIGN KEY(a) REFERENCES p)", {"foreign keys (FOREIGN KEY / REFERENCES)"}},
        {"CREATE TABLE t(a TEXT COLLATE NOCASE)", {"COLLATE clauses"}},
        {"CREATE TABLE t(a, b, UNIQUE (a, b))", {"UNIQUE constraints over several columns"}},
        {"CREATE TABLE t(a PRIMARY KEY ON CONFLICT REPLACE)", {"conflict clauses (ON CONFLICT)"}},
        {"CREATE TABLE t(a, b GENERATED ALWAYS AS (a * 2))", {"generated columns"}},
        {"CREATE TABLE t(a, b AS (a * 2) STORED)", {"generated columns"}},
        {"CREATE TABLE t(a TEXT PRIMARY KEY) WITHOUT ROWID", {"WITHOUT ROWID"}},
        {"CREATE TABLE t(a INTEGER) STRICT", {"STRICT"}},
        {"CREATE VIRTUAL TABLE t USING fts5(a, b)",
         {"the virtual table itself (CREATE VIRTUAL TABLE … USING …): it would become a plain table"}},
        {"CREATE TABLE t(a INT CHECK(a>0) REFERENCES p COLLATE BINARY, b) WITHOUT ROWID, STRICT",
         {"CHECK constraints", "foreign keys (FOREIGN KEY / REFERENCES)", "COLLATE clauses", "WITHOUT ROWID", "STRICT"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(PartesNoExpresables(QString::fromUtf8(c.sql)), c.partes) << c.sql;
    // Each lost part is on its own CR-ended line, indented four blanks.
    EXPECT_EQ(PreguntaPartesPerdidas(QStringLiteral("t"), {QStringLiteral("STRICT")}),
              QStringLiteral("Table \"t\" has parts its field list cannot express. Changing a field rebuilds the table "
                             "from the field list, so these would be lost:\r    STRICT\rRebuild the table anyway?"));
}

TEST(ReescribirIndice, RenamedColumnsFollowDroppedOnesLeaveTheIndexOut) {
    const ListaCampos antes = {campo("a", "TEXT"), campo("b", "TEXT"), campo("desc", "TEXT")};
    ListaCampos renombrada = antes;
    // Column a becomes "new a", which must be quoted.
    renombrada[0] = campo("new a", "TEXT");
    const PlanReconstruccion ren = ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("t"), antes, renombrada);
    struct Caso {
        const char *antes, *despues;
    };
    // Names match regardless of case (A DESC), and bracketed, quoted and t.-qualified forms are
    // rewritten. The index named "a", the collation a, the string 'a' and the comment are not.
    const Caso casos[] = {
        {"CREATE INDEX i ON t(a)", "CREATE INDEX i ON t(\"new a\")"},
        {"CREATE INDEX i ON t (b, A DESC)", "CREATE INDEX i ON t (b, \"new a\" DESC)"},
        {"CREATE INDEX \"a\" ON [t]([a] COLLATE a, \"b\")", "CREATE INDEX \"a\" ON [t](\"new a\" COLLATE a, \"b\")"},
        {"CREATE INDEX i ON t(lower(a), b) WHERE a IS NOT NULL AND 'a' <> t.a",
         "CREATE INDEX i ON t(lower(\"new a\"), b) WHERE \"new a\" IS NOT NULL AND 'a' <> t.\"new a\""},
        {"CREATE INDEX i ON t(b) -- a", "CREATE INDEX i ON t(b) -- a"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ReescribirIndice(QString::fromUtf8(c.antes), ren), QString::fromUtf8(c.despues)) << c.antes;

    const PlanReconstruccion sinDesc = ArmarPlanReconstruccion(CambioCampos::Borrar, QStringLiteral("t"), antes,
                                                               {antes.at(0), antes.at(1)});
    QString motivo;
    // The DESC keyword is not the dropped column desc, so the index comes back unchanged.
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(a DESC, b)"), sinDesc, &motivo),
              QStringLiteral("CREATE INDEX i ON t(a DESC, b)"));
    // An index that names a dropped column, in its column list or its WHERE, comes back empty.
    // motivo is optional and, when given, gets the reason.
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(b, \"desc\")"), sinDesc, &motivo), QString());
    EXPECT_EQ(motivo, QStringLiteral("names the dropped column desc"));
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(a) WHERE \"desc\" > 0"), sinDesc), QString());
}
