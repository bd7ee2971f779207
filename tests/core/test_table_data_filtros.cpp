// The table data set read with filters and a sort: which rows come and in what order,
// the row limit after the filter, an edit under a filter, a read the watcher stops, a
// failing read again that keeps the rows, and values over the length limit under a filter.
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TableDataFiltrosTest : public ::testing::Test {
protected:
    void crear(std::initializer_list<const char *> statements) {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.connect();
    }
    void abrir(const FiltrosTabla &f, int limite = 0) {
        td.close();
        td.setTableName(QStringLiteral("t"));
        td.setMaxRecords(limite);
        td.setFiltros(f);
        td.open();
    }
    // The first column of every row held, joined by ",".
    QString primeros() {
        QStringList r;
        for (int i = 0; i < td.recordCount(); ++i)
            r.append(td.cellAt(i, 0).toString());
        return r.join(QLatin1Char(','));
    }
    static FiltrosTabla filtro(const char *col, const char *texto) {
        FiltrosTabla f;
        f.columnas[QString::fromUtf8(col)] = QString::fromUtf8(texto);
        return f;
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    TableData td{conn};
};

} // namespace

TEST_F(TableDataFiltrosTest, FiltersSortAndLimitShapeTheRead) {
    crear({"CREATE TABLE t(name TEXT, qty INTEGER)", "CREATE INDEX t_qty ON t(qty)",
           "INSERT INTO t VALUES('pear', 3), ('apple', 7), ('Plum', 5), (NULL, 7), ('fig', NULL), ('grape', 9)"});
    abrir(filtro("name", "p"));
    EXPECT_EQ(primeros(), QStringLiteral("pear,apple,Plum,grape"));
    EXPECT_TRUE(td.selectSql().contains(QStringLiteral("WHERE instr(lower(\"name\"), ?1) > 0")));
    EXPECT_FALSE(td.selectSql().contains(QStringLiteral("'p'"))); // bound, never spliced

    // The limit takes the first rows of the sorted, filtered table.
    FiltrosTabla f = filtro("qty", ">=5");
    f.columnaOrden = QStringLiteral("qty");
    f.orden = OrdenFiltro::Descendente;
    abrir(f, 2);
    EXPECT_EQ(primeros(), QStringLiteral("grape,")); // 9, then the later of the two 7s (NULL name)
    f.orden = OrdenFiltro::Ascendente;
    abrir(f, 3);
    EXPECT_EQ(primeros(), QStringLiteral("Plum,apple,")); // 5, 7, 7 in row-key order

    // The all-columns filter, and a table read with nothing set reads as it always did.
    FiltrosTabla todas;
    todas.todas = QStringLiteral("7");
    abrir(todas);
    EXPECT_EQ(primeros(), QStringLiteral("apple,"));
    abrir(FiltrosTabla());
    EXPECT_EQ(td.selectSql(), QStringLiteral("SELECT *, rowid AS rowid FROM \"t\""));
    EXPECT_EQ(td.recordCount(), 6);

    // A malformed filter reads nothing and says why.
    td.close();
    td.setFiltros(filtro("qty", "5.."));
    EXPECT_TRUE(errorDe([&] { td.open(); }).startsWith(QStringLiteral("qty: A range needs")));
    EXPECT_FALSE(td.active());
}

TEST_F(TableDataFiltrosTest, AnEditUnderAFilterAddressesItsRowAndStaysUntilTheNextRead) {
    crear({"CREATE TABLE t(name TEXT, qty INTEGER)",
           "INSERT INTO t VALUES('pear', 3), ('apple', 7), ('plum', 5), ('kiwi', 7)"});
    FiltrosTabla f = filtro("qty", "=7");
    f.columnaOrden = QStringLiteral("name");
    f.orden = OrdenFiltro::Ascendente;
    abrir(f);
    ASSERT_EQ(primeros(), QStringLiteral("apple,kiwi"));
    td.moveTo(1);
    td.edit();
    td.setFieldText(1, QStringLiteral("1"));
    td.post();
    // The row no longer matches; it stays in view with what the table now holds.
    EXPECT_EQ(primeros(), QStringLiteral("apple,kiwi"));
    EXPECT_EQ(td.cellAt(1, 1).toString(), QStringLiteral("1"));
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name, qty FROM t ORDER BY rowid")),
              (QStringList{"pear|3", "apple|7", "plum|5", "kiwi|1"}));
    // A delete under the filter removes that row only.
    td.moveTo(0);
    td.deleteRow();
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM t ORDER BY rowid")),
              (QStringList{"pear", "plum", "kiwi"}));
    // An insert under the filter is written whole, whatever the filter says.
    td.append();
    td.setFieldText(0, QStringLiteral("lime"));
    td.setFieldText(1, QStringLiteral("2"));
    td.post();
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t WHERE name = 'lime' AND qty = 2")),
              QStringList{QStringLiteral("1")});
    // The next read applies the filter again, and a changed row is posted before it.
    ASSERT_EQ(primeros(), QStringLiteral("kiwi,lime"));
    td.moveTo(1);
    td.edit();
    td.setFieldText(1, QStringLiteral("7"));
    td.releer();
    EXPECT_EQ(primeros(), QStringLiteral("lime"));
    EXPECT_EQ(td.state(), TableData::State::Browsing);
}

