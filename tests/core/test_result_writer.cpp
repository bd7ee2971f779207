// Saving query results as XML, HTML and text: the layouts byte for byte, escaping,
// NULLs, empty results, the query's cursor and what happens on errors.
#include "common/ResultWriter.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// An XML file read back by a real parser: its error (empty when well-formed) and each
// record's columns as "name=text".
struct XmlLeido {
    QString error;
    QList<QStringList> registros;
};

// Depth 1 is the root table element. Each depth-2 element opens a new record, and each depth-3
// element becomes one "name=text" entry of the last record. Anything after the first parse error
// is not collected.
XmlLeido leerXml(const QByteArray &bytes) {
    XmlLeido out;
    QXmlStreamReader r(bytes);
    int profundidad = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++profundidad;
            if (profundidad == 2) {
                out.registros.append(QStringList());
            } else if (profundidad == 3) {
                const QString nombre = r.name().toString();
                out.registros.last() << nombre + QLatin1Char('=') + r.readElementText();
                // readElementText has already consumed this element's end tag, so the EndElement
                // case never sees it. The increment is undone here so that the depth stays correct
                // for the next column.
                --profundidad;
            }
            break;
        case QXmlStreamReader::EndElement:
            --profundidad;
            break;
        default:
            break;
        }
    }
    // atEnd also turns true when the parser stops on an error, so the error is read once, after
    // the loop.
    if (r.hasError())
        out.error = r.errorString();
    return out;
}

class ResultWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first row holds a '<' so that escaping shows in every layout, and the second row
        // holds a NULL name. Fixing the creation date makes the XML header the same on every run,
        // so the byte-for-byte expectations can hold.
        db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, {"CREATE TABLE t(id INTEGER, name TEXT)", "INSERT INTO t VALUES(1,'a<b')",
                       "INSERT INTO t VALUES(2,NULL)"});
        conn.setDatabase(db);
        conn.connect();
        writer.fechaCreacion = [] { return QStringLiteral("14/12/2026"); };
    }

    // Closing first lets setSQL take effect on a fresh open even when an earlier call left the
    // query active. Every call writes to the same "out" path, so each call replaces the previous
    // file.
    QByteArray guardar(const QString &tipo, const QString &sql) {
        q.close();
        q.setSQL(sql);
        q.open();
        writer.OutputType = tipo;
        const QString out = tmp.file(QStringLiteral("out"));
        writer.Guardar(q, out);
        const QByteArray bytes = leerArchivo(out);
        // Every file is valid UTF-8, and every XML file well-formed.
        EXPECT_TRUE(bytes.isValidUtf8()) << sql.toStdString();
        // Only a type whose first letter is x, in either case, is parsed as XML, which is the same
        // first-letter rule the layout test fixes.
        if (tipo.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
            EXPECT_EQ(leerXml(bytes).error, QString()) << bytes.toStdString();
        }
        return bytes;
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
    // The header, each record and the closing tag end in "\n\r\n", while the lines inside a record
    // end in "\n" only. The NULL name becomes an empty element, and the '<' becomes &lt;.
    EXPECT_EQ(guardar(QStringLiteral("xmlfile"), QString::fromLatin1(kSelect)),
              QByteArray("<table id=\"LQuerySQL\" CreationDate=\"14/12/2026\">\n\r\n"
                         "   <record>\n      <id>1</id>\n      <name>a&lt;b</name>\n   </record>\n\r\n"
                         "   <record>\n      <id>2</id>\n      <name></name>\n   </record>\n\r\n"
                         "   </table>\n\r\n"));
}

TEST_F(ResultWriterTest, HtmlWorkedExample) {
    // The header cells form one row that ends in "\r\n", and each data row ends in "</tr>\n\r\n".
    // Values are escaped as in XML, and the NULL becomes an empty cell.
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
    // Fields are joined with ';' and every row ends in "\r\n", with one more "\r\n" after the last
    // row. The NULL is written as nothing, and the '<' is left as it is.
    EXPECT_EQ(guardar(QStringLiteral("textfile"), QString::fromLatin1(kSelect)),
              QByteArray("id;name\r\n1;a<b\r\n2;\r\n\r\n"));
}

