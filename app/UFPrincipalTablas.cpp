// Whole-table operations of the tables list's pop-up menu (empty, drop, rename,
// duplicate), and the wiring of the Fields tab's add, edit and drop commands. Each
// operation acts on the table highlighted in the list; its statements come from
// common/OperacionesTabla.
#include "app/UFPrincipal.h"

#include "common/OperacionesTabla.h"
#include "data/AppError.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

void TFPrincipal::conectarTablas() {
    auto enlazar = [this](QMenu *menu, const char *accion, QToolButton *boton, void (TFPrincipal::*handler)()) {
        auto cmd = comando([this, handler] { (this->*handler)(); });
        connect(menu->findChild<QAction *>(QString::fromLatin1(accion)), &QAction::triggered, this, cmd);
        if (boton)
            connect(boton, &QToolButton::clicked, this, cmd);
    };
    enlazar(PopupMenuFields, "AddNewField1", BNuevoCampo, &TFPrincipal::BNuevoCampoClick);
    enlazar(PopupMenuFields, "EditField1", BEditarCampo, &TFPrincipal::BEditarCampoClick);
    enlazar(PopupMenuFields, "DropField1", BBorrarCampo, &TFPrincipal::BBorrarCampoClick);
    enlazar(PopUpMenuTablas, "Vaciartabla1", nullptr, &TFPrincipal::Vaciartabla1Click);
    enlazar(PopUpMenuTablas, "Borrartabla1", nullptr, &TFPrincipal::Borrartabla1Click);
    enlazar(PopUpMenuTablas, "RenameTable1", nullptr, &TFPrincipal::RenameTable1Click);
    enlazar(PopUpMenuTablas, "DuplicateTable1", nullptr, &TFPrincipal::DuplicateTable1Click);
}

bool TFPrincipal::tablaResaltada() {
    const QList<QListWidgetItem *> sel = LBTablas->selectedItems();
    if (sel.isEmpty())
        return false;
    // The menu's right-click already made it current; a highlight that reached the list
    // any other way is loaded here, so nothing acts on a table the user does not see.
    if (sel.first()->text() != TablaActual)
        LBTablasClick();
    return sel.first()->text() == TablaActual;
}

void TFPrincipal::Vaciartabla1Click() {
    if (LBTablas->count() > 0 && tablaResaltada())
        VaciarTabla(TablaActual);
}

void TFPrincipal::Borrartabla1Click() {
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    BorrarTabla(TablaActual);
    RefrescarTablas();
}

namespace {
// The new name asked in an input box, trimmed; empty when cancelled or blank.
QString nombreNuevo(const char *caption) {
    return NombreIngresado(prompts().entrada(QString::fromLatin1(caption), QStringLiteral("New Name"), QString()));
}
} // namespace

void TFPrincipal::RenameTable1Click() {
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    const QString nuevo = nombreNuevo("Rename table");
    if (nuevo.isEmpty())
        return;
    RenombrarTabla(TablaActual, nuevo);
    RefrescarTablas();
}

void TFPrincipal::DuplicateTable1Click() {
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    const QString nuevo = nombreNuevo("New table");
    if (nuevo.isEmpty())
        return;
    DuplicarTabla(TablaActual, nuevo);
    RefrescarTablas();
}

void TFPrincipal::VaciarTabla(const QString &tabla) {
    // A changed grid row goes in first: afterwards it would land in the emptied table, or
    // (dropped, renamed) have no table to go to and hold up the next table click.
    if (!PublicarFilaPendiente() || !prompts().confirmar(PreguntaVaciarTabla(tabla)))
        return;
    CursorEspera espera;
    EjecutarSentencia(SentenciaVaciarTabla(tabla));
    // The grid and the count would otherwise go on showing rows that are gone.
    AbrirDatosTabla(tabla);
    LabelTotalRecords->setText(QString::number(ContarRegistros(tabla)));
}

void TFPrincipal::BorrarTabla(const QString &tabla) {
    if (PublicarFilaPendiente() && prompts().confirmar(PreguntaBorrarTabla(tabla)))
        EjecutarSentencia(SentenciaBorrarTabla(tabla));
}

void TFPrincipal::RenombrarTabla(const QString &tabla, const QString &nuevo) {
    if (PublicarFilaPendiente() && prompts().confirmar(PreguntaRenombrarTabla(tabla)))
        EjecutarSentencia(SentenciaRenombrarTabla(tabla, nuevo));
}

void TFPrincipal::DuplicarTabla(const QString &tabla, const QString &nuevo) {
    if (!prompts().confirmar(PreguntaDuplicarTabla(tabla)))
        return;
    const QString create = CreateConNuevoNombre(ObtenerSQLCreacion(tabla), nuevo);
    if (create.isEmpty())
        throw AppError(QStringLiteral("The CREATE statement of table \"") + tabla + QStringLiteral("\" could not be read."));
    CursorEspera espera;
    EjecutarSentencia(create);
    EjecutarSentencia(SentenciaCopiarFilas(tabla, nuevo));
}
