// Structure reads on real databases: the CREATE text lookup, row counts, indexes in
// reversed pragma order, the Unique and Autoincrement rules, triggers, and the round
// trip that the table rebuild depends on: a field list loaded from a table, rebuilt with
// ArmarCreateTable under another name, gives SQLite the same columns.
#include "common/Estructura.h"
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

class Estructura : public ::testing::Test {
protected:
    // Must run first in each test: conn and q have no database until here. crearBase writes the
    // schema to the file before conn opens it, so the structure reads below see every object the
    // test declared.
    void abrir(std::initializer_list<const char *> sql) {
        path = tmp.file(QStringLiteral("e.db"));
        crearBase(path, sql);
        conn.setDatabase(path);
        conn.connect();
    }

    // The structure the main window loads on a click: indexes first, then the fields.
    ListaCampos campos(const QString &tabla) {
        // CargarCampos takes the index records that CargarIndices has just filled. indices is a
        // member shared across calls, so loading the fields of one table without reloading its
        // indexes would pass along those of the table read before.
        CargarIndices(q, tabla, indices);
        return CargarCampos(conn, tabla, indices);
    }

    // Gives one "caption:Autoincrement/Unique" token per field, joined by spaces. For example, a
    // column declared UNIQUE on its own and nothing else reads "a:No/Yes".
    QString flags(const QString &tabla) {
        QStringList out;
        for (const FilaCampo &f : campos(tabla))
            out << f.caption + QLatin1Char(':') + f.cell(CeldaAutoincrement) + QLatin1Char('/') + f.cell(CeldaUnique);
        return out.join(QLatin1Char(' '));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // Declared after conn, so conn is constructed before the query that binds to it.
    SqliteQuery q{conn};
    // CargarIndices refills this on each call; a reload replaces the old records rather than
    // adding to them.
    QVector<TIndice> indices;
};

// Joins the caption and each cell with '|'. Index x on t(c, a) becomes "x|c,a", and an empty cell
// leaves an empty slot, as in "id|INTEGER||No|No|No|No".
QStringList textos(const QVector<FilaCampo> &filas) {
    QStringList out;
    for (const FilaCampo &f : filas) out << (QStringList{f.caption} + f.cells).join(QLatin1Char('|'));
    return out;
}

} // namespace

TEST_F(Estructura, CreateTextIsFoundByExactNameAndNamesCannotBreakTheQuery) {
    // The name it's holds a quote, so the lookup has to pass the name as data and not paste it
    // into the query text.
    abrir({"CREATE TABLE clientes(a)", "CREATE TABLE [it's] (b)", "CREATE VIEW v AS SELECT a FROM clientes"});
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("clientes")), QStringLiteral("CREATE TABLE clientes(a)"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("Clientes")), QString()); // case counts
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("it's")), QStringLiteral("CREATE TABLE [it's] (b)"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("v"), QStringLiteral("view")), QStringLiteral("CREATE VIEW v AS SELECT a FROM clientes"));
    // A name shaped like an injected condition matches nothing: it is compared as a plain name.
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("x' OR '1'='1")), QString());
    // The lookup leaves no query open on q after it returns.
    EXPECT_FALSE(q.active());
}

// A trigger may carry its table's name and a temporary table may shadow a main one: the
// text read is always that of the main database's object of the type asked.
TEST_F(Estructura, CreateTextIsTheMainObjectOfTheTypeAsked) {
    // Trigger t2 has the same name as table t2; the temporary objects created next shadow t2 and w
    // in the temp schema.
    abrir({"CREATE TABLE t2(a CHECK (a > 0))", "CREATE TRIGGER t2 AFTER INSERT ON t2 BEGIN SELECT 1; END",
           "CREATE VIEW w AS SELECT 1"});
    EjecutarSentencia(q, QStringLiteral("CREATE TEMP TABLE t2(z)"));
    EjecutarSentencia(q, QStringLiteral("CREATE TEMP VIEW w AS SELECT 2"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("t2")), QStringLiteral("CREATE TABLE t2(a CHECK (a > 0))"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("t2"), QStringLiteral("trigger")),
              QStringLiteral("CREATE TRIGGER t2 AFTER INSERT ON t2 BEGIN SELECT 1; END"));
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("w"), QStringLiteral("view")), QStringLiteral("CREATE VIEW w AS SELECT 1"));
    // The default type asked is table, and w exists only as a view.
    EXPECT_EQ(ObtenerSQLCreacion(q, QStringLiteral("w")), QString()); // not a table
}

