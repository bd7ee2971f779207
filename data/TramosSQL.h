// Where SQL text holds quoted runs and comments, seen the way SQLite's own tokenizer sees
// them. Everything that rewrites or splits SQL typed by the user (the parameter parser,
// the one-line text of a run, counting the statements a run leaves out) asks here, so a
// quote inside a comment, or "--" inside a literal, means to each of them what it means
// to SQLite.
#pragma once

#include <QString>
#include <QStringView>

enum class Tramo {
    Ninguno,          // ordinary SQL
    Cadena,           // '…' (a doubled quote stays inside)
    Nombre,           // "…", `…` (doubled delimiters stay inside) or […]
    ComentarioLinea,  // -- up to the end of its line
    ComentarioBloque, // /* … */
};

// The quoted run or comment that starts at `i`, if any. `fin` receives the index just
// past it: a line comment stops before its line break, and an unterminated quote or
// block comment runs to the end of the text, as in SQLite.
Tramo tramoEn(QStringView sql, int i, int *fin);

// Where the next statement of `sql` from `desde` lies: `inicio` is its first character
// that is not a blank, a comment or a lone ";", `fin` the index just past the ";" that
// ends it (a CREATE TRIGGER's ";" inside its body does not), or the text's end. With no
// statement left both are the text's size.
struct PosicionSentencia {
    int inicio = 0;
    int fin = 0;
};
PosicionSentencia siguienteSentencia(QStringView sql, int desde);
// Only the `inicio` of siguienteSentencia: the text's size when no statement is left.
int inicioSentencia(QStringView sql, int desde);

// The number of statements in `sql`: pieces ended by ";" (a CREATE TRIGGER counts as one
// with the ";" inside its body) or by the end of the text, that hold more than blanks,
// comments and semicolons.
int contarSentencias(QStringView sql);
