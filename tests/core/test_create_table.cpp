// The CREATE TABLE builder and the string routines it shares: the two worked examples
// byte for byte, the flag-cell and default rules, the quoting of names and defaults
// that no database name can break out of, and the small list and text helpers.
#include "common/SqlLexico.h"
#include "common/SqlTexto.h"
#include "common/UComun.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// fila builds a row from a caption and its cells. As the cases below use them, the cells are type,
// default, Null, primary key, autoincrement and unique, in that order.
FilaCampo fila(const char *nombre, std::initializer_list<const char *> celdas) {
    FilaCampo f;
    f.caption = QString::fromUtf8(nombre);
    for (const char *c : celdas) f.cells << QString::fromUtf8(c);
    return f;
}

// Lines joined by a single CR, as the builder writes them.
QString lineas(std::initializer_list<const char *> ls) {
    QStringList out;
    for (const char *l : ls) out << QString::fromUtf8(l);
    return out.join(QLatin1Char('\r'));
}

} // namespace

TEST(ArmarCreateTable, WorkedExampleClientes) {
    // id has Null "No" and no default, so it gets DEFAULT '' NOT NULL. As the only key column it
    // carries PRIMARY KEY inline. nombre allows NULL and gets no DEFAULT. CURRENT_DATE stays bare,
    // while "1" is quoted.
    const ListaCampos campos = {
        fila("id", {"INTEGER", "", "No", "Yes", "Yes", "No"}),
        fila("nombre", {"VARCHAR(50)", "", "Yes", "No", "No", "Yes"}),
        fila("alta", {"TEXT", "CURRENT_DATE", "Yes", "No", "No", "No"}),
        fila("estado", {"INTEGER", "1", "No", "No", "No", "No"}),
    };
    // Column lines end in ",\r" except the last. The table name sits in brackets, and the
    // statement closes with ") " including the trailing blank.
    const QString esperado = lineas({"CREATE TABLE [clientes] (",
                                     "id INTEGER DEFAULT '' NOT NULL PRIMARY KEY AUTOINCREMENT,",
                                     "nombre VARCHAR(50) UNIQUE,",
                                     "alta TEXT DEFAULT CURRENT_DATE,",
                                     "estado INTEGER DEFAULT '1' NOT NULL",
                                     ") "});
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("clientes"), false, campos).toUtf8(), esperado.toUtf8());
}

TEST(ArmarCreateTable, WorkedExampleLineasTemporaryWithCompositeKey) {
    // Two rows ask for the key, so neither line carries PRIMARY KEY. The constraint is appended
    // instead straight after the last column, after a comma and with no line break.
    const ListaCampos campos = {
        fila("pedido", {"INTEGER", "", "No", "Yes", "No", "No"}),
        fila("item", {"INTEGER", "", "No", "Yes", "No", "No"}),
        fila("cantidad", {"NUMERIC(10,2)", "0", "Yes", "No", "No", "No"}),
    };
    // The temporary flag adds TEMPORARY after CREATE.
    const QString esperado = lineas({"CREATE TEMPORARY TABLE [lineas] (",
                                     "pedido INTEGER DEFAULT '' NOT NULL,",
                                     "item INTEGER DEFAULT '' NOT NULL,",
                                     "cantidad NUMERIC(10,2) DEFAULT '0',PRIMARY KEY (pedido,item)",
                                     ") "});
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("lineas"), true, campos).toUtf8(), esperado.toUtf8());
}

