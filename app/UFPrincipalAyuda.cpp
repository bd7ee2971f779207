// The Help menu: the list of keys, the file-type association window, the check of the
// product's web site for a newer version, and the About box.
#include "app/UFPrincipal.h"

#include "common/UComun.h"
#include "common/Producto.h"
#include "common/Version.h"
#include "dialogs/UFAbout.h"
#include "dialogs/UFAsosciarExtensiones.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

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

namespace {

// A menu item's or command's name as the list shows it: without its mnemonic mark.
QString nombreAccion(const QAction *a) {
    QString t = a->text();
    t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return t;
}

void agregarAtajos(QStringList &lineas, const QList<QAction *> &acciones, const QString &donde) {
    for (const QAction *a : acciones) {
        if (a->menu() || a->isSeparator() || a->shortcuts().isEmpty())
            continue;
        lineas << a->shortcuts().constFirst().toString(QKeySequence::PortableText) + QStringLiteral(": ") + donde +
                      nombreAccion(a);
    }
}

} // namespace

QString TFPrincipal::TextoAtajos() {
    // The parts' commands are among the keys.
    AsegurarAreaTrabajo();
    QStringList lineas;
    // The menus' items first, then the window's own keys (the parts' commands among
    // them): a command that gets a key is listed where it is made.
    for (const QAction *m : menuBar()->actions())
        if (m->menu())
            agregarAtajos(lineas, m->menu()->actions(), nombreAccion(m) + QStringLiteral(" > "));
    agregarAtajos(lineas, actions(), QString());
    lineas << QStringLiteral("Alt+underlined letter: the menus, and the buttons of the dialogs")
           << QStringLiteral("Tab / Shift+Tab: the next or previous control")
           << QStringLiteral("Esc: stops a statement, a read or a save of the SQL panel; cancels a row's changes")
           << QStringLiteral("Ctrl+Space: an SQL editor, the completion list (Enter or Tab takes a name, Esc closes "
                             "the list)")
           << QStringLiteral("Insert: Table Data, a new row")
           << QStringLiteral("Ctrl+Delete: Table Data, deletes the row")
           << QStringLiteral("F2: Table Data, edits the cell")
           << QStringLiteral("Ctrl+S: Table Data, saves the row's changes")
           << QStringLiteral("F5: Table Data, refreshes the rows")
           << QStringLiteral("Shift+Return: a grid's cell, opens its value");
    return QStringLiteral("Keyboard Shortcuts\r\r") + lineas.join(QLatin1Char('\r'));
}

void TFPrincipal::KeyboardShortcuts1Click() { prompts().informacion(TextoAtajos()); }
