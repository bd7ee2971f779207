// How a name or a text value is written into the SQL the program builds, so that no name
// or value taken from a database or typed by the user can change what a statement does.
// Every quote the program writes comes from here: one function for names, one for string
// literals, and the doubling of a quote inside is written once.
#pragma once

#include <QString>

// How a name is written.
enum class EstiloNombre {
    // Bare when SQLite reads it bare as exactly that name (EsIdentificadorSimple), else
    // in double quotes: column names in CREATE TABLE and column lists, where users expect
    // the plain look (id, "first name").
    SiHaceFalta,
    // Always in double quotes: the statements the program runs on its own.
    Comillas,
    // In square brackets ([clientes]), the look of the table and index statements shown
    // to the user; a name holding "]" cannot be bracketed and is double-quoted instead.
    Corchetes,
};

// `nombre` written as an SQL name in the given style; any double quote inside a double-
// quoted name is doubled.
QString NombreSQL(const QString &nombre, EstiloNombre estilo);

// `texto` as an SQL string literal in single quotes, any single quote inside doubled.
QString LiteralSQL(const QString &texto);

// True for a name SQLite reads bare as that name: letters, digits and "_", not starting
// with a digit, and not one of SQLite's keywords (any letter case).
bool EsIdentificadorSimple(const QString &nombre);
