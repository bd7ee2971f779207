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

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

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
    void abrir(std::initializer_list<const char *> sql) {
        path = tmp.file(QStringLiteral("r.db"));
        crearBase(path, sql);
        conn.setDatabase(path);
        conn.connect();
    }
    // The field list as the main window loads it on a click.
    ListaCampos cargar(const QString &tabla) {
        QVector<TIndice> indices;
        CargarIndices(q, tabla, indices);
        return CargarCampos(conn, tabla, indices);
    }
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
        despues[i].cargarDefault(antes.at(i).defaultCargado);
        return EjecutarReconstruccion(conn, q, ArmarPlanReconstruccion(CambioCampos::Editar, tabla, antes, despues));
    }
    ResultadoReconstruccion borrar(const QString &tabla, int i) {
        const ListaCampos antes = cargar(tabla);
        ListaCampos despues = antes;
        despues.removeAt(i);
        return EjecutarReconstruccion(conn, q, ArmarPlanReconstruccion(CambioCampos::Borrar, tabla, antes, despues));
    }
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
        return sel(QStringLiteral("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master WHERE "
                                  "tbl_name = ") +
                   comillasSimples(tabla) + QStringLiteral(" ORDER BY type, name"))
            .join(QLatin1Char('\n'));
    }
    // Nothing left of a rebuild: no transaction, no temporary table.
    void limpio() {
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
    const QString create = QStringLiteral("CREATE TEMPORARY TABLE [QWERTYUIOP_clientes] (");

    ListaCampos conNuevo = antes;
    conNuevo.append(campo("alta", "DATE"));
    QStringList s = SentenciasReconstruccion(
        ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("clientes"), antes, conNuevo, QStringLiteral("QWERTYUIOP")));
    ASSERT_EQ(s.size(), 6);
    EXPECT_TRUE(s.at(0).startsWith(create));
    EXPECT_TRUE(s.at(0).contains(QStringLiteral("alta DATE")));
    EXPECT_EQ(s.at(3).mid(s.at(3).indexOf(QLatin1Char('('))), s.at(0).mid(s.at(0).indexOf(QLatin1Char('('))));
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
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO QWERTYUIOP_clientes(id,apellido) SELECT id,nombre FROM clientes"));
    EXPECT_EQ(s.at(4), QStringLiteral("INSERT INTO clientes(id,apellido) SELECT id,apellido FROM QWERTYUIOP_clientes"));
    EXPECT_EQ(pe.renombradas.value(QStringLiteral("nombre")), QStringLiteral("apellido"));

    const PlanReconstruccion pb = ArmarPlanReconstruccion(CambioCampos::Borrar, QStringLiteral("clientes"), antes,
                                                          {antes.at(0)}, QStringLiteral("QWERTYUIOP"));
    s = SentenciasReconstruccion(pb);
    EXPECT_EQ(s.at(1), QStringLiteral("INSERT INTO QWERTYUIOP_clientes SELECT id FROM clientes"));
    EXPECT_EQ(s.at(4), QStringLiteral("INSERT INTO clientes SELECT id FROM QWERTYUIOP_clientes"));
    EXPECT_EQ(pb.borradas, QStringList{"nombre"});

    // Names that are not ordinary identifiers are quoted everywhere.
    const ListaCampos raros = {campo("a b", "TEXT"), campo("q\"t", "TEXT"), campo("[x]", "TEXT")};
    ListaCampos rarosNuevo = raros;
    rarosNuevo[0] = campo("order", "TEXT");
    s = SentenciasReconstruccion(ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("my \"t]"), raros,
                                                         rarosNuevo, QStringLiteral("ABCDEFGHIJ")));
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
    ResultadoReconstruccion r = EjecutarReconstruccion(
        conn, q, ArmarPlanReconstruccion(CambioCampos::Agregar, QStringLiteral("t"), antes, despues),
        [&](const QString &sql) {
            mostrado = sql;
            EXPECT_TRUE(sqlite3_get_autocommit(conn.handle()));
        });
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("CREATE TEMPORARY TABLE [")));
    EXPECT_EQ(sel(QStringLiteral("SELECT id, nombre, n, extra, typeof(extra) FROM t")),
              (QStringList{"1|ana|10||text", "2|bob|20||text", "3|<null>|<null>||text"}));

    // A renamed column keeps its values.
    r = editar(QStringLiteral("t"), 1, campo("apodo", "VARCHAR(20)"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT id, apodo, n FROM t")), (QStringList{"1|ana|10", "2|bob|20", "3|<null>|<null>"}));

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
    unico.cells[CeldaUnique] = QStringLiteral("Yes");
    const ResultadoReconstruccion r = editar(QStringLiteral("t"), 0, unico);
    EXPECT_FALSE(r.hecho);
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
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("b", "TEXT"));
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    EXPECT_FALSE(r.hecho);
    EXPECT_EQ(r.error, QStringLiteral("database is locked"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("t")), QStringLiteral("CREATE TABLE t(a)"));
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM t")), QStringList{"1"});
    limpio();
}

