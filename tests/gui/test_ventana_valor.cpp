// The value window: the view each value opens in, the hex, picture and JSON views, the
// tooltips of both grids, and changing a value from the window (load a file, set NULL,
// apply edited text or JSON) through the grid's edit and post, with the hostile cases.
#include "common/ClaseValor.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/AbrirValor.h"
#include "widgets/QueryModel.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataModel.h"
#include "widgets/VentanaValor.h"
#include "widgets/VisorHex.h"
#include "widgets/VisorImagen.h"
#include "widgets/VisorJson.h"
#include "widgets/VisorTexto.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <sqlite3.h>

namespace {

// Runs posted events, then delivers objects queued with deleteLater, then runs the events those
// deletions posted, so a closed dialog is really gone before the next step.
void vaciar() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Encodes a solid-colour picture of the given size as PNG in memory, so tests get real PNG bytes
// without a file.
QByteArray imagenPng(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// A PNG chunk's CRC (ISO 3309), for a header the test rewrites.
quint32 crcPng(const char *p, int n) {
    // Bitwise form of the reflected CRC: `0u - (c & 1u)` is all ones when the low bit is set and
    // zero otherwise, so the polynomial is XORed in only on a set bit, with no branch.
    quint32 c = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        c ^= quint8(p[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Builds an SQL BLOB literal such as X'010203' from raw bytes, so binary data can go into the
// INSERTs of SetUp.
QString literalBlob(const QByteArray &b) { return QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\''); }

// Runs the events until the window has read its value and decoded its picture.
void esperar(VentanaValor &v) {
    // The loop ends when the read is done and no picture is decoding; it sleeps 1 ms only while
    // decoding, so the decoding work gets time to run.
    for (int i = 0; i < 2000 && (v.leyendo() || v.visorImagen()->estado() == VisorImagen::Estado::Decodificando); ++i) {
        QApplication::processEvents();
        if (v.visorImagen()->estado() == VisorImagen::Estado::Decodificando)
            QTest::qWait(1);
    }
    // The ASSERTs here return only from this helper, not from the test, so a window still reading
    // after 2000 rounds is reported as a failure and the caller carries on with it.
    ASSERT_FALSE(v.leyendo());
    ASSERT_NE(v.visorImagen()->estado(), VisorImagen::Estado::Decodificando);
}

// Builds a value as a window opened outside any grid receives it; the title is fixed because no
// test here checks it.
VentanaValor::Valor valorDe(CellType tipo, const QByteArray &bytes) {
    VentanaValor::Valor v;
    v.titulo = QStringLiteral("c");
    v.contenido = {tipo, bytes};
    return v;
}

// The name assistive technology reads for a widget.
QString nombreAccesible(QWidget *w) {
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(w);
    // An empty result means either no accessible interface or an interface with a blank name; the
    // caller treats both as unnamed.
    return ai ? ai->text(QAccessible::Name).trimmed() : QString();
}

// Fixture with a real SQLite file, a TableData on table t and a grid with its controller. Model
// rows 0 to 3 are ids 1 to 4, and columns are id, b, note, n. Members are built in declaration
// order: the prompts before the scope that installs them, the connection before td, and td before
// model.
class VentanaValorTabla : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("v.db"));
        png = imagenPng(64, 48);
        // Row 1 holds a real PNG, row 2 a 3-byte BLOB and JSON text, row 3 all NULLs, and row 4 a
        // BLOB of 2000064 bytes that starts with the PNG's first 64 bytes, enough to read its kind
        // and size.
        crearBase(path, QStringList{
                            QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB, note TEXT, n INTEGER)"),
                            QStringLiteral("CREATE TABLE gen(id INTEGER PRIMARY KEY, note TEXT, "
                                           "g TEXT GENERATED ALWAYS AS (upper(note)))"),
                            QStringLiteral("INSERT INTO gen(id, note) VALUES(1, 'hello')"),
                            QStringLiteral("INSERT INTO t(id, b, note, n) VALUES(1, %1, 'hello', 5)").arg(literalBlob(png)),
                            QStringLiteral("INSERT INTO t(id, b, note, n) VALUES(2, X'010203', '{\"a\":[1,2]}', 6)"),
                            QStringLiteral("INSERT INTO t(id, b, note, n) VALUES(3, NULL, NULL, NULL)"),
                            // 2 MB: the rows hold only its start.
                            QStringLiteral("INSERT INTO t(id, b, note, n) VALUES(4, %1, 'x', 7)")
                                .arg(literalBlob(png.left(64) + QByteArray(2000000, '\0'))),
                        });
        conn.setDatabase(path);
        conn.connect();
        td.setTableName(QStringLiteral("t"));
        td.open();
        controller = new TableDataController(&view, &model);
        view.resize(700, 300);
        view.show();
        vaciar();
    }
    // Opens the window on a cell through the grid's "Open Value..." and runs `script` in it.
    void abrir(int row, int column, std::function<void(VentanaValor &)> script) {
        bool visto = false;
        // The handler must be registered before the action fires, because the action runs the
        // dialog and the scripted prompts hand it over. An ASSERT failing inside returns only from
        // this lambda.
        p.siDialogo([&](QDialog &d) {
            visto = true;
            auto *v = qobject_cast<VentanaValor *>(&d);
            ASSERT_NE(v, nullptr);
            esperar(*v);
            script(*v);
        });
        view.setCurrentIndex(model.index(row, column));
        QAction *abrirValor = view.findChild<QAction *>(QStringLiteral("OpenValue1"));
        ASSERT_NE(abrirValor, nullptr);
        abrirValor->trigger();
        // The failure message carries the current cell and every prompt text, so a dialog that
        // never opened shows why, for example a message box instead.
        vaciar();
        EXPECT_TRUE(visto) << row << "," << column << " current " << view.currentIndex().row() << ","
                           << view.currentIndex().column() << " " << p.textos().join(QLatin1Char('/')).toStdString();
    }
    // Reads the file through its own connection, so it sees what was really written, not what the
    // grid holds.
    QStringList db(const QString &sql) { return filas(path, sql); }

