// Keys for everything: the main window driven by key events alone from start-up to a
// query result and back, F6 / Shift+F6 between its regions, the grid's keys for Save and
// Refresh, the menus' Alt+letters and keys, the list of keys in Help, and the Alt+letters
// every dialog's buttons get.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"
#include "common/Configuracion.h"
#include "data/TableData.h"
#include "dialogs/UFAbout.h"
#include "dialogs/UFAdvertenciaEdicion.h"
#include "dialogs/UFAsosciarExtensiones.h"
#include "dialogs/UFCambiarPragma.h"
#include "dialogs/UFExportarSQL.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "dialogs/UFNuevoCampo.h"
#include "dialogs/UFNuevoIndice.h"
#include "dialogs/UFNuevoTrigger.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/DataGrid.h"
#include "widgets/Mnemonicos.h"
#include "widgets/QueryModel.h"
#include "widgets/SqlEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The letter a caption marks with "&", lower-cased, or a null character.
QChar letra(const QString &texto) {
    for (int i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i) != QLatin1Char('&'))
            continue;
        if (texto.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return texto.at(i + 1).toLower();
    }
    return QChar();
}

class Teclado : public VentanaTest {
protected:
    TFPrincipal &mostrar() {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return *w;
    }
    // A key as the user presses it: to whatever has the focus.
    void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(destino, Qt::Key(key), mods);
    }
    QWidget *foco() const { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(Teclado, FromStartUpToAQueryResultAndBackByKeysAlone) {
    const QString db = base(QStringLiteral("k.db"), {"CREATE TABLE t(name TEXT)", "INSERT INTO t VALUES ('uno'), ('dos')"});
    iniciar();
    TFPrincipal &v = mostrar();
    ASSERT_FALSE(v.LConn.connected());

    // Ctrl+O: the open dialog, then the database.
    p.siAbrir(db);
    tecla(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(v.LConn.connected());
    ASSERT_TRUE(v.PanelGlobal->isVisible());

    // F6 goes round the tables list, the tabs and the SQL editor: three presses come
    // back to where they started. The list first: Return shows the table it stands on.
    QWidgetList vistos;
    for (int i = 0; i < 3; ++i) {
        tecla(Qt::Key_F6);
        vistos << foco();
    }
    EXPECT_TRUE(vistos.contains(v.tablas().LBTablas) && vistos.contains(v.PageControl1->tabBar()) &&
                vistos.contains(v.sql().MemoSQL));
    while (foco() != v.tablas().LBTablas && vistos.size() < 6) {
        tecla(Qt::Key_F6);
        vistos << foco();
    }
    ASSERT_EQ(foco(), v.tablas().LBTablas);
    tecla(Qt::Key_Return);
    EXPECT_EQ(v.TablaActual, QStringLiteral("t"));
    EXPECT_EQ(v.LTable1.recordCount(), 2);
    EXPECT_EQ(v.PageControl1->currentWidget(), v.datos().TabSheetDatos);

    // F6: the tabs; the arrows choose one.
    tecla(Qt::Key_F6);
    ASSERT_EQ(foco(), v.PageControl1->tabBar());
    const int antes = v.PageControl1->currentIndex();
    tecla(Qt::Key_Left);
    EXPECT_EQ(v.PageControl1->currentIndex(), antes - 1);

    // F6: the SQL editor; the statement typed, Ctrl+Return runs it.
    tecla(Qt::Key_F6);
    ASSERT_EQ(foco(), v.sql().MemoSQL);
    QTest::keyClicks(foco(), QStringLiteral("SELECT name FROM t ORDER BY name"));
    tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(v.sql().MemoSQL->text(), QStringLiteral("SELECT name FROM t ORDER BY name"));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution);
    ASSERT_EQ(v.sql().ModeloSQL->rowCount(), 2);
    EXPECT_EQ(v.sql().ModeloSQL->index(0, 0).data().toString(), QStringLiteral("dos"));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();

    // Shift+F6 goes back round: the tabs, the list, then the editor again.
    tecla(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(foco(), v.PageControl1->tabBar());
    tecla(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(foco(), v.tablas().LBTablas);
    tecla(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(foco(), v.sql().MemoSQL);
    // F11 hides the tables list: F6 then skips it.
    tecla(Qt::Key_F11);
    tecla(Qt::Key_F6);
    EXPECT_EQ(foco(), v.PageControl1->tabBar());
    tecla(Qt::Key_F11);

    // Ctrl+W closes the database: back to the start panel, the file in the recent list.
    tecla(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_TRUE(v.PanelGlobalMenu->isVisible());
    EXPECT_EQ(v.recientes().items().value(0), db);
    // Ctrl+N: the new-database dialog (cancelled here).
    p.siGuardar(QString());
    tecla(Qt::Key_N, Qt::ControlModifier);
    ASSERT_FALSE(p.registro().isEmpty());
    EXPECT_EQ(p.registro().last().kind, QStringLiteral("guardar"));
    // Ctrl+Q: the exit question, answered Yes, ends the window.
    p.siConfirmar(true);
    QPointer<TFPrincipal> ventana(&v);
    tecla(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(ventana.isNull() || !ventana->isVisible());
}

TEST_F(Teclado, TableDataCellEditedSavedAndRefreshedByKeys) {
    const QString db = base(QStringLiteral("g.db"), {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)",
                                                     "INSERT INTO t VALUES (1, 'uno'), (2, 'dos')"});
    iniciar({db});
    TFPrincipal &v = mostrar();
    v.tablas().LBTablas->setFocus();
    v.tablas().LBTablas->setCurrentRow(0);
    tecla(Qt::Key_Return);
    ASSERT_EQ(v.TablaActual, QStringLiteral("t"));
    DataGrid *g = v.datos().DBGDatos;
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 1));

    // F2 opens the cell's editor; Ctrl+S, typed into it, saves the row.
    tecla(Qt::Key_F2);
    ASSERT_NE(foco(), g);
    tecla(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(foco(), QStringLiteral("one"));
    tecla(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM t WHERE id = 1")), QStringList{"one"});

    // F5 reads the rows again: another program's change shows.
    crearBase(db, {"UPDATE t SET name = 'two' WHERE id = 2"});
    g->setFocus();
    tecla(Qt::Key_F5);
    EXPECT_EQ(g->model()->index(1, 1).data().toString(), QStringLiteral("two"));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
}

TEST_F(Teclado, MenusHaveOneAltLetterPerItemAndTheKeysListNamesEveryKey) {
    TFPrincipal &v = iniciar();
    QSet<QChar> menus;
    for (QAction *m : v.menuBar()->actions()) {
        ASSERT_TRUE(m->menu());
        const QChar l = letra(m->text());
        EXPECT_FALSE(l.isNull()) << m->text().toStdString();
        EXPECT_FALSE(menus.contains(l)) << m->text().toStdString();
        menus.insert(l);
        QSet<QChar> items;
        for (QAction *a : m->menu()->actions()) {
            if (a->isSeparator())
                continue;
            const QChar li = letra(a->text());
            EXPECT_FALSE(li.isNull()) << a->text().toStdString();
            EXPECT_FALSE(items.contains(li)) << a->text().toStdString();
            items.insert(li);
        }
    }
    const QString lista = v.TextoAtajos();
    for (const char *linea : {"Ctrl+N: File > New Database", "Ctrl+O: File > Open...",
                              "Ctrl+Shift+O: File > Open Read-Only...", "Ctrl+W: File > Close", "Ctrl+Q: File > Exit",
                              "F11: View > Table List", "F10: View > SQL Query Panel", "F6: Next panel",
                              "Shift+F6: Previous panel", "Ctrl+Return: Execute",
                              "Ctrl+S: Table Data, saves the row's changes", "F5: Table Data, refreshes the rows",
                              "Alt+underlined letter: the menus, and the buttons of the dialogs"})
        EXPECT_TRUE(lista.contains(QLatin1String(linea))) << linea << "\n" << lista.toStdString();
    p.limpiar();
    v.KeyboardShortcuts1->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{lista});
}

TEST_F(Teclado, EveryDialogsButtonsGetTheirOwnAltLetter) {
    TFPrincipal &v = iniciar({base(QStringLiteral("d.db"), {"CREATE TABLE t(id INTEGER PRIMARY KEY, n TEXT)"})});
    Configuracion config;
    TFAbout about(&v);
    TFAdvertenciaEdicion advertencia(config, &v);
    TFAsosciarExtensiones asociar(config, &v);
    TFCambiarPragma pragma(&v);
    TFExportarSQL exportar(v.LConn, &v);
    TFNuevoIndice indice(v.LConn, v.LQueryEjecutador1, &v);
    TFNuevoTrigger trigger(v.LQueryEjecutador1, &v);
    TFNuevoView vista(v.LQueryEjecutador1, &v);
    TFNuevaTabla tabla(v.LQueryEjecutador1, &v);
    TFMemoSQL memo(&v);
    for (QDialog *d : std::initializer_list<QDialog *>{&about, &advertencia, &asociar, &pragma, &exportar, &indice,
                                                       &trigger, &vista, &tabla, &memo}) {
        SCOPED_TRACE(d->objectName().toStdString());
        AsignarMnemonicos(d);
        QSet<QChar> usadas;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
            // A caption of signs alone ("...", "+", ">") has no letter to give.
            if (!b->text().contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))))
                continue;
            const QChar l = letra(b->text());
            EXPECT_FALSE(l.isNull()) << b->objectName().toStdString() << " " << b->text().toStdString();
            EXPECT_FALSE(usadas.contains(l)) << b->objectName().toStdString() << " " << b->text().toStdString();
            usadas.insert(l);
        }
    }
    // The caption reads the same; the letter presses the button.
    auto *proceed = asociar.findChild<QPushButton *>(QStringLiteral("Button2"));
    ASSERT_NE(proceed, nullptr);
    EXPECT_EQ(QString(proceed->text()).remove(QLatin1Char('&')), QStringLiteral("Proceed"));
    asociar.show();
    asociar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asociar));
    QSignalSpy pulsado(proceed, &QAbstractButton::clicked);
    QTest::keyClick(&asociar, Qt::Key(Qt::Key_A + (letra(proceed->text()).toLatin1() - 'a')), Qt::AltModifier);
    // A mnemonic presses its button the way a click does, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pulsado.count() == 1; }, 2000));
    asociar.hide();
}

