// Whole-table operations of the tables list's pop-up menu (empty, drop, rename,
// duplicate). Each acts on the table highlighted in the list; its statements come from
// common/OperacionesTabla, the rows other tables would lose with it from
// common/ReferenciasTabla.
#include "app/ParteTablas.h"

#include "common/OperacionesTabla.h"
#include "common/ReferenciasTabla.h"
#include "data/AppError.h"
#include "data/TableData.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QListWidget>

bool ParteTablas::tablaResaltada() {
    const QList<QListWidgetItem *> sel = LBTablas->selectedItems();
    if (sel.isEmpty())
        return false;
    // The menu's right-click already made it current; a highlight that reached the list
    // any other way is loaded here, so nothing acts on a table the user does not see.
    if (!hayTablaActual_ || sel.first()->text() != c_.TablaActual)
        LBTablasClick();
    return hayTablaActual_ && sel.first()->text() == c_.TablaActual;
}

void ParteTablas::Vaciartabla1Click() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (LBTablas->count() > 0 && tablaResaltada())
        VaciarTabla(c_.TablaActual);
}

void ParteTablas::Borrartabla1Click() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    BorrarTabla(c_.TablaActual);
    RefrescarTablas();
}

namespace {
// The new name asked in an input box, trimmed; empty when cancelled or blank.
QString nombreNuevo(const char *caption) {
    return NombreIngresado(prompts().entrada(QString::fromLatin1(caption), QStringLiteral("New Name"), QString()));
}
} // namespace

void ParteTablas::RenameTable1Click() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    const QString nuevo = nombreNuevo("Rename table");
    if (nuevo.isEmpty())
        return;
    RenombrarTabla(c_.TablaActual, nuevo);
    RefrescarTablas();
}

void ParteTablas::DuplicateTable1Click() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (LBTablas->count() == 0 || !tablaResaltada())
        return;
    const QString nuevo = nombreNuevo("New table");
    if (nuevo.isEmpty())
        return;
    DuplicarTabla(c_.TablaActual, nuevo);
    RefrescarTablas();
}

namespace {
// What emptying or dropping the table does to other tables' rows through their foreign
// keys, counted before the question so that it can name them.
EfectosReferencias efectosSobreOtrasTablas(SqliteQuery &q, const QString &tabla) {
    CursorEspera espera;
    return ContarEfectosReferencias(q, tabla);
}
} // namespace

void ParteTablas::VaciarTabla(const QString &tabla) {
    // A changed grid row goes in first: afterwards it would land in the emptied table, or
    // (dropped, renamed) have no table to go to and hold up the next table click.
    if (!marco_.PublicarFilaPendiente() ||
        !prompts().confirmar(PreguntaVaciarTabla(tabla, efectosSobreOtrasTablas(c_.LQueryEjecutador1, tabla))))
        return;
    CursorEspera espera;
    marco_.EjecutarSentencia(SentenciaVaciarTabla(tabla));
    // Undo would put the emptied rows back one by one.
    c_.LTable1.olvidarHistorial(tabla);
    // The grid and the count would otherwise go on showing rows that are gone.
    marco_.AbrirDatosTabla(tabla);
    marco_.ActualizarTotalRegistros(tabla);
}

void ParteTablas::BorrarTabla(const QString &tabla) {
    if (marco_.PublicarFilaPendiente() &&
        prompts().confirmar(PreguntaBorrarTabla(tabla, efectosSobreOtrasTablas(c_.LQueryEjecutador1, tabla)))) {
        marco_.EjecutarSentencia(SentenciaBorrarTabla(tabla));
        c_.LTable1.olvidarHistorial(tabla);
    }
}

void ParteTablas::RenombrarTabla(const QString &tabla, const QString &nuevo) {
    if (marco_.PublicarFilaPendiente() && prompts().confirmar(PreguntaRenombrarTabla(tabla))) {
        marco_.EjecutarSentencia(SentenciaRenombrarTabla(tabla, nuevo));
        c_.LTable1.olvidarHistorial(tabla);
        c_.LTable1.olvidarHistorial(nuevo);
    }
}

void ParteTablas::DuplicarTabla(const QString &tabla, const QString &nuevo) {
    if (!prompts().confirmar(PreguntaDuplicarTabla(tabla)))
        return;
    const QString create = CreateConNuevoNombre(marco_.ObtenerSQLCreacion(tabla), nuevo);
    if (create.isEmpty())
        throw AppError(QStringLiteral("The CREATE statement of table \"") + tabla + QStringLiteral("\" could not be read."));
    CursorEspera espera;
    marco_.EjecutarSentencia(create);
    marco_.EjecutarSentencia(SentenciaCopiarFilas(tabla, nuevo));
}