    TempDir tmp;
    QString path;
    QByteArray png;
    SqliteConnection conn;
    ScriptedPrompts p;
    PromptsScope scope{&p};
    TableData td{conn};
    TableDataModel model{td};
    QTableView view;
    TableDataController *controller = nullptr;
};

} // namespace

TEST(VentanaValorVistas, EachValueOpensInTheViewThatSuitsIt) {
    ScriptedPrompts p;
    PromptsScope scope{&p};
    const QByteArray png = imagenPng(40, 30);
    struct Caso {
        const char *que;
        CellType tipo;
        QByteArray bytes;
        VistaValor vista;
        QString imagen; // the Image view's line, when it matters
    };
    // Each case gives the view the window must choose. Where `imagen` is set, the Image view's
    // line is also checked by prefix, because the read error's reason after the colon can vary.
    const Caso casos[] = {
        {"PNG", CellType::Blob, png, VistaValor::Imagen, QStringLiteral("PNG, 40 \u00D7 30 pixels, %1").arg(textoTamano(png.size()))},
        {"truncated PNG", CellType::Blob, png.left(png.size() / 2), VistaValor::Hex,
         QStringLiteral("The image could not be read: ")},
        {"text holding a PNG", CellType::Text, png, VistaValor::Texto, QStringLiteral("A text value is not shown as an image.")},
        {"text starting BM", CellType::Text, "BMD quarterly report", VistaValor::Texto, QString()},
        {"text starting GIF8", CellType::Text, "GIF89a and other formats", VistaValor::Texto, QString()},
        {"zero-byte BLOB", CellType::Blob, QByteArray(), VistaValor::Hex, QString()},
        {"other BLOB", CellType::Blob, QByteArray("\x00\x01\x02", 3), VistaValor::Hex, QString()},
        {"JSON object", CellType::Text, "{\"a\": [1, 2]}", VistaValor::Json, QString()},
        {"JSON 10,000 levels deep", CellType::Text, QByteArray(10000, '[') + QByteArray(10000, ']'), VistaValor::Texto, QString()},
        {"invalid UTF-8", CellType::Text, "a\xF1o", VistaValor::Texto, QString()},
        {"NULL", CellType::Null, QByteArray(), VistaValor::Texto, QString()},
        {"integer", CellType::Integer, "42", VistaValor::Texto, QString()},
    };
    // Each window is built, shown and dropped per case. No case may raise a message, which the
    // check after the loop confirms.
    for (const Caso &c : casos) {
        VentanaValor v(valorDe(c.tipo, c.bytes));
        v.show();
        esperar(v);
        EXPECT_EQ(v.vista(), c.vista) << c.que;
        if (!c.imagen.isEmpty()) {
            v.mostrarVista(VistaValor::Imagen);
            esperar(v);
            EXPECT_TRUE(v.visorImagen()->texto().startsWith(c.imagen)) << c.que << ": " << v.visorImagen()->texto().toStdString();
        }
    }
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST(VentanaValorVistas, TheHexViewPagesFromTheValue) {
    // 50 MB of zeros with a counter byte every 4096 bytes, and known bytes at both ends to check
    // the first and last lines.
    QByteArray bytes(50 * 1024 * 1024, '\0');
    for (int i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char(i / 4096);
    memcpy(bytes.data(), "AB\x01\x7F", 4);
    memcpy(bytes.data() + bytes.size() - 3, "xyz", 3);
    // fromRawData wraps the buffer without copying, so the pointer check below can tell whether
    // the view kept the same bytes.
    VentanaValor v(valorDe(CellType::Blob, QByteArray::fromRawData(bytes.constData(), bytes.size())));
    v.show();
    vaciar();
    ASSERT_EQ(v.vista(), VistaValor::Hex);
    VisorHex *h = v.visorHex();
    // The view holds the value's own bytes, no copy and no text of them.
    EXPECT_EQ(h->datos().constData(), bytes.constData());
    // 52428800 bytes / 16 = 3276800 full lines; the last one starts at 52428800 − 16 = 0x31FFFF0,
    // as the expected text shows.
    EXPECT_EQ(h->lineas(), bytes.size() / 16);
    EXPECT_EQ(h->linea(0), QStringLiteral("00000000  41 42 01 7F 00 00 00 00  00 00 00 00 00 00 00 00  |AB..............|"));
    EXPECT_EQ(h->linea(h->lineas() - 1),
              QStringLiteral("031FFFF0  00 00 00 00 00 00 00 00  00 00 00 00 00 78 79 7A  |.............xyz|"));
    QTest::keyClick(h, Qt::Key_End);
    // After End, the first shown line plus the lines that fit in the viewport, its height less 4
    // divided by the line spacing, must reach the line count exactly: the view scrolls to the end
    // and not past it.
    EXPECT_EQ(h->primeraLinea() + (h->viewport()->height() - 4) / h->fontMetrics().lineSpacing(), h->lineas());
    // A last line shorter than sixteen bytes.
    VentanaValor corto(valorDe(CellType::Blob, QByteArray("0123456789abcdefXY")));
    // 18 bytes make one full line and one of 2 bytes. Its hex is padded to the full width so the
    // ASCII column stays aligned.
    EXPECT_EQ(corto.visorHex()->lineas(), 2);
    corto.mostrarVista(VistaValor::Hex);
    EXPECT_EQ(corto.visorHex()->linea(1), QStringLiteral("00000010  58 59                                             |XY|"));
}

TEST(VentanaValorVistas, APictureOverAHundredMegapixelsIsDeclinedUndecoded) {
    // A header that claims 20000 × 10000 pixels, and no pixels after it.
    QByteArray png = imagenPng(2, 2);
    // In a PNG the 8-byte signature is followed by IHDR's length and type, so the width sits at
    // offset 16, the height at 20 and the chunk's CRC at 29.
    const QByteArray ancho("\x00\x00\x4E\x20", 4), alto("\x00\x00\x27\x10", 4);
    png.replace(16, 4, ancho);
    png.replace(20, 4, alto);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, so the
    // rewritten header still checks out and only its size is odd.
    const quint32 crc = crcPng(png.constData() + 12, 17);
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(29, 4, QByteArray(crcBytes, 4));
    VentanaValor v(valorDe(CellType::Blob, png));
    v.show();
    esperar(v);
    v.mostrarVista(VistaValor::Imagen);
    esperar(v);
    EXPECT_EQ(v.visorImagen()->texto(), QStringLiteral("The image is 20000 \u00D7 10000 pixels (200 megapixels); images "
                                                       "over 100 megapixels are not shown."));
    // Declined before decoding: no pixels were allocated, and none could be, since the data holds
    // none.
    EXPECT_TRUE(v.visorImagen()->imagen().isNull());
}

TEST(VentanaValorVistas, TheJsonViewLaysOutFoldsAndReportsFaults) {
    VentanaValor v(valorDe(CellType::Text, "{\"b\":{\"c\":[1,{\"d\":2}]},\"a\":0}"));
    v.show();
    vaciar();
    ASSERT_EQ(v.vista(), VistaValor::Json);
    VisorJson *j = v.visorJson();
    // Four levels: the outer object, b's object, c's array and the inner object.
    EXPECT_EQ(j->estado(), QStringLiteral("Valid JSON, 4 levels deep"));
    EXPECT_EQ(j->texto(), QByteArray("{\n  \"b\": {\n    \"c\": [\n      1,\n      {\n        \"d\": 2\n      }\n    ]\n  "
                                     "},\n  \"a\": 0\n}"));
    // Folded from level 1: only the outer members' lines stay visible.
    j->plegarDesde(1);
    QsciScintilla *e = j->editor();
    auto visible = [e](int linea) { return e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, (unsigned long)linea) != 0; };
    EXPECT_TRUE(visible(0));
    EXPECT_TRUE(visible(1));
    EXPECT_FALSE(visible(2));
    EXPECT_FALSE(visible(8)); // the closing line of the folded member goes with it
    EXPECT_TRUE(visible(9));
    EXPECT_TRUE(visible(10));
    j->plegarDesde(0);
    EXPECT_TRUE(visible(2));
    // Outside a grid, where nothing can be changed, the fold-level combo still works.
    EXPECT_TRUE(hijo<QComboBox>(v, "CBNivelJson")->isEnabled());

    // Not JSON: shown as written with where and why.
    VentanaValor roto(valorDe(CellType::Text, "{\"a\": 1,\n \"b\" 2}"));
    roto.mostrarVista(VistaValor::Json);
    EXPECT_EQ(roto.visorJson()->estado(), QStringLiteral("Invalid JSON at line 2, column 6: ':' expected."));
    EXPECT_EQ(roto.visorJson()->texto(), QByteArray("{\"a\": 1,\n \"b\" 2}"));
    // Nested 10,000 levels: the reason, and the text left to the Text view.
    VentanaValor hondo(valorDe(CellType::Text, QByteArray(10000, '[') + QByteArray(10000, ']')));
    hondo.show();
    vaciar();
    EXPECT_EQ(hondo.vista(), VistaValor::Texto);
    hondo.mostrarVista(VistaValor::Json);
    // Column 1001 is the 1001st '[', the first one past the limit.
    EXPECT_EQ(hondo.visorJson()->estado(),
              QStringLiteral("Invalid JSON at line 1, column 1001: nested more than 1000 levels deep. The text is "
                             "shown in the Text view."));
}

TEST(VentanaValorVistas, ReadOnlyWindowsOfferNoChangeAndNameEveryControl) {
    VentanaValor v(valorDe(CellType::Text, "{\"a\": 1}"));
    v.show();
    vaciar();
    // A window opened without a grid cell has nothing to write to, so apply, NULL and load are
    // hidden, while save stays available.
    for (const char *b : {"BAplicarValor", "BNuloValor", "BCargarValor"})
        EXPECT_TRUE(hijo<QPushButton>(v, b)->isHidden()) << b;
    EXPECT_TRUE(hijo<QPushButton>(v, "BGuardarValor")->isEnabled());
    EXPECT_TRUE(v.visorJson()->editor()->isReadOnly());
    EXPECT_TRUE(v.editorTexto()->isReadOnly());
    EXPECT_TRUE(hijo<QLabel>(v, "LabelTamano")->text().endsWith(QStringLiteral("shown read-only")));

    // Every control a user can act on has a name, and the views are a key away.
    QStringList sinNombre;
    // Only named widgets are checked, and Qt's own qt_ parts are skipped. Controls are scroll
    // areas, line edits, buttons and combos, the widgets a user can act on.
    for (QWidget *w : v.findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        const bool control = qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w);
        if (control && nombreAccesible(w).isEmpty())
            sinNombre << n;
    }
    EXPECT_EQ(sinNombre, QStringList());
    QApplication::setActiveWindow(&v);
    // Each view's shortcut is Ctrl plus the digit one above its enum value, so this loop holds
    // only while the enum order matches the keys.
    for (VistaValor vista : {VistaValor::Hex, VistaValor::Imagen, VistaValor::Texto, VistaValor::Json}) {
        QTest::keyClick(&v, Qt::Key(Qt::Key_1 + int(vista)), Qt::ControlModifier);
        EXPECT_EQ(v.vista(), vista);
    }
}

