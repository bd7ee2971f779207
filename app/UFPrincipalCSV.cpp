// File > "Import CSV..." and "Export CSV...": the dialogs of dialogs/UFImportarCSV and
// UFExportarCSV, which read and write through common/ImportarCSV and
// common/ExportarCSV; here only what the window does around them.
#include "app/UFPrincipal.h"

#include "app/ParteBase.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"
#include "common/ImportarCSV.h"
#include "dialogs/UFExportarCSV.h"
#include "dialogs/UFImportarCSV.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

void TFPrincipal::ImportCSV1Click() {
    if (!LConn.connected())
        return;
    if (RechazadoSoloLectura(LConn))
        return;
    // A changed grid row goes in first, so the import meets the table as the user sees it.
    TerminarLecturaSQL();
    if (!PublicarFilaPendiente())
        return;
    TFImportarCSV dialogo(LConn, this);
    if (prompts().ejecutar(dialogo) != QDialog::Accepted)
        return;
    // A new table is listed; the table on show, when it took the rows, shows them.
    tablas().RefrescarTablas();
    base().RefrescarInfoBase();
    if (!TablaActual.isEmpty() && MismoNombreSQL(TablaActual, dialogo.tablaImportada)) {
        AbrirDatosTabla(TablaActual);
        ActualizarTotalRegistros(TablaActual);
    }
}

void TFPrincipal::ExportCSV1Click() {
    if (!LConn.connected())
        return;
    // The last result is offered only when writing it cannot change the database.
    TFExportarCSV dialogo(LConn, sql().resultadoExportable() ? &LQuerySQL : nullptr, this);
    prompts().ejecutar(dialogo);
}
