// The pieces of SQL text the schema editing writes and checks: declared types, default
// values, and whether a text is one quoted token or one parenthesised expression (see
// SqlTexto.h). Quoted runs and comments are found by the one scanner, data/TramosSQL.
#include "common/SqlTexto.h"

#include "data/TramosSQL.h"

#include <QRegularExpression>

namespace {

bool esDigitoAscii(QChar c) {
    const ushort u = c.unicode();
    return u >= '0' && u <= '9';
}

// Whether the quoted run or comment tramoEn found at [i, fin) ends with its closing
// delimiter: tramoEn lets an unterminated one run to the end of the text. Inside a
// quoted run its delimiter only comes doubled, so the run is closed when it ends in an
// odd number of them.
bool tramoCerrado(const QString &texto, int i, int fin, Tramo t) {
    if (t == Tramo::ComentarioLinea)
        return true;
    if (t == Tramo::ComentarioBloque)
        return fin - i >= 4 && texto.mid(fin - 2, 2) == QLatin1String("*/");
    const QChar abre = texto.at(i);
    const QChar cierra = abre == QLatin1Char('[') ? QLatin1Char(']') : abre;
    int finales = 0;
    for (int j = fin - 1; j > i && texto.at(j) == cierra; --j)
        ++finales;
    return abre == QLatin1Char('[') ? finales > 0 : finales % 2 == 1;
}

} // namespace

QString TipoDeclaradoSQL(const QString &tipo) {
    // SQLite records the bare type as the text from its first word to its last token, so
    // blanks inside it stay as they are; a word that is a keyword would end the type.
    static const QRegularExpression forma(QStringLiteral(
        "^([^\\s()]+(?: +[^\\s()]+)*)(?: *\\( *[+-]?[0-9]+(?:\\.[0-9]+)? *(?:, *[+-]?[0-9]+(?:\\.[0-9]+)? *)?\\))?\\z"));
    if (tipo.isEmpty())
        return tipo;
    const QRegularExpressionMatch m = forma.match(tipo);
    bool simple = m.hasMatch();
    if (simple)
        for (const QString &palabra : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            simple = simple && EsIdentificadorSimple(palabra);
    return simple ? tipo : NombreSQL(tipo, EstiloNombre::Comillas);
}

bool EsEntreComillas(const QString &texto, QChar comilla) {
    // One quoted run from the first character, closed by the last.
    if (texto.isEmpty() || texto.at(0) != comilla || comilla == QLatin1Char('['))
        return false;
    int fin = 0;
    const Tramo t = tramoEn(texto, 0, &fin);
    return (t == Tramo::Cadena || t == Tramo::Nombre) && fin == texto.size() && tramoCerrado(texto, 0, fin, t);
}

bool EsExpresionEntreParentesis(const QString &texto) {
    const int n = texto.size();
    if (n < 2 || texto.at(0) != QLatin1Char('(') || texto.at(n - 1) != QLatin1Char(')'))
        return false;
    int nivel = 0;
    for (int i = 0; i < n; ++i) {
        int fin = i;
        const Tramo t = tramoEn(texto, i, &fin);
        if (t == Tramo::ComentarioLinea || t == Tramo::ComentarioBloque)
            return false;
        if (t != Tramo::Ninguno) {
            if (!tramoCerrado(texto, i, fin, t))
                return false;
            i = fin - 1; // its closing character
            continue;
        }
        const QChar c = texto.at(i);
        if (c == QLatin1Char(';'))
            return false;
        if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
            if (nivel < 0 || (nivel == 0 && i != n - 1))
                return false;
        }
    }
    return nivel == 0;
}

QString ValorDefaultSQL(const QString &valor) {
    if (valor == QLatin1String("CURRENT_TIME") || valor == QLatin1String("CURRENT_DATE") ||
        valor == QLatin1String("CURRENT_TIMESTAMP"))
        return valor;
    if (EsLiteralCadena(valor) || EsExpresionEntreParentesis(valor))
        return valor;
    return LiteralSQL(valor);
}

namespace {
bool esHexAscii(QChar c) {
    const ushort u = c.unicode();
    return esDigitoAscii(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Advances `i` over the digits at `i` of `t` and returns how many there were.
int saltarDigitos(const QString &t, int &i, bool (*esDigito)(QChar) = esDigitoAscii) {
    const int desde = i;
    while (i < t.size() && esDigito(t.at(i)))
        ++i;
    return i - desde;
}

// A numeric literal as SQLite reports one: optional sign, then a hexadecimal integer or
// decimal digits with an optional fraction and exponent.
bool esNumeroLiteral(const QString &t) {
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        i += 2;
        return saltarDigitos(t, i, esHexAscii) > 0 && i == t.size();
    }
    int digitos = saltarDigitos(t, i);
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        digitos += saltarDigitos(t, i);
    }
    if (digitos == 0)
        return false;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        if (saltarDigitos(t, i) == 0)
            return false;
    }
    return i == t.size();
}

// X'…' with an even number of hexadecimal digits.
bool esBlobLiteral(const QString &t) {
    if (t.size() < 3 || (t.at(0) != QLatin1Char('x') && t.at(0) != QLatin1Char('X')) ||
        !EsLiteralCadena(t.mid(1)))
        return false;
    int i = 2;
    return saltarDigitos(t, i, esHexAscii) % 2 == 0 && i == t.size() - 1;
}
} // namespace

QString DefaultCargadoSQL(const QString &dflt) {
    static const char *const palabras[] = {"NULL", "TRUE", "FALSE", "CURRENT_TIME", "CURRENT_DATE", "CURRENT_TIMESTAMP"};
    if (dflt.isEmpty() || EsLiteralCadena(dflt) || esNumeroLiteral(dflt) || esBlobLiteral(dflt))
        return dflt;
    for (const char *p : palabras)
        if (dflt.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return dflt;
    if (EsEntreComillas(dflt, QLatin1Char('"'))) {
        // SQLite reads a double-quoted word in a default as a string; keep that meaning.
        QString s = dflt.mid(1, dflt.size() - 2);
        s.replace(QLatin1String("\"\""), QLatin1String("\""));
        return LiteralSQL(s);
    }
    return QLatin1Char('(') + dflt + QLatin1Char(')');
}

