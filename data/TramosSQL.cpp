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
