// Indexes, triggers and views from the main window: the New Index, New Trigger and New
// View dialogs, dropping each kind of object after a confirmation, showing a stored
// trigger or view statement, and running a view into the result grid.
//
// The statement texts come from common/ObjetosSQL; the lists shown afterwards are the
// structure view's and the views list's own loads.
#include "app/UFPrincipal.h"

#include "common/ObjetosSQL.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevoIndice.h"
#include "dialogs/UFNuevoTrigger.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

QAction *itemMenu(QMenu *menu, const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); }

// The caption of the list's selected row; empty when none is selected.
QString seleccionada(const ReportList *lista) {
    const int fila = lista->filaSeleccionada();
    return fila < 0 ? QString() : lista->fila(fila).caption;
}

} // namespace

void TFPrincipal::conectarObjetos() {
    connect(BNuevoIndice, &QToolButton::clicked, this, comando([this] { BNuevoIndiceClick(); }));
    connect(itemMenu(PopupMenuIndices, "AddIndex1"), &QAction::triggered, this, comando([this] { AddIndex1Click(); }));
    connect(BBorrarIndice, &QToolButton::clicked, this, comando([this] { BBorrarIndiceClick(); }));
    connect(itemMenu(PopupMenuIndices, "DropIndex1"), &QAction::triggered, this,
            comando([this] { DropIndex1Click(); }));

    connect(BNuevoTrigger, &QToolButton::clicked, this, comando([this] { BNuevoTriggerClick(); }));
    connect(itemMenu(PopupMenuTriggers, "AddTrigger1"), &QAction::triggered, this,
            comando([this] { AddTrigger1Click(); }));
    connect(BBorrarTrigger, &QToolButton::clicked, this, comando([this] { BBorrarTriggerClick(); }));
    connect(itemMenu(PopupMenuTriggers, "DropTrigger1"), &QAction::triggered, this,
            comando([this] { DropTrigger1Click(); }));
    connect(itemMenu(PopupMenuTriggers, "ViewTrigger1"), &QAction::triggered, this,
            comando([this] { ViewTrigger1Click(); }));

    connect(BNuevoView, &QPushButton::clicked, this, comando([this] { BNuevoViewClick(); }));
    connect(itemMenu(PopupMenuViews, "AddView1"), &QAction::triggered, this, comando([this] { AddView1Click(); }));
    connect(itemMenu(PopupMenuViews, "DropView1"), &QAction::triggered, this, comando([this] { DropView1Click(); }));
    connect(itemMenu(PopupMenuViews, "ShowViewStatement1"), &QAction::triggered, this,
            comando([this] { ShowViewStatement1Click(); }));
    connect(LBViews, &QListWidget::itemDoubleClicked, this, comando([this] { LBViewsDblClick(); }));
}

// Asks `pregunta`; on Yes runs `sql`, and when that fails says `fallo` (SQLite's own
// text is not shown). True only when the statement ran.
bool TFPrincipal::borrarObjeto(const QString &pregunta, const QString &sql, const QString &fallo) {
    if (!prompts().confirmar(pregunta))
        return false;
    try {
        EjecutarSentencia(sql);
    } catch (const AppError &) {
        prompts().mensaje(fallo);
        return false;
    }
    return true;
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
    if (JvLVIndices->filaSeleccionada() < 0)
        return;
    if (BorrarIndice(seleccionada(JvLVIndices)))
        CargarIndices(TablaActual);
}

bool TFPrincipal::BorrarIndice(const QString &nombre) {
    return borrarObjeto(QStringLiteral("Are you sure you want to drop index \"") + nombre + QStringLiteral("\" ?"),
                        ArmarDropIndex(nombre), QStringLiteral("Cannot drop the index"));
}

// ---- Triggers ---------------------------------------------------------------------------

void TFPrincipal::BNuevoTriggerClick() {
    if (LBTablas->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    {
        TFNuevoTrigger dialogo(LQueryEjecutador1, this);
        for (int i = 0; i < JvLVFields->filas(); ++i)
            dialogo.AgregarColumna(JvLVFields->fila(i).caption);
        dialogo.Tabla = TablaActual;
        prompts().ejecutar(dialogo);
    }
    // A new trigger shows at once, as a new index does.
    CargarTriggers(TablaActual);
}

void TFPrincipal::BBorrarTriggerClick() {
    if (JvLVTriggers->filaSeleccionada() < 0)
        return;
    if (BorrarTrigger(seleccionada(JvLVTriggers)))
        CargarTriggers(TablaActual);
}

bool TFPrincipal::BorrarTrigger(const QString &nombre) {
    return borrarObjeto(QStringLiteral("Are you sure you want to drop trigger \"") + nombre + QStringLiteral("\" ?"),
                        ArmarDropTrigger(nombre), QStringLiteral("Cannot drop the trigger"));
}

void TFPrincipal::ViewTrigger1Click() {
    const int fila = JvLVTriggers->filaSeleccionada();
    if (fila < 0)
        return;
    // Show only: whatever is edited in the viewer is dropped with it.
    TFMemoSQL::MostrarSQL(JvLVTriggers->fila(fila).cell(0));
}

// ---- Views ------------------------------------------------------------------------------

namespace {
// The selected view's name; empty when none is selected.
QString vistaSeleccionada(const QListWidget *lista) {
    const QList<QListWidgetItem *> sel = lista->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}
} // namespace

void TFPrincipal::BNuevoViewClick() {
    {
        TFNuevoView dialogo(LQueryEjecutador1, this);
        prompts().ejecutar(dialogo);
    }
    RefrescarViews();
    OcultarBotonesPragma();
}

void TFPrincipal::DropView1Click() {
    if (LBViews->count() == 0 || LBViews->selectedItems().isEmpty())
        return;
    BorrarView(vistaSeleccionada(LBViews));
    // Also after Cancel; a failed DROP has ended the command before this.
    RefrescarViews();
}

void TFPrincipal::BorrarView(const QString &nombre) {
    if (!prompts().confirmar(QStringLiteral("Are you sure you want to drop view \"") + nombre + QStringLiteral("\"?")))
        return;
    EjecutarSentencia(ArmarDropView(nombre));
}

void TFPrincipal::ShowViewStatement1Click() {
    if (LBViews->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("Please first select a view"));
        return;
    }
    TFMemoSQL::MostrarSQL(ObtenerSQLCreacion(vistaSeleccionada(LBViews)));
}

void TFPrincipal::LBViewsDblClick() {
    CursorEspera espera;
    if (LBViews->selectedItems().isEmpty())
        return;
    const QString sql = ArmarSelectView(vistaSeleccionada(LBViews));
    // Reports its own errors; the tab and the statement show either way.
    EjecutarConsulta(sql);
    PageControl1->setCurrentWidget(TabSheetSQLExecution);
    MemoLastSQLQuery->clear();
    MemoLastSQLQuery->setPlainText(Recortar(sql));
}
