// SQL completion on text with a cursor mark: what is offered first for aliases with and
// without AS, quoted names, CTEs, subqueries, a cursor in a literal or comment, several
// statements, keywords used as names and the foreign-key join; and the schema cache:
// refreshed after the program's own DDL, no statement run for a completion.
#include "common/Completado.h"
#include "common/EsquemaCache.h"
#include "data/SqliteConnection.h"
#include "data/TramosSQL.h"
#include "support/TestUtil.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

class CompletadoSQL : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("c.db"));
        crearBase(path, {
            "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, \"e mail\" TEXT, \"order\" INT)",
            "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), total REAL,"
            " placed TEXT)",
            "CREATE TABLE \"Line Items\"(order_id INTEGER REFERENCES orders, qty INT, \"select\" TEXT)",
            "CREATE TABLE tags(k TEXT PRIMARY KEY, v) WITHOUT ROWID",
            "CREATE VIEW big_orders AS SELECT id, total AS amount FROM orders WHERE total > 100",
        });
        conn.setDatabase(path);
        conn.connect();
        exec("CREATE TEMP TABLE scratch(x)");
        cache.cargar();
    }
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(conn.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // The text with "|" as the cursor.
    Completado en(const QString &conCursor, const OpcionesCompletado &op = {}) {
        const int cursor = int(conCursor.indexOf(QLatin1Char('|')));
        QString texto = conCursor;
        texto.remove(cursor, 1);
        return completarSQL(texto, cursor, cache, op);
    }
    QString primeros(const QString &conCursor, int cuantos, const OpcionesCompletado &op = {}) {
        return en(conCursor, op).items.mid(0, cuantos).join(QLatin1Char(','));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    EsquemaCache cache{conn};
};

TEST_F(CompletadoSQL, TablaDeCasos) {
    struct Caso {
        const char *sql;
        const char *esperado; // the first items, joined by ","
    };
    const Caso casos[] = {
        // Tables and views after FROM / JOIN / INTO / UPDATE / TABLE, main's, then temp's.
        {"SELECT * FROM |", "\"Line Items\",big_orders,customers,orders,tags,sqlite_master,temp.scratch"},
        {"SELECT * FROM orders o JOIN cu|", "customers"},
        {"DELETE FROM o|", "orders"},
        {"INSERT INTO t|", "tags,temp.scratch"},
        {"UPDATE |", "\"Line Items\",big_orders"},
        {"DROP TABLE IF EXISTS ta|", "tags"},
        {"SELECT * FROM orders, cus|", "customers"},
        {"SELECT * FROM temp.|", "scratch,sqlite_temp_master"},
        // Matching ignores case and quotes; names that need them are inserted quoted.
        {"SELECT * FROM CUS|", "customers"},
        {"SELECT * FROM li|", "\"Line Items\""},
        {"SELECT * FROM \"Li|", "\"Line Items\""},
        {"SELECT * FROM \"cu|", "\"customers\""},
        // Aliases with and without AS, and the table's own name; rowid when there is one.
        {"SELECT * FROM orders o JOIN customers AS c ON c.id = o.customer_id WHERE c.|",
         "id,name,\"e mail\",\"order\",rowid"},
        {"SELECT o.| FROM orders o", "id,customer_id,total,placed,rowid"},
        {"SELECT orders.| FROM orders", "id,customer_id,total,placed,rowid"},
        {"SELECT customers.na|", "name"},
        {"SELECT t.| FROM tags t", "k,v"},
        {"SELECT v.| FROM big_orders AS v", "id,amount"},
        {"SELECT li.| FROM \"Line Items\" li", "order_id,qty,\"select\",rowid"},
        {"SELECT \"my alias\".| FROM orders \"my alias\"", "id,customer_id"},
        // A keyword used as a name is quoted; the keyword itself follows in the user's case.
        {"SELECT ord| FROM customers", "\"order\",order"},
        {"SELECT c.\"or| FROM customers c", "\"order\""},
        {"SELECT c.\"or|\nFROM customers c WHERE \"e mail\" IS NULL", "\"order\""},
        {"SELECT \"Line| Items\".qty FROM \"Line Items\"", "\"Line Items\""},
        {"SELECT li.sel| FROM \"Line Items\" li", "\"select\""},
        // Columns in scope come first, then keywords, functions, tables.
        {"SELECT tot| FROM orders", "total"},
        {"SELECT * FROM orders WHERE pla|", "placed"},
        {"UPDATE orders SET tot|", "total"},
        {"SELECT * FROM orders WHERE placed IS NU|", "NULL,NULLS"},
        {"sel|", "select"},
        {"INSERT INTO orders (|", "id,customer_id,total,placed"},
        {"INSERT INTO orders (id, |", "id,customer_id,total,placed"},
        // CTEs: with and without a column list, offered as tables and through aliases.
        {"WITH recent(oid, amt) AS (SELECT id, total FROM orders) SELECT r.| FROM recent r", "oid,amt"},
        {"WITH big AS (SELECT id, total AS t, o.placed FROM orders o) SELECT * FROM |", "big,\"Line Items\""},
        {"WITH big AS (SELECT id, total AS t, o.placed FROM orders o) SELECT b.| FROM big b", "id,t,placed"},
        {"WITH a AS (SELECT * FROM tags) SELECT x.| FROM a x", "k,v"},
        // Subqueries: a subquery in FROM by its result columns, a correlated one sees outside.
        {"SELECT s.| FROM (SELECT name, count(*) AS n FROM customers GROUP BY name) s", "name,n"},
        {"SELECT * FROM customers c WHERE EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = c.|)", "id,name"},
        {"SELECT * FROM customers WHERE id IN (SELECT customer_id FROM orders WHERE to|)", "total"},
        {"SELECT a.id FROM orders a UNION SELECT b.| FROM customers b", "id,name,\"e mail\""},
        // Several statements: only the cursor's counts.
        {"SELECT * FROM customers c; SELECT c.| FROM orders c", "id,customer_id"},
        {"SELECT 1; SELECT * FROM orders WHERE tot|", "total"},
        {"SELECT c.| FROM orders c; SELECT * FROM customers c", "id,customer_id"},
        // The foreign-key join first, both ways, to the declared or the primary key.
        {"SELECT * FROM orders o JOIN customers c ON |", "o.customer_id = c.id"},
        {"SELECT * FROM customers JOIN orders ON |", "orders.customer_id = customers.id"},
        {"SELECT * FROM \"Line Items\" AS li JOIN orders o ON |", "li.order_id = o.id"},
        {"SELECT * FROM customers c JOIN tags t ON |", "id,name"},
        // Triggers: NEW and OLD name the trigger's table.
        {"CREATE TRIGGER tr AFTER INSERT ON orders BEGIN UPDATE customers SET name = new.|; END", "id,customer_id"},
        {"CREATE INDEX ix ON cu|", "customers"},
    };
    for (const Caso &c : casos) {
        const QString esperado = QString::fromUtf8(c.esperado);
        EXPECT_EQ(primeros(QString::fromUtf8(c.sql), int(esperado.count(QLatin1Char(','))) + 1).toStdString(),
                  esperado.toStdString())
            << c.sql;
    }
}

TEST_F(CompletadoSQL, NadaEnLiteralesNiComentarios) {
    const char *casos[] = {
        "SELECT 'abc|' FROM orders",
        "SELECT 'it''s o.|' FROM orders o",
        "SELECT 'abc|",
        "SELECT * FROM orders -- o.|",
        "SELECT * FROM orders o -- FROM |\n",
        "SELECT /* FROM | */ 1",
        "SELECT /* FROM |",
        "SELECT X'ab|' FROM orders",
        "SELECT 12|",
        "SELECT :pa|",
    };
    for (const char *c : casos) {
        const Completado r = en(QString::fromUtf8(c));
        EXPECT_EQ(r.contexto, ContextoCompletado::Ninguno) << c;
        EXPECT_TRUE(r.items.isEmpty()) << c;
    }
    // Just past a literal or comment the statement goes on.
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM orders /* x */ WHERE tot|"), 1), QStringLiteral("total"));
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM orders -- x\nWHERE tot|"), 1), QStringLiteral("total"));
    EXPECT_EQ(primeros(QStringLiteral("SELECT 'a;b', * FROM orders WHERE tot|"), 1), QStringLiteral("total"));
}

TEST_F(CompletadoSQL, ReemplazoYApertura) {
    // The item replaces what was typed of the name, its opening quote included.
    Completado r = en(QStringLiteral("SELECT * FROM \"Li|"));
    EXPECT_EQ(r.inicio, 14);
    EXPECT_TRUE(r.comillas);
    EXPECT_EQ(r.prefijo, QStringLiteral("Li"));
    r = en(QStringLiteral("SELECT o.cu| FROM orders o"));
    EXPECT_EQ(r.inicio, 9);
    EXPECT_TRUE(r.automatico);
    // The list opens by itself after FROM, after "x.", after ON and from the second
    // character of a word; one character or none elsewhere waits for Ctrl+Space.
    EXPECT_TRUE(en(QStringLiteral("SELECT * FROM |")).automatico);
    EXPECT_TRUE(en(QStringLiteral("SELECT * FROM orders o JOIN customers c ON |")).automatico);
    EXPECT_TRUE(en(QStringLiteral("SELECT to|")).automatico);
    EXPECT_FALSE(en(QStringLiteral("SELECT t|")).automatico);
    EXPECT_FALSE(en(QStringLiteral("SELECT |")).automatico);
    EXPECT_FALSE(en(QStringLiteral("SELECT |")).items.isEmpty()); // but Ctrl+Space has a list
}

// Every name a table can have goes in so that SQLite reads it back as that name.
TEST_F(CompletadoSQL, NombresRarosInsertadosQueFuncionan) {
    exec("CREATE TABLE \"we\"\"ird\"(\"a b\" INT, \"c\"\"d\" INT, \"ñandú\" INT, \"1x\" INT)");
    cache.cargar();
    const QStringList cols = en(QStringLiteral("SELECT w.| FROM \"we\"\"ird\" w")).items;
    ASSERT_GE(cols.size(), 4);
    EXPECT_EQ(cols.mid(0, 4).join(QLatin1Char(',')), QStringLiteral("\"a b\",\"c\"\"d\",ñandú,\"1x\""));
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(cols.mid(0, 4).join(QLatin1Char(',')),
                                                                  en(QStringLiteral("SELECT * FROM we|")).items.value(0));
    EXPECT_EQ(sqlite3_exec(conn.handle(), select.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << select.toStdString();
    // A quote typed by the user keeps even a plain name quoted.
    EXPECT_EQ(primeros(QStringLiteral("SELECT w.\"ñ| FROM \"we\"\"ird\" w"), 1), QStringLiteral("\"ñandú\""));
}

TEST_F(CompletadoSQL, OpcionesDelEditorDeTriggers) {
    OpcionesCompletado op;
    op.tablaTrigger = QStringLiteral("orders");
    EXPECT_EQ(primeros(QStringLiteral("UPDATE customers SET name = old.|"), 2, op), QStringLiteral("id,customer_id"));
    EXPECT_EQ(primeros(QStringLiteral("DELETE FROM customers WHERE id = NEW.cu|"), 1, op), QStringLiteral("customer_id"));
}

int contarSentencias(unsigned, void *ctx, void *, void *) {
    ++*static_cast<int *>(ctx);
    return 0;
}

TEST_F(CompletadoSQL, CacheRefrescadaTrasDDLSinLecturasPorTecla) {
    int sentencias = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, &contarSentencias, &sentencias);
    const int lecturas = cache.lecturas();
    for (const char *c : {"SELECT * FROM |", "SELECT o.| FROM orders o", "SELECT tot| FROM orders",
                          "SELECT * FROM orders o JOIN customers c ON |"})
        en(QString::fromUtf8(c));
    EXPECT_EQ(sentencias, 0);
    EXPECT_EQ(cache.lecturas(), lecturas);
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);

    // The program's own DDL, whoever runs it, makes the next question read the names again.
    exec("CREATE TABLE nueva(a, b)");
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM nu|"), 1), QStringLiteral("nueva"));
    exec("ALTER TABLE nueva ADD COLUMN c");
    EXPECT_EQ(primeros(QStringLiteral("SELECT n.| FROM nueva n"), 3), QStringLiteral("a,b,c"));
    exec("ALTER TABLE nueva RENAME TO vieja");
    EXPECT_TRUE(en(QStringLiteral("SELECT * FROM nu|")).items.isEmpty());
    // A rolled-back CREATE goes with its transaction.
    exec("BEGIN");
    exec("CREATE TABLE efimera(x)");
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM ef|"), 1), QStringLiteral("efimera"));
    exec("ROLLBACK");
    EXPECT_TRUE(en(QStringLiteral("SELECT * FROM ef|")).items.isEmpty());
    // Attached databases' tables are offered through their schema name.
    crearBase(tmp.file(QStringLiteral("aux.db")), {"CREATE TABLE lejana(z)"});
    const QString attach = QStringLiteral("ATTACH '%1' AS aux").arg(tmp.file(QStringLiteral("aux.db")));
    exec(attach.toUtf8().constData());
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM le|"), 1), QStringLiteral("aux.lejana"));
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM aux.|"), 1), QStringLiteral("lejana"));
    // Closed: nothing known, nothing read.
    cache.vaciar();
    conn.disconnect();
    EXPECT_TRUE(en(QStringLiteral("SELECT * FROM |")).items.isEmpty());
}

TEST_F(CompletadoSQL, EsquemaGrandeLeidoPorTablaUnaVez) {
    exec("BEGIN");
    for (int i = 0; i < EsquemaCache::kTablasLecturaCompleta + 100; ++i)
        exec(QStringLiteral("CREATE TABLE t%1(a%1, b%1)").arg(i).toUtf8().constData());
    exec("COMMIT");
    const int antes = cache.lecturas();
    cache.cargar();
    const int tras = cache.lecturas();
    EXPECT_LE(tras - antes, 4); // the schemas, each schema's names, the functions: no table read yet
    EXPECT_EQ(primeros(QStringLiteral("SELECT x.| FROM t7 x"), 2), QStringLiteral("a7,b7"));
    const int unaTabla = cache.lecturas();
    EXPECT_GT(unaTabla, tras);
    EXPECT_EQ(primeros(QStringLiteral("SELECT x.b| FROM t7 x"), 1), QStringLiteral("b7"));
    EXPECT_EQ(cache.lecturas(), unaTabla);
    // The list holds the first names; typing more reaches the rest.
    EXPECT_LT(en(QStringLiteral("SELECT * FROM |")).items.size(), 300);
    EXPECT_EQ(primeros(QStringLiteral("SELECT * FROM t29|"), 2), QStringLiteral("t29,t290"));
}

} // namespace