// One table "t" per case; the expected text is everything between the opening line and
// the closing ") ", lines joined by CR.
TEST(ArmarCreateTable, ColumnRules) {
    struct Caso {
        const char *que;
        ListaCampos campos;
        const char *columnas;
    };
    // A flag cell counts as set unless it reads "no" in any case, and a missing cell counts as
    // set. The Null cell follows the same rule: set means NULL is allowed, so only "no" gives NOT
    // NULL. AUTOINCREMENT goes on each row that asks for it, key or not. Two or more key rows
    // become one PRIMARY KEY list in row order.
    const Caso casos[] = {
        {"nullable without default: no DEFAULT", {fila("a", {"TEXT", "", "Yes", "No", "No", "No"})}, "a TEXT"},
        {"NOT NULL without default: empty quoted default",
         {fila("a", {"TEXT", "", "no", "No", "No", "No"})}, "a TEXT DEFAULT '' NOT NULL"},
        {"Null cell in capitals", {fila("a", {"TEXT", "", "NO", "No", "No", "No"})}, "a TEXT DEFAULT '' NOT NULL"},
        {"empty Null cell allows NULL", {fila("a", {"TEXT", "", "", "No", "No", "No"})}, "a TEXT"},
        {"lower-case current_date is quoted",
         {fila("a", {"TEXT", "current_date", "Yes", "No", "No", "No"})}, "a TEXT DEFAULT 'current_date'"},
        {"the three keywords bare",
         {fila("a", {"TEXT", "CURRENT_TIME", "Yes", "No", "No", "No"}),
          fila("b", {"TEXT", "CURRENT_TIMESTAMP", "Yes", "No", "No", "No"})},
         "a TEXT DEFAULT CURRENT_TIME,\rb TEXT DEFAULT CURRENT_TIMESTAMP"},
        {"empty type leaves two blanks", {fila("a", {"", "x", "Yes", "No", "No", "No"})}, "a  DEFAULT 'x'"},
        {"flag cells set by any text but no",
         {fila("a", {"INTEGER", "", "Yes", "YES", "y", ""})}, "a INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE"},
        {"a row with only a caption has every flag but Null set", {fila("a", {})},
         "a  PRIMARY KEY AUTOINCREMENT UNIQUE"},
        {"cells beyond the sixth are ignored",
         {fila("a", {"TEXT", "", "Yes", "No", "No", "No", "Yes", "junk"})}, "a TEXT"},
        {"AUTOINCREMENT written on every row that asks for it",
         {fila("a", {"INTEGER", "", "Yes", "No", "Yes", "No"}), fila("b", {"INTEGER", "", "Yes", "No", "Yes", "No"})},
         "a INTEGER AUTOINCREMENT,\rb INTEGER AUTOINCREMENT"},
        {"three key columns in row order",
         {fila("a", {"INTEGER", "", "Yes", "Yes", "No", "No"}), fila("b", {"TEXT", "", "Yes", "No", "No", "No"}),
          fila("c", {"TEXT", "", "Yes", "yes", "No", "No"}), fila("d", {"TEXT", "", "Yes", "Yes", "No", "No"})},
         "a INTEGER,\rb TEXT,\rc TEXT,\rd TEXT,PRIMARY KEY (a,c,d)"},
        {"trailing blanks after the type are trimmed before the comma",
         {fila("a", {"TEXT", "", "Yes", "No", "No", "No"}), fila("b", {"", "", "Yes", "No", "No", "No"})},
         "a TEXT,\rb"},
        // A type is written so that SQLite records exactly that text: blanks at its end
        // are part of it (a quoted type read from a file can hold them).
        {"a type ending in blanks is kept whole", {fila("a", {"TEXT  ", "", "Yes", "No", "No", "No"})},
         "a \"TEXT  \""},
        // Names and values that need quoting.
        {"names that are not plain identifiers are double-quoted",
         {fila("first name", {"TEXT", "", "Yes", "No", "No", "No"}),
          fila("order", {"INT", "", "Yes", "No", "No", "No"}), fila("Select", {"INT", "", "Yes", "No", "No", "No"}),
          fila("a\"b", {"INT", "", "Yes", "No", "No", "No"}), fila("[x]", {"INT", "", "Yes", "No", "No", "No"}),
          fila("1st", {"INT", "", "Yes", "No", "No", "No"}), fila("a-b", {"INT", "", "Yes", "No", "No", "No"})},
         "\"first name\" TEXT,\r\"order\" INT,\r\"Select\" INT,\r\"a\"\"b\" INT,\r\"[x]\" INT,\r\"1st\" INT,\r\"a-b\" INT"},
        {"ordinary names stay bare",
         {fila("_x1", {"INT", "", "Yes", "No", "No", "No"}), fila("año", {"TEXT", "", "Yes", "No", "No", "No"}),
          fila("rowid_2", {"INT", "", "Yes", "No", "No", "No"})},
         "_x1 INT,\raño TEXT,\rrowid_2 INT"},
        {"quoted names in the key constraint",
         {fila("a b", {"INT", "", "No", "Yes", "No", "No"}), fila("key", {"INT", "", "No", "Yes", "No", "No"})},
         "\"a b\" INT DEFAULT '' NOT NULL,\r\"key\" INT DEFAULT '' NOT NULL,PRIMARY KEY (\"a b\",\"key\")"},
        {"single quotes in a default are doubled",
         {fila("a", {"TEXT", "it's", "Yes", "No", "No", "No"})}, "a TEXT DEFAULT 'it''s'"},
        {"a default that tries to end the column stays one string",
         {fila("a", {"TEXT", "x', b INT, c '", "Yes", "No", "No", "No"})}, "a TEXT DEFAULT 'x'', b INT, c '''"},
        {"a complete string literal and a parenthesised expression stand as they are",
         {fila("a", {"TEXT", "'abc'", "Yes", "No", "No", "No"}), fila("b", {"TEXT", "'it''s'", "Yes", "No", "No", "No"}),
          fila("c", {"TEXT", "(datetime('now'))", "Yes", "No", "No", "No"}),
          fila("d", {"TEXT", "''", "No", "No", "No", "No"})},
         "a TEXT DEFAULT 'abc',\rb TEXT DEFAULT 'it''s',\rc TEXT DEFAULT (datetime('now')),\r"
         "d TEXT DEFAULT '' NOT NULL"},
        {"half literals and unbalanced expressions are quoted",
         {fila("a", {"TEXT", "'a' || 'b'", "Yes", "No", "No", "No"}),
          fila("b", {"INT", "(1), c INT DEFAULT (2)", "Yes", "No", "No", "No"}),
          fila("c", {"INT", "(1 -- )", "Yes", "No", "No", "No"}),
          fila("d", {"INT", "(1); DROP TABLE x; (", "Yes", "No", "No", "No"}),
          fila("e", {"TEXT", "(')')", "Yes", "No", "No", "No"})},
         "a TEXT DEFAULT '''a'' || ''b''',\rb INT DEFAULT '(1), c INT DEFAULT (2)',\rc INT DEFAULT '(1 -- )',\r"
         "d INT DEFAULT '(1); DROP TABLE x; (',\re TEXT DEFAULT (')')"},
    };
    for (const Caso &c : casos) {
        // Every case is wrapped in the same opening line for table t and the same closing line.
        const QString esperado = QStringLiteral("CREATE TABLE [t] (\r") + QString::fromUtf8(c.columnas) +
                                 QStringLiteral("\r) ");
        EXPECT_EQ(ArmarCreateTable(QStringLiteral("t"), false, c.campos), esperado) << c.que;
    }
}

