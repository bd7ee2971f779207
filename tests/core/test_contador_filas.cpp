// The row count on a worker thread: its result arrives through the event loop; a new
// count, a close or a change to the database cancels it; a count the worker cannot make
// as the main connection would is refused.
#include "common/Estructura.h"
#include "data/ContadorFilas.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>

namespace {

// Attends events until `hecho` or 20 s.
template <class F> bool esperar(F hecho) {
    QElapsedTimer t;
    t.start();
    while (!hecho() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return hecho();
}

class Contador : public ::testing::Test {
protected:
    void SetUp() override {
        const QString db = tmp.file(QStringLiteral("c.db"));
        crearBase(db, {"CREATE TABLE \"odd ]name\"(a INTEGER, b TEXT)",
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                       "INSERT INTO \"odd ]name\" SELECT i, printf('%.200c', 'x') FROM n",
                       "CREATE TABLE small(a)", "INSERT INTO small VALUES(1),(2),(3)"});
        conn.setDatabase(db);
        conn.connect();
        contador.listo = [this](qint64 n) { totales.push_back(n); };
        contador.fallo = [this](const QString &t) { fallos.push_back(t); };
        contador.recontar = [this] { ++recuentos; };
    }
    // Events for a while longer: nothing more may arrive.
    static void drenar() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TempDir tmp;
    SqliteConnection conn;
    ContadorFilas contador{conn};
    std::vector<qint64> totales;
    std::vector<QString> fallos;
    int recuentos = 0;
};

} // namespace

TEST_F(Contador, TheCountArrivesFromTheEventLoopAndOnlyTheLastOfSeveral) {
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("odd ]name"))));
    EXPECT_TRUE(totales.empty()) << "nothing arrives before the event loop runs";
    ASSERT_TRUE(esperar([&] { return !totales.empty(); }));
    EXPECT_EQ(totales, std::vector<qint64>{300000});
    EXPECT_FALSE(contador.contando());

    // A second count at once: the first one's result never arrives.
    totales.clear();
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("odd ]name"))));
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("small"))));
    ASSERT_TRUE(esperar([&] { return !totales.empty(); }));
    drenar();
    EXPECT_EQ(totales, std::vector<qint64>{3});

    // SQLite's message for a table the file does not have.
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("gone"))));
    ASSERT_TRUE(esperar([&] { return !fallos.empty(); }));
    EXPECT_EQ(fallos.at(0), QStringLiteral("no such table: gone"));
    EXPECT_EQ(recuentos, 0);
}

TEST_F(Contador, ACloseOrAChangeToTheDatabaseCancelsTheCount) {
    // A change: the count ends, and the owner is asked to count again after it.
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("odd ]name"))));
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("DELETE FROM small WHERE a = 1"));
    q.execSQL();
    EXPECT_FALSE(contador.contando());
    ASSERT_TRUE(esperar([&] { return recuentos > 0; }));
    drenar();
    EXPECT_TRUE(totales.empty());
    EXPECT_EQ(recuentos, 1);
    // A read does not cancel it.
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("small"))));
    q.setSQL(QStringLiteral("SELECT * FROM small"));
    q.open();
    ASSERT_TRUE(esperar([&] { return !totales.empty(); }));
    EXPECT_EQ(totales, std::vector<qint64>{2});
    q.close();

    // Closing the database.
    totales.clear();
    ASSERT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("odd ]name"))));
    conn.disconnect();
    EXPECT_FALSE(contador.contando());
    drenar();
    EXPECT_TRUE(totales.empty());
    EXPECT_EQ(recuentos, 1);
}

TEST_F(Contador, AnOpenTransactionIsLeftToTheMainConnection) {
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("BEGIN"));
    q.execSQL();
    EXPECT_FALSE(contador.contar(SQLContarRegistros(QStringLiteral("small"))));
    q.setSQL(QStringLiteral("ROLLBACK"));
    q.execSQL();
    EXPECT_TRUE(contador.contar(SQLContarRegistros(QStringLiteral("small"))));
    contador.cancelar();
}