TEST_F(VentanaValorTabla, TooltipsSayWhatABlobIsInBothGrids) {
    // The tooltip's size comes from textoTamano of the real byte count, so the test follows its
    // units.
    const QString pngTip = QStringLiteral("PNG image, 64 \u00D7 48, %1").arg(textoTamano(png.size()));
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), pngTip);
    EXPECT_EQ(model.index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("BLOB, 3 bytes"));
    EXPECT_EQ(model.index(2, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("NULL"));
    // Read from the start the rows hold; the size is the whole value's.
    ASSERT_TRUE(td.esParcial(3, 1));
    // 2000064 bytes / 1048576 ≈ 1.907, shown as 1.9 MB: the size is the whole value's, while the
    // kind and pixels come from the 64-byte start the rows hold.
    EXPECT_EQ(model.index(3, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("PNG image, 64 \u00D7 48, 1.9 MB"));
    // A TEXT cell gets no tooltip at all: the variant is invalid, not an empty string.
    EXPECT_FALSE(model.index(0, 2).data(Qt::ToolTipRole).isValid());

    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("SELECT b FROM t"));
    q.open();
    // The query grid must give the same tooltips as the table grid for the same BLOBs.
    QueryModel qm(&q);
    qm.reiniciar();
    EXPECT_EQ(qm.index(0, 0).data(Qt::ToolTipRole).toString(), pngTip);
    EXPECT_EQ(qm.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("BLOB, 3 bytes"));
    EXPECT_EQ(qm.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("NULL"));
}

