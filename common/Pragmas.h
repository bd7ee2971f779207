// The statements behind the "Database" tab: reading and changing PRAGMA values, the
// integrity check and VACUUM.
//
// Pragma names come only from the program itself (the tab's fixed list), never from a
// database or the user; a value chosen in the Modify Pragma dialog is one of the list's
// fixed entries. Reads go through the caller's helper query (close, set the statement,
// open, read, close), so nothing here touches a window.
#pragma once

#include <QString>

class SqliteConnection;
class SqliteQuery;

// "PRAGMA " + name: the statement that reads a pragma.
QString SentenciaPragma(const QString &nombre);

// The first column of the first row of `sql`, as text; the empty text when the statement
// answers no row (an engine built without an old pragma).
QString PrimerValor(SqliteQuery &q, const QString &sql);

// The value an on/off pragma is flipped to: "0" when `actual` (any letter case) is
// "1", "on", "true" or "yes"; "1" for anything else, 2 and the empty text included.
QString ValorBooleanoInvertido(const QString &actual);

// Reads the on/off pragma `nombre`, writes its flipped value ("PRAGMA name = value")
// and returns the value written. Errors reach the caller; then nothing was changed.
QString CambiarPragmaBooleano(SqliteQuery &q, const QString &nombre);

// The Modify Pragma dialog's statement, ending in one blank: "PRAGMA name = value " or,
// for a textual pragma, the value as a string literal.
QString SentenciaCambiarPragma(const QString &nombre, const QString &valor, bool textual);

// "PRAGMA integrity_check": the first line of its report ("ok" for a healthy file).
// A file too damaged for the check to report anything throws AppError.
QString PrimeraLineaIntegrityCheck(SqliteConnection &conn);

// The VACUUM statement.
QString SentenciaVacuum();
