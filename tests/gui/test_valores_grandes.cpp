// Huge values in the grids: a cell shows only the start of a long text, whatever the
// column's kind; a value too large for an editor over its cell opens in its own window
// (over the stored bytes when the table holds it whole, reading it whole when the table
// holds only its start), which saves it to a file or takes a file's text in its place;
// ordinary long texts keep their in-place editor; the text view wraps by characters and
// draws control characters visibly.
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/QueryModel.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataModel.h"
#include "widgets/VentanaValor.h"
#include "widgets/VisorTexto.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

void vaciar() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class ValoresGrandes : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("g.db"));
        // Row 1: 3 MB on one line; row 2: an ordinary long text; row 3: 3,000 "ñ" (two
        // bytes each); row 4: a huge text where a number belongs; row 5: 600 KB on one
        // line (too long a line for an editor, small enough to be read with the table);
        // row 6: 2 MB of short lines.
        crearBase(path, {"CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT, qty INTEGER)",
                         "INSERT INTO t VALUES(1, printf('%.3000000c', 'x'), 1)",
                         "INSERT INTO t VALUES(2, 'line one' || char(10) || 'line two', 2)",
                         "INSERT INTO t VALUES(3, replace(printf('%.3000c', 'x'), 'x', 'ñ'), 3)",
                         "INSERT INTO t VALUES(4, 'n', printf('%.2000000c', 'n'))",
                         "INSERT INTO t VALUES(5, printf('%.600000c', 'y'), 5)",
                         "INSERT INTO t VALUES(6, replace(printf('%.400000c', 'x'), 'x', 'line' || char(10)), 6)"});
        conn.setDatabase(path);
        conn.connect();
    }
    // Table t in the table data grid, on screen.
    void abrirGrilla() {
        td.setTableName(QStringLiteral("t"));
        td.open();
        new TableDataController(&view, &model);
        view.resize(600, 300);
        view.show();
        vaciar();
    }
    TempDir tmp;
    QString path;
    SqliteConnection conn;
    ScriptedPrompts p;
    PromptsScope scope{&p};
    TableData td{conn};
    TableDataModel model{td};
    QTableView view;
};

} // namespace

TEST_F(ValoresGrandes, CellsShowOnlyTheStartOfALongTextInBothGrids) {
    td.setTableName(QStringLiteral("t"));
    td.open();
    const QString uno = model.data(model.index(0, 1)).toString();
    EXPECT_EQ(uno.size(), kCaracteresVistaPrevia + 1);
    EXPECT_TRUE(uno.startsWith(QStringLiteral("xxx")));
    EXPECT_EQ(uno.back(), QChar(0x2026));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("line one\nline two"));
    // Cut between characters, never inside one.
    const QString tres = model.data(model.index(2, 1)).toString();
    EXPECT_EQ(tres, QString(kCaracteresVistaPrevia, QChar(0xF1)) + QChar(0x2026));
    // A text in a number column that is no number shows its start too.
    const QString cuatro = model.data(model.index(3, 2)).toString();
    EXPECT_EQ(cuatro.size(), kCaracteresVistaPrevia + 1);
    EXPECT_FALSE(td.typedValue(3, 2).isValid());

    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("SELECT note FROM t"));
    q.open();
    QueryModel qm(&q);
    qm.reiniciar();
    EXPECT_EQ(qm.data(qm.index(0, 0)).toString(), uno);
    EXPECT_EQ(qm.data(qm.index(2, 0)).toString(), tres);
    EXPECT_EQ(qm.data(qm.index(1, 0)).toString(), QStringLiteral("line one\nline two"));
}