namespace {

// The statement around a cursor, as the scanner finds it: a ";" in a literal, a comment
// or a trigger body ends nothing; the position just past a ";" starts the next statement.
TEST(SentenciaEn, Limites) {
    struct Caso {
        const char *sql; // "|" is the cursor
        const char *sentencia;
    };
    const Caso casos[] = {
        {"SELECT 1;| SELECT 2", " SELECT 2"},
        {"SELECT 1|; SELECT 2", "SELECT 1;"},
        {"SELECT ';'|; SELECT 2", "SELECT ';';"},
        {"SELECT 1 -- ;\n|, 2; SELECT 3", "SELECT 1 -- ;\n, 2;"},
        {"SELECT 1; /* ; */ SELECT |2", " /* ; */ SELECT 2"},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; |SELECT 1; END; SELECT 3",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; SELECT 1; END;"},
        {"SELECT 1; CREATE TABLE c(x); SELECT |", " SELECT "},
        {"|", ""},
    };
    for (const Caso &c : casos) {
        QString sql = QString::fromUtf8(c.sql);
        const int cursor = int(sql.indexOf(QLatin1Char('|')));
        sql.remove(cursor, 1);
        const RangoSentencia r = sentenciaEn(sql, cursor);
        EXPECT_EQ(sql.mid(r.inicio, r.fin - r.inicio).toStdString(), std::string(c.sentencia)) << c.sql;
    }
}

} // namespace
