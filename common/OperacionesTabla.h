// The statements of the whole-table operations of the tables list's pop-up menu: empty,
// drop, rename and duplicate a table, with the questions asked before each.
//
// Names are bracketed as the program always writes table names ([clientes]); a name
// that holds "]" is double-quoted instead, so no name can change what a statement does.
#pragma once

#include <QString>

// The confirmation asked before each operation.
QString PreguntaVaciarTabla(const QString &tabla);
QString PreguntaBorrarTabla(const QString &tabla);
QString PreguntaRenombrarTabla(const QString &tabla);
QString PreguntaDuplicarTabla(const QString &tabla);

// "DELETE FROM [t] "
QString SentenciaVaciarTabla(const QString &tabla);
// "DROP TABLE [t] "
QString SentenciaBorrarTabla(const QString &tabla);
// "ALTER TABLE [t] RENAME TO [nuevo]"
QString SentenciaRenombrarTabla(const QString &tabla, const QString &nuevo);
// "INSERT INTO [nuevo] SELECT * FROM [t] "
QString SentenciaCopiarFilas(const QString &tabla, const QString &nuevo);

// The CREATE statement of a copy of a table: its stored CREATE text with the table's
// name replaced where it stands in the header (after CREATE [TEMP] TABLE [IF NOT
// EXISTS] [schema.]), written in the same style of quoting when that style can hold
// the new name. The empty text when the header cannot be read.
QString CreateConNuevoNombre(const QString &createTable, const QString &nuevo);

// The answer of a name input box: leading and trailing blanks and control characters
// removed; a name of blanks only gives the empty text.
QString NombreIngresado(const QString &respuesta);