TEST_F(VentanaValorTabla, AFileLoadedIntoABlobReadsBackByteForByte) {
    QByteArray archivo(300000, '\0');
    for (int i = 0; i < archivo.size(); ++i)
        archivo[i] = char((i * 7919) & 0xFF);
    const QString fuente = tmp.file(QStringLiteral("data.bin"));
    escribirArchivo(fuente, archivo);
    // The scripted file dialog answers the next open request with this path.
    p.siAbrir(fuente);
    abrir(1, 1, [&](VentanaValor &v) {
        EXPECT_EQ(v.vista(), VistaValor::Hex);
        pulsar(v, "BCargarValor");
        EXPECT_EQ(v.contenido().tipo, CellType::Blob);
        EXPECT_EQ(v.contenido().bytes, archivo);
        pulsar(v, "BCerrarValor");
    });
    // An edit of the row like any other, written by the grid's post.
    EXPECT_TRUE(td.editing());
    td.post();
    // SQLite's hex() gives upper-case digits, hence toUpper on the expected text.
    EXPECT_EQ(db(QStringLiteral("SELECT typeof(b), hex(b) FROM t WHERE id = 2")),
              QStringList{QStringLiteral("blob|") + QString::fromLatin1(archivo.toHex().toUpper())});

    // A picture loaded over it opens in the Image view.
    const QString imagen = tmp.file(QStringLiteral("p.png"));
    escribirArchivo(imagen, png);
    p.siAbrir(imagen);
    abrir(1, 1, [&](VentanaValor &v) {
        pulsar(v, "BCargarValor");
        esperar(v);
        // After a load, the view is chosen again from the new bytes, so a picture replacing a BLOB
        // moves to the Image view.
        EXPECT_EQ(v.vista(), VistaValor::Imagen);
        pulsar(v, "BCerrarValor");
    });
    td.post();
    EXPECT_EQ(db(QStringLiteral("SELECT hex(b) FROM t WHERE id = 2")), QStringList{QString::fromLatin1(png.toHex().toUpper())});
}