TEST_F(Estructura, RowCountOfAnyTableName) {
    // "a]b" cannot be written inside square brackets, so the count must quote the name in a way
    // that survives a ']'.
    abrir({"CREATE TABLE [my table](a)", "INSERT INTO [my table] VALUES(1),(2),(3)", "CREATE TABLE \"a]b\"(x)",
           "INSERT INTO \"a]b\" VALUES(1)"});
    EXPECT_EQ(ContarRegistros(q, QStringLiteral("my table")), 3);
    EXPECT_EQ(ContarRegistros(q, QStringLiteral("a]b")), 1);
    // A missing table is not counted as zero: it throws AppError carrying SQLite's own message
    // text.
    try {
        ContarRegistros(q, QStringLiteral("gone"));
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.texto(), QStringLiteral("no such table: gone"));
    }
}

TEST_F(Estructura, IndexesComeInReversedPragmaOrderWithTheirColumns) {
    abrir({"CREATE TABLE t(a, b UNIQUE, c)", "CREATE INDEX x ON t(c, a)", "CREATE INDEX y ON t(a)",
           "CREATE INDEX \"odd]name\" ON t(b)"});
    QStringList pragma = filas(path, QStringLiteral("SELECT name FROM pragma_index_list('t')"));
    std::reverse(pragma.begin(), pragma.end());
    const QVector<FilaCampo> filasIndices = CargarIndices(q, QStringLiteral("t"), indices);
    QStringList nombres;
    for (const FilaCampo &f : filasIndices) nombres << f.caption;
    EXPECT_EQ(nombres, pragma);
    // A multi-column index lists its columns in index order (c before a), not table order.
    EXPECT_TRUE(textos(filasIndices).contains(QStringLiteral("x|c,a")));
    EXPECT_TRUE(textos(filasIndices).contains(QStringLiteral("odd]name|b")));
    // Four records: x, y and "odd]name", plus the automatic index made for the UNIQUE on b.
    ASSERT_EQ(indices.size(), 4);
    ASSERT_NE(BuscarIndice(indices, QStringLiteral("y")), nullptr);
    EXPECT_EQ(BuscarIndice(indices, QStringLiteral("y"))->Campos, QStringLiteral("a"));
    EXPECT_EQ(BuscarIndice(indices, QStringLiteral("y"))->Origen, QStringLiteral("c"));
    // The Origen values match SQLite's index-list origin: "c" for CREATE INDEX and "u" for a
    // UNIQUE constraint.
    EXPECT_EQ(BuscarIndice(indices, QStringLiteral("sqlite_autoindex_t_1"))->Origen, QStringLiteral("u"));

    // A reload replaces the records.
    crearBase(path, {"DROP INDEX x", "DROP INDEX y"});
    CargarIndices(q, QStringLiteral("t"), indices);
    // Only "odd]name" and the automatic index remain.
    EXPECT_EQ(indices.size(), 2);
    EXPECT_EQ(BuscarIndice(indices, QStringLiteral("x")), nullptr);
}

TEST_F(Estructura, UniqueOnlyForASingleColumnUniqueConstraint) {
    // Only a and d get Yes. UNIQUE(D) names d in another case and still counts. UNIQUE(b, c) spans
    // two columns. The plain index on e, the unique index on f and the key on g are not UNIQUE
    // constraints.
    abrir({"CREATE TABLE t(a UNIQUE, b, c, d, e, f, g PRIMARY KEY, UNIQUE(b, c), UNIQUE(D))",
           "CREATE INDEX plain_e ON t(e)", "CREATE UNIQUE INDEX uniq_f ON t(f)", "CREATE TABLE sin(x, y)"});
    EXPECT_EQ(flags(QStringLiteral("t")),
              QStringLiteral("a:No/Yes b:No/No c:No/No d:No/Yes e:No/No f:No/No g:No/No"));
    EXPECT_EQ(flags(QStringLiteral("sin")), QStringLiteral("x:No/No y:No/No"));
    // A table with no indexes gives an empty list, not an error.
    EXPECT_TRUE(CargarIndices(q, QStringLiteral("sin"), indices).isEmpty());
}

