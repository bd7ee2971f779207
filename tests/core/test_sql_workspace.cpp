// The SQL panel's text rules, the history file and SQL files.
#include "common/SqlWorkspace.h"
#include "data/AppError.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(EsConsultaTest, KeywordAtFirstOrSecondCharacter) {
    struct Case { const char *sql; bool consulta; };
    const Case cases[] = {
        {"select 1", true},
        {"SELECT * FROM t", true},
        {"   select 1", true},
        {"\t\r\n select 1 \r\n", true},
        {"(select 1)", true},
        {"xselect", true},               // any one character before the keyword
        {"((select 1))", false},         // two characters before it
        {"pragma table_info(t)", true},
        {"  PRAGMA user_version = 5", true},
        {"explain query plan select 1", true},
        {"EXPLAIN select 1", true},
        {"analyze", true},
        {"ANALYZE t", true},
        {"WITH x AS (SELECT 1) SELECT * FROM x", false},
        {"VALUES (1)", false},
        {"-- comment\nselect 1", false},
        {"/* c */ select 1", false},
        {"insert into t select * from u", false},
        {"delete from t", false},
        {"", false},
        {"   ", false},
        {"SÉLECT 1", false},             // only ASCII letters are lower-cased
    };
    for (const Case &c : cases)
        EXPECT_EQ(EsConsulta(QString::fromUtf8(c.sql)), c.consulta) << c.sql;
}

TEST(TextoSentenciaTest, LinesTrimmedEachFollowedByOneSpace) {
    EXPECT_EQ(TextoSentencia({"select", "1"}), QStringLiteral("select 1 "));
    EXPECT_EQ(TextoSentencia({"  select a,\t", "\t  b  from t  "}), QStringLiteral("select a, b  from t ")); // inner blanks kept
    EXPECT_EQ(TextoSentencia({}), QString());
    // Blank lines still give blanks, which the statement runner rejects as empty.
    EXPECT_EQ(TextoSentencia({"", "   "}), QStringLiteral("  "));
}

// The joined text means what the typed lines meant: a line comment ends at its line,
// quoted text keeps its line breaks, and nothing inside quotes is taken for a comment.
TEST(TextoSentenciaTest, CommentsEndWhereTheyEndedAndLiteralsKeepTheirLines) {
    struct Case { QStringList lineas; const char *texto; };
    const Case cases[] = {
        {{"DELETE FROM t -- old rows", "WHERE id > 2"}, "DELETE FROM t /* old rows */ WHERE id > 2 "},
        {{"-- all", "select 1"}, "/* all */ select 1 "},
        {{"--", "select 1"}, "/*  */ select 1 "},
        {{"select 1 -- a */ b", "from t"}, "select 1 /* a * / b */ from t "},
        {{"select '--not a comment'", "from t"}, "select '--not a comment' from t "},
        {{"select \"a--b\", [c--d], `e--f` -- real", "from t"}, "select \"a--b\", [c--d], `e--f` /* real */ from t "},
        {{"select 1 /* -- inside", "  a block */ from t"}, "select 1 /* -- inside a block */ from t "},
        {{"-- it's", "select ':x'"}, "/* it's */ select ':x' "},
        {{"insert into t values ('line one", "  line two  ', 3)"}, "insert into t values ('line one\n  line two  ', 3) "},
        {{"select 'it''s", "--here'"}, "select 'it''s\n--here' "},
        {{"select 'never closed", "-- still text"}, "select 'never closed\n-- still text "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextoSentencia(c.lineas), QString::fromUtf8(c.texto)) << c.lineas.join(QLatin1Char('|')).toStdString();
}

// A script's history line: the same one line as the editor's lines give, or none when it
// would not fit, decided on the text's start when that is enough.
TEST(TextoSentenciaTest, AScriptsLineOnlyWhenItFits) {
    constexpr int kMax = 1000;
    const QByteArray corto = "select 1; -- one\r\nselect 'ñ\n'\n";
    EXPECT_EQ(TextoSentenciaSiCabe(corto, kMax), TextoSentencia({"select 1; -- one", "select 'ñ", "'", ""}));
    EXPECT_EQ(TextoSentenciaSiCabe(QByteArray(), kMax), QStringLiteral(""));
    QByteArray largo;
    while (largo.size() < 10 * kMax) largo += "INSERT INTO t VALUES(1);\n";
    EXPECT_TRUE(TextoSentenciaSiCabe(largo, kMax).isNull());
    // Just under and just over the limit: the one line, UTF-8, counts.
    for (const int n : {499, 500}) {
        const QByteArray t = QByteArray(n, 'x').replace("x", "é"); // two bytes each, and the closing blank
        EXPECT_EQ(TextoSentenciaSiCabe(t, kMax).isNull(), n * 2 + 1 >= kMax) << n;
    }
    // Long, but mostly blank lines: its line fits, and is the whole text's.
    QByteArray blancos = "select 1";
    blancos += QByteArray(5 * kMax, ' ') + "\n" + QByteArray(kMax / 2, '\n').replace("\n", " \n") + "from t";
    const QString linea = TextoSentenciaSiCabe(blancos, kMax);
    ASSERT_FALSE(linea.isNull());
    EXPECT_TRUE(linea.startsWith(QStringLiteral("select 1 "))) << linea.left(20).toStdString();
    EXPECT_TRUE(linea.endsWith(QStringLiteral(" from t "))) << linea.right(20).toStdString();
}

TEST(TextoSentenciaTest, RowsShownAndTheNoticeForStatementsNotRun) {
    EXPECT_TRUE(MuestraFilas(QStringLiteral("PRAGMA user_version = 5"), 0)); // the textual rule still holds
    EXPECT_TRUE(MuestraFilas(QStringLiteral("WITH x AS (SELECT 1) SELECT * FROM x"), 1));
    EXPECT_FALSE(MuestraFilas(QStringLiteral("DELETE FROM t"), 0));
    EXPECT_EQ(AvisoNoEjecutadas(0), QString());
    EXPECT_EQ(AvisoNoEjecutadas(1), QStringLiteral("Only the first statement was executed; the next statement was not."));
    EXPECT_EQ(AvisoNoEjecutadas(3),
              QStringLiteral("Only the first statement was executed; the next 3 statements were not."));
}

TEST(HistorialTest, KeepsTheNewestHundredNewestFirst) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("vhistory.sql"));
    QStringList lista;
    for (int i = 1; i <= 150; ++i)
        lista.insert(0, QStringLiteral("select %1 ").arg(i));
    GuardarHistorial(lista, path, 100);

    QStringList leida;
    CargarHistorial(leida, path);
    ASSERT_EQ(leida.size(), 100);
    EXPECT_EQ(leida.first(), QStringLiteral("select 150 "));
    EXPECT_EQ(leida.last(), QStringLiteral("select 51 "));
    const QByteArray bytes = leerArchivo(path);
    EXPECT_TRUE(bytes.startsWith("select 150 \r\nselect 149 \r\n"));
    EXPECT_TRUE(bytes.endsWith("select 51 \r\n"));
}