TEST_F(VentanaValorTabla, SetNullAndAppliedTextWriteOnlyThatColumn) {
    // Another program changes the row's other columns after the grid read it: the post
    // writes only the column the window changed.
    crearBase(path, {"UPDATE t SET note = 'theirs', n = 99 WHERE id = 2"});
    abrir(1, 1, [&](VentanaValor &v) {
        pulsar(v, "BNuloValor");
        EXPECT_EQ(v.contenido().tipo, CellType::Null);
        // Once the value is NULL, NULL is disabled and so is save, as there are no bytes to save.
        EXPECT_FALSE(hijo<QPushButton>(v, "BNuloValor")->isEnabled());
        EXPECT_FALSE(hijo<QPushButton>(v, "BGuardarValor")->isEnabled());
        pulsar(v, "BCerrarValor");
    });
    td.post();
    // The post wrote b only, so the other program's note and n survive.
    EXPECT_EQ(db(QStringLiteral("SELECT b IS NULL, note, n FROM t WHERE id = 2")), QStringList{QStringLiteral("1|theirs|99")});

    // Text typed in the Text view, applied; a number column converts it as it would a
    // typed cell and the window shows what the cell took.
    abrir(0, 2, [&](VentanaValor &v) {
        ASSERT_EQ(v.vista(), VistaValor::Texto);
        // Apply stays disabled until the text differs from the value, and is disabled again after
        // each apply.
        EXPECT_FALSE(hijo<QPushButton>(v, "BAplicarValor")->isEnabled());
        v.editorTexto()->selectAll();
        v.editorTexto()->insertPlainText(QStringLiteral("hello\nworld ñ"));
        EXPECT_TRUE(hijo<QPushButton>(v, "BAplicarValor")->isEnabled());
        pulsar(v, "BAplicarValor");
        EXPECT_EQ(v.contenido().bytes, QByteArray("hello\nworld ñ"));
        EXPECT_FALSE(hijo<QPushButton>(v, "BAplicarValor")->isEnabled());
        pulsar(v, "BCerrarValor");
    });
    // Column n is INTEGER: "12x" is refused with a message and the cell keeps 5, while " 0012 "
    // becomes 12, with its spaces and leading zeros dropped as a typed cell would.
    abrir(0, 3, [&](VentanaValor &v) {
        v.editorTexto()->selectAll();
        v.editorTexto()->insertPlainText(QStringLiteral("12x"));
        pulsar(v, "BAplicarValor");
        EXPECT_EQ(v.contenido().bytes, QByteArray("5"));
        v.editorTexto()->selectAll();
        v.editorTexto()->insertPlainText(QStringLiteral(" 0012 "));
        pulsar(v, "BAplicarValor");
        EXPECT_EQ(v.contenido().bytes, QByteArray("12"));
        pulsar(v, "BCerrarValor");
    });
    // Exactly one message: the refused text, and nothing for the accepted one.
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("'12x' is not a valid integer value for column \"n\".")});
    td.post();
    EXPECT_EQ(db(QStringLiteral("SELECT note, n FROM t WHERE id = 1")), QStringList{QStringLiteral("hello\nworld ñ|12")});
}