TEST(Mnemonicos, WordStartsFirstThenAnyFreeLetterAndMarkedOnesKept) {
    QWidget caja;
    auto *a = new QPushButton(QStringLiteral("Create"), &caja);
    auto *b = new QPushButton(QStringLiteral("Cancel"), &caja);
    auto *c = new QPushButton(QStringLiteral("&Close"), &caja);
    auto *d = new QPushButton(QStringLiteral("Add Column"), &caja);
    auto *e = new QPushButton(QStringLiteral("A && B"), &caja);
    auto *f = new QPushButton(QStringLiteral("..."), &caja);
    AsignarMnemonicos(&caja);
    // "Close" keeps its C, so "Create" takes r and "Cancel" a; "Add Column" finds both
    // word starts taken and takes d; "A && B" keeps its plain ampersand and takes B;
    // "..." has no letter.
    EXPECT_EQ(a->text(), QStringLiteral("C&reate"));
    EXPECT_EQ(b->text(), QStringLiteral("C&ancel"));
    EXPECT_EQ(c->text(), QStringLiteral("&Close"));
    EXPECT_EQ(d->text(), QStringLiteral("A&dd Column"));
    EXPECT_EQ(e->text(), QStringLiteral("A && &B"));
    EXPECT_EQ(f->text(), QStringLiteral("..."));
}
