// The window going away with everything in use (a table open, a cell being edited, a
// result shown), and errors of any kind ending the command that met them with a message
// instead of travelling through Qt's event loop. The first is what the sanitizer build
// watches: any use of an object already destroyed fails it.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "widgets/Comandos.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <new>

namespace {

void vaciar() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class CierreTest : public VentanaTest {
protected:
    // The window with table m open on the data tab, a result in the SQL grid and an
    // editor open over a cell of column `columna`, holding typed text.
    TFPrincipal &enUso(int columna) {
        if (path.isEmpty())
            path = base(QStringLiteral("uso.db"),
                        {"CREATE TABLE m(a VARCHAR(5), b TEXT)", "INSERT INTO m VALUES ('x', 'y')"});
        TFPrincipal &v = iniciar({path});
        v.show();
        {
            QSignalBlocker quiet(v.tablas().LBTablas);
            v.tablas().LBTablas->setCurrentRow(0);
        }
        ejecutarComando([&] { v.tablas().LBTablasClick(); });
        v.EjecutarConsulta(QStringLiteral("SELECT * FROM m"));
        EXPECT_FALSE(v.sql().DBGSQL->isHidden());
        v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
        vaciar();
        const QModelIndex celda = v.datos().ModeloDatos.index(0, columna);
        v.datos().DBGDatos->setFocus();
        v.datos().DBGDatos->setCurrentIndex(celda);
        v.datos().DBGDatos->edit(celda);
        vaciar();
        QWidget *editor = QApplication::focusWidget();
        EXPECT_TRUE(editor && v.datos().DBGDatos->isAncestorOf(editor));
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(QStringLiteral("typed"));
        else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
            e->setPlainText(QStringLiteral("typed"));
        return v;
    }
    QString path;
};

} // namespace

TEST_F(CierreTest, TheWindowGoesAwayMidEditWithoutTouchingWhatIsGone) {
    // Column a has the grid's own line editor, column b (TEXT) a long-text editor of the
    // window's; the window is closed by the user, or destroyed without a close.
    for (int columna : {0, 1}) {
        for (bool conCierre : {true, false}) {
            enUso(columna);
            if (conCierre) {
                EXPECT_TRUE(cerrar(true));
            } else {
                w.reset();
            }
            vaciar();
            EXPECT_FALSE(w);
            // Closed by the user, the typed text is posted first; destroyed without a
            // close, nothing is written.
            const char *esperado = !conCierre ? "x|y" : columna == 0 ? "typed|y" : "x|typed";
            EXPECT_EQ(filas(path, QStringLiteral("SELECT a, b FROM m")), QStringList{esperado});
            crearBase(path, {"UPDATE m SET a = 'x', b = 'y'"});
        }
    }
    EXPECT_TRUE(p.mensajes().isEmpty());
}

// Running out of memory in the middle of a grid action, a navigator button or an edit:
// the command ends with a message and the window goes on.
TEST_F(CierreTest, AnyErrorEndsItsCommandWithAMessage) {
    path = base(QStringLiteral("e.db"), {"CREATE TABLE m(a VARCHAR(5))", "INSERT INTO m VALUES ('x')"});
    TFPrincipal &v = iniciar({path});
    v.show();
    v.AbrirDatosTabla(QStringLiteral("m"));
    v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
    v.datos().DBGDatos->setFocus();
    vaciar();
    bool falla = true;
    auto sinMemoria = [&falla] {
        if (falla)
            throw std::bad_alloc();
    };
    v.LTable1.beforeEdit = sinMemoria;
    v.LTable1.beforeInsert = sinMemoria;

    p.limpiar();
    QTest::mouseClick(v.datos().SMDBNavigator1->boton(DBNavigator::Edit), Qt::LeftButton);
    EXPECT_EQ(p.mensajes(), QStringList{"Out of memory"});
    QTest::keyClick(v.datos().DBGDatos, Qt::Key_Insert);
    EXPECT_EQ(p.mensajes().size(), 2);
    EXPECT_FALSE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(0, 0), QStringLiteral("z"), Qt::EditRole));
    EXPECT_EQ(p.mensajes().size(), 3);
    ejecutarComando([&] { throw std::runtime_error("something else"); });
    EXPECT_EQ(p.mensajes(), (QStringList{"Out of memory", "Out of memory", "Out of memory", "something else"}));
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);

    // The same actions work again once memory is there.
    falla = false;
    p.limpiar();
    EXPECT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(0, 0), QStringLiteral("z"), Qt::EditRole));
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_TRUE(p.mensajes().isEmpty());
}
