// The " Table Data " tab: the editable grid over the current table's rows.
#include "app/UFPrincipal.h"

void TFPrincipal::AbrirDatosTabla(const QString &) {}
