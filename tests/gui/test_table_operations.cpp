// The tables list's right-click and whole-table operations, driven through the main
// window as a user would: the pop-up acts on the table the user highlighted.
#include "gui/VentanaFixture.h"

#include "widgets/Comandos.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

class MenuTablasTest : public VentanaTest {
protected:
    TFPrincipal &abrir(std::initializer_list<const char *> sql = {"CREATE TABLE alfa(a)", "CREATE TABLE beta(b)",
                                                                  "CREATE TABLE gamma(c)",
                                                                  "INSERT INTO beta VALUES (1), (2)",
                                                                  "CREATE VIEW v1 AS SELECT 1",
                                                                  "CREATE VIEW v2 AS SELECT 2"}) {
        db = base(QStringLiteral("m.db"), sql);
        return iniciar({db});
    }
    // Centre of an item of a list, in viewport coordinates.
    static QPoint centro(QListWidget *l, const QString &texto) {
        const auto items = l->findItems(texto, Qt::MatchExactly);
        return items.isEmpty() ? QPoint() : l->visualItemRect(items.first()).center();
    }
    // A point below the last item.
    static QPoint vacio(QListWidget *l) { return QPoint(5, l->viewport()->height() - 3); }
    // A right-click as the platform delivers it: the press (Qt's own selection), then
    // what the context-menu request does before the menu opens, then the release.
    void clicDerecho(QListWidget *l, const QPoint &pos, const std::function<void(const QPoint &)> &menu) {
        QTest::mousePress(l->viewport(), Qt::RightButton, {}, pos);
        menu(pos);
        QTest::mouseRelease(l->viewport(), Qt::RightButton, {}, pos);
    }
    void clicDerechoTablas(const QString &tabla) {
        clicDerecho(w->LBTablas, centro(w->LBTablas, tabla), [this](const QPoint &p) {
            w->LBTablasContextPopup(p);
            w->PopUpMenuTablasPopup();
        });
    }
    QAction *accion(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    QString seleccion(QListWidget *l) {
        const auto sel = l->selectedItems();
        return sel.isEmpty() ? QString() : sel.first()->text();
    }
    QString db;
};

} // namespace

TEST_F(MenuTablasTest, RightClickOnATableLoadsItFirst) {
    TFPrincipal &v = abrir();
    v.show();
    w->LBTablas->setCurrentRow(0); // alfa, loaded as the keyboard does
    ASSERT_EQ(v.TablaActual, QStringLiteral("alfa"));

    clicDerechoTablas(QStringLiteral("beta"));
    EXPECT_EQ(seleccion(v.LBTablas), QStringLiteral("beta"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("beta"));
    EXPECT_EQ(v.LabelTableName->text(), QStringLiteral("beta"));
    EXPECT_EQ(v.LabelTotalRecords->text(), QStringLiteral("2"));
    EXPECT_EQ(v.JvLVFields->fila(0).caption, QStringLiteral("b"));
    EXPECT_TRUE(accion(v.PopUpMenuTablas, "Borrartabla1")->isEnabled());
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(MenuTablasTest, RightClickOnEmptySpaceLeavesTheSelectionAlone) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("gamma"));
    ASSERT_EQ(v.TablaActual, QStringLiteral("gamma"));
    clicDerecho(v.LBTablas, vacio(v.LBTablas), [&](const QPoint &p) {
        v.LBTablasContextPopup(p);
        v.PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.LBTablas), QStringLiteral("gamma"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("gamma"));
    EXPECT_TRUE(accion(v.PopUpMenuTablas, "Vaciartabla1")->isEnabled());

    // With nothing selected, only the two items that need no table are enabled.
    v.RefrescarTablas();
    clicDerecho(v.LBTablas, vacio(v.LBTablas), [&](const QPoint &p) {
        v.LBTablasContextPopup(p);
        v.PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.LBTablas), QString());
    for (const char *n : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        EXPECT_FALSE(accion(v.PopUpMenuTablas, n)->isEnabled()) << n;
    for (const char *n : {"Agregartabla1", "RefreshTableList1"})
        EXPECT_TRUE(accion(v.PopUpMenuTablas, n)->isEnabled()) << n;
}

TEST_F(MenuTablasTest, RightClickOnAViewSelectsItAndEmptySpaceKeepsIt) {
    TFPrincipal &v = abrir();
    v.show();
    auto menu = [&](const QPoint &p) {
        v.LBViewsContextPopup(p);
        v.PopupMenuViewsPopup();
    };
    clicDerecho(v.LBViews, centro(v.LBViews, QStringLiteral("v2")), menu);
    EXPECT_EQ(seleccion(v.LBViews), QStringLiteral("v2"));
    EXPECT_TRUE(accion(v.PopupMenuViews, "DeleteView1")->isEnabled());
    clicDerecho(v.LBViews, vacio(v.LBViews), menu);
    EXPECT_EQ(seleccion(v.LBViews), QStringLiteral("v2"));
}