TEST_F(TableDataFiltrosTest, TheWatcherStopsAScanAndKeepsTheRowsFound) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
           "INSERT INTO t SELECT i, CASE WHEN i <= 3 THEN 'needle ' || i ELSE 'hay ' || i END FROM n"});
    int llamadas = 0;
    td.msAntesDeAtender = 0;
    td.mientrasLee = [&] { return ++llamadas >= 3; };
    abrir(filtro("note", "needle"));
    // The three matches are near the start; the scan of the rest stopped.
    EXPECT_TRUE(td.lecturaInterrumpida());
    EXPECT_EQ(llamadas, 3);
    EXPECT_EQ(td.recordCount(), 3);
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    // The connection is free afterwards: its next statements run.
    td.mientrasLee = [] { return false; };
    abrir(filtro("note", "needle"));
    EXPECT_FALSE(td.lecturaInterrumpida());
    EXPECT_EQ(td.recordCount(), 3);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("200000")});
}

// A scan the window watches shows what it has found at each turn, before it ends: the
// views hear of the rows as added at the end, in order, each once; the rows shown can be
// edited like any others afterwards.
TEST_F(TableDataFiltrosTest, RowsFoundAreShownWhileTheScanGoesOn) {
    crear({"CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
           "INSERT INTO t SELECT i, CASE WHEN i % 1000 = 0 THEN 'needle ' || i ELSE 'hay ' || i END FROM n"});
    struct Oyente : TableDataListener {
        std::vector<std::pair<int, int>> agregadas;
        int resets = 0;
        void rowsAppending(int a, int b) override { agregadas.push_back({a, b}); }
        void tableReset() override { ++resets; }
    } oyente;
    td.addListener(&oyente);
    std::vector<int> vistas; // the rows the views held at each turn
    td.msAntesDeAtender = 0;
    td.mientrasLee = [&] {
        vistas.push_back(td.state() == TableData::State::Closed ? 0 : td.recordCount());
        return false;
    };
    abrir(filtro("note", "needle"));
    ASSERT_EQ(td.recordCount(), 300);
    EXPECT_FALSE(td.lecturaInterrumpida());
    // Rows were on view before the read ended, and never fewer than at the turn before.
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(), [](int n) { return n > 0 && n < 300; }));
    EXPECT_TRUE(std::is_sorted(vistas.begin(), vistas.end()));
    // One reset when the first rows came; after it, the additions follow each other to the last row.
    EXPECT_EQ(oyente.resets, 1);
    ASSERT_FALSE(oyente.agregadas.empty());
    int siguiente = oyente.agregadas.front().first;
    EXPECT_GT(siguiente, 0);
    for (const auto &[a, b] : oyente.agregadas) {
        EXPECT_EQ(a, siguiente);
        EXPECT_GE(b, a);
        siguiente = b + 1;
    }
    EXPECT_EQ(siguiente, 300);
    EXPECT_EQ(td.cellAt(0, 0).toString(), QStringLiteral("1000"));
    EXPECT_EQ(td.cellAt(299, 0).toString(), QStringLiteral("300000"));
    td.last();
    td.edit();
    td.setFieldText(1, QStringLiteral("found"));
    td.post();
    EXPECT_EQ(filas(path, QStringLiteral("SELECT note FROM t WHERE id = 300000")), QStringList{QStringLiteral("found")});
    td.removeListener(&oyente);
}

TEST_F(TableDataFiltrosTest, AFailingReadAgainKeepsTheRows) {
    crear({"CREATE TABLE t(name TEXT)", "INSERT INTO t VALUES('a'), ('b')"});
    abrir(filtro("name", "a"));
    ASSERT_EQ(primeros(), QStringLiteral("a"));
    td.setFiltros(filtro("name", "/(/"));
    EXPECT_TRUE(errorDe([&] { td.releer(); }).startsWith(QStringLiteral("name: Invalid regular expression")));
    EXPECT_EQ(primeros(), QStringLiteral("a"));
    EXPECT_EQ(td.keyName(), QStringLiteral("rowid"));
    td.edit();
    td.setFieldText(0, QStringLiteral("A"));
    td.post();
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM t ORDER BY rowid")), (QStringList{"A", "b"}));
}

TEST_F(TableDataFiltrosTest, LargeValuesUnderAFilterAreCutAndTheReadGoesOn) {
    // The sort is answered by the index: a sort of its own would have to hold each row
    // whole, large values and all, and the read then reads rows whole.
    crear({"CREATE TABLE t(k INTEGER, v TEXT)", "CREATE INDEX t_k ON t(k)",
           "INSERT INTO t VALUES(1, 'small'), (2, 'x'), (3, 'small too'), (4, 'tiny')",
           "UPDATE t SET v = 'big ' || hex(zeroblob(600000)) WHERE k = 2"}); // 1.2 MB of text
    FiltrosTabla f = filtro("k", "<=3");
    f.columnaOrden = QStringLiteral("k");
    f.orden = OrdenFiltro::Descendente;
    abrir(f);
    ASSERT_EQ(primeros(), QStringLiteral("3,2,1"));
    EXPECT_TRUE(td.esParcial(1, 1));
    EXPECT_FALSE(td.esParcial(0, 1));
    EXPECT_EQ(td.cellAt(2, 1).toString(), QStringLiteral("small"));
}