TEST_F(ResultWriterTest, LayoutChosenByFirstLetterAnyCase) {
    struct Case { const char *tipo; const char *inicio; };
    // Only the first letter counts, as "hx" shows: x gives XML, h gives HTML, and any other letter
    // gives text.
    const Case cases[] = {{"X", "<table id="}, {"xml", "<table id="}, {"Html", "<html>"},
                          {"hx", "<html>"}, {"textfile", "id;name"}, {"csv", "id;name"}, {"", "id;name"}};
    for (const Case &c : cases)
        EXPECT_TRUE(guardar(QString::fromLatin1(c.tipo), QString::fromLatin1(kSelect)).startsWith(c.inicio)) << c.tipo;
}

TEST_F(ResultWriterTest, EscapingAmpersandFirstOnlyInXmlAndHtml) {
    // The value ends in an already escaped "&amp;". Because '&' is replaced before the other
    // characters, the writer escapes it again instead of keeping it, so it comes out as
    // "&amp;amp;".
    const QString sql = QStringLiteral("SELECT 'a&b<c>d&amp;' AS \"x&y\"");
    const QByteArray xml = guardar(QStringLiteral("xmlfile"), sql);
    // An element name holds no "&": it becomes "_".
    EXPECT_TRUE(xml.contains("      <x_y>a&amp;b&lt;c&gt;d&amp;amp;</x_y>\n")) << xml.toStdString();
    const QByteArray html = guardar(QStringLiteral("htmlfile"), sql);
    EXPECT_TRUE(html.contains("<td style=\"font-weight: bold;\">x&amp;y</td>\r\n")) << html.toStdString();
    EXPECT_TRUE(html.contains(">a&amp;b&lt;c&gt;d&amp;amp;</td>")) << html.toStdString();
    // The text layout writes names and values raw, with no escaping at all.
    EXPECT_EQ(guardar(QStringLiteral("textfile"), sql), QByteArray("x&y\r\na&b<c>d&amp;\r\n\r\n"));
}

TEST_F(ResultWriterTest, ValuesAsSQLiteGivesThemAndTextUnquoted) {
    writer.FieldSeparator = QStringLiteral(", ");
    // The header holds each column's expression text exactly as SQLite names it. The values show
    // that 2.0 keeps its ".0", the blob is written as its raw bytes "ABC" and the NULL as nothing.
    // Text holding the separator or a line break is not quoted.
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
    // Even with no rows the HTML keeps its header row of column names, just as the text layout
    // keeps "id;name".
    EXPECT_TRUE(html.endsWith("name</td>\r\n</table>\n</body>\n</html>\n\r\n")) << html.toStdString();
}

TEST_F(ResultWriterTest, CreationDateDefaultsToTodaysShortForm) {
    // With no date function set, the writer falls back to the short form of today's date.
    writer.fechaCreacion = nullptr;
    const QByteArray xml = guardar(QStringLiteral("xmlfile"), QString::fromLatin1(kSelect));
    const QString hoy = ResultWriter::fechaCorta(QDate::currentDate());
    EXPECT_FALSE(hoy.isEmpty());
    EXPECT_TRUE(xml.startsWith("<table id=\"LQuerySQL\" CreationDate=\"" + hoy.toUtf8() + "\">\n\r\n"));
}

TEST_F(ResultWriterTest, TheQueryCurrentRowStaysWhereItWas) {
    q.setSQL(QString::fromLatin1(kSelect));
    q.open();
    // moveTo counts from zero and recNo from one, so position 1 is record 2. The writer must leave
    // the query there, and it must not fire afterScroll while it walks the rows.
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
    // The query was never opened, so Guardar opens it itself and leaves it active afterwards.
    writer.Guardar(q, out);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(leerArchivo(out), QByteArray("id;name\r\n1;a<b\r\n2;\r\n\r\n"));
}

TEST_F(ResultWriterTest, ErrorsLeaveNoFileAndKeepAnOldOne) {
    const QString out = tmp.file(QStringLiteral("x.txt"));
    // The query cannot be opened: its error, and no file.
    q.setSQL(QStringLiteral("SELECT * FROM missing"));
    try {
        // Opening the query fails before any output is made. The AppError then carries SQLite's
        // own message.
        writer.Guardar(q, out);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.texto(), QStringLiteral("no such table: missing"));
    }
    EXPECT_FALSE(QFileInfo::exists(out));
    escribirArchivo(out, "old");
    // The same failure with a file already in place must leave that file's bytes untouched.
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
    // A directory given as the destination throws, and the directory itself survives.
    EXPECT_THROW(writer.Guardar(q, tmp.path()), AppError); // a directory
    EXPECT_TRUE(QFileInfo(tmp.path()).isDir());
}

