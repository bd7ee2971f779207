// The Help menu: the file-type association window, the check of the product's web site
// for a newer version, and the About box.
#include "app/UFPrincipal.h"

#include "common/UComun.h"
#include "common/Producto.h"
#include "common/Version.h"
#include "dialogs/UFAbout.h"
#include "dialogs/UFAsosciarExtensiones.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

QString TFPrincipal::SitioWeb() const {
    const QString sitio = Config.leerTexto(QStringLiteral("Misc"), QStringLiteral("WebSite")).trimmed();
    return sitio.isEmpty() ? DireccionWebProducto() : sitio;
}

void TFPrincipal::Associatefileextensions1Click() {
    TFAsosciarExtensiones dlg(Config, this);
    dlg.Ejecutar();
}

void TFPrincipal::Checkforanewversion1Click() {
    bool nueva = false;
    {
        CursorEspera espera;
        nueva = HayVersionNueva(VersionPrograma(), SitioWeb(), DirectorioConfiguracion());
    }
    if (nueva)
        prompts().mensaje(QStringLiteral("A new version is available in our website\rPlease download it from ") +
                          SitioWeb());
    else
        prompts().mensaje(QStringLiteral("Last version available is already installed"));
}

void TFPrincipal::About1Click() {
    TFAbout dlg(this);
    dlg.Ejecutar();
}
