// The program's command line: tarnwick [options] [database-file]
//
// It is read before the window system is reached, so --help, --version and a wrong option
// answer on a terminal without a display and never open a window. The Qt toolkit's own
// options (-style, -platform, …) are let through for the application object, which
// takes them out of the arguments itself.
#pragma once

#include <QString>
#include <QStringList>

struct LineaComandos {
    enum class Accion { Abrir, Ayuda, Version, Error };
    Accion accion = Accion::Abrir;
    // --read-only: the database of the command line opens read-only.
    bool soloLectura = false;
    // --sql FILE: loaded into the SQL editor once a database is open (as given).
    QString archivoSQL;
    // The remaining arguments, in order; the first that names an existing file is opened.
    QStringList archivos;
    // Accion::Error: the one-line reason, without the program's name.
    QString error;
};

// `args` without the program's path, as the process received them.
LineaComandos AnalizarLineaComandos(const QStringList &args);

// The usage printed by --help and after a wrong option, ending in a line break.
QString TextoUso();
// "Tarnwick " and the version, as --version prints it (no line break).
QString TextoVersion();

// The options and arguments of the Qt toolkit the application object takes: true when
// `arg` is one, with `conValor` set when the next argument is its value.
bool EsOpcionQt(const QString &arg, bool *conValor);