TEST(NombreXml, MendsOnlyWhatIsNotAnXmlName) {
    struct Case { const char *in; const char *out; };
    // A character that may follow but not start a name (a digit, '-', '.', a combining mark) gets
    // a "_" put in front of it. Any other invalid character is replaced by a single "_". The
    // four-byte emoji becomes one "_", not two, so characters are judged as whole code points.
    const Case cases[] = {
        {"id", "id"}, {"name", "name"}, {"_x", "_x"}, {"a.b-c1", "a.b-c1"}, {"a\u00B7b", "a\u00B7b"},
        {"\u00F1ame", "\u00F1ame"}, {"\u540D\u524D", "\u540D\u524D"}, {"x\u0301", "x\u0301"},
        {"count(*)", "count___"}, {"a b", "a_b"}, {"1x", "_1x"}, {"-x", "_-x"}, {".x", "_.x"},
        {"x:y", "x_y"}, {"x&y", "x_y"}, {"<a>", "_a_"}, {"", "_"}, {"\u00D7", "_"}, {"a\tb", "a_b"},
        {"\u0301x", "_\u0301x"},
        // Letters only the fifth edition allows are mended too: many parsers apply the fourth.
        {"\U0001F600", "_"}, {"\u0132ab", "_ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResultWriter::nombreXml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Names that are not XML names, characters XML cannot hold and bytes that are not UTF-8
// all come out as a file a real parser reads, with the values it should give back.
TEST_F(ResultWriterTest, XmlIsWellFormedWhateverTheNamesAndValues) {
    // Each column here shows a different repair: a mended element name, a control character, a
    // byte that is not UTF-8, a noncharacter or a blob.
    const QString sql = QStringLiteral(
        "SELECT 1 AS \"count(*)\", 2 AS \"a b\", 3 AS \"1x\", 4 AS \"x:y\", 5 AS \"\", 'si' AS \u00F1, "
        "CAST(x'00410142091F0A' AS TEXT) AS ctl, CAST(x'41F142' AS TEXT) AS latin1, "
        "char(65534, 65535) AS nonchar, x'00FF' AS b");
    // guardar has already checked that the file is well-formed; parsing it again here recovers the
    // values the parser gives back.
    const XmlLeido leido = leerXml(guardar(QStringLiteral("xmlfile"), sql));
    ASSERT_EQ(leido.error, QString());
    // A SELECT without FROM yields exactly one record.
    ASSERT_EQ(leido.registros.size(), 1);
    EXPECT_EQ(leido.registros.first(),
              (QStringList{"count___=1", "a_b=2", "_1x=3", "x_y=4", "_=5", "\u00F1=si",
                           // NUL and the other controls as their pictures; tab and LF as they are
                           "ctl=\u2400A\u2401B\t\u241F\n",
                           "latin1=A\uFFFDB", "nonchar=\uFFFD\uFFFD", "b=\u2400\uFFFD"}));
}

// Bytes that are not UTF-8 are decoded with the replacement character in every layout.
TEST_F(ResultWriterTest, TextThatIsNotUtf8IsWrittenAsValidUtf8) {
    const QString sql = QStringLiteral("SELECT CAST(x'41F142' AS TEXT) AS v");
    // The text layout decodes the value the same way, so the file stays valid UTF-8, which guardar
    // checks as well.
    EXPECT_EQ(guardar(QStringLiteral("textfile"), sql), QByteArray("v\r\nA\xEF\xBF\xBD" "B\r\n\r\n"));
    EXPECT_TRUE(guardar(QStringLiteral("htmlfile"), sql).contains(">A\xEF\xBF\xBD" "B</td>"));
    EXPECT_TRUE(guardar(QStringLiteral("xmlfile"), sql).contains("<v>A\xEF\xBF\xBD" "B</v>"));
}