TEST(HistorialTest, AFileReadAndWrittenBackIsUnchanged) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("vhistory.sql"));
    QByteArray original;
    for (int i = 0; i < 30; ++i)
        original += QStringLiteral("select '%1 ñ€' ").arg(i).toUtf8() + "\r\n";
    original.replace("select '7 ñ€' ", ""); // an empty entry in the middle
    escribirArchivo(path, original);

    QStringList lista;
    CargarHistorial(lista, path);
    EXPECT_EQ(lista.size(), 30);
    EXPECT_EQ(lista.at(7), QString());
    GuardarHistorial(lista, path, 100);
    EXPECT_EQ(leerArchivo(path), original);
}

TEST(HistorialTest, NoFileAndNothingToWriteCreatesNone) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("vhistory.sql"));
    QStringList lista;
    CargarHistorial(lista, path);
    EXPECT_TRUE(lista.isEmpty());
    GuardarHistorial(lista, path, 100);
    EXPECT_FALSE(QFileInfo::exists(path));

    // An empty list leaves an existing file alone, and a missing file leaves the list.
    escribirArchivo(path, "old\r\n");
    GuardarHistorial({}, path, 100);
    EXPECT_EQ(leerArchivo(path), QByteArray("old\r\n"));
    QStringList llena{QStringLiteral("kept")};
    CargarHistorial(llena, tmp.file(QStringLiteral("missing.sql")));
    EXPECT_EQ(llena, QStringList{"kept"});
}

TEST(HistorialTest, AnEntryHoldingALineBreakIsWrittenOnOneLine) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("vhistory.sql"));
    GuardarHistorial({"select 'a\nb' ", "select 'c\r\nd' "}, path, 100);
    EXPECT_EQ(leerArchivo(path), QByteArray("select 'a b' \r\nselect 'c d' \r\n"));
}

TEST(HistorialTest, AnyLineBreakEndsALine) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("h.sql"));
    escribirArchivo(path, "a\rb\nc\r\n\r\nd");
    QStringList lista{QStringLiteral("replaced")};
    CargarHistorial(lista, path);
    EXPECT_EQ(lista, (QStringList{"a", "b", "c", "", "d"}));
}

