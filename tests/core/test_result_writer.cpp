// Saving query results as XML, HTML and text: the layouts byte for byte, escaping,
// NULLs, empty results, the query's cursor and what happens on errors.
#include "common/ResultWriter.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

class ResultWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, {"CREATE TABLE t(id INTEGER, name TEXT)", "INSERT INTO t VALUES(1,'a<b')",
                       "INSERT INTO t VALUES(2,NULL)"});
        conn.setDatabase(db);
        conn.connect();
        writer.fechaCreacion = [] { return QStringLiteral("14/12/2026"); };
    }

    QByteArray guardar(const QString &tipo, const QString &sql) {
        q.close();
        q.setSQL(sql);
        q.open();
        writer.OutputType = tipo;
        const QString out = tmp.file(QStringLiteral("out"));
        writer.Guardar(q, out);
        return leerArchivo(out);
    }

    TempDir tmp;
    QString db;
    SqliteConnection conn;
    SqliteQuery q{conn};
    ResultWriter writer;
};

const char *const kSelect = "SELECT id, name FROM t";

} // namespace

TEST_F(ResultWriterTest, XmlWorkedExample) {
    EXPECT_EQ(guardar(QStringLiteral("xmlfile"), QString::fromLatin1(kSelect)),
              QByteArray("<table id=\"LQuerySQL\" CreationDate=\"14/12/2026\">\n\r\n"
                         "   <record>\n      <id>1</id>\n      <name>a&lt;b</name>\n   </record>\n\r\n"
                         "   <record>\n      <id>2</id>\n      <name></name>\n   </record>\n\r\n"
                         "   </table>\n\r\n"));
}

TEST_F(ResultWriterTest, HtmlWorkedExample) {
    EXPECT_EQ(guardar(QStringLiteral("htmlfile"), QString::fromLatin1(kSelect)),
              QByteArray("<html>\n<head>\n<title>Table LQuerySQL</title>\n"
                         "<meta name=\"generator\" content=\"Tarnwick\">\n"
                         "<table style=\"font-size: 11px;font-family: Verdana; ;padding:3px; border: 1px solid "
                         "black; width: 100%;\"cellpadding=\"0\" cellspacing=\"0\">\n<tr>\n"
                         "<td style=\"font-weight: bold;\">id</td><td style=\"font-weight: bold;\">name</td>\r\n"
                         "<tr>\n<td style=\"padding:3px;\">1</td><td style=\"padding:3px;\">a&lt;b</td></tr>\n\r\n"
                         "<tr>\n<td style=\"padding:3px;\">2</td><td style=\"padding:3px;\"></td></tr>\n\r\n"
                         "</table>\n</body>\n</html>\n\r\n"));
}

TEST_F(ResultWriterTest, TextWorkedExample) {
    EXPECT_EQ(guardar(QStringLiteral("textfile"), QString::fromLatin1(kSelect)),
              QByteArray("id;name\r\n1;a<b\r\n2;\r\n\r\n"));
}

TEST_F(ResultWriterTest, LayoutChosenByFirstLetterAnyCase) {
    struct Case { const char *tipo; const char *inicio; };
    const Case cases[] = {{"X", "<table id="}, {"xml", "<table id="}, {"Html", "<html>"},
                          {"hx", "<html>"}, {"textfile", "id;name"}, {"csv", "id;name"}, {"", "id;name"}};
    for (const Case &c : cases)
        EXPECT_TRUE(guardar(QString::fromLatin1(c.tipo), QString::fromLatin1(kSelect)).startsWith(c.inicio)) << c.tipo;
}

TEST_F(ResultWriterTest, EscapingAmpersandFirstOnlyInXmlAndHtml) {
    const QString sql = QStringLiteral("SELECT 'a&b<c>d&amp;' AS \"x&y\"");
    const QByteArray xml = guardar(QStringLiteral("xmlfile"), sql);
    // Element names are written as they stand.
    EXPECT_TRUE(xml.contains("      <x&y>a&amp;b&lt;c&gt;d&amp;amp;</x&y>\n")) << xml.toStdString();
    const QByteArray html = guardar(QStringLiteral("htmlfile"), sql);
    EXPECT_TRUE(html.contains("<td style=\"font-weight: bold;\">x&amp;y</td>\r\n")) << html.toStdString();
    EXPECT_TRUE(html.contains(">a&amp;b&lt;c&gt;d&amp;amp;</td>")) << html.toStdString();
    EXPECT_EQ(guardar(QStringLiteral("textfile"), sql), QByteArray("x&y\r\na&b<c>d&amp;\r\n\r\n"));
}

