// Indexes, triggers and views from the main window: the New Index, New Trigger and New
// View dialogs, dropping each kind of object after a confirmation, showing a stored
// trigger or view statement, and running a view into the result grid.
//
// The statement texts come from common/ObjetosSQL; the lists shown afterwards are the
// structure view's and the views list's own loads.
#include "app/UFPrincipal.h"

#include "common/ObjetosSQL.h"
#include "data/AppError.h"
#include "dialogs/UFNuevoIndice.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

QAction *itemMenu(QMenu *menu, const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); }

} // namespace

void TFPrincipal::conectarObjetos() {
    connect(BNuevoIndice, &QToolButton::clicked, this, comando([this] { BNuevoIndiceClick(); }));
    connect(itemMenu(PopupMenuIndices, "AddIndex1"), &QAction::triggered, this, comando([this] { AddIndex1Click(); }));
    connect(BBorrarIndice, &QToolButton::clicked, this, comando([this] { BBorrarIndiceClick(); }));
    connect(itemMenu(PopupMenuIndices, "DropIndex1"), &QAction::triggered, this,
            comando([this] { DropIndex1Click(); }));
}

// ---- Indexes ----------------------------------------------------------------------------

void TFPrincipal::BNuevoIndiceClick() {
    if (LBTablas->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    {
        TFNuevoIndice dialogo(LConn, LQueryEjecutador1, this);
        dialogo.Tabla = TablaActual;
        dialogo.Ejecutar();
    }
    // Reloaded however the dialog was closed, by Create or by Close.
    CargarIndices(TablaActual);
}

void TFPrincipal::BBorrarIndiceClick() {
    const int fila = JvLVIndices->filaSeleccionada();
    if (fila < 0)
        return;
    if (BorrarIndice(JvLVIndices->fila(fila).caption))
        CargarIndices(TablaActual);
}

bool TFPrincipal::BorrarIndice(const QString &nombre) {
    if (!prompts().confirmar(QStringLiteral("Are you sure you want to drop index \"") + nombre +
                             QStringLiteral("\" ?")))
        return false;
    try {
        EjecutarSentencia(ArmarDropIndex(nombre));
    } catch (const AppError &) {
        prompts().mensaje(QStringLiteral("Cannot drop the index"));
        return false;
    }
    return true;
}