TEST(ValorGrande, LargeMeansOverAMebibyteOrALineOverSixteenKibibytes) {
    struct Caso { QByteArray texto; bool grande; };
    const QByteArray linea16k(16 * 1024, 'a');
    const Caso casos[] = {
        {QByteArray(), false},
        {linea16k, false},
        {linea16k + 'a', true},
        {(linea16k + '\n').repeated(60), false},  // ~1 MB in short lines
        {(linea16k + '\n').repeated(64), true},   // just over 1 MiB
        {QByteArray("x\n") + linea16k + "aa\n", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(valorGrande(c.texto.constData(), c.texto.size()), c.grande) << c.texto.size();
}

// Runs the window's event loop until it has read the whole value.
void esperarLectura(QDialog &d) {
    auto *v = qobject_cast<VentanaValor *>(&d);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 1000 && v->leyendo(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(v->leyendo());
}

TEST_F(ValoresGrandes, AHugeValueOpensInItsOwnWindowOverTheStoredBytes) {
    abrirGrilla();
    // 600 KB are read with the table; the window shows the bytes the data set holds.
    bool visto = false;
    p.siDialogo([&](QDialog &d) {
        visto = true;
        auto *visor = hijo<VisorTexto>(d, "VisorTexto");
        EXPECT_FALSE(qobject_cast<VentanaValor *>(&d)->leyendo());
        EXPECT_EQ(visor->texto().constData(), td.cellAt(4, 1).data);
        EXPECT_EQ(visor->texto().size(), 600000);
        pulsar(d, "BCerrarValor");
    });
    view.setCurrentIndex(model.index(4, 1));
    view.edit(model.index(4, 1));
    vaciar();
    EXPECT_TRUE(visto);
    EXPECT_FALSE(td.editing());
}

TEST_F(ValoresGrandes, AValueReadOnlyInPartOpensWithItsStartAndIsReadWholeInTheWindow) {
    abrirGrilla();
    ASSERT_TRUE(td.esParcial(0, 1));

    const QString guardado = tmp.file(QStringLiteral("saved.txt"));
    const QString nuevo = tmp.file(QStringLiteral("new.txt"));
    escribirArchivo(nuevo, QByteArray("replaced ñ\nsecond line"));
    bool visto = false;
    p.siGuardar(guardado);
    p.siAbrir(nuevo);
    p.siDialogo([&](QDialog &d) {
        visto = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("note"));
        auto *visor = hijo<VisorTexto>(d, "VisorTexto");
        // On screen at once with the start the grid holds; saving and loading wait.
        EXPECT_EQ(visor->texto().size(), 65536);
        EXPECT_TRUE(hijo<QLabel>(d, "LabelTamano")->text().startsWith(QStringLiteral("Reading the value")));
        EXPECT_FALSE(hijo<QPushButton>(d, "BGuardarValor")->isEnabled());
        EXPECT_FALSE(hijo<QPushButton>(d, "BCargarValor")->isEnabled());
        esperarLectura(d);
        EXPECT_EQ(visor->texto().size(), 3000000);
        EXPECT_TRUE(hijo<QLabel>(d, "LabelTamano")->text().contains(QStringLiteral("shown read-only")));
        EXPECT_FALSE(td.editing());
        pulsar(d, "BGuardarValor");
        pulsar(d, "BCargarValor");
        EXPECT_EQ(qobject_cast<VentanaValor *>(&d)->contenido().bytes, QByteArray("replaced ñ\nsecond line"));
        pulsar(d, "BCerrarValor");
    });
    view.setCurrentIndex(model.index(0, 1));
    view.edit(model.index(0, 1));
    vaciar();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(p.agotado());
    EXPECT_EQ(leerArchivo(guardado), QByteArray(3000000, 'x'));
    // The loaded text is the row's new value, written when the row is posted.
    EXPECT_TRUE(td.editing());
    td.post();
    EXPECT_EQ(filas(path, QStringLiteral("SELECT note FROM t WHERE id = 1")),
              QStringList{QStringLiteral("replaced ñ\nsecond line")});
    for (QWidget *w : view.findChildren<QPlainTextEdit *>())
        EXPECT_FALSE(w->isVisible());

    // An ordinary long text keeps its editor over the cell.
    view.setCurrentIndex(model.index(1, 1));
    view.edit(model.index(1, 1));
    vaciar();
    QPlainTextEdit *editor = nullptr;
    for (QPlainTextEdit *e : view.findChildren<QPlainTextEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("line one\nline two"));
}

TEST_F(ValoresGrandes, NoEditorOverTheCellEverHoldsOnlyTheStartOfAValue) {
    // The start of 2 MB of short lines would fit an editor over the cell, and so would
    // the start of a huge text in a number column: an edit there would write the start
    // back in place of the value. Both open the window, and an unchanged row stays so.
    abrirGrilla();
    const QByteArray antes = leerArchivo(path);
    for (const QModelIndex &celda : {model.index(5, 1), model.index(3, 2)}) {
        ASSERT_TRUE(td.esParcial(celda.row(), celda.column()));
        bool visto = false;
        p.siDialogo([&](QDialog &d) {
            visto = true;
            esperarLectura(d);
            pulsar(d, "BCerrarValor");
        });
        view.setCurrentIndex(celda);
        view.edit(celda);
        vaciar();
        EXPECT_TRUE(visto) << celda.row();
        EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("EditorCelda")), nullptr) << celda.row();
        EXPECT_FALSE(td.editing());
    }
    EXPECT_EQ(leerArchivo(path), antes);
}