TEST_F(ResultWriterTest, ValuesAsSQLiteGivesThemAndTextUnquoted) {
    writer.FieldSeparator = QStringLiteral(", ");
    EXPECT_EQ(guardar(QStringLiteral("t"), QStringLiteral("SELECT 1.5, 2.0, -7, x'414243', NULL, 'a, b\nc', 'ñ€'")),
              QByteArray("1.5, 2.0, -7, x'414243', NULL, 'a, b\nc', 'ñ€'\r\n"
                         "1.5, 2.0, -7, ABC, , a, b\nc, ñ€\r\n\r\n"));
}

TEST_F(ResultWriterTest, EmptyResultGivesHeaderAndFooterOnly) {
    const QString sql = QStringLiteral("SELECT id, name FROM t WHERE 0");
    EXPECT_EQ(guardar(QStringLiteral("xmlfile"), sql),
              QByteArray("<table id=\"LQuerySQL\" CreationDate=\"14/12/2026\">\n\r\n   </table>\n\r\n"));
    EXPECT_EQ(guardar(QStringLiteral("textfile"), sql), QByteArray("id;name\r\n\r\n"));
    const QByteArray html = guardar(QStringLiteral("htmlfile"), sql);
    EXPECT_TRUE(html.endsWith("name</td>\r\n</table>\n</body>\n</html>\n\r\n")) << html.toStdString();
}

TEST_F(ResultWriterTest, CreationDateDefaultsToTodaysShortForm) {
    writer.fechaCreacion = nullptr;
    const QByteArray xml = guardar(QStringLiteral("xmlfile"), QString::fromLatin1(kSelect));
    const QString hoy = ResultWriter::fechaCorta(QDate::currentDate());
    EXPECT_FALSE(hoy.isEmpty());
    EXPECT_TRUE(xml.startsWith("<table id=\"LQuerySQL\" CreationDate=\"" + hoy.toUtf8() + "\">\n\r\n"));
}

TEST_F(ResultWriterTest, TheQueryCurrentRowStaysWhereItWas) {
    q.setSQL(QString::fromLatin1(kSelect));
    q.open();
    q.moveTo(1);
    int movimientos = 0;
    q.afterScroll = [&] { ++movimientos; };
    writer.OutputType = QStringLiteral("xmlfile");
    writer.Guardar(q, tmp.file(QStringLiteral("x.xml")));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(movimientos, 0);
}

TEST_F(ResultWriterTest, AClosedQueryIsOpenedFirst) {
    q.setSQL(QString::fromLatin1(kSelect));
    writer.OutputType = QStringLiteral("textfile");
    const QString out = tmp.file(QStringLiteral("x.txt"));
    writer.Guardar(q, out);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(leerArchivo(out), QByteArray("id;name\r\n1;a<b\r\n2;\r\n\r\n"));
}

TEST_F(ResultWriterTest, ErrorsLeaveNoFileAndKeepAnOldOne) {
    const QString out = tmp.file(QStringLiteral("x.txt"));
    // The query cannot be opened: its error, and no file.
    q.setSQL(QStringLiteral("SELECT * FROM missing"));
    try {
        writer.Guardar(q, out);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.texto(), QStringLiteral("no such table: missing"));
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    escribirArchivo(out, "old");
    EXPECT_THROW(writer.Guardar(q, out), AppError);
    EXPECT_EQ(leerArchivo(out), QByteArray("old"));

    // The file cannot be written: the system's text, and nothing left behind.
    q.close();
    q.setSQL(QString::fromLatin1(kSelect));
    const QString bad = tmp.file(QStringLiteral("no/such/dir/x.txt"));
    try {
        writer.Guardar(q, bad);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_FALSE(e.texto().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(bad));
    EXPECT_THROW(writer.Guardar(q, tmp.path()), AppError); // a directory
    EXPECT_TRUE(QFileInfo(tmp.path()).isDir());
}
