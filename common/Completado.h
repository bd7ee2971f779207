// What the SQL editor offers to complete at the cursor, from the statement around it and
// the schema cache: no window and no statement run, so every case is tested on text.
//
// Only the statement holding the cursor is read (between the statement ends the one SQL
// scanner finds, data/TramosSQL), and a cursor inside a literal or comment gets nothing.
// In that statement the analysis finds the tables in scope at the cursor with their
// aliases (FROM/JOIN lists, UPDATE, INSERT INTO, subqueries in FROM with the names of
// their result columns, the enclosing queries' tables for a correlated subquery), the
// statement's CTEs, and what the cursor follows:
//   FROM / JOIN / INTO / UPDATE / TABLE, or "," in a FROM list  →  tables and views;
//   `x.`  →  the columns of the table, view, CTE or subquery x names or aliases;
//   ON in a join  →  the join condition of a declared foreign key first;
//   anything else  →  columns in scope, keywords, built-in functions, tables.
// Names are inserted through the one quoting function (data/Comillas), so a name that
// needs quotes works.
#pragma once

#include <QString>
#include <QStringList>

class Configuracion;
class EsquemaCache;

enum class ContextoCompletado {
    Ninguno,  // inside a literal, a comment, a number or a parameter: nothing to offer
    Objetos,  // a table or view goes here
    Columnas, // after `x.`, or in INSERT INTO t (…)
    Union,    // right after ON in a join
    General,
};

struct Completado {
    ContextoCompletado contexto = ContextoCompletado::Ninguno;
    // The text the chosen item replaces: [inicio, the cursor).
    int inicio = 0;
    // What the user has typed of the name there, without its opening quote.
    QString prefijo;
    // The user opened a quote ("…, `…, […): every name is inserted quoted.
    bool comillas = false;
    // Whether the list opens by itself here (after the words above, after `x.`, after two
    // typed characters); otherwise only on request.
    bool automatico = false;
    // The texts offered, best first, ready to insert.
    QStringList items;
};

struct OpcionesCompletado {
    // The table a trigger body is written for: NEW and OLD name it.
    QString tablaTrigger;
};

Completado completarSQL(const QString &texto, int cursor, EsquemaCache &esquema,
                        const OpcionesCompletado &opciones = OpcionesCompletado());

// "AutoComplete" in the Misc section: 1 (the default) opens the list by itself, 0 only
// on Ctrl+Space.
bool CompletadoAutomatico(const Configuracion &config);