TEST_F(Estructura, AutoincrementOnlyForTheDeclaredRowidKey) {
    // The word autoincrement also appears in a default string and in a trigger body; neither may
    // set the flag. Only the column declared with it does.
    abrir({"CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, i INTEGER, nota TEXT DEFAULT 'autoincrement')",
           "CREATE TABLE k(id INTEGER PRIMARY KEY, i)",
           "CREATE TABLE uno(x INTEGER)",
           "CREATE TRIGGER tr AFTER INSERT ON uno BEGIN SELECT 'AUTOINCREMENT'; END",
           "CREATE TABLE [q t](\"my id\" integer primary key autoincrement)"});
    EXPECT_EQ(flags(QStringLiteral("t")), QStringLiteral("id:Yes/No i:No/No nota:No/No"));
    // INTEGER PRIMARY KEY without AUTOINCREMENT is still No.
    EXPECT_EQ(flags(QStringLiteral("k")), QStringLiteral("id:No/No i:No/No"));
    EXPECT_EQ(flags(QStringLiteral("uno")), QStringLiteral("x:No/No"));
    // The rule holds for a quoted column name in lower case, inside a table name with a space.
    EXPECT_EQ(flags(QStringLiteral("q t")), QStringLiteral("my id:Yes/No"));
    EXPECT_TRUE(TablaConAutoincrement(conn, QStringLiteral("t")));
    EXPECT_FALSE(TablaConAutoincrement(conn, QStringLiteral("uno")));
    // A missing table answers false rather than throwing.
    EXPECT_FALSE(EsCampoAutoincrement(conn, QStringLiteral("nada"), QStringLiteral("id")));
}

TEST_F(Estructura, FieldCellsFromTableInfo) {
    // Defaults come in every form SQLite accepts: a string, a keyword in either case, a number,
    // NULL, a parenthesized expression, a double-quoted word, and none at all.
    abrir({"CREATE TABLE t(id INTEGER NOT NULL, s TEXT DEFAULT 'abc', d DATE DEFAULT CURRENT_DATE, n INT DEFAULT 5,"
           " z DEFAULT NULL, e TEXT DEFAULT (upper('x')), q DEFAULT \"dq\", l DEFAULT current_time,"
           " a INT, b TEXT, PRIMARY KEY(a, b))"});
    // Each default is the text SQLite reports, keeping its quotes. The third cell is No only for
    // id, declared NOT NULL. The next is Yes for both columns of the composite key a, b.
    const QStringList esperado = {
        "id|INTEGER||No|No|No|No",        "s|TEXT|'abc'|Yes|No|No|No",     "d|DATE|CURRENT_DATE|Yes|No|No|No",
        "n|INT|5|Yes|No|No|No",           "z||NULL|Yes|No|No|No",          "e|TEXT|upper('x')|Yes|No|No|No",
        "q||\"dq\"|Yes|No|No|No",         "l||current_time|Yes|No|No|No",  "a|INT||Yes|Yes|No|No",
        "b|TEXT||Yes|Yes|No|No",
    };
    const ListaCampos leidos = campos(QStringLiteral("t"));
    EXPECT_EQ(textos(leidos), esperado);
    // Every loaded row carries its default as reported, also the empty one.
    for (const FilaCampo &f : leidos) {
        EXPECT_TRUE(f.conDefaultCargado) << f.caption.toStdString();
        EXPECT_EQ(f.defaultCargado, f.cell(CeldaDefault));
    }
}

TEST_F(Estructura, TriggersOfTheTableOnly) {
    // The trigger lookup must match a table name holding a quote, and must leave out the trigger
    // on otra.
    abrir({"CREATE TABLE [it's](a)", "CREATE TABLE otra(a)",
           "CREATE TRIGGER t1 AFTER INSERT ON [it's] BEGIN SELECT 1; END",
           "CREATE TRIGGER t2 AFTER INSERT ON otra BEGIN SELECT 2; END"});
    EXPECT_EQ(textos(CargarTriggers(q, QStringLiteral("it's"))),
              QStringList{"t1|CREATE TRIGGER t1 AFTER INSERT ON [it's] BEGIN SELECT 1; END"});
    // An unknown table gives an empty list.
    EXPECT_TRUE(CargarTriggers(q, QStringLiteral("nada")).isEmpty());
}

TEST_F(Estructura, StatementsRunThroughTheHelperQuery) {
    abrir({"CREATE TABLE t(a)"});
    EjecutarSentencia(q, QStringLiteral("INSERT INTO t VALUES(1)"));
    EXPECT_EQ(filas(path, QStringLiteral("SELECT a FROM t")), QStringList{"1"});
    // A failing statement surfaces as AppError.
    EXPECT_THROW(EjecutarSentencia(q, QStringLiteral("INSERT INTO nada VALUES(1)")), AppError);
}