TEST_F(Reconstruccion, AnOpenTransactionOfTheUserIsNeitherUsedNorRolledBack) {
    abrir({"CREATE TABLE t(a)", "INSERT INTO t VALUES (1)"});
    EjecutarSentencia(q, QStringLiteral("BEGIN"));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t VALUES (2)"));
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("b", "TEXT"));
    EXPECT_FALSE(r.hecho);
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
    EXPECT_EQ(despues.section(QLatin1Char('\n'), 0, 3), antes.section(QLatin1Char('\n'), 0, 3)); // the indexes
    EXPECT_TRUE(despues.contains(QStringLiteral("trigger tr_ins")));
    EXPECT_TRUE(despues.contains(QStringLiteral("trigger tr_upd")));

    // Renaming a: the indexes on it follow; the trigger that reads new.a no longer works.
    r = editar(QStringLiteral("t"), 1, campo("alfa", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    despues = esquema(QStringLiteral("t"));
    EXPECT_TRUE(despues.contains(QStringLiteral("index i_a: CREATE INDEX i_a ON t(alfa)")));
    EXPECT_TRUE(despues.contains(QStringLiteral("index i_ab: CREATE UNIQUE INDEX i_ab ON t(alfa DESC, b COLLATE NOCASE)")));
    EXPECT_FALSE(despues.contains(QStringLiteral("tr_ins")));
    EXPECT_EQ(r.noConservados, QStringList{"Trigger tr_ins: no such column: new.a"});

    // Dropping c: its partial index and the UPDATE OF c trigger go, and are named.
    r = borrar(QStringLiteral("t"), 3);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(r.noConservados,
              (QStringList{"Index i_c: names the dropped column c", "Trigger tr_upd: no such column: c"}));
    despues = esquema(QStringLiteral("t"));
    for (const char *i : {"i_a", "i_ab", "i_expr"})
        EXPECT_TRUE(despues.contains(QStringLiteral("index %1:").arg(QLatin1String(i)))) << i;
    EXPECT_EQ(MensajeNoConservados(QStringLiteral("t"), r.noConservados),
              QStringLiteral("Table \"t\" was changed, but these could not be kept:\rIndex i_c: names the dropped "
                             "column c\rTrigger tr_upd: no such column: c"));
    EXPECT_EQ(sel(QStringLiteral("SELECT id, alfa, b FROM t")), QStringList{"1|x|y"});
    limpio();
}

TEST_F(Reconstruccion, AViewThatStopsWorkingIsNamed) {
    abrir({"CREATE TABLE t(a, b)", "CREATE VIEW v AS SELECT b FROM t", "CREATE VIEW w AS SELECT a FROM t"});
    const ResultadoReconstruccion r = borrar(QStringLiteral("t"), 1);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(r.noConservados, QStringList{"View v (still there, but it fails): no such column: b"});
}

TEST_F(Reconstruccion, ForeignKeysOnLoseNoChildRowsAndAreCheckedBeforeTheCommit) {
    abrir({"CREATE TABLE padre(id INTEGER PRIMARY KEY, nombre TEXT)",
           "CREATE TABLE hijo(id INTEGER PRIMARY KEY, padre_id INTEGER REFERENCES padre(id) ON DELETE CASCADE)",
           "INSERT INTO padre VALUES (1, 'a'), (2, 'b')", "INSERT INTO hijo VALUES (10, 1), (11, 2), (12, 2)"});
    EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = ON"));

    const ResultadoReconstruccion r = agregar(QStringLiteral("padre"), campo("extra", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM hijo")), QStringList{"3"});
    EXPECT_EQ(conn.integerPragma(QStringLiteral("foreign_keys")), 1);

    // Renaming the key the children refer to would break them: rolled back, told why.
    const ResultadoReconstruccion roto = editar(QStringLiteral("padre"), 0, campo("clave", "INTEGER"));
    EXPECT_FALSE(roto.hecho);
    EXPECT_EQ(roto.error, QStringLiteral("foreign key mismatch - \"hijo\" referencing \"padre\""));
    EXPECT_EQ(sel(QStringLiteral("SELECT name FROM pragma_table_info('padre')")), (QStringList{"id", "nombre", "extra"}));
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
    EXPECT_EQ(huerfano.error, QStringLiteral("FOREIGN KEY constraint failed; the table was not changed.\rRow 1 of "
                                             "table \"c2\" has no parent row in table \"p2\"."));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("p2")),
              QStringLiteral("CREATE TABLE p2(id TEXT PRIMARY KEY COLLATE NOCASE, x)"));
    limpio();
    crearBase(path, {"DELETE FROM c2 WHERE pid = 'A'"});
    const ResultadoReconstruccion conHuerfanoViejo = agregar(QStringLiteral("p2"), campo("y", "TEXT"));
    EXPECT_TRUE(conHuerfanoViejo.hecho) << conHuerfanoViejo.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM c2")), QStringList{"2"});
    limpio();
}

TEST_F(Reconstruccion, TheAutoincrementCounterSurvives) {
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
    EXPECT_EQ(sel(QStringLiteral("SELECT max(id) FROM t")), QStringList{"6"});
    EXPECT_EQ(sel(QStringLiteral("SELECT id FROM vacia")), QStringList{"2"});
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM main.sqlite_sequence WHERE name = 't'")), QStringList{"1"});
    // The temporary copy made no sequence table that would hide the database's own.
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), QStringList{"0"});
}