TEST(HistorialTest, AWriteErrorCarriesTheSystemText) {
    TempDir tmp;
    const QString msg = errorDe([&] { GuardarHistorial({"x"}, tmp.file(QStringLiteral("no/such/dir/h.sql")), 100); });
    EXPECT_NE(msg, QStringLiteral("<no error>"));
    EXPECT_FALSE(msg.isEmpty());
}

TEST(ArchivoSQLTest, ReadingRemembersTheLineBreakStyle) {
    TempDir tmp;
    struct Case { QByteArray bytes; const char *texto; const char *salto; };
    const Case cases[] = {
        {"select 1\r\nfrom t\r\n", "select 1\nfrom t\n", "\r\n"},
        {"select 1\nfrom t", "select 1\nfrom t", "\n"},
        {"select 1\rfrom t\r", "select 1\nfrom t\n", "\r"},
        {"select 'ñ'", "select 'ñ'", "\r\n"}, // no break at all: the default
        {"", "", "\r\n"},
    };
    const QString path = tmp.file(QStringLiteral("a.sql"));
    for (const Case &c : cases) {
        escribirArchivo(path, c.bytes);
        const ArchivoSQL a = LeerArchivoSQL(path);
        EXPECT_EQ(a.texto, QString::fromUtf8(c.texto)) << c.bytes.toStdString();
        EXPECT_EQ(a.saltoLinea, QString::fromLatin1(c.salto)) << c.bytes.toStdString();
    }
}

TEST(ArchivoSQLTest, SavingJoinsLinesWithoutAFinalBreak) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("b.sql"));
    EscribirArchivoSQL(path, {"select 1", "from t"});
    EXPECT_EQ(leerArchivo(path), QByteArray("select 1\r\nfrom t"));
    EscribirArchivoSQL(path, {"x"}, QStringLiteral("\n"));
    EXPECT_EQ(leerArchivo(path), QByteArray("x")); // replaced, not appended

    // An opened file that ended with a break comes back byte for byte.
    for (const QByteArray &bytes : {QByteArray("a\nb\n"), QByteArray("a\r\nb\r\n"), QByteArray("a\rb")}) {
        escribirArchivo(path, bytes);
        const ArchivoSQL a = LeerArchivoSQL(path);
        EscribirArchivoSQL(path, a.texto.split(QLatin1Char('\n')), a.saltoLinea);
        EXPECT_EQ(leerArchivo(path), bytes);
    }
}

TEST(ArchivoSQLTest, ALatin1FileComesBackByteForByte) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("l.sql"));
    // "SELECT 'ñ', 'í'" with a CR LF after it, in Latin-1: not valid UTF-8.
    const QByteArray latin1("SELECT '\xF1', '\xED'\r\nFROM t\r\n");
    escribirArchivo(path, latin1);
    const ArchivoSQL a = LeerArchivoSQL(path);
    EXPECT_EQ(a.codificacion, CodificacionSQL::Latin1);
    EXPECT_EQ(a.texto, QStringLiteral("SELECT '\u00F1', '\u00ED'\nFROM t\n"));
    EXPECT_EQ(EscribirArchivoSQL(path, a.texto.split(QLatin1Char('\n')), a.saltoLinea, a.codificacion),
              CodificacionSQL::Latin1);
    EXPECT_EQ(leerArchivo(path), latin1);

    // A character Latin-1 cannot hold is never turned into "?": that save is UTF-8.
    EXPECT_EQ(EscribirArchivoSQL(path, {"SELECT '\u00F1\u20AC'"}, a.saltoLinea, a.codificacion),
              CodificacionSQL::Utf8);
    EXPECT_EQ(leerArchivo(path), QByteArray("SELECT '\xC3\xB1\xE2\x82\xAC'"));

    // A UTF-8 file stays UTF-8.
    escribirArchivo(path, QByteArray("SELECT '\xC3\xB1'"));
    EXPECT_EQ(LeerArchivoSQL(path).codificacion, CodificacionSQL::Utf8);
}

TEST(ArchivoSQLTest, ErrorsCarryTheSystemTextAndChangeNothing) {
    TempDir tmp;
    const QString missing = errorDe([&] { LeerArchivoSQL(tmp.file(QStringLiteral("gone.sql"))); });
    EXPECT_NE(missing, QStringLiteral("<no error>"));
    EXPECT_FALSE(missing.isEmpty());
    const QString bad = errorDe([&] { EscribirArchivoSQL(tmp.path(), {"select 1"}); }); // a directory
    EXPECT_NE(bad, QStringLiteral("<no error>"));
    EXPECT_TRUE(QFileInfo(tmp.path()).isDir());
}