// Load, rebuild under another name, compare what SQLite reports for both tables: the
// same columns and the same default texts (a double-quoted default comes back as the
// string literal SQLite read it as).
TEST_F(Estructura, LoadedTablesRebuildToTheSameColumns) {
    // The five tables cover autoincrement, composite keys, names needing quotes, signed, blob and
    // large-number defaults, expression defaults, and an extra index.
    abrir({"CREATE TABLE clientes(id INTEGER PRIMARY KEY AUTOINCREMENT, nombre VARCHAR(50) NOT NULL UNIQUE,"
           " alta TEXT DEFAULT CURRENT_DATE, estado INTEGER NOT NULL DEFAULT 1, saldo NUMERIC(10,2) DEFAULT 0.0,"
           " nota TEXT DEFAULT 'n/a', cita TEXT DEFAULT 'it''s', creado DATETIME DEFAULT (datetime('now')),"
           " borrado INTEGER DEFAULT NULL, ts TEXT DEFAULT CURRENT_TIMESTAMP, hora TEXT DEFAULT current_time)",
           "CREATE TABLE lineas(pedido INTEGER NOT NULL, item INTEGER NOT NULL, cantidad NUMERIC(10, 2) DEFAULT -1,"
           " PRIMARY KEY (pedido, item))",
           "CREATE TABLE [my table](\"first name\" TEXT, \"order\" INTEGER DEFAULT 5, \"a\"\"b\" TEXT,"
           " \"[x]\" TEXT UNIQUE, \"select\" BLOB, sin_tipo, \"año\" TEXT DEFAULT 'ñ', \"key\" REAL NOT NULL DEFAULT 2.5)",
           "CREATE TABLE \"odd]name\"(k TEXT PRIMARY KEY, v REAL NOT NULL DEFAULT 1.5, b BLOB DEFAULT x'00ff',"
           " neg INTEGER DEFAULT -7, plus INTEGER DEFAULT +3, big INTEGER DEFAULT 9223372036854775807)",
           "CREATE TABLE [it's](a INTEGER UNIQUE, b TEXT, c TEXT DEFAULT ('x' || 'y'), d DEFAULT \"dq\")",
           "CREATE INDEX it_b ON [it's](b)"});

    const QStringList tablas = {"clientes", "lineas", "my table", "odd]name", "it's"};
    for (const QString &tabla : tablas) {
        SCOPED_TRACE(tabla.toStdString());
        const ListaCampos original = campos(tabla);
        const QString copia = tabla + QStringLiteral(" copia");
        // The copy's name adds " copia", so the rebuilt SQL must quote names with spaces, brackets
        // and quotes correctly.
        const QString sql = ArmarCreateTable(copia, false, original);
        // On failure the generated SQL is printed to show which quoting broke.
        ASSERT_NO_THROW(EjecutarSentencia(q, sql)) << sql.toStdString();

        // Reads name, type, not-null flag, default text and key membership through the helper.
        // LiteralSQL turns the table name into a string literal, so names like it's work. pk <> 0
        // reduces the key position to a 0/1 flag.
        auto info = [this](const QString &t) {
            return filas(path,
                         QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk <> 0 FROM pragma_table_info(") +
                             LiteralSQL(t) + QLatin1Char(')'));
        };
        QStringList esperado = info(tabla);
        // Only column d of it's matches. Its row "d||0|\"dq\"|0" is expected back as
        // "d||0|'dq'|0".
        for (QString &f : esperado) // SQLite's own reading of a double-quoted default
            f.replace(QLatin1String("|\"dq\"|"), QLatin1String("|'dq'|"));
        EXPECT_EQ(info(copia), esperado);

        // The rebuilt table loads back into the same field list (flags included).
        ListaCampos esperadoCampos = original;
        // The same substitution is applied to the loaded field list, so the default cell of d
        // expects 'dq'.
        for (FilaCampo &f : esperadoCampos)
            if (f.cells[CeldaDefault] == QLatin1String("\"dq\""))
                f.cells[CeldaDefault] = QStringLiteral("'dq'");
        // The comparison goes through textos, which covers the caption and every cell.
        EXPECT_EQ(textos(campos(copia)), textos(esperadoCampos));
    }
}
