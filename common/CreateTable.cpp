// The CREATE TABLE builder, the small string routines the schema editing shares, and
// declared types and default values as written in the SQL the program builds (names and
// string literals are quoted by data/Comillas).
//
// Every table the program creates or rebuilds comes out of ArmarCreateTable, so its text
// has to be both predictable (users read it in the review dialog, tests compare it byte
// for byte) and safe for any column name or default a database may hold.
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/Comillas.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Removes every trailing character whose code is 32 or less (blanks, CR, controls).
QString recortarDerecha(const QString &s) {
    int n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 32)
        --n;
    return s.left(n);
}

// A flag cell counts as set unless it reads "no" in some letter case; an empty or
// missing cell is set too.
bool marcada(const FilaCampo &f, int celda) {
    return f.cell(celda).toLower() != QLatin1String("no");
}

bool esDigitoAscii(QChar c) {
    const ushort u = c.unicode();
    return u >= '0' && u <= '9';
}

} // namespace

// ---- Declared types and defaults ---------------------------------------------------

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
    const int n = texto.size();
    if (n < 2 || texto.at(0) != comilla || texto.at(n - 1) != comilla)
        return false;
    for (int i = 1; i < n - 1; ++i) {
        if (texto.at(i) != comilla)
            continue;
        if (i + 1 < n - 1 && texto.at(i + 1) == comilla)
            ++i; // a doubled quote
        else
            return false;
    }
    return true;
}

bool EsExpresionEntreParentesis(const QString &texto) {
    const int n = texto.size();
    if (n < 2 || texto.at(0) != QLatin1Char('(') || texto.at(n - 1) != QLatin1Char(')'))
        return false;
    int nivel = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        const QChar sig = i + 1 < n ? texto.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    return false; // unterminated
                if (texto.at(j) == c) {
                    if (j + 1 < n && texto.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int j = texto.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                return false;
            i = j;
            continue;
        }
        if ((c == QLatin1Char('-') && sig == QLatin1Char('-')) ||
            (c == QLatin1Char('/') && sig == QLatin1Char('*')) || c == QLatin1Char(';'))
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

// ---- CREATE TABLE -----------------------------------------------------------------

QString ArmarCreateTable(const QString &tabla, bool temporal, const ListaCampos &campos) {
    int claves = 0;
    for (const FilaCampo &f : campos)
        if (marcada(f, CeldaPrimaryKey))
            ++claves;

    QString sql = QStringLiteral("CREATE ");
    if (temporal)
        sql += QLatin1String("TEMPORARY ");
    sql += QLatin1String("TABLE ") + NombreSQL(tabla, EstiloNombre::Corchetes) + QLatin1String(" (");

    QString columnasClave;
    for (const FilaCampo &f : campos) {
        const QString nombre = NombreSQL(f.caption, EstiloNombre::SiHaceFalta);
        const bool permiteNull = f.cell(CeldaNull).toLower() != QLatin1String("no");
        const QString valorDefault = f.cell(CeldaDefault);
        const bool intacto = f.defaultIntacto();

        sql += QLatin1Char('\r') + nombre + QLatin1Char(' ');
        sql += TipoDeclaradoSQL(f.cell(CeldaTipo)) + QLatin1Char(' ');
        // A default loaded from the table goes back as it was (none stays none). A typed
        // one is a value; a NOT NULL column always gets one, even an empty one, so that
        // adding it to a table that already has rows fills them with the empty text.
        if (intacto) {
            if (!valorDefault.isEmpty())
                sql += QLatin1String("DEFAULT ") + DefaultCargadoSQL(valorDefault) + QLatin1Char(' ');
        } else if (!permiteNull || !valorDefault.isEmpty()) {
            sql += QLatin1String("DEFAULT ") + ValorDefaultSQL(valorDefault) + QLatin1Char(' ');
        }
        if (!permiteNull)
            sql += QLatin1String("NOT NULL ");
        if (marcada(f, CeldaPrimaryKey)) {
            if (claves < 2)
                sql += QLatin1String("PRIMARY KEY ");
            else
                columnasClave += nombre + QLatin1Char(',');
        }
        if (marcada(f, CeldaAutoincrement))
            sql += QLatin1String("AUTOINCREMENT ");
        if (marcada(f, CeldaUnique))
            sql += QLatin1String("UNIQUE ");
        sql = recortarDerecha(sql) + QLatin1Char(',');
    }

    if (claves >= 2 && !columnasClave.isEmpty())
        sql += QLatin1String("PRIMARY KEY (") + QuitarUltimaComa(columnasClave) + QLatin1String(") ");

    return recortarDerecha(QuitarUltimaComa(sql)) + QLatin1String("\r) ");
}

// ---- String routines --------------------------------------------------------------

QString CadenaAleatoria(int count) {
    QString s;
    if (count <= 0)
        return s;
    s.reserve(count);
    QRandomGenerator *gen = QRandomGenerator::global();
    for (int i = 0; i < count; ++i)
        s += QChar(65 + int(gen->bounded(26)));
    return s;
}

void SepararLista(const QString &texto, const QString &separador, QStringList *lista) {
    if (!lista || texto.isEmpty() || separador.isEmpty())
        return;
    int inicio = 0;
    for (;;) {
        const int p = texto.indexOf(separador, inicio);
        if (p < 0) {
            lista->append(texto.mid(inicio));
            return;
        }
        lista->append(texto.mid(inicio, p - inicio));
        inicio = p + separador.size();
    }
}

QString QuitarUltimaComa(const QString &texto) {
    if (texto.endsWith(QLatin1Char(',')))
        return texto.left(texto.size() - 1);
    return texto;
}

bool EsTipoNumerico(const QString &tipo) {
    const QString t = tipo.toLower();
    return t.contains(QLatin1String("int")) || t.contains(QLatin1String("numeric")) ||
           t.contains(QLatin1String("float")) || t.contains(QLatin1String("real"));
}

QString Recortar(const QString &texto) {
    int a = 0, b = texto.size();
    while (a < b && texto.at(a).unicode() <= 32) ++a;
    while (b > a && texto.at(b - 1).unicode() <= 32) --b;
    return texto.mid(a, b - a);
}
