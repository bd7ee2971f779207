// The command line (see LineaComandos.h).
#include "common/LineaComandos.h"

#include "common/Version.h"

namespace {

// Turns a two-dash argument into its one-dash form, so "--platform" and "-platform" match the same
// list entry; any other argument is returned as is.
QString sinGuionDoble(const QString &arg) {
    // Qt reads its options with one dash or two.
    return arg.startsWith(QLatin1String("--")) ? arg.mid(1) : arg;
}

} // namespace

// Tells whether `arg` is a Qt toolkit option and writes `*conValor` on every call, so the pointer
// must not be null. Example: "--platform" becomes "-platform", is found in `conArgumento`, and
// gives true with `*conValor` true; "-style=fusion" matches the "-style=" prefix and gives true
// with `*conValor` false.
bool EsOpcionQt(const QString &arg, bool *conValor) {
    static const QStringList conArgumento = {
        QStringLiteral("-platform"),    QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),      QStringLiteral("-qwindowgeometry"),    QStringLiteral("-geometry"),
        QStringLiteral("-qwindowtitle"), QStringLiteral("-title"),             QStringLiteral("-qwindowicon"),
        QStringLiteral("-icon"),        QStringLiteral("-display"),            QStringLiteral("-name"),
        QStringLiteral("-style"),       QStringLiteral("-stylesheet"),         QStringLiteral("-session"),
    };
    static const QStringList solas = {
        QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
        QStringLiteral("-dograb"),  QStringLiteral("-testability"),
    };
    static const QStringList conIgual = {
        QStringLiteral("-style="), QStringLiteral("-stylesheet="), QStringLiteral("-qmljsdebugger="),
    };
    const QString a = sinGuionDoble(arg);
    *conValor = false;
    if (conArgumento.contains(a)) {
        *conValor = true;
        return true;
    }
    if (solas.contains(a))
        return true;
    // Prefix matches, for options whose value is joined with '='.
    for (const QString &p : conIgual)
        if (a.startsWith(p))
            return true;
    return false;
}

// Walks the arguments once, in order; the first fault returns an Error result at once, and the
// later arguments are not looked at.
LineaComandos AnalizarLineaComandos(const QStringList &args) {
    LineaComandos lc;
    // Returns a copy of `lc`, so each fault can end the function with `return error(...)`.
    auto error = [&lc](const QString &texto) {
        lc.accion = LineaComandos::Accion::Error;
        lc.error = texto;
        return lc;
    };
    bool soloArchivos = false;
    bool ayuda = false, version = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A lone "-" (shorter than two characters), anything not starting with a dash, and
        // everything after "--" are file names.
        if (soloArchivos || a.size() < 2 || !a.startsWith(QLatin1Char('-'))) {
            lc.archivos << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            soloArchivos = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            ayuda = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (a == QLatin1String("--read-only")) {
            lc.soloLectura = true;
        } else if (a == QLatin1String("--sql") || a.startsWith(QLatin1String("--sql="))) {
            QString valor;
            if (a == QLatin1String("--sql")) {
                if (i + 1 >= args.size())
                    return error(QStringLiteral("option '--sql' needs a file name"));
                // The next argument is taken as the value even when it starts with a dash.
                valor = args.at(++i);
            } else {
                // "--sql=" is six characters, so "--sql=a.sql" gives "a.sql".
                valor = a.mid(6);
            }
            // Both "--sql=" and an empty next argument are refused here.
            if (valor.isEmpty())
                return error(QStringLiteral("option '--sql' needs a file name"));
            if (!lc.archivoSQL.isEmpty())
                return error(QStringLiteral("option '--sql' given twice"));
            lc.archivoSQL = valor;
        } else {
            bool conValor = false;
            if (!EsOpcionQt(a, &conValor))
                return error(QStringLiteral("unknown option '%1'").arg(a));
            // Skips the option's value so it is not taken as a file name; when the option is the
            // last argument, this only ends the loop.
            if (conValor)
                ++i;
        }
    }
    // Asked for help or the version, the user gets that and nothing else is looked at.
    if (ayuda)
        lc.accion = LineaComandos::Accion::Ayuda;
    else if (version)
        lc.accion = LineaComandos::Accion::Version;
    return lc;
}

// Printed for -h and --help.
QString TextoUso() {
    return QStringLiteral("Usage: tarnwick [options] [database-file]\n"
                          "Manages SQLite 3 database files.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  --version      show the program's version and exit\n"
                          "  --read-only    open the database so that not one byte of it or beside it\n"
                          "                 changes; commands that would write are refused\n"
                          "  --sql FILE     load FILE into the SQL editor once the database is open\n"
                          "  --             the arguments after it are file names\n"
                          "\n"
                          "The Qt toolkit's options (-style NAME, -platform NAME, ...) are accepted too.\n");
}

// Printed for --version: the program's name followed by `VersionPrograma()`.
QString TextoVersion() { return QStringLiteral("Tarnwick ") + VersionPrograma(); }
