// Tables holding values of megabytes: the data set keeps only their start, reads them
// whole only when asked, and never writes the start back in their place. Rows around a
// large value keep their order and content whatever plan SQLite picks for the scan.
#include "data/AppError.h"
#include "data/LecturaValor.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <sqlite3.h>
#include <vector>

namespace {

// 2,000,003 bytes of text ending in "END" and 1,500,000 random bytes.
const char *const kCrear[] = {
    "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, note TEXT, b BLOB, qty INTEGER)",
    "INSERT INTO t VALUES(1, 'one', 'short', x'01', 10)",
    "INSERT INTO t VALUES(2, 'two', NULL, NULL, 20)",
    "INSERT INTO t VALUES(3, 'three', replace(hex(zeroblob(1000000)), '00', 'xy') || 'END', x'02', 30)",
    "INSERT INTO t VALUES(4, 'four', 'n4', NULL, 40)",
    "INSERT INTO t VALUES(5, 'five', 'n5', randomblob(1500000), 50)",
    "INSERT INTO t VALUES(6, 'six', 'n6', NULL, 60)",
};
constexpr int kName = 1, kNote = 2, kBlob = 3, kQty = 4;

class ValoresParciales : public ::testing::Test {
protected:
    void crear(const std::vector<const char *> &statements) {
        path = tmp.file(QStringLiteral("t.db"));
        QStringList s;
        for (const char *st : statements)
            s << QString::fromUtf8(st);
        crearBase(path, s);
        conn.setDatabase(path);
        conn.connect();
    }
    void crear() { crear(std::vector<const char *>(std::begin(kCrear), std::end(kCrear))); }
    void abrir(const QString &table, int limit = 0) {
        td.setTableName(table);
        td.setMaxRecords(limit);
        td.open();
    }
    // The stored value as SQLite gives it, read on a connection of its own.
    QByteArray almacenado(const char *sql) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        QByteArray out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    QByteArray leerEntero(int row, int field) {
        auto lector = td.leerValor(row, field);
        QByteArray out;
        while (lector->leer(out, 300000)) {
        }
        return out;
    }
    QByteArray inicio(int row, int field) {
        const Cell c = td.cellAt(row, field);
        return QByteArray(c.data, c.size);
    }
    std::vector<qint64> claves() {
        std::vector<qint64> out;
        for (int r = 0; r < td.recordCount(); ++r)
            out.push_back(td.keyAt(r));
        return out;
    }
    // The connection is as it was: SQLite's length limit back, no transaction left open.
    void conexionIntacta() {
        EXPECT_EQ(sqlite3_limit(conn.handle(), SQLITE_LIMIT_LENGTH, -1), 1000000000);
        EXPECT_TRUE(sqlite3_get_autocommit(conn.handle()));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    TableData td{conn};
};

} // namespace

TEST_F(ValoresParciales, LargeValuesAreKeptAsTheirStartAndReadWholeOnDemand) {
    crear();
    abrir(QStringLiteral("t"));
    conexionIntacta();
    ASSERT_EQ(td.recordCount(), 6);
    EXPECT_EQ(claves(), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    // The row holding the large text: its other values are whole and typed as stored.
    EXPECT_EQ(td.cellAt(2, kName).toString(), QStringLiteral("three"));
    EXPECT_EQ(td.cellAt(2, kQty).type, CellType::Integer);
    EXPECT_EQ(td.cellAt(2, kQty).integer, 30);
    EXPECT_EQ(inicio(2, kBlob), QByteArray("\x02", 1));
    EXPECT_TRUE(td.esParcial(2, kNote));
    EXPECT_EQ(td.cellAt(2, kNote).type, CellType::Text);
    EXPECT_EQ(td.cellAt(2, kNote).size, 65536);
    EXPECT_EQ(td.tamanoValor(2, kNote), 2000003);
    const QByteArray nota = almacenado("SELECT note FROM t WHERE id = 3");
    EXPECT_EQ(inicio(2, kNote), nota.left(65536));
    EXPECT_TRUE(td.esParcial(4, kBlob));
    EXPECT_EQ(td.cellAt(4, kBlob).type, CellType::Blob);
    EXPECT_EQ(td.tamanoValor(4, kBlob), 1500000);
    for (int r = 0; r < 6; ++r)
        for (int f : {kName, kQty})
            EXPECT_FALSE(td.esParcial(r, f)) << r << "," << f;
    EXPECT_FALSE(td.esParcial(0, kNote));

    // Read whole, in pieces, byte for byte as stored.
    EXPECT_EQ(leerEntero(2, kNote), nota);
    EXPECT_EQ(leerEntero(4, kBlob), almacenado("SELECT b FROM t WHERE id = 5"));
    EXPECT_EQ(leerEntero(0, kNote), QByteArray("short"));
    conexionIntacta();
}

TEST_F(ValoresParciales, RowLimitHoldsAcrossALargeValue) {
    crear();
    struct Case { int limit; std::vector<qint64> keys; };
    const Case cases[] = {{2, {1, 2}}, {3, {1, 2, 3}}, {4, {1, 2, 3, 4}}, {5, {1, 2, 3, 4, 5}}, {0, {1, 2, 3, 4, 5, 6}}};
    for (const Case &c : cases) {
        td.close();
        abrir(QStringLiteral("t"), c.limit);
        EXPECT_EQ(claves(), c.keys) << c.limit;
        conexionIntacta();
    }
}

TEST_F(ValoresParciales, RowsKeepTheOrderOfTheScanWhenAnIndexCoversTheTable) {
    // Every column is in the UNIQUE index, so SQLite may read the rows in index order:
    // the rows read after a large one must go on in that order, none twice, none lost.
    crear({"CREATE TABLE u(a TEXT, b TEXT, UNIQUE(a, b))", "INSERT INTO u VALUES('m', '1')",
           "INSERT INTO u VALUES('c', '2')", "INSERT INTO u VALUES('x', replace(hex(zeroblob(800000)), '00', 'ab'))",
           "INSERT INTO u VALUES('a', '4')", "INSERT INTO u VALUES('q', replace(hex(zeroblob(900000)), '00', 'cd'))",
           "INSERT INTO u VALUES('b', '6')", "ANALYZE",
           // Rows of the index counted as tiny, so the planner does scan it.
           "UPDATE sqlite_stat1 SET stat = stat || ' sz=1' WHERE idx = 'sqlite_autoindex_u_1'"});
    const QStringList esperado = filas(path, QStringLiteral("SELECT rowid FROM (SELECT *, rowid AS rowid FROM u)"));
    ASSERT_NE(esperado.join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6")); // the scan does follow the index
    abrir(QStringLiteral("u"));
    QStringList vistas;
    for (qint64 k : claves())
        vistas << QString::number(k);
    EXPECT_EQ(vistas.join(QLatin1Char(',')), esperado.join(QLatin1Char(',')));
    int parciales = 0;
    for (int r = 0; r < td.recordCount(); ++r)
        parciales += td.esParcial(r, 1) ? 1 : 0;
    EXPECT_EQ(parciales, 2);
    conexionIntacta();
}

TEST_F(ValoresParciales, TablesWhoseValuesCannotBeReadLaterHoldThemWhole) {
    struct Case { const char *name; std::vector<const char *> sql; };
    const Case cases[] = {
        {"WITHOUT ROWID", {"CREATE TABLE w(k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID",
                           "INSERT INTO w VALUES(1, 'a')",
                           "INSERT INTO w VALUES(2, replace(hex(zeroblob(1000000)), '00', 'zz'))",
                           "INSERT INTO w VALUES(3, 'c')"}},
        {"UTF-16", {"PRAGMA encoding = 'UTF-16le'", "CREATE TABLE w(k INTEGER PRIMARY KEY, v TEXT)",
                    "INSERT INTO w VALUES(1, 'a')",
                    "INSERT INTO w VALUES(2, replace(hex(zeroblob(1000000)), '00', 'zz'))",
                    "INSERT INTO w VALUES(3, 'c')"}},
    };
    for (const Case &c : cases) {
        td.close();
        conn.disconnect();
        QFile::remove(tmp.file(QStringLiteral("t.db")));
        crear(c.sql);
        abrir(QStringLiteral("w"));
        ASSERT_EQ(td.recordCount(), 3) << c.name;
        EXPECT_FALSE(td.esParcial(1, 1)) << c.name;
        EXPECT_EQ(td.cellAt(1, 1).size, 2000000) << c.name;
        EXPECT_EQ(td.cellAt(2, 1).toString(), QStringLiteral("c")) << c.name;
        conexionIntacta();
    }
}

TEST_F(ValoresParciales, AnEditOfTheRowNeverWritesTheStartBack) {
    crear();
    abrir(QStringLiteral("t"));
    const QByteArray hash = QCryptographicHash::hash(almacenado("SELECT note FROM t WHERE id = 3"),
                                                     QCryptographicHash::Sha1);
    td.moveTo(2);
    td.edit();
    EXPECT_TRUE(td.esParcial(2, kNote)); // the edit buffer holds the start only
    td.setFieldText(kQty, QStringLiteral("31"));
    td.post();
    EXPECT_EQ(QCryptographicHash::hash(almacenado("SELECT note FROM t WHERE id = 3"), QCryptographicHash::Sha1), hash);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT qty FROM t WHERE id = 3")), QStringList{QStringLiteral("31")});
    // Read back as it was read at open: the start, still partial, the whole value on demand.
    EXPECT_TRUE(td.esParcial(2, kNote));
    EXPECT_EQ(td.cellAt(2, kNote).size, 65536);
    EXPECT_EQ(td.cellAt(2, kQty).integer, 31);
    EXPECT_EQ(QCryptographicHash::hash(leerEntero(2, kNote), QCryptographicHash::Sha1), hash);
    conexionIntacta();

    // A value the user sets replaces the large one, and is whole.
    td.edit();
    td.setFieldText(kNote, QStringLiteral("now short"));
    EXPECT_FALSE(td.esParcial(2, kNote));
    td.post();
    EXPECT_FALSE(td.esParcial(2, kNote));
    EXPECT_EQ(td.cellAt(2, kNote).toString(), QStringLiteral("now short"));
    EXPECT_EQ(filas(path, QStringLiteral("SELECT note FROM t WHERE id = 3")), QStringList{QStringLiteral("now short")});

    // A large value posted from the grid is read back as its start, like the others.
    td.edit();
    td.setFieldText(kNote, QString(1200000, QLatin1Char('k')));
    td.post();
    EXPECT_TRUE(td.esParcial(2, kNote));
    EXPECT_EQ(td.tamanoValor(2, kNote), 1200000);
    EXPECT_EQ(leerEntero(2, kNote), QByteArray(1200000, 'k'));
    conexionIntacta();
}

TEST_F(ValoresParciales, ARowDeletedAndInsertedAgainUnderTheSameKeyIsWhole) {
    crear();
    abrir(QStringLiteral("t"));
    td.moveTo(2);
    td.deleteRow();
    td.append();
    td.setFieldText(0, QStringLiteral("3"));
    td.setFieldText(kNote, QStringLiteral("small"));
    td.post();
    const int r = td.currentRow();
    EXPECT_EQ(td.keyAt(r), 3);
    EXPECT_FALSE(td.esParcial(r, kNote));
    EXPECT_EQ(td.cellAt(r, kNote).toString(), QStringLiteral("small"));
}

TEST_F(ValoresParciales, AValueChangedByAnotherProgramWhileReadIsAnErrorNotAMix) {
    crear();
    abrir(QStringLiteral("t"));
    auto lector = td.leerValor(2, kNote);
    QByteArray parte;
    ASSERT_TRUE(lector->leer(parte, 1000));
    // The handle holds a read lock: another connection waits, so the change is made on
    // this one, as the SQL panel would.
    char *err = nullptr;
    ASSERT_EQ(sqlite3_exec(conn.handle(), "UPDATE t SET note = 'gone' WHERE id = 3", nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
    EXPECT_EQ(errorDe([&] { lector->leer(parte, 1000); }),
              QStringLiteral("The row was changed or deleted while its value was being read."));
    EXPECT_EQ(parte.size(), 1000);
    // A value that is no longer text cannot be opened as one.
    EXPECT_NE(errorDe([&] { td.leerValor(2, kQty); }), QStringLiteral("<no error>"));
}

TEST_F(ValoresParciales, AnOpenTransactionOfTheUserStaysOpen) {
    crear();
    ASSERT_EQ(sqlite3_exec(conn.handle(), "BEGIN; UPDATE t SET qty = 99 WHERE id = 6", nullptr, nullptr, nullptr),
              SQLITE_OK);
    abrir(QStringLiteral("t"));
    EXPECT_FALSE(sqlite3_get_autocommit(conn.handle()));
    EXPECT_EQ(td.cellAt(5, kQty).integer, 99);
    EXPECT_TRUE(td.esParcial(2, kNote));
    ASSERT_EQ(sqlite3_exec(conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_F(ValoresParciales, OddNamesAndComputedColumnsReadRight) {
    struct Case {
        const char *name;
        std::vector<const char *> sql;
        const char *table;
        bool parcial; // the large value of row 2, field 1, is kept as its start
    };
    const Case cases[] = {
        {"quotes and spaces in names",
         {"CREATE TABLE \"we\"\"ird t\"(id INTEGER PRIMARY KEY, \"n\"\"o te\" TEXT, \"'q'\" INTEGER)",
          "INSERT INTO \"we\"\"ird t\" VALUES(1, 'a', 1)",
          "INSERT INTO \"we\"\"ird t\" VALUES(2, replace(hex(zeroblob(700000)), '00', 'ab'), 2)",
          "INSERT INTO \"we\"\"ird t\" VALUES(3, 'c', 3)"},
         "we\"ird t", true},
        // A computed value is not stored: it cannot be read piecewise and is read whole.
        {"a virtual generated column",
         {"CREATE TABLE g(id INTEGER PRIMARY KEY, v TEXT GENERATED ALWAYS AS (s || 'x') VIRTUAL, s TEXT)",
          "INSERT INTO g(id, s) VALUES(1, 'a')",
          "INSERT INTO g(id, s) VALUES(2, replace(hex(zeroblob(700000)), '00', 'ab'))",
          "INSERT INTO g(id, s) VALUES(3, 'c')"},
         "g", false},
    };
    for (const Case &c : cases) {
        td.close();
        conn.disconnect();
        QFile::remove(tmp.file(QStringLiteral("t.db")));
        crear(c.sql);
        abrir(QString::fromUtf8(c.table));
        ASSERT_EQ(td.recordCount(), 3) << c.name;
        EXPECT_EQ(claves(), (std::vector<qint64>{1, 2, 3})) << c.name;
        EXPECT_EQ(td.esParcial(1, 1), c.parcial) << c.name;
        EXPECT_EQ(td.tamanoValor(1, 1), c.parcial ? 1400000 : 1400001) << c.name;
        if (c.parcial) {
            EXPECT_EQ(leerEntero(1, 1), QByteArray("ab").repeated(700000)) << c.name;
        }
        EXPECT_EQ(td.cellAt(2, 1).toString(), QString::fromUtf8(c.parcial ? "c" : "cx")) << c.name;
        EXPECT_EQ(td.cellAt(2, 2).toString(), QString::fromUtf8(c.parcial ? "3" : "c")) << c.name;
        conexionIntacta();
    }
}
