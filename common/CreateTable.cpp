// The CREATE TABLE builder and the small string routines the schema editing shares. Names
// are quoted by data/Comillas, declared types and defaults written by common/SqlTexto.
//
// Every table the program creates or rebuilds comes out of ArmarCreateTable, so its text
// has to be both predictable (users read it in the review dialog, tests compare it byte
// for byte) and safe for any column name or default a database may hold.
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/Comillas.h"

#include <QRandomGenerator>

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

} // namespace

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
