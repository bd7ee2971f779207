// Quoted runs, comments and statement ends in SQL text (see TramosSQL.h).
#include "data/TramosSQL.h"

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace {

// The text in either form the program holds it: UTF-16 (QString) or UTF-8 bytes (a
// script as the editor keeps it). Every rule here looks only at ASCII characters, which
// both forms hold as themselves, so one walk serves both and positions are in the
// form's own units. A non-ASCII character is all bytes >= 0x80 in UTF-8, and SQLite
// reads every such byte as part of a name.
struct Utf16 {
    QStringView s;
    int size() const { return int(s.size()); }
    unsigned at(int i) const { return s.at(i).unicode(); }
    int indexOf(char c, int desde) const { return int(s.indexOf(QLatin1Char(c), desde)); }
    int indexOf(const char *par, int desde) const { return int(s.indexOf(QLatin1String(par), desde)); }
    bool letra(int i) const { return s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_'); }
    QByteArray utf8(int desde, int n) const { return s.mid(desde, n).toUtf8(); }
};

struct Utf8 {
    QByteArrayView s;
    int size() const { return int(s.size()); }
    unsigned at(int i) const { return static_cast<unsigned char>(s.data()[i]); }
    int indexOf(char c, int desde) const {
        if (desde >= size())
            return -1;
        const void *p = std::memchr(s.data() + desde, c, size_t(size() - desde));
        return p ? int(static_cast<const char *>(p) - s.data()) : -1;
    }
    int indexOf(const char *par, int desde) const {
        for (int j = indexOf(par[0], desde); j >= 0 && j + 1 < size(); j = indexOf(par[0], j + 1))
            if (at(j + 1) == unsigned(par[1]))
                return j;
        return -1;
    }
    bool letra(int i) const {
        const unsigned c = at(i);
        return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    }
    QByteArray utf8(int desde, int n) const { return s.sliced(desde, n).toByteArray(); }
};

template <class T> Tramo tramo(const T &s, int i, int *fin) {
    const int n = s.size();
    const unsigned c = s.at(i);
    const unsigned sig = i + 1 < n ? s.at(i + 1) : 0;
    if (c == '-' && sig == '-') {
        const int j = s.indexOf('\n', i + 2);
        *fin = j < 0 ? n : j;
        return Tramo::ComentarioLinea;
    }
    if (c == '/' && sig == '*') {
        const int j = s.indexOf("*/", i + 2);
        *fin = j < 0 ? n : j + 2;
        return Tramo::ComentarioBloque;
    }
    if (c == '[') {
        const int j = s.indexOf(']', i + 1);
        *fin = j < 0 ? n : j + 1;
        return Tramo::Nombre;
    }
    if (c == '\'' || c == '"' || c == '`') {
        int j = i + 1;
        for (;;) {
            j = s.indexOf(char(c), j);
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
        return c == '\'' ? Tramo::Cadena : Tramo::Nombre;
    }
    *fin = i;
    return Tramo::Ninguno;
}

// Whether the statement starting at `i` (its first character) opens with `palabra`.
template <class T> bool empiezaCon(const T &s, int i, const char *palabra) {
    int k = 0;
    for (; palabra[k]; ++k)
        if (i + k >= s.size() || (s.at(i + k) | 0x20) != unsigned(palabra[k]))
            return false;
    return i + k == s.size() || !s.letra(i + k);
}

template <class T> int inicio(const T &s, int desde) {
    const int n = s.size();
    // Blanks, comments and empty pieces go.
    int i = desde;
    while (i < n) {
        const unsigned c = s.at(i);
        if (c <= 32 || c == ';') {
            ++i;
            continue;
        }
        int fin = i;
        const Tramo t = tramo(s, i, &fin);
        if (t != Tramo::ComentarioLinea && t != Tramo::ComentarioBloque)
            break;
        i = fin;
    }
    return std::min(i, n);
}

// Characters a statement's walk must look at; every other one is ordinary SQL.
constexpr bool esMarca(unsigned c) {
    return c == ';' || c == '-' || c == '/' || c == '[' || c == '\'' || c == '"' || c == '`';
}

template <class T> PosicionSentencia siguiente(const T &s, int desde) {
    const int n = s.size();
    PosicionSentencia p;
    int i = inicio(s, desde);
    p.inicio = i;
    if (i >= n) {
        p.inicio = p.fin = n;
        return p;
    }
    // Only a CREATE TRIGGER (EXPLAIN'd or not) holds a ";" that does not end it; SQLite
    // says when such a text is complete. Any other statement ends at its first ";".
    const bool puedeSerTrigger = empiezaCon(s, i, "create") || empiezaCon(s, i, "explain");
    while (i < n) {
        const unsigned c = s.at(i);
        if (!esMarca(c)) {
            ++i;
            continue;
        }
        int fin = i;
        if (tramo(s, i, &fin) != Tramo::Ninguno) {
            i = fin;
            continue;
        }
        ++i;
        if (c != ';')
            continue;
        if (!puedeSerTrigger || sqlite3_complete(s.utf8(p.inicio, i - p.inicio).constData()))
            break;
    }
    p.fin = i;
    return p;
}

template <class T> int contar(const T &s) {
    int cuenta = 0;
    for (int i = 0;; ++cuenta) {
        const PosicionSentencia p = siguiente(s, i);
        if (p.inicio >= s.size())
            return cuenta;
        i = p.fin;
    }
}

} // namespace

Tramo tramoEn(QStringView s, int i, int *fin) { return tramo(Utf16{s}, i, fin); }
Tramo tramoEn(QByteArrayView s, int i, int *fin) { return tramo(Utf8{s}, i, fin); }
int inicioSentencia(QStringView s, int desde) { return inicio(Utf16{s}, desde); }
int inicioSentencia(QByteArrayView s, int desde) { return inicio(Utf8{s}, desde); }
PosicionSentencia siguienteSentencia(QStringView s, int desde) { return siguiente(Utf16{s}, desde); }
PosicionSentencia siguienteSentencia(QByteArrayView s, int desde) { return siguiente(Utf8{s}, desde); }
int contarSentencias(QStringView s) { return contar(Utf16{s}); }
int contarSentencias(QByteArrayView s) { return contar(Utf8{s}); }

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
