// Where SQL text holds quoted runs and comments, seen the way SQLite's own tokenizer sees
// them. Everything that rewrites or splits SQL typed by the user (the parameter parser,
// the one-line text of a run, counting the statements a run leaves out) asks here, so a
// quote inside a comment, or "--" inside a literal, means to each of them what it means
// to SQLite.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVector>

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
// Each walk below is also offered over the text's UTF-8 bytes (a script as the SQL editor
// holds it), with positions in bytes: the same rules, as they look at ASCII only.
Tramo tramoEn(QByteArrayView utf8, int i, int *fin);

// Where the next statement of `sql` from `desde` lies: `inicio` is its first character
// that is not a blank, a comment or a lone ";", `fin` the index just past the ";" that
// ends it (a CREATE TRIGGER's ";" inside its body does not), or the text's end. With no
// statement left both are the text's size.
struct PosicionSentencia {
    int inicio = 0;
    int fin = 0;
};
PosicionSentencia siguienteSentencia(QStringView sql, int desde);
PosicionSentencia siguienteSentencia(QByteArrayView utf8, int desde);
// Only the `inicio` of siguienteSentencia: the text's size when no statement is left.
int inicioSentencia(QStringView sql, int desde);
int inicioSentencia(QByteArrayView utf8, int desde);

// The number of statements in `sql`: pieces ended by ";" (a CREATE TRIGGER counts as one
// with the ";" inside its body) or by the end of the text, that hold more than blanks,
// comments and semicolons.
int contarSentencias(QStringView sql);
int contarSentencias(QByteArrayView utf8);

// ---- Tokens ------------------------------------------------------------------------
// SQL text cut into tokens the way SQLite's tokenizer cuts it (blanks are not tokens), for
// readers that need more than the quoted runs: the SQL editor's completion reads the
// statement around the cursor through this walk.
enum class ClasePieza {
    Palabra,    // a bare name or keyword: letters, digits, "_", "$", anything non-ASCII
    Nombre,     // a quoted name: "…", `…` or […]
    Cadena,     // a string literal '…' or a BLOB literal X'…'
    Numero,     // 12, 1.5e3, .5, 0x1F
    Parametro,  // ?, ?1, :name, @name, $name
    Comentario, // -- … or /* … */
    Simbolo,    // operators and punctuation: one token per character, but || <= >= <> != == << >> -> ->>
};
struct PiezaSQL {
    ClasePieza clase = ClasePieza::Simbolo;
    int inicio = 0;
    int fin = 0; // just past the token
};

// The tokens of sql[desde, hasta) (hasta < 0: the text's end). An unterminated quote or
// block comment runs to `hasta`, as in SQLite.
QVector<PiezaSQL> piezasSQL(QStringView sql, int desde = 0, int hasta = -1);

// The statement of `sql` that the position `pos` (0 … size) belongs to: from the end of
// the statement before it to just past the ";" that ends it (a CREATE TRIGGER's ";"
// inside its body does not), or the text's end. A position just after a ";" belongs to
// the next statement; one inside a literal or comment belongs to the statement holding it.
struct RangoSentencia {
    int inicio = 0;
    int fin = 0;
};
RangoSentencia sentenciaEn(QStringView sql, int pos);