TEST(VentanaValorTest, AValueThatCannotBeReadWholeIsNeitherSavedNorReplaced) {
    ScriptedPrompts p;
    PromptsScope scope{&p};
    int llamadas = 0;
    auto resto = [&llamadas](QByteArray &d, qint64 maximo) -> bool {
        if (++llamadas == 2)
            throw AppError(QStringLiteral("The row was changed or deleted while its value was being read."));
        d.append(QByteArray(int(std::min<qint64>(maximo, 1000)), 'a'));
        return true;
    };
    VentanaValor::Valor valor;
    valor.titulo = QStringLiteral("note");
    valor.contenido = {CellType::Text, QByteArray("aaa")};
    valor.cambiar = [](const QVariant &, VentanaValor::Contenido &) { return true; };
    valor.resto = resto;
    valor.total = 5000;
    VentanaValor v(valor);
    v.show();
    for (int i = 0; i < 100 && v.leyendo(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(v.leyendo());
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("The value could not be read whole: The row was changed or "
                                                       "deleted while its value was being read.")});
    EXPECT_EQ(v.visor()->texto(), QByteArray(1000, 'a'));
    EXPECT_EQ(hijo<QLabel>(v, "LabelTamano")->text(), QStringLiteral("Only 1000 bytes of 5 KB could be read; shown read-only"));
    EXPECT_FALSE(hijo<QPushButton>(v, "BGuardarValor")->isEnabled());
    EXPECT_FALSE(hijo<QPushButton>(v, "BCargarValor")->isEnabled());
}

TEST(VisorTextoTest, TextGrownAtItsEndWrapsAsTheWholeTextWould) {
    // Pieces cut anywhere: inside a line, inside a character, right after a line break.
    const QByteArray texto = QByteArray("ab\n") + QByteArray("ñx").repeated(70) + "\n\n" + QByteArray(333, 'z') + "\nend";
    VisorTexto entero, crecido;
    for (VisorTexto *v : {&entero, &crecido}) {
        v->resize(300, 200);
        v->show();
    }
    entero.setTexto(texto);
    crecido.setTexto(texto.left(5));
    vaciar();
    for (int corte : {6, 40, 141, 142, 143, 144, 300, int(texto.size())})
        crecido.ampliarTexto(texto.left(corte));
    ASSERT_EQ(crecido.lineas(), entero.lineas());
    for (int i = 0; i < entero.lineas(); ++i)
        EXPECT_EQ(crecido.linea(i), entero.linea(i)) << i;
}

TEST_F(ValoresGrandes, AFileThatIsNotUtf8LeavesTheValueAsItWas) {
    abrirGrilla();
    const QString latin1 = tmp.file(QStringLiteral("latin1.txt"));
    escribirArchivo(latin1, QByteArray("a\xF1o"));
    p.siAbrir(latin1);
    p.siDialogo([&](QDialog &d) {
        esperarLectura(d);
        pulsar(d, "BCargarValor");
        EXPECT_EQ(hijo<VisorTexto>(d, "VisorTexto")->texto().size(), 3000000);
        pulsar(d, "BCerrarValor");
    });
    view.setCurrentIndex(model.index(0, 1));
    view.edit(model.index(0, 1));
    vaciar();
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("The file is not UTF-8 text; the value was not changed.")});
    EXPECT_FALSE(td.editing());
}

TEST(VisorTextoTest, WrapsByCharactersAndShowsControlCharacters) {
    VisorTexto v;
    v.resize(300, 200);
    v.show();
    const QByteArray texto = QByteArray("ab\tc\r\n") + QByteArray("ñ").repeated(100) + "\n\nend";
    v.setTexto(texto);
    vaciar();
    ASSERT_GE(v.lineas(), 4);
    EXPECT_EQ(v.linea(0), QStringLiteral("ab c\u240D"));
    // Every screen line of the long one holds the same number of characters but the last.
    const int ancho = int(v.linea(1).size());
    ASSERT_GT(ancho, 0);
    ASSERT_LT(ancho, 100);
    int total = 0, i = 1;
    for (; v.linea(i).startsWith(QChar(0xF1)); ++i) {
        total += int(v.linea(i).size());
        if (total < 100) {
            EXPECT_EQ(v.linea(i).size(), ancho);
        }
    }
    EXPECT_EQ(total, 100);
    EXPECT_EQ(v.linea(i), QString());
    EXPECT_EQ(v.linea(i + 1), QStringLiteral("end"));
    EXPECT_EQ(v.lineas(), i + 2);

    // A wider view wraps again and keeps the first line shown.
    v.resize(600, 200);
    vaciar();
    EXPECT_LT(v.lineas(), i + 2);
}