TEST_F(VentanaValorTabla, TheJsonViewAppliesValidJsonOnly) {
    abrir(1, 2, [&](VentanaValor &v) {
        ASSERT_EQ(v.vista(), VistaValor::Json);
        VisorJson *j = v.visorJson();
        EXPECT_FALSE(j->editor()->isReadOnly());
        j->editor()->setText(QStringLiteral("{\"a\": [1, 2,]}"));
        ASSERT_TRUE(hijo<QPushButton>(v, "BAplicarValor")->isEnabled());
        pulsar(v, "BAplicarValor");
        // The trailing comma makes the text invalid, so apply leaves the cell as it was and
        // reports the fault.
        EXPECT_EQ(v.contenido().bytes, QByteArray("{\"a\":[1,2]}"));
        j->editor()->setText(QStringLiteral("{\"a\": [1, 2, 3]}"));
        pulsar(v, "BAplicarValor");
        // Valid JSON is stored as typed, not in the view's layout.
        EXPECT_EQ(v.contenido().bytes, QByteArray("{\"a\": [1, 2, 3]}"));
        pulsar(v, "BCerrarValor");
    });
    // Column 13 is the ']' after "2,", where another value had to come.
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("Invalid JSON at line 1, column 13: a value expected; the value "
                                                       "was not changed.")});
    td.post();
    EXPECT_EQ(db(QStringLiteral("SELECT note FROM t WHERE id = 2")), QStringList{QStringLiteral("{\"a\": [1, 2, 3]}")});
}

