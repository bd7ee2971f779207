// The "Database" tab's statements on real files: the on/off flip rule, the Modify Pragma
// statement, the integrity check's first line on a healthy and a damaged file.
#include "common/Pragmas.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

class PragmasTest : public ::testing::Test {
protected:
    void abrir(std::initializer_list<const char *> sql) {
        db = tmp.file(QStringLiteral("p.db"));
        crearBase(db, sql);
        conn.setDatabase(db);
        conn.connect();
    }
    QString leer(const char *pragma) { return PrimerValor(q, SentenciaPragma(QString::fromLatin1(pragma))); }

    TempDir tmp;
    QString db;
    SqliteConnection conn;
    SqliteQuery q{conn};
};

} // namespace

// Only the on words turn into "0". Case does not matter ("True", "ON"). Any other text gives "1",
// even "2", an empty value or a leading blank as in " 1".
TEST(ValorBooleanoInvertido, OnlyTheOnWordsTurnOff) {
    for (const char *on : {"1", "on", "ON", "True", "yes"})
        EXPECT_EQ(ValorBooleanoInvertido(QString::fromLatin1(on)), QStringLiteral("0")) << on;
    for (const char *off : {"0", "2", "", "off", "-1", " 1"})
        EXPECT_EQ(ValorBooleanoInvertido(QString::fromLatin1(off)), QStringLiteral("1")) << off;
}

// The value is quoted only when the caller says it is text, with an apostrophe doubled: it's
// becomes 'it''s'. Every statement ends in one blank.
TEST(SentenciaCambiarPragma, EndsInOneBlankAndQuotesTextualValues) {
    EXPECT_EQ(SentenciaCambiarPragma(QStringLiteral("synchronous"), QStringLiteral("2"), false),
              QStringLiteral("PRAGMA synchronous = 2 "));
    EXPECT_EQ(SentenciaCambiarPragma(QStringLiteral("encoding"), QStringLiteral("UTF-8"), true),
              QStringLiteral("PRAGMA encoding = 'UTF-8' "));
    EXPECT_EQ(SentenciaCambiarPragma(QStringLiteral("x"), QStringLiteral("it's"), true),
              QStringLiteral("PRAGMA x = 'it''s' "));
}

// Flipping twice gives back the value read before the first flip, whatever the default of
// count_changes is.
TEST_F(PragmasTest, FlippingTwiceReturnsToTheFirstValue) {
    abrir({});
    const QString antes = leer("count_changes");
    const QString uno = CambiarPragmaBooleano(q, QStringLiteral("count_changes"));
    EXPECT_NE(uno, antes);
    EXPECT_EQ(leer("count_changes"), uno);
    EXPECT_EQ(CambiarPragmaBooleano(q, QStringLiteral("count_changes")), antes);
    EXPECT_EQ(leer("count_changes"), antes);
}

// 2 is not an on word, so the flip gives "1", not "0".
TEST_F(PragmasTest, AutoVacuumTwoIsFlippedToOne) {
    abrir({"PRAGMA auto_vacuum = 2"});
    ASSERT_EQ(leer("auto_vacuum"), QStringLiteral("2"));
    EXPECT_EQ(CambiarPragmaBooleano(q, QStringLiteral("auto_vacuum")), QStringLiteral("1"));
    EXPECT_EQ(leer("auto_vacuum"), QStringLiteral("1"));
}

TEST_F(PragmasTest, IntegrityCheckFirstLine) {
    // Two thousand rows with an index give the file a page 10 for danarPagina to damage.
    abrir({"CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)", "CREATE INDEX ib ON t(b)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
           "INSERT INTO t SELECT i, 'row number ' || i FROM n"});
    EXPECT_EQ(PrimeraLineaIntegrityCheck(conn), QStringLiteral("ok"));
    // The file is damaged while no connection is open, then opened again.
    conn.disconnect();
    // The check goes on to fail after its first report lines; the first one still arrives.
    danarPagina(db, 10);
    conn.connect();
    // The first report row holds both the database header and the page error, joined by "\n".
    EXPECT_EQ(PrimeraLineaIntegrityCheck(conn), QStringLiteral("*** in database main ***\nPage 10: btreeInitPage() returns error code 11"));
}
