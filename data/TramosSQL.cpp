// Quoted runs, comments and statement ends in SQL text (see TramosSQL.h).
#include "data/TramosSQL.h"

#include <algorithm>

#include <sqlite3.h>

Tramo tramoEn(QStringView s, int i, int *fin) {
    const int n = int(s.size());
    const QChar c = s.at(i);
    const QChar sig = i + 1 < n ? s.at(i + 1) : QChar();
    if (c == QLatin1Char('-') && sig == QLatin1Char('-')) {
        int j = i + 2;
        while (j < n && s.at(j) != QLatin1Char('\n')) ++j;
        *fin = j;
        return Tramo::ComentarioLinea;
    }
    if (c == QLatin1Char('/') && sig == QLatin1Char('*')) {
        const int j = int(s.indexOf(QLatin1String("*/"), i + 2));
        *fin = j < 0 ? n : j + 2;
        return Tramo::ComentarioBloque;
    }
    if (c == QLatin1Char('[')) {
        const int j = int(s.indexOf(QLatin1Char(']'), i + 1));
        *fin = j < 0 ? n : j + 1;
        return Tramo::Nombre;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        int j = i + 1;
        for (;;) {
            j = int(s.indexOf(c, j));
            if (j < 0) { // unterminated: the rest of the text
                j = n;
                break;
            }
            if (j + 1 < n && s.at(j + 1) == c) { // a doubled delimiter stays inside
                j += 2;
                continue;
            }
            ++j;
            break;
        }
        *fin = j;
        return c == QLatin1Char('\'') ? Tramo::Cadena : Tramo::Nombre;
    }
    *fin = i;
    return Tramo::Ninguno;
}

namespace {

bool esLetraPalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Whether the statement starting at `i` (its first character) opens with `palabra`.
bool empiezaCon(QStringView s, int i, QLatin1String palabra) {
    const int n = int(palabra.size());
    if (i + n > s.size() || s.mid(i, n).compare(palabra, Qt::CaseInsensitive) != 0)
        return false;
    return i + n == s.size() || !esLetraPalabra(s.at(i + n));
}

} // namespace

int inicioSentencia(QStringView s, int desde) {
    const int n = int(s.size());
    // Blanks, comments and empty pieces go.
    int i = desde;
    while (i < n) {
        int fin = i;
        const Tramo t = tramoEn(s, i, &fin);
        if (t == Tramo::ComentarioLinea || t == Tramo::ComentarioBloque) {
            i = fin;
        } else if (t == Tramo::Ninguno && (s.at(i).unicode() <= 32 || s.at(i) == QLatin1Char(';'))) {
            ++i;
        } else {
            break;
        }
    }
    return std::min(i, n);
}

PosicionSentencia siguienteSentencia(QStringView s, int desde) {
    const int n = int(s.size());
    PosicionSentencia p;
    int i = inicioSentencia(s, desde);
    p.inicio = i;
    if (i >= n) {
        p.inicio = p.fin = n;
        return p;
    }
    // Only a CREATE TRIGGER (EXPLAIN'd or not) holds a ";" that does not end it; SQLite
    // says when such a text is complete. Any other statement ends at its first ";".
    const bool puedeSerTrigger =
        empiezaCon(s, i, QLatin1String("create")) || empiezaCon(s, i, QLatin1String("explain"));
    while (i < n) {
        int fin = i;
        if (tramoEn(s, i, &fin) != Tramo::Ninguno) {
            i = fin;
            continue;
        }
        if (s.at(i++) != QLatin1Char(';'))
            continue;
        if (!puedeSerTrigger || sqlite3_complete(s.mid(p.inicio, i - p.inicio).toUtf8().constData()))
            break;
    }
    p.fin = i;
    return p;
}

int contarSentencias(QStringView sql) {
    int cuenta = 0;
    for (int i = 0;; ++cuenta) {
        const PosicionSentencia p = siguienteSentencia(sql, i);
        if (p.inicio >= sql.size())
            return cuenta;
        i = p.fin;
    }
}
