// File > "Export": the SQL script of chosen tables, through the "Export to SQL Script
// File" dialog (dialogs/UFExportarSQL), which writes the file with common/ScriptSQL.
#include "app/UFPrincipal.h"

#include "dialogs/UFExportarSQL.h"
#include "widgets/Prompts.h"

void TFPrincipal::Export1Click() {
    if (!LConn.connected())
        return;
    TFExportarSQL dialogo(LConn, this);
    prompts().ejecutar(dialogo);
}
