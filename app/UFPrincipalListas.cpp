// The tables and views lists of the left panel, their pop-up menus, the labels blanked
// on every connect and the pragma buttons hidden once a table exists.
#include "app/UFPrincipal.h"

#include "common/Estructura.h"
#include "data/AppError.h"
#include "widgets/Comandos.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

void TFPrincipal::RefrescarTablas() {
    LBTablas->clear();
    QStringList names;
    try {
        names = LConn.tableNames();
    } catch (const AppError &) {
        // An unreadable schema leaves the list empty; the user sees no tables.
    }
    LBTablas->addItems(names);
}

void TFPrincipal::RefrescarViews() {
    LBViews->clear();
    LQueryEjecutador1.close();
    LQueryEjecutador1.clearSQL();
    LQueryEjecutador1.setSQL(SQLListaViews());
    LQueryEjecutador1.open();
    QStringList names;
    while (!LQueryEjecutador1.eof()) {
        names << LQueryEjecutador1.asString(QStringLiteral("name"));
        LQueryEjecutador1.next();
    }
    LQueryEjecutador1.close();
    LBViews->addItems(names);
}

void TFPrincipal::LimpiarInfoBase() {
    for (QLabel *l : {LabelTotalRecords, LabelUserVersion, LabelTableName, LabelTotalTables, LabelPageSize,
                      LabelCountChanges, LabelFullColumnNames, LabelShortColumnNames, LabelSchemaVersion,
                      LabelCacheSize, LabelDefaultCacheSize, LabelSynchronous, LabelAutoVacuum})
        l->clear();
}

void TFPrincipal::OcultarBotonesPragma() {
    if (LBTablas->count() > 0) {
        BCambiarAutoVacuum->hide();
        BCambiarPageSize->hide();
    }
}

namespace {
void habilitar(QMenu *menu, const char *name, bool on) {
    if (QAction *a = menu->findChild<QAction *>(QString::fromLatin1(name)))
        a->setEnabled(on);
}
} // namespace

void TFPrincipal::PopUpMenuTablasPopup() {
    const bool sel = !LBTablas->selectedItems().isEmpty();
    for (const char *name : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        habilitar(PopUpMenuTablas, name, sel);
}

void TFPrincipal::LBTablasContextPopup(const QPoint &pos) {
    QListWidgetItem *item = LBTablas->itemAt(pos);
    if (!item)
        return;
    // Already the loaded table: loading it again would only throw away an edit in the
    // data grid.
    if (item->isSelected() && item->text() == TablaActual)
        return;
    {
        // Selected without the keyboard path's own load; the click below loads it once.
        QSignalBlocker quieto(LBTablas);
        LBTablas->setCurrentItem(item);
        item->setSelected(true);
    }
    ejecutarComando([this] { LBTablasClick(); });
}

void TFPrincipal::LBViewsContextPopup(const QPoint &pos) {
    if (QListWidgetItem *item = LBViews->itemAt(pos)) {
        LBViews->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TFPrincipal::PopupMenuViewsPopup() {
    const bool sel = !LBViews->selectedItems().isEmpty();
    for (const char *name : {"DropView1", "ShowViewStatement1"})
        habilitar(PopupMenuViews, name, sel);
}
