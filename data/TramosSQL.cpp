// Quoted runs, comments and statement ends in SQL text (see TramosSQL.h).
#include "data/TramosSQL.h"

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

int contarSentencias(const QString &sql) {
    int cuenta = 0;
    QString pieza;          // the statement being gathered, as SQLite would read it
    bool contenido = false; // it holds more than blanks and comments
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        int fin = i;
        const Tramo t = tramoEn(sql, i, &fin);
        if (t != Tramo::Ninguno) {
            if (t == Tramo::Cadena || t == Tramo::Nombre)
                contenido = true;
            pieza += QStringView(sql).mid(i, fin - i);
            i = fin;
            continue;
        }
        const QChar c = sql.at(i++);
        pieza += c;
        if (c == QLatin1Char(';')) {
            // A ";" inside a trigger body does not end the statement; SQLite says when
            // the text so far is complete.
            if (!contenido) {
                pieza.clear();
            } else if (sqlite3_complete(pieza.toUtf8().constData())) {
                ++cuenta;
                pieza.clear();
                contenido = false;
            }
        } else if (c.unicode() > 32) {
            contenido = true;
        }
    }
    return contenido ? cuenta + 1 : cuenta;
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