TEST_F(VentanaValorTabla, FilesThatCannotBeTakenChangeNothing) {
    const QString latin1 = tmp.file(QStringLiteral("latin1.txt"));
    escribirArchivo(latin1, QByteArray("a\xF1o"));
    const QString carpeta = tmp.path();
    const QString falta = tmp.file(QStringLiteral("gone.bin"));
    // The three answers are used in order, one for each load below.
    p.siAbrir(latin1);
    p.siAbrir(carpeta);
    p.siAbrir(falta);
    abrir(0, 2, [&](VentanaValor &v) {
        pulsar(v, "BCargarValor"); // not UTF-8, into a text column
        pulsar(v, "BCargarValor"); // a folder
        pulsar(v, "BCargarValor"); // a file that is not there (root reads any file, so no unreadable one)
        // None of the three loads changed the value.
        EXPECT_EQ(v.contenido().bytes, QByteArray("hello"));
        pulsar(v, "BCerrarValor");
    });
    EXPECT_EQ(p.mensajes(),
              (QStringList{QStringLiteral("The file is not UTF-8 text; the value was not changed."),
                           QStringLiteral("\"%1\" is a folder, not a file; the value was not changed.").arg(carpeta),
                           QStringLiteral("Cannot read \"%1\": No such file or directory; the value was not changed.").arg(falta)}));
    // A failed load starts no edit of the row.
    EXPECT_FALSE(td.editing());
}

TEST_F(VentanaValorTabla, ReadOnlyCellsAndReadOnlyGrids) {
    // A BLOB column gets no typed text, but a file and NULL.
    abrir(0, 1, [&](VentanaValor &v) {
        // A BLOB column can take a file or NULL but not typed text, so even the JSON view is
        // read-only here.
        EXPECT_EQ(v.vista(), VistaValor::Imagen);
        EXPECT_FALSE(hijo<QPushButton>(v, "BCargarValor")->isHidden());
        v.mostrarVista(VistaValor::Json);
        EXPECT_TRUE(v.visorJson()->editor()->isReadOnly());
        pulsar(v, "BCerrarValor");
    });
    // Opening and closing a value without changing it leaves the row unedited.
    EXPECT_FALSE(td.editing());
    // A generated column is shown, never changed.
    td.close();
    td.setTableName(QStringLiteral("gen"));
    td.open();
    // Column 2 of gen is the generated g: shown upper-cased by SQLite, with load hidden and the
    // text read-only.
    abrir(0, 2, [&](VentanaValor &v) {
        EXPECT_EQ(v.editorTexto()->toPlainText(), QStringLiteral("HELLO"));
        EXPECT_TRUE(hijo<QPushButton>(v, "BCargarValor")->isHidden());
        EXPECT_TRUE(v.editorTexto()->isReadOnly());
        pulsar(v, "BCerrarValor");
    });
}

TEST_F(VentanaValorTabla, SaveToFileWritesTheValuesExactBytes) {
    const QString destino = tmp.file(QStringLiteral("out.png"));
    p.siGuardar(destino);
    abrir(0, 1, [&](VentanaValor &v) {
        pulsar(v, "BGuardarValor");
        pulsar(v, "BCerrarValor");
    });
    for (const ScriptedPrompts::Entry &e : p.registro()) {
        if (e.kind == QLatin1String("guardar")) {
            // The save dialog's default extension comes from the value's kind, png for the PNG.
            EXPECT_EQ(e.file.defaultExt, QStringLiteral("png"));
        }
    }
    EXPECT_EQ(leerArchivo(destino), png);
    // A value the rows hold only the start of is saved whole once read.
    const QString grande = tmp.file(QStringLiteral("big.bin"));
    p.siGuardar(grande);
    abrir(3, 1, [&](VentanaValor &v) {
        pulsar(v, "BGuardarValor");
        pulsar(v, "BCerrarValor");
    });
    // Row 4's rows hold only its first bytes; the saved file has all 2000064 bytes, read from the
    // table when the window opened.
    EXPECT_EQ(leerArchivo(grande), png.left(64) + QByteArray(2000000, '\0'));
}

