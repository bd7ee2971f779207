// The check lists (File > Export's tables, New Trigger's columns): a click anywhere on an
// item toggles its check, Space does on the current item, and the highlight always shows
// exactly the checked items; what the user clicked is what the dialog acts on.
#include "gui/VentanaFixture.h"

#include "dialogs/UFExportarSQL.h"
#include "dialogs/UFNuevoTrigger.h"
#include "widgets/ListaMarcable.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A click on the item's text, well right of its check box.
void clicEnTexto(ListaMarcable *l, int fila) {
    // visualItemRect gives the item's rectangle in viewport coordinates, so a point 4 pixels
    // inside its right edge at mid height falls on the text and not on the check box; the click
    // then tests the whole-item toggle rather than the box's own.
    const QRect r = l->visualItemRect(l->item(fila));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
}

// Texts of the selected items, in row order, so they compare directly with marcados().
QStringList resaltados(const ListaMarcable *l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected()) out << l->item(i)->text();
    return out;
}

// Each test starts with a database holding tables t(a, b, c) with one row and u(x), opened in the
// main window, so w->LConn is connected and the export dialog has tables to list.
class ListasMarcables : public VentanaTest {
protected:
    void SetUp() override {
        VentanaTest::SetUp();
        db = base(QStringLiteral("l.db"), {"CREATE TABLE t(a, b, c)", "CREATE TABLE u(x)", "INSERT INTO t VALUES (1, 2, 3)"});
        iniciar({db});
    }
    // Kept so tests can query the file after the dialog has written to it.
    QString db;
};

} // namespace

// Both lists go through one sequence; SCOPED_TRACE puts the case's name on any failure so it shows
// which dialog broke.
TEST_F(ListasMarcables, AClickOnTheTextOrSpaceTogglesTheCheckAndTheHighlightFollows) {
    SqliteQuery q(w->LConn);
    TFExportarSQL exportar(w->LConn);
    // The trigger dialog is given its columns by hand, a, b and c in that order.
    TFNuevoTrigger trigger(q);
    for (const char *c : {"a", "b", "c"}) trigger.AgregarColumna(QString::fromLatin1(c));
    // The columns matter for the UPDATE OF event, which the last test shows them following.
    trigger.CBEvento->setCurrentText(QStringLiteral("UPDATE OF"));
    struct Caso {
        const char *nombre;
        QDialog *dialogo;
        ListaMarcable *lista;
    };
    // Items are read back by their text, so the cases depend on no fixed list order.
    for (const Caso &c : {Caso{"export", &exportar, exportar.CLBTablas}, Caso{"trigger", &trigger, trigger.CBLBColumnas}}) {
        SCOPED_TRACE(c.nombre);
        c.dialogo->show();
        // The dialog must be shown and exposed before visualItemRect and mouse clicks give real
        // positions.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialogo));
        ListaMarcable *l = c.lista;
        clicEnTexto(l, 1);
        EXPECT_EQ(l->marcados(), QStringList{l->item(1)->text()});
        clicEnTexto(l, 0);
        // marcados() reports in row order, not click order: row 1 then row 0 clicked gives {row 0,
        // row 1}.
        EXPECT_EQ(l->marcados(), (QStringList{l->item(0)->text(), l->item(1)->text()}));
        EXPECT_EQ(resaltados(l), l->marcados());
        // A click on a checked item unchecks it and drops its highlight.
        clicEnTexto(l, 1);
        EXPECT_EQ(l->marcados(), QStringList{l->item(0)->text()});
        EXPECT_EQ(resaltados(l), l->marcados());
        // A double click is two clicks.
        const QRect r = l->visualItemRect(l->item(1));
        // Two toggles cancel out, so row 1 stays unchecked and only row 0 is left.
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
        EXPECT_EQ(l->marcados(), QStringList{l->item(0)->text()});
        // The keyboard: Space on the current item.
        l->setFocus();
        l->setCurrentRow(0);
        // Space toggles only the current item: row 0 goes from checked to unchecked, leaving
        // nothing checked or highlighted.
        QTest::keyClick(l, Qt::Key_Space);
        EXPECT_TRUE(l->marcados().isEmpty());
        EXPECT_TRUE(resaltados(l).isEmpty());
        l->setCurrentRow(1);
        // Row 1, unchecked, becomes checked and highlighted.
        QTest::keyClick(l, Qt::Key_Space);
        EXPECT_EQ(l->marcados(), QStringList{l->item(1)->text()});
        EXPECT_EQ(resaltados(l), l->marcados());
        c.dialogo->hide();
    }
}

// siDialogo's handler runs when Export1 opens its dialog: it names the output file, clicks the
// first table and presses Button2; only table t is written, so t is the list's first row.
TEST_F(ListasMarcables, ClickedTablesAreExported) {
    const QString out = prog.file(QStringLiteral("out.sql"));
    p.siDialogo([&](QDialog &d) {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        hijo<QLineEdit>(d, "EditNombreArchivo")->setText(out);
        clicEnTexto(hijo<ListaMarcable>(d, "CLBTablas"), 0);
        pulsar(d, "Button2");
    });
    w->Export1->trigger();
    // An empty message list means the export raised no message box; on failure the messages are
    // joined for reading.
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    // The export ends lines with CRLF, quotes the table name in INSERT but not in CREATE, and
    // joins values without spaces.
    EXPECT_EQ(leerArchivo(out), QByteArray("BEGIN TRANSACTION;\r\nCREATE TABLE t(a, b, c);\r\n"
                                           "INSERT INTO \"t\" (a,b,c) VALUES(1,2,3);\r\nCOMMIT;\r\n"));
}

TEST_F(ListasMarcables, ClickedColumnsMakeTheUpdateOfTrigger) {
    SqliteQuery q(w->LConn);
    // Built directly on the main connection; Tabla is set by hand as the table the trigger is
    // created on.
    TFNuevoTrigger d(q);
    for (const char *c : {"a", "b", "c"}) d.AgregarColumna(QString::fromLatin1(c));
    d.Tabla = QStringLiteral("t");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.EditNombre->setText(QStringLiteral("tu"));
    d.CBBeforeAfter->setCurrentText(QStringLiteral("AFTER"));
    d.CBEvento->setCurrentText(QStringLiteral("UPDATE OF"));
    clicEnTexto(d.CBLBColumnas, 0);
    // Rows 0 and 2 are a and c, which the stored SQL lists as "a,c" without a space.
    clicEnTexto(d.CBLBColumnas, 2);
    d.MemoSQL->setText(QStringLiteral("BEGIN\nSELECT 1;\nEND"));
    d.BAceptar->click();
    // textos() empty means the dialog showed no text of any kind to the user.
    EXPECT_TRUE(p.textos().isEmpty()) << p.textos().join(QLatin1Char('\n')).toStdString();
    // The stored SQL has "\r" before BEGIN, and the editor's "\n" line breaks come back as "\r\n".
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger'")),
              QStringList{"CREATE TRIGGER tu AFTER UPDATE OF a,c ON t \rBEGIN\r\nSELECT 1;\r\nEND"});
}