TEST_F(Reconstruccion, LoadedDefaultsKeepTheirKindAlsoInUntouchedColumns) {
    abrir({"CREATE TABLE t(k INTEGER, n INTEGER DEFAULT 5, r REAL DEFAULT -1.5, z TEXT DEFAULT NULL, "
           "s TEXT DEFAULT 'abc', e TEXT DEFAULT (upper('x')), c TEXT DEFAULT CURRENT_DATE, nn TEXT NOT NULL)"});
    const ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("extra", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('t')")),
              (QStringList{"k|<null>", "n|5", "r|-1.5", "z|NULL", "s|'abc'", "e|upper('x')", "c|CURRENT_DATE",
                           "nn|<null>", "extra|<null>"}));
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t(k, nn) VALUES (1, 'v')"));
    EXPECT_EQ(sel(QStringLiteral("SELECT typeof(n), n, typeof(r), typeof(z), s, e, c = date('now') FROM t")),
              QStringList{"integer|5|real|null|abc|X|1"});
}

TEST_F(Reconstruccion, OddTableAndColumnNames) {
    abrir({"CREATE TABLE [my \"odd' table] (\"a b\" TEXT, \"it's\" INTEGER, \"[x]\" TEXT)",
           "INSERT INTO [my \"odd' table] VALUES ('uno', 1, 'p'), ('dos', 2, 'q')",
           "CREATE INDEX [ix a b] ON [my \"odd' table](\"a b\")"});
    const QString t = QStringLiteral("my \"odd' table");
    ResultadoReconstruccion r = agregar(t, campo("new col", "TEXT", "z"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    r = editar(t, 0, campo("b \"c] d", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_TRUE(r.noConservados.isEmpty()) << r.noConservados.join(QLatin1Char('\n')).toStdString();
    r = borrar(t, 2);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(QStringLiteral("SELECT * FROM [my \"odd' table]")), (QStringList{"uno|1|z", "dos|2|z"}));
    EXPECT_EQ(sel(QStringLiteral("SELECT name FROM pragma_table_info('my \"odd'' table')")),
              (QStringList{"b \"c] d", "it's", "new col"}));
    EXPECT_EQ(sel(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix a b'")),
              QStringList{"CREATE INDEX [ix a b] ON [my \"odd' table](\"b \"\"c] d\")"});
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
    const QString xinfo = QStringLiteral("SELECT cid, name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo('t')");
    const QString tipos = QStringLiteral("SELECT typeof(a), typeof(b), typeof(c), typeof(d), typeof(e), typeof(f), "
                                         "typeof(g), typeof(h), typeof(i), typeof(j), typeof(k), typeof(l), "
                                         "typeof(m), typeof(n), typeof(o), typeof(p), typeof(q) FROM t");
    const QStringList columnas = sel(xinfo);
    const QStringList valores = sel(tipos);
    ASSERT_EQ(columnas.size(), 17);

    ResultadoReconstruccion r = agregar(QStringLiteral("t"), campo("r", "TEXT"));
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(xinfo), columnas + QStringList{"17|r|TEXT|0|0|0"});
    EXPECT_EQ(sel(tipos), valores);
    r = borrar(QStringLiteral("t"), 17);
    ASSERT_TRUE(r.hecho) << r.error.toStdString();
    EXPECT_EQ(sel(xinfo), columnas);
    EXPECT_EQ(sel(tipos), valores);
    // No UNIQUE or NOCASE came out of b's type, no CHECK out of o's.
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t(b, o) VALUES ('ABC', -1), ('abc', -2)"));
    EXPECT_EQ(sel(QStringLiteral("SELECT count(*) FROM t WHERE b = 'abc'")), QStringList{"1"});
    limpio();
}

TEST(PartesNoExpresables, WhatAFieldListCannotHold) {
    struct Caso {
        const char *sql;
        QStringList partes;
    };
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
    EXPECT_EQ(PreguntaPartesPerdidas(QStringLiteral("t"), {QStringLiteral("STRICT")}),
              QStringLiteral("Table \"t\" has parts its field list cannot express. Changing a field rebuilds the table "
                             "from the field list, so these would be lost:\r    STRICT\rRebuild the table anyway?"));
}

TEST(ReescribirIndice, RenamedColumnsFollowDroppedOnesLeaveTheIndexOut) {
    const ListaCampos antes = {campo("a", "TEXT"), campo("b", "TEXT"), campo("desc", "TEXT")};
    ListaCampos renombrada = antes;
    renombrada[0] = campo("new a", "TEXT");
    const PlanReconstruccion ren = ArmarPlanReconstruccion(CambioCampos::Editar, QStringLiteral("t"), antes, renombrada);
    struct Caso {
        const char *antes, *despues;
    };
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
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(a DESC, b)"), sinDesc, &motivo),
              QStringLiteral("CREATE INDEX i ON t(a DESC, b)"));
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(b, \"desc\")"), sinDesc, &motivo), QString());
    EXPECT_EQ(motivo, QStringLiteral("names the dropped column desc"));
    EXPECT_EQ(ReescribirIndice(QStringLiteral("CREATE INDEX i ON t(a) WHERE \"desc\" > 0"), sinDesc), QString());
}
