// The tokenizer of stored SQL text (see SqlLexico.h).
#include "common/SqlLexico.h"

namespace {

bool esDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Characters that continue a bare word: what SQLite accepts in identifiers.
bool esDeNombre(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || esDigito(c) || u == '_' || u == '$' || u >= 0x80;
}

// End (one past) of a quoted run starting at `i` with `abre`, closed by `cierra`; a
// doubled closing character stays inside when `doblado` holds.
int finCitado(const QString &s, int i, QChar cierra, bool doblado) {
    int j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == cierra) {
            if (doblado && j + 1 < s.size() && s.at(j + 1) == cierra) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

} // namespace

bool TokenSQL::es(const char *palabra) const {
    return tipo == Palabra && texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}

QString TokenSQL::nombre() const {
    if (tipo != NombreCitado || texto.size() < 2)
        return texto;
    const QChar abre = texto.at(0);
    QString dentro = texto.mid(1, texto.size() - 2);
    if (abre == QLatin1Char('"') || abre == QLatin1Char('`'))
        dentro.replace(QString(2, abre), QString(abre));
    return dentro;
}

QVector<TokenSQL> TokenizarSQL(const QString &sql) {
    QVector<TokenSQL> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar sig = i + 1 < n ? sql.at(i + 1) : QChar();
        TokenSQL::Tipo tipo;
        int fin;
        if (c.unicode() <= 32) {
            tipo = TokenSQL::Blanco;
            fin = i + 1;
            while (fin < n && sql.at(fin).unicode() <= 32)
                ++fin;
        } else if (c == QLatin1Char('-') && sig == QLatin1Char('-')) {
            tipo = TokenSQL::Comentario;
            fin = sql.indexOf(QLatin1Char('\n'), i);
            fin = fin < 0 ? n : fin + 1;
        } else if (c == QLatin1Char('/') && sig == QLatin1Char('*')) {
            tipo = TokenSQL::Comentario;
            fin = sql.indexOf(QLatin1String("*/"), i + 2);
            fin = fin < 0 ? n : fin + 2;
        } else if (c == QLatin1Char('\'')) {
            tipo = TokenSQL::Cadena;
            fin = finCitado(sql, i, c, true);
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && sig == QLatin1Char('\'')) {
            tipo = TokenSQL::Cadena;
            fin = finCitado(sql, i + 1, sig, true);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            tipo = TokenSQL::NombreCitado;
            fin = finCitado(sql, i, c, true);
        } else if (c == QLatin1Char('[')) {
            tipo = TokenSQL::NombreCitado;
            fin = finCitado(sql, i, QLatin1Char(']'), false);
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
            tipo = TokenSQL::Simbolo;
            fin = i + 1;
        }
        out.append(TokenSQL{tipo, i, fin - i, sql.mid(i, fin - i)});
        i = fin;
    }
    return out;
}

QVector<TokenSQL> TokensSignificativos(const QString &sql) {
    QVector<TokenSQL> out;
    for (const TokenSQL &t : TokenizarSQL(sql))
        if (t.significativo())
            out.append(t);
    return out;
}