// A row loaded from a table carries its default as the database reported it: while the
// Default cell still shows that text, the default goes back as it was; once the user
// typed another value, the typed value is written by the ordinary rule.
TEST(ArmarCreateTable, LoadedDefaultsGoBackAsTheyWere) {
    struct Caso {
        const char *cargado;
        const char *escrito; // the DEFAULT clause's value; empty for no clause
    };
    // Defaults loaded from the database go back bare when they are numbers, NULL, TRUE, complete
    // quoted strings, blob literals or CURRENT_ keywords in any case. A double-quoted value comes
    // back single-quoted. Anything else, such as "1+1" or the incomplete number "1e", is wrapped
    // in parentheses. An empty loaded default writes no DEFAULT clause at all.
    const Caso casos[] = {
        {"5", "5"},         {"-1", "-1"},         {"+3", "+3"},      {"0.5", "0.5"},        {"1e10", "1e10"},
        {".5", ".5"},       {"0x1F", "0x1F"},     {"NULL", "NULL"},  {"null", "null"},      {"TRUE", "TRUE"},
        {"'abc'", "'abc'"}, {"'it''s'", "'it''s'"}, {"x'00ff'", "x'00ff'"}, {"CURRENT_DATE", "CURRENT_DATE"},
        {"current_time", "current_time"},    {"\"dq\"", "'dq'"},     {"upper('x')", "(upper('x'))"},
        {"1+1", "(1+1)"},   {"5 -- x", "(5 -- x)"}, {"1e", "(1e)"},    {"x'0'", "(x'0')"},   {"", ""},
    };
    for (const Caso &c : casos) {
        FilaCampo f = fila("a", {"INT", c.cargado, "Yes", "No", "No", "No"});
        // The Default cell holds the very text that is loaded here, so the loaded-default rule
        // applies rather than the ordinary quoting.
        f.cargarDefault(QString::fromUtf8(c.cargado));
        const QString clausula = *c.escrito ? QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.escrito) : QString();
        EXPECT_EQ(ArmarCreateTable(QStringLiteral("t"), false, {f}),
                  QStringLiteral("CREATE TABLE [t] (\ra INT") + clausula + QStringLiteral("\r) "))
            << c.cargado;
    }

    // NOT NULL without a default stays without one; a typed value is a value.
    FilaCampo sin = fila("a", {"TEXT", "", "No", "No", "No", "No"});
    // NOT NULL with no loaded default gives plain "NOT NULL" here. The ordinary rule would have
    // added DEFAULT ''.
    sin.cargarDefault(QString());
    FilaCampo tecleado = fila("b", {"INT", "7", "Yes", "No", "No", "No"});
    // The cell now reads "7" while the loaded default was "5", so the ordinary rule applies and
    // quotes it as DEFAULT '7'.
    tecleado.cargarDefault(QStringLiteral("5"));
    FilaCampo vaciado = fila("c", {"INT", "", "No", "No", "No", "No"});
    // The cell was emptied, so the ordinary NOT NULL rule writes DEFAULT ''.
    vaciado.cargarDefault(QStringLiteral("5"));
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("t"), false, {sin, tecleado, vaciado}),
              QStringLiteral("CREATE TABLE [t] (\ra TEXT NOT NULL,\rb INT DEFAULT '7',\rc INT DEFAULT '' NOT NULL\r) "));
}

