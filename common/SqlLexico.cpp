// The tokenizer of stored SQL text (see SqlLexico.h). Quoted runs and comments are found
// by the one scanner, data/TramosSQL, as SQLite finds them.
#include "common/SqlLexico.h"

#include "data/TramosSQL.h"

namespace {

// Only ASCII digits count, so a number never starts with a non-ASCII digit.
bool esDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Characters that continue a bare word: what SQLite accepts in identifiers.
bool esDeNombre(QChar c) {
    const ushort u = c.unicode();
    // Every UTF-16 unit at or above 0x80 continues a word, surrogate halves included, so non-ASCII
    // names stay whole.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || esDigito(c) || u == '_' || u == '$' || u >= 0x80;
}

} // namespace

// Only bare words match, so a quoted "SELECT" is never taken for the keyword.
bool TokenSQL::es(const char *palabra) const {
    return tipo == Palabra && texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}

// Strips the outer quote characters and halves doubled quotes inside "…" or `…`. For example,
// "a""b" gives a"b. Bracketed names only lose their brackets. A text shorter than 2 characters
// comes back unchanged.
QString TokenSQL::nombre() const {
    if (tipo != NombreCitado || texto.size() < 2)
        return texto;
    const QChar abre = texto.at(0);
    QString dentro = texto.mid(1, texto.size() - 2);
    if (abre == QLatin1Char('"') || abre == QLatin1Char('`'))
        dentro.replace(QString(2, abre), QString(abre));
    return dentro;
}

// Tokens are contiguous slices with their start and length, so joining their texts in order
// rebuilds `sql`.
QVector<TokenSQL> TokenizarSQL(const QString &sql) {
    QVector<TokenSQL> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar sig = i + 1 < n ? sql.at(i + 1) : QChar();
        TokenSQL::Tipo tipo;
        int fin = i;
        // tramoEn is only consulted for non-blank characters. It moves `fin` to the end of a
        // quoted run or comment.
        const Tramo tramo = c.unicode() <= 32 ? Tramo::Ninguno : tramoEn(sql, i, &fin);
        // Every code unit at or below 32, control characters included, counts as blank, and a run
        // of them is one token.
        if (c.unicode() <= 32) {
            tipo = TokenSQL::Blanco;
            fin = i + 1;
            while (fin < n && sql.at(fin).unicode() <= 32)
                ++fin;
        } else if (tramo == Tramo::ComentarioLinea) {
            tipo = TokenSQL::Comentario;
            if (fin < n)
                ++fin; // its line break goes with it
        } else if (tramo == Tramo::ComentarioBloque) {
            tipo = TokenSQL::Comentario;
        } else if (tramo == Tramo::Cadena) {
            tipo = TokenSQL::Cadena;
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && sig == QLatin1Char('\'')) {
            tipo = TokenSQL::Cadena;
            tramoEn(sql, i + 1, &fin);
        } else if (tramo == Tramo::Nombre) {
            tipo = TokenSQL::NombreCitado;
        } else if (esDigito(c) || (c == QLatin1Char('.') && esDigito(sig))) {
            tipo = TokenSQL::Numero;
            fin = i + 1;
            while (fin < n) {
                const QChar d = sql.at(fin);
                const QChar prev = sql.at(fin - 1);
                if (esDeNombre(d) || d == QLatin1Char('.') ||
                    ((d == QLatin1Char('+') || d == QLatin1Char('-')) &&
                     (prev == QLatin1Char('e') || prev == QLatin1Char('E'))))
                    ++fin;
                else
                    break;
            }
        } else if (esDeNombre(c)) {
            tipo = TokenSQL::Palabra;
            fin = i + 1;
            while (fin < n && esDeNombre(sql.at(fin)))
                ++fin;
        } else {
            // Any other character is a one-character symbol, so <= comes out as two tokens.
            tipo = TokenSQL::Simbolo;
            fin = i + 1;
        }
        out.append(TokenSQL{tipo, i, fin - i, sql.mid(i, fin - i)});
        i = fin;
    }
    return out;
}

// Keeps, in order, only the tokens whose significativo() holds.
QVector<TokenSQL> TokensSignificativos(const QString &sql) {
    QVector<TokenSQL> out;
    for (const TokenSQL &t : TokenizarSQL(sql))
        if (t.significativo())
            out.append(t);
    return out;
}