TEST_F(VentanaValorTabla, ARowAnotherProgramDeletedGivesAClearMessageAndWritesNothing) {
    // The rows hold only the start of row 4's BLOB; the window reads the rest from a row
    // that is gone by then.
    crearBase(path, {"DELETE FROM t WHERE id = 4"});
    // Kept to check below that the file is byte for byte the same.
    const QByteArray antes = leerArchivo(path);
    bool visto = false;
    p.siDialogo([&](QDialog &d) {
        visto = true;
        auto &v = *qobject_cast<VentanaValor *>(&d);
        // The window may close itself on the read error before the handler runs, so the check
        // below accepts either the handler or the message.
        for (int i = 0; i < 100 && v.leyendo(); ++i)
            QApplication::processEvents();
        EXPECT_FALSE(hijo<QPushButton>(v, "BGuardarValor")->isEnabled());
        EXPECT_FALSE(hijo<QPushButton>(v, "BCargarValor")->isEnabled());
        pulsar(v, "BCerrarValor");
    });
    view.setCurrentIndex(model.index(3, 1));
    view.findChild<QAction *>(QStringLiteral("OpenValue1"))->trigger();
    vaciar();
    EXPECT_TRUE(visto || !p.mensajes().isEmpty());
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_EQ(p.mensajes().at(0), QStringLiteral("The value could not be read: The row is no longer in the table: another "
                                                 "program deleted or changed it."));
    EXPECT_FALSE(td.editing());
    // Nothing was written to the database file.
    EXPECT_EQ(leerArchivo(path), antes);
}

TEST_F(VentanaValorTabla, OpenValueIsInThePopUpMenuAndOnShiftEnterAndADoubleClickOnASymbol) {
    QMenu *menu = controller->menu();
    ASSERT_NE(menu, nullptr);
    QAction *a = menu->findChild<QAction *>(QStringLiteral("OpenValue1"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QStringLiteral("Open Value..."));
    EXPECT_TRUE(view.actions().contains(a));
    // The same action sits in the pop-up menu and on the view itself, so its Shift+Return shortcut
    // works from the grid.
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Return));

    int vistos = 0;
    auto cerrar = [&](QDialog &d) {
        ++vistos;
        // The window's title is the column's name, b.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("b"));
        pulsar(d, "BCerrarValor");
    };
    p.siDialogo(cerrar);
    QApplication::setActiveWindow(&view);
    view.setFocus();
    view.setCurrentIndex(model.index(1, 1));
    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    vaciar();
    EXPECT_EQ(vistos, 1);
    p.siDialogo(cerrar);
    // A double click is sent as the signal, not as mouse events, so the controller's handling of
    // the cell is tested without the cell editor.
    emit view.doubleClicked(model.index(1, 1));
    vaciar();
    EXPECT_EQ(vistos, 2);
    // A right click makes the cell under it current before the menu opens over it.
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(model.index(0, 2)).center());
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(model.index(0, 2)).center());
    EXPECT_EQ(view.currentIndex(), model.index(0, 2));
    // Every scripted answer was used, so no dialog opened that the test did not expect.
    EXPECT_TRUE(p.agotado());
    EXPECT_FALSE(td.editing());
}

TEST(VentanaValorVistas, LargeAndOddTextsOpenWithoutHarm) {
    // 10 MB of JSON: laid out in the JSON view.
    QByteArray json("[");
    // Builds records until the text passes 10 million bytes, then ends the array with "{}" so the
    // last comma stays valid.
    for (int i = 0; json.size() < 10 * 1000 * 1000; ++i)
        json += QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"customer number " + QByteArray::number(i) +
                "\",\"tags\":[\"a\",\"b\"]},";
    json += "{}]";
    VentanaValor grande(valorDe(CellType::Text, json));
    grande.show();
    vaciar();
    EXPECT_EQ(grande.vista(), VistaValor::Json);
    // Three levels: the array, each record object and its tags array.
    EXPECT_EQ(grande.visorJson()->estado(), QStringLiteral("Valid JSON, 3 levels deep"));

    // Invalid UTF-8 in a TEXT: shown, and said.
    VentanaValor raro(valorDe(CellType::Text, "a\xF1o"));
    raro.show();
    vaciar();
    // The invalid byte is shown as U+FFFD between the valid letters, and the size label says the
    // text is not valid UTF-8.
    EXPECT_EQ(raro.editorTexto()->toPlainText(), QStringLiteral("a\uFFFDo"));
    EXPECT_TRUE(hijo<QLabel>(raro, "LabelTamano")->text().contains(QStringLiteral("not valid UTF-8")));
}