TEST(ArmarCreateTable, EmptyListAndTableNames) {
    // An empty field list still produces the opening and closing lines, with nothing between them.
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("t"), false, {}), QStringLiteral("CREATE TABLE [t] (\r) "));
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("x"), true, {}), QStringLiteral("CREATE TEMPORARY TABLE [x] (\r) "));
    const ListaCampos una = {fila("a", {"TEXT", "", "Yes", "No", "No", "No"})};
    struct Caso { const char *tabla; const char *cabecera; };
    // Spaces and quotes are fine inside brackets. A name containing ']' switches to double quotes
    // instead, with any '"' inside it doubled, so the rest of the name can never be read as SQL.
    const Caso casos[] = {
        {"my table", "CREATE TABLE [my table] ("},
        {"it's \"odd\"", "CREATE TABLE [it's \"odd\"] ("},
        {"a]b", "CREATE TABLE \"a]b\" ("},
        {"x] (y INT); DROP TABLE z; --", "CREATE TABLE \"x] (y INT); DROP TABLE z; --\" ("},
        {"q\"]", "CREATE TABLE \"q\"\"]\" ("},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ArmarCreateTable(QString::fromUtf8(c.tabla), false, una),
                  QString::fromUtf8(c.cabecera) + QStringLiteral("\ra TEXT\r) "))
            << c.tabla;
}

TEST(SqlTexto, IdentifiersAndKeywords) {
    // Non-ASCII letters and words that are not keywords, such as Rowid and true, count as plain. A
    // keyword in any case, a leading digit, a blank, punctuation or a non-breaking space does not.
    for (const char *n : {"id", "nombre", "_a", "a1", "año", "Rowid", "true"})
        EXPECT_TRUE(EsIdentificadorSimple(QString::fromUtf8(n))) << n;
    for (const char *n : {"", "1a", "a b", "a-b", "a\"b", "[a]", "select", "ORDER", "Table", "key", "a\u00a0b"})
        EXPECT_FALSE(EsIdentificadorSimple(QString::fromUtf8(n))) << n;
    EXPECT_EQ(NombreSQL(QStringLiteral("a b"), EstiloNombre::Corchetes), QStringLiteral("[a b]"));
    // Bracket style falls back to double quotes once the name holds ']', doubling the '"' inside.
    EXPECT_EQ(NombreSQL(QStringLiteral("a]\"b"), EstiloNombre::Corchetes), QStringLiteral("\"a]\"\"b\""));
}

