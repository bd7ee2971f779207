// What Empty Table and Delete Table do to the rows of tables whose foreign keys point at
// the table: counted before the question, and checked against what SQLite then does.
#include "common/ReferenciasTabla.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// p: the parent. c cascades from p, g from c (a second level), "my ""kid""" cascades
// from p too; n is set to NULL; r restricts. Child rows whose key is NULL, or names no
// parent row, are not touched by a delete of p.
const char *const kEsquema[] = {
    "CREATE TABLE p(id INTEGER PRIMARY KEY, code TEXT UNIQUE COLLATE NOCASE)",
    "INSERT INTO p VALUES(1, 'a'), (2, 'b'), (3, 'c')",
    "CREATE TABLE c(id INTEGER PRIMARY KEY, pid INTEGER REFERENCES p ON DELETE CASCADE)",
    "INSERT INTO c VALUES(1, 1), (2, 1), (3, 2), (4, NULL), (5, 99)",
    "CREATE TABLE g(cid INTEGER REFERENCES c(id) ON DELETE CASCADE)",
    "INSERT INTO g VALUES(1), (1), (3), (4), (NULL)",
    "CREATE TABLE \"my \"\"kid\"\"\"(x INTEGER REFERENCES \"P\"(id) ON DELETE CASCADE)",
    "INSERT INTO \"my \"\"kid\"\"\" VALUES(3)",
    "CREATE TABLE n(pcode TEXT REFERENCES p(code) ON DELETE SET NULL, other TEXT)",
    "INSERT INTO n VALUES('A', 'x'), ('b', 'y'), (NULL, 'z'), ('zz', 'w')",
};

