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

// ---- Tokens ------------------------------------------------------------------------

namespace {

// What SQLite takes as part of a name: letters, digits, "_", "$" and every non-ASCII
// character.
bool esCaracterNombre(QChar c) {
    const ushort u = c.unicode();
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$';
}

bool esDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

QVector<PiezaSQL> piezasSQL(QStringView s, int desde, int hasta) {
    if (hasta < 0 || hasta > s.size())
        hasta = int(s.size());
    const QStringView t = s.left(hasta);
    QVector<PiezaSQL> out;
    int i = desde;
    while (i < hasta) {
        const QChar c = t.at(i);
        if (c.unicode() <= 32) {
            ++i;
            continue;
        }
        PiezaSQL k;
        k.inicio = i;
        int fin = i;
        const Tramo tramo = tramoEn(t, i, &fin);
        if (tramo != Tramo::Ninguno) {
            k.clase = tramo == Tramo::Cadena   ? ClasePieza::Cadena
                      : tramo == Tramo::Nombre ? ClasePieza::Nombre
                                               : ClasePieza::Comentario;
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && i + 1 < hasta && t.at(i + 1) == QLatin1Char('\'')) {
            tramoEn(t, i + 1, &fin);
            k.clase = ClasePieza::Cadena;
        } else if (esDigito(c) || (c == QLatin1Char('.') && i + 1 < hasta && esDigito(t.at(i + 1)))) {
            fin = i + 1;
            while (fin < hasta && (esCaracterNombre(t.at(fin)) || t.at(fin) == QLatin1Char('.') ||
                                   ((t.at(fin) == QLatin1Char('+') || t.at(fin) == QLatin1Char('-')) &&
                                    (t.at(fin - 1) == QLatin1Char('e') || t.at(fin - 1) == QLatin1Char('E')))))
                ++fin;
            k.clase = ClasePieza::Numero;
        } else if (esCaracterNombre(c)) {
            fin = i + 1;
            while (fin < hasta && esCaracterNombre(t.at(fin))) ++fin;
            k.clase = ClasePieza::Palabra;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@')) {
            fin = i + 1;
            while (fin < hasta && esCaracterNombre(t.at(fin))) ++fin;
            k.clase = ClasePieza::Parametro;
        } else {
            fin = i + 1;
            static const char *const dobles[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->"};
            for (const char *d : dobles)
                if (i + 1 < hasta && c == QLatin1Char(d[0]) && t.at(i + 1) == QLatin1Char(d[1]))
                    fin = i + 2;
            if (fin == i + 2 && c == QLatin1Char('-') && i + 2 < hasta && t.at(i + 2) == QLatin1Char('>'))
                fin = i + 3; // ->>
            k.clase = ClasePieza::Simbolo;
        }
        k.fin = fin;
        out.append(k);
        i = fin;
    }
    return out;
}

RangoSentencia sentenciaEn(QStringView s, int pos) {
    const int n = int(s.size());
    RangoSentencia r;
    int i = 0;
    bool inicioVisto = false; // the statement has begun: something other than blanks/comments
    bool puedeSerTrigger = false;
    int primera = 0; // its first character
    while (i < n) {
        int fin = i;
        const Tramo t = tramoEn(s, i, &fin);
        if (t != Tramo::Ninguno) {
            if (!inicioVisto && (t == Tramo::Cadena || t == Tramo::Nombre)) {
                inicioVisto = true;
                primera = i;
            }
            i = fin;
            continue;
        }
        const QChar c = s.at(i++);
        if (c == QLatin1Char(';')) {
            // Only a CREATE TRIGGER (perhaps EXPLAIN'd) holds a ";" that does not end it;
            // SQLite says when its text is complete.
            if (inicioVisto && puedeSerTrigger &&
                !sqlite3_complete(s.mid(primera, i - primera).toUtf8().constData()))
                continue;
            if (pos < i) {
                r.fin = i;
                return r;
            }
            r.inicio = i;
            inicioVisto = false;
        } else if (!inicioVisto && c.unicode() > 32) {
            inicioVisto = true;
            primera = i - 1;
            const QStringView resto = s.mid(primera, qMin(7, n - primera));
            puedeSerTrigger = resto.startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
                              resto.startsWith(QLatin1String("explain"), Qt::CaseInsensitive);
        }
    }
    r.fin = n;
    return r;
}
