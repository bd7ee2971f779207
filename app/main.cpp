// Program entry: the command line (answered before any window system is reached when it
// asks for help or the version or is wrong), the application object (which names the
// program), the main window, the event loop.
#include "app/UFPrincipal.h"
#include "common/LineaComandos.h"
#include "common/UComun.h"
#include "widgets/Comandos.h"
#include "widgets/PrecargaFuentes.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    LineaComandos linea = AnalizarLineaComandos(args);
    switch (linea.accion) {
    case LineaComandos::Accion::Ayuda:
        std::fputs(TextoUso().toLocal8Bit().constData(), stdout);
        return 0;
    case LineaComandos::Accion::Version:
        std::printf("%s\n", TextoVersion().toLocal8Bit().constData());
        return 0;
    case LineaComandos::Accion::Error:
        std::fprintf(stderr, "tarnwick: %s\n", linea.error.toLocal8Bit().constData());
        std::fputs(TextoUso().toLocal8Bit().constData(), stderr);
        return 2;
    case LineaComandos::Accion::Abrir:
        break;
    }
    // The SQL file is named relative to the shell's folder, which the window leaves.
    if (!linea.archivoSQL.isEmpty()) {
        const QFileInfo sql(linea.archivoSQL);
        if (!sql.isFile() || !sql.isReadable()) {
            std::fprintf(stderr, "tarnwick: cannot read the SQL file '%s'\n", linea.archivoSQL.toLocal8Bit().constData());
            return 2;
        }
        linea.archivoSQL = sql.absoluteFilePath();
    }

    // Read while the application object connects to the display.
    PrecargaFuentes fuentes;
    TarnwickApp app(argc, argv);
    // An installed copy lives in a system folder where no database of the user's is:
    // a relative name is the user's, from the folder the program was started in.
    if (ProgramaInstalado()) {
        for (QString &a : linea.archivos)
            if (QFileInfo(a).isRelative() && QFileInfo::exists(a))
                a = QFileInfo(a).absoluteFilePath();
    }

    QtPrompts realPrompts;
    establecerPrompts(&realPrompts);

    fuentes.esperar();
    TFPrincipal w(linea);
    w.show();
    return app.exec();
}