class ReferenciasTest : public ::testing::Test {
protected:
    void crear(const QStringList &extra = {}) {
        path = tmp.file(QStringLiteral("r.db"));
        QStringList s;
        for (const char *x : kEsquema)
            s << QString::fromUtf8(x);
        crearBase(path, s + extra);
        conn.setDatabase(path);
        conn.connect();
    }
    void claves(bool on) {
        q.setSQL(on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF"));
        q.execSQL();
    }
    static QStringList describir(const EfectosReferencias &e) {
        QStringList out;
        for (const EfectoReferencia &x : e.efectos)
            out << QString::number(int(x.tipo)) + QLatin1Char(' ') + x.tabla + QLatin1Char(' ') + x.accion +
                       QLatin1Char(' ') + QString::number(x.filas) + x.error;
        return out;
    }
    QStringList conteos() {
        return filas(path, QStringLiteral("SELECT (SELECT count(*) FROM c), (SELECT count(*) FROM g), "
                                          "(SELECT count(*) FROM \"my \"\"kid\"\"\"), (SELECT count(pcode) FROM n)"));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    SqliteQuery q{conn};
};

} // namespace

// With foreign keys on, the counts are what the DELETE then does: c loses rows 1-3, g the
// rows pointing at those (two levels down), the oddly named table its one row; n has two
// keys set to NULL (one matched without regard to case, as the parent's collation says).
TEST_F(ReferenciasTest, CascadesAndSetNullAreCountedAsSQLiteThenActs) {
    crear();
    claves(true);
    const EfectosReferencias e = ContarEfectosReferencias(q, QStringLiteral("p"));
    EXPECT_TRUE(e.clavesActivas);
    EXPECT_EQ(e.tablasQueReferencian, (QStringList{"c", "my \"kid\"", "n"}));
    EXPECT_EQ(describir(e), (QStringList{"0 c CASCADE 3", "0 g CASCADE 3", "0 my \"kid\" CASCADE 1", "1 n SET NULL 2"}));

    EXPECT_EQ(conteos(), QStringList{"5|5|1|3"});
    q.setSQL(QStringLiteral("DELETE FROM p"));
    q.execSQL();
    EXPECT_EQ(conteos(), QStringList{"2|2|0|1"});

    EXPECT_EQ(PreguntaVaciarTabla(QStringLiteral("p"), e),
              QStringLiteral("Emptying table \"p\" will also delete 3 rows of \"c\" (ON DELETE CASCADE).\r"
                             "Emptying table \"p\" will also delete 3 rows of \"g\" (ON DELETE CASCADE).\r"
                             "Emptying table \"p\" will also delete 1 row of \"my \"kid\"\" (ON DELETE CASCADE).\r"
                             "Emptying table \"p\" will also change 2 rows of \"n\" (ON DELETE SET NULL).\r\r"
                             "Are you sure you want to empty table \"p\"?"));
}

// A restricting key with rows makes the operation fail, and the question says so first;
// the drop's question also says the children take no new row afterwards.
TEST_F(ReferenciasTest, ARestrictingKeyIsNamedAndTheDropWarnsOfTheChildrenLeft) {
    crear({QStringLiteral("CREATE TABLE r(pid INTEGER REFERENCES p ON DELETE RESTRICT)"),
           QStringLiteral("INSERT INTO r VALUES(2)")});
    claves(true);
    const EfectosReferencias e = ContarEfectosReferencias(q, QStringLiteral("p"));
    EXPECT_EQ(describir(e).last(), QStringLiteral("2 r RESTRICT 1"));
    const QString pregunta = PreguntaBorrarTabla(QStringLiteral("p"), e);
    EXPECT_TRUE(pregunta.contains(
        QStringLiteral("Deleting table \"p\" will fail: 1 row of \"r\" points at rows it deletes (ON DELETE RESTRICT).\r")));
    EXPECT_TRUE(pregunta.endsWith(QStringLiteral(
        "\rAfterwards no row can be added to \"c\", \"my \"kid\"\", \"n\", \"r\" while foreign keys are on: their foreign "
        "keys name a table that no longer exists.\r\rAre you sure you want to drop table \"p\"?")));
    q.setSQL(QStringLiteral("DROP TABLE p"));
    EXPECT_EQ(errorDe([&] { q.execSQL(); }), QStringLiteral("FOREIGN KEY constraint failed"));
}

// With foreign keys off nothing cascades: every direct child keeps the rows that point at
// the table, and the question says they will point at nothing.
TEST_F(ReferenciasTest, WithForeignKeysOffTheChildrenKeepRowsPointingAtNothing) {
    crear();
    claves(false);
    const EfectosReferencias e = ContarEfectosReferencias(q, QStringLiteral("p"));
    EXPECT_FALSE(e.clavesActivas);
    EXPECT_EQ(describir(e), (QStringList{"3 c  3", "3 my \"kid\"  1", "3 n  2"}));
    EXPECT_EQ(PreguntaBorrarTabla(QStringLiteral("p"), e).section(QLatin1Char('\r'), 0, 0),
              QStringLiteral("Deleting table \"p\" leaves 3 rows of \"c\" pointing at rows that no longer exist "
                             "(foreign keys are off)."));
    q.setSQL(QStringLiteral("DROP TABLE p"));
    q.execSQL();
    EXPECT_EQ(conteos(), QStringList{"5|5|1|3"});
}

// A table nobody points at, and a child table itself, get the usual question alone.
TEST_F(ReferenciasTest, TablesWithoutReferencesKeepTheUsualQuestion) {
    crear();
    claves(true);
    for (const char *t : {"g", "n"}) {
        const EfectosReferencias e = ContarEfectosReferencias(q, QString::fromLatin1(t));
        EXPECT_TRUE(e.efectos.isEmpty()) << t;
        EXPECT_EQ(PreguntaBorrarTabla(QString::fromLatin1(t), e),
                  QStringLiteral("Are you sure you want to drop table \"") + QLatin1String(t) + QStringLiteral("\"?"));
    }
    // c is a parent too: dropping it takes every g row that points at one of c's rows.
    EXPECT_EQ(describir(ContarEfectosReferencias(q, QStringLiteral("c"))), QStringList{"0 g CASCADE 4"});
}

// A cycle of cascades (a → b → a) ends; the counts stay right for rows one step away.
TEST_F(ReferenciasTest, ACycleOfCascadesEnds) {
    path = tmp.file(QStringLiteral("cycle.db"));
    crearBase(path, {"CREATE TABLE a(id INTEGER PRIMARY KEY, b_id INTEGER REFERENCES b(id) ON DELETE CASCADE)",
                     "CREATE TABLE b(id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES a(id) ON DELETE CASCADE)",
                     "INSERT INTO a VALUES(1, NULL), (2, NULL)", "INSERT INTO b VALUES(10, 1), (11, NULL)"});
    conn.setDatabase(path);
    conn.connect();
    claves(true);
    EXPECT_EQ(describir(ContarEfectosReferencias(q, QStringLiteral("a"))), QStringList{"0 b CASCADE 1"});
}
