// Declared types and default values as written into the SQL the program builds, so that
// none taken from a database or typed by the user can change what a statement does, and
// the checks of a quoted token or a parenthesised expression they rest on. Names and
// string literals are quoted by data/Comillas (included here); quoted runs and comments
// are found by data/TramosSQL.
#pragma once

#include "data/Comillas.h"

#include <QString>

// A declared type as written after a column's name: as it stands when SQLite reads it
// back bare as exactly that text (type-name words, then "(n)" or "(n, m)"), otherwise
// double-quoted, which SQLite undoes when it records the type. A type read from a file
// can hold anything ("TEXT, b INT" or "TEXT COLLATE NOCASE"); written bare it would add
// columns or constraints.
QString TipoDeclaradoSQL(const QString &tipo);

// True for one complete token between `comilla` characters, every `comilla` inside
// doubled: for "'" a string literal ('abc', 'it''s', ''), for '"' a quoted name.
bool EsEntreComillas(const QString &texto, QChar comilla);
// True for a complete single-quoted SQL string literal.
inline bool EsLiteralCadena(const QString &texto) { return EsEntreComillas(texto, QLatin1Char('\'')); }

// True for one parenthesised expression: the opening "(" closes at the last character,
// quoted parts are complete, and there is no comment or ";" outside them.
bool EsExpresionEntreParentesis(const QString &texto);

// The text of a DEFAULT value: CURRENT_TIME, CURRENT_DATE, CURRENT_TIMESTAMP (exact
// case), a complete string literal or a parenthesised expression as they stand;
// anything else as a string literal with its single quotes doubled.
QString ValorDefaultSQL(const QString &valor);

// The DEFAULT value that gives back a default as PRAGMA table_info reported it: literals
// (strings, numbers, blobs, NULL, TRUE, FALSE) and the CURRENT_ keywords as they stand,
// a double-quoted word as the string literal SQLite takes it for, anything else (an
// expression, reported without its parentheses) in parentheses. Empty for none.
QString DefaultCargadoSQL(const QString &dfltValue);
