// Statements and questions of the whole-table operations, and the duplicate's CREATE
// header rewrite, which must replace the table's name where it stands and nowhere else.
#include "common/OperacionesTabla.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// Questions put the table name in double quotes. The statements bracket it, and all but the rename
// end in a blank. The copy inserts every column by position with SELECT *.
TEST(OperacionesTabla, QuestionsAndStatements) {
    const QString t = QStringLiteral("clientes");
    EXPECT_EQ(PreguntaVaciarTabla(t), QStringLiteral("Are you sure you want to empty table \"clientes\"?"));
    EXPECT_EQ(PreguntaBorrarTabla(t), QStringLiteral("Are you sure you want to drop table \"clientes\"?"));
    EXPECT_EQ(PreguntaRenombrarTabla(t), QStringLiteral("Are you sure you want to rename table \"clientes\"?"));
    EXPECT_EQ(PreguntaDuplicarTabla(t), QStringLiteral("Are you sure you want to duplicate table \"clientes\"?"));
    EXPECT_EQ(SentenciaVaciarTabla(t), QStringLiteral("DELETE FROM [clientes] "));
    EXPECT_EQ(SentenciaBorrarTabla(t), QStringLiteral("DROP TABLE [clientes] "));
    EXPECT_EQ(SentenciaRenombrarTabla(t, QStringLiteral("socios")), QStringLiteral("ALTER TABLE [clientes] RENAME TO [socios]"));
    EXPECT_EQ(SentenciaCopiarFilas(t, QStringLiteral("copia")), QStringLiteral("INSERT INTO [copia] SELECT * FROM [clientes] "));

    // A name holding "]" cannot be bracketed.
    EXPECT_EQ(SentenciaBorrarTabla(QStringLiteral("a] ; DROP TABLE x; --")),
              QStringLiteral("DROP TABLE \"a] ; DROP TABLE x; --\" "));
    // Each name is quoted on its own: "my t" can be bracketed, while q"] holds "]" and is
    // double-quoted with its quote doubled.
    EXPECT_EQ(SentenciaRenombrarTabla(QStringLiteral("my t"), QStringLiteral("q\"]")),
              QStringLiteral("ALTER TABLE [my t] RENAME TO \"q\"\"]\""));
}

TEST(OperacionesTabla, DuplicateReplacesTheNameInTheHeaderOnly) {
    struct Caso {
        const char *create, *nuevo, *esperado;
    };
    // Only the table name in the header changes. The column called clientes, the default 't', the
    // main. prefix, the comment and the lower-case keywords all stay. A bracketed or double-quoted
    // original keeps its style, and a backquoted one turns to double quotes. Text that is not a
    // CREATE TABLE, and an empty one, give an empty result.
    const Caso casos[] = {
        {"CREATE TABLE [clientes] (id INTEGER, clientes TEXT)", "copia", "CREATE TABLE [copia] (id INTEGER, clientes TEXT)"},
        {"CREATE TABLE T(a)", "U", "CREATE TABLE U(a)"},
        {"CREATE TABLE t (tt TEXT DEFAULT 't')", "copia", "CREATE TABLE copia (tt TEXT DEFAULT 't')"},
        {"CREATE TABLE \"my t\"(a)", "new t", "CREATE TABLE \"new t\"(a)"},
        {"CREATE TABLE `x`(a)", "y", "CREATE TABLE \"y\"(a)"},
        {"create temp table if not exists main.t(a)", "u", "create temp table if not exists main.u(a)"},
        {"CREATE TABLE /* c */ t(a)", "u", "CREATE TABLE /* c */ u(a)"},
        // A new name that is not an ordinary identifier is quoted in the original's style.
        {"CREATE TABLE t(a)", "my copy", "CREATE TABLE \"my copy\"(a)"},
        {"CREATE TABLE t(a)", "select", "CREATE TABLE \"select\"(a)"},
        {"CREATE TABLE [t](a)", "a]b", "CREATE TABLE \"a]b\"(a)"},
        {"CREATE TABLE \"t\"(a)", "x\"(b); --", "CREATE TABLE \"x\"\"(b); --\"(a)"},
        {"CREATE VIEW v AS SELECT 1", "w", ""},
        {"", "w", ""},
    };
    // The create text is printed with a failure to tell the cases apart.
    for (const Caso &c : casos)
        EXPECT_EQ(CreateConNuevoNombre(QString::fromUtf8(c.create), QString::fromUtf8(c.nuevo)),
                  QString::fromUtf8(c.esperado))
            << c.create;
}

// Blanks and tabs come off both ends, an inner blank stays, and all blanks gives an empty name.
TEST(OperacionesTabla, EnteredNamesAreTrimmed) {
    EXPECT_EQ(NombreIngresado(QStringLiteral("  nueva \t")), QStringLiteral("nueva"));
    EXPECT_EQ(NombreIngresado(QStringLiteral("   ")), QString());
    EXPECT_EQ(NombreIngresado(QStringLiteral(" a b ")), QStringLiteral("a b"));
}