// Quoted runs and comments as SQLite reads them (data/TramosSQL): a quote or bracket
// closes a run only where SQLite ends it, an unterminated one runs to the end.
TEST(SqlTexto, QuotedTokensAndExpressionsFollowTheScanner) {
    struct Caso {
        const char *texto;
        bool literal;   // EsLiteralCadena
        bool expresion; // EsExpresionEntreParentesis
    };
    // A literal has to be one single-quoted run that closes exactly at the end; in "'''" the
    // doubled quote leaves the run open. An expression has to be one balanced parenthesised group,
    // with brackets inside quoted runs ignored. A comment or semicolon rejects it. In "('x'')" the
    // quote never closes, so the final parenthesis is quoted text.
    const Caso casos[] = {
        {"''", true, false},           {"'it''s'", true, false},   {"'''", false, false},
        {"'ab''", false, false},       {"'a'b'", false, false},    {"'", false, false},
        {"(1)", false, true},          {"('a)')", false, true},    {"(\"b)\")", false, true},
        {"([c)])", false, true},       {"(`d)`)", false, true},    {"('x''')", false, true},
        {"(';')", false, true},        {"('x'')", false, false},   {"([c)", false, false},
        {"(1) + (2)", false, false},   {"((1)", false, false},     {"(1 -- x)", false, false},
        {"(1 /* x */)", false, false}, {"(1;)", false, false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(EsLiteralCadena(QString::fromUtf8(c.texto)), c.literal) << c.texto;
        EXPECT_EQ(EsExpresionEntreParentesis(QString::fromUtf8(c.texto)), c.expresion) << c.texto;
    }

    // The stored-text tokenizer: a line comment takes its line break, X'..' is one
    // literal, an unterminated comment runs to the end; the pieces give the text back.
    const QString sql = QStringLiteral("a -- c\nb 'x''y' [q] \"r\"\"s\" x'00' /* d");
    const QVector<TokenSQL> todos = TokenizarSQL(sql);
    QStringList piezas;
    QString junto;
    for (const TokenSQL &t : todos) {
        junto += t.texto;
        if (t.significativo())
            piezas << QString::number(t.tipo) + QLatin1Char(':') + t.texto;
    }
    EXPECT_EQ(junto, sql);
    // As the expected pieces show, type 0 is a plain word, 1 is a bracketed or double-quoted name
    // and 2 is a string or blob literal. Blanks and comments are not significant and are left out.
    EXPECT_EQ(piezas, QStringList({QStringLiteral("0:a"), QStringLiteral("0:b"), QStringLiteral("2:'x''y'"),
                                   QStringLiteral("1:[q]"), QStringLiteral("1:\"r\"\"s\""), QStringLiteral("2:x'00'")}));
    ASSERT_GE(todos.size(), 3);
    // Token 2 is the comment that follows "a" and a blank, and it takes its line break with it.
    EXPECT_EQ(todos.at(2).texto, QStringLiteral("-- c\n"));
    EXPECT_EQ(todos.last().tipo, TokenSQL::Comentario);
}

TEST(SqlTexto, DeclaredTypesStayBareOnlyWhenSqliteReadsThemBackAsTheyAre) {
    struct Caso {
        const char *tipo, *escrito;
    };
    // A type stays bare when it is words separated by blanks, optionally followed by one
    // parenthesised group of one or two signed plain numbers. Anything else is double-quoted with
    // inner '"' doubled. That includes extra clauses, commas, quotes, leading or trailing
    // whitespace, tabs, exponents, three arguments and comments.
    const Caso casos[] = {
        {"", ""},
        {"INTEGER", "INTEGER"},
        {"VARCHAR(30)", "VARCHAR(30)"},
        {"VARCHAR (30)", "VARCHAR (30)"},
        {"NUMERIC(10, 2)", "NUMERIC(10, 2)"},
        {"INT(+1,-2.5)", "INT(+1,-2.5)"},
        {"DOUBLE  PRECISION", "DOUBLE  PRECISION"},
        {"UNSIGNED BIG INT", "UNSIGNED BIG INT"},
        {"fecha_hora", "fecha_hora"},
        {"TEXT COLLATE NOCASE", "\"TEXT COLLATE NOCASE\""},
        {"TEXT, injected INTEGER DEFAULT 666", "\"TEXT, injected INTEGER DEFAULT 666\""},
        {"INT PRIMARY KEY", "\"INT PRIMARY KEY\""},
        {"q\"x", "\"q\"\"x\""},
        {"[x]", "\"[x]\""},
        {"'s'", "\"'s'\""},
        {" TEXT", "\" TEXT\""},
        {"TEXT ", "\"TEXT \""},
        {"TEXT\n", "\"TEXT\n\""},
        {"A\tB", "\"A\tB\""},
        {"VARCHAR(30", "\"VARCHAR(30\""},
        {"VARCHAR(30) x", "\"VARCHAR(30) x\""},
        {"INT(1e5)", "\"INT(1e5)\""},
        {"INT(1,2,3)", "\"INT(1,2,3)\""},
        {"(30)", "\"(30)\""},
        {"TEXT -- c", "\"TEXT -- c\""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TipoDeclaradoSQL(QString::fromUtf8(c.tipo)), QString::fromUtf8(c.escrito)) << c.tipo;
    // The builder writes every type that way.
    EXPECT_EQ(ArmarCreateTable(QStringLiteral("t"), false, {fila("a", {"TEXT, b INT", "", "Yes", "No", "No", "No"})}),
              lineas({"CREATE TABLE [t] (", "a \"TEXT, b INT\"", ") "}));
}

TEST(QuitarUltimaComa, RemovesOneTrailingCommaOnly) {
    struct Caso { const char *in; const char *out; };
    // Only one final comma goes. In "a, " the last character is a blank, so nothing changes.
    const Caso casos[] = {{"a,b,", "a,b"}, {"a,,", "a,"}, {"a, ", "a, "}, {",", ""}, {"", ""}, {"abc", "abc"}};
    for (const Caso &c : casos)
        EXPECT_EQ(QuitarUltimaComa(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SepararLista, PiecesAreUntrimmedAndKeepEmptyOnes) {
    struct Caso { const char *texto; const char *sep; QStringList piezas; };
    // An empty text or an empty separator adds no pieces. Otherwise every piece keeps its blanks,
    // and the empty ones stay.
    const Caso casos[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,", ",", {"a", ""}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {" a , b ", ",", {" a ", " b "}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"a,b", "", {}},
    };
    for (const Caso &c : casos) {
        // Pieces are appended to what the list already holds; "previo" must survive every call.
        QStringList l{QStringLiteral("previo")};
        SepararLista(QString::fromUtf8(c.texto), QString::fromUtf8(c.sep), &l);
        EXPECT_EQ(l, QStringList{QStringLiteral("previo")} + c.piezas) << c.texto;
    }
    SepararLista(QStringLiteral("a,b"), QStringLiteral(","), nullptr); // a missing list is ignored
}

TEST(EsTipoNumerico, SubstringsDecide) {
    // Per these cases the decision rests on substrings: "POINT" counts because it contains INT,
    // while DOUBLE and DECIMAL do not count.
    for (const char *t : {"INTEGER", "BIGINT", "int", "REAL", "FLOAT", "NUMERIC(10,2)", "POINT", "Numeric"})
        EXPECT_TRUE(EsTipoNumerico(QString::fromUtf8(t))) << t;
    for (const char *t : {"TEXT", "VARCHAR(20)", "BLOB", "DATE", "", "DOUBLE", "DECIMAL"})
        EXPECT_FALSE(EsTipoNumerico(QString::fromUtf8(t))) << t;
}

TEST(CadenaAleatoria, CapitalLettersOfTheGivenLength) {
    // Zero and negative lengths give an empty string.
    EXPECT_EQ(CadenaAleatoria(0), QString());
    EXPECT_EQ(CadenaAleatoria(-3), QString());
    QSet<QString> vistas;
    for (int i = 0; i < 20; ++i) {
        const QString s = CadenaAleatoria(10);
        ASSERT_EQ(s.size(), 10);
        for (QChar c : s) EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << s.toStdString();
        vistas.insert(s);
    }
    // Among 20 strings, more than 15 distinct ones must appear.
    EXPECT_GT(vistas.size(), 15); // two calls in the same instant still differ
}
