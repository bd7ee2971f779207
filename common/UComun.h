// Shared routines of the program that need no window: the CREATE TABLE builder and its
// string helpers, the SQLite header check, and where the program keeps its files.
#pragma once

#include "common/UTipos.h"

#include <QString>
#include <QStringList>

// ---- Field lists and CREATE TABLE -------------------------------------------------

// The CREATE TABLE statement for a field list; never runs or fails.
QString ArmarCreateTable(const QString &tabla, bool temporal, const ListaCampos &campos);
// `count` random capital letters "A".."Z"; empty for count <= 0.
QString CadenaAleatoria(int count);
// Appends the pieces of `texto` split at `separador` to `lista` (untrimmed; a trailing
// separator gives an empty last piece). Does nothing for a null list, empty text or
// empty separator.
void SepararLista(const QString &texto, const QString &separador, QStringList *lista);
// The text without its last character when that is ",".
QString QuitarUltimaComa(const QString &texto);
// True when the lower-cased type contains "int", "numeric", "float" or "real".
bool EsTipoNumerico(const QString &tipo);
// The text without its leading and trailing blanks and control characters (every
// character of code 32 or less), the way names typed into the dialogs are taken.
QString Recortar(const QString &texto);

// ---- Files ------------------------------------------------------------------------

// The SQLite header check: 3 when the file starts with "SQLite format 3", 0 when its
// first 15 bytes are only blanks and control characters (or it is empty), else 2.
// Throws AppError with the system's text when the file cannot be opened or read.
int EsBaseSQLite3(const QString &path);

// The program's directory, ending in "/". Tests point it at a directory of their own.
QString DirectorioAplicacion();
void EstablecerDirectorioAplicacion(const QString &dir);

// The data folder of an installed copy ("<prefix>/share/", ending in "/"): the program
// runs from "<prefix>/bin/" and its desktop entry is in "<prefix>/share/applications/".
// Empty for a copy run from where it was built.
QString CarpetaDatosInstalada();
inline bool ProgramaInstalado() { return !CarpetaDatosInstalada().isEmpty(); }

// Where the settings file and the SQL history live: the program directory when it can
// be written to and the program is not an installed copy (a system folder is no place
// for one user's settings, even for a user who could write there), otherwise the
// user's configuration folder for the program.
QString DirectorioConfiguracion();
