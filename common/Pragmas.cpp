// Pragma reads and changes, integrity check and VACUUM (see Pragmas.h).
#include "common/Pragmas.h"

#include "common/Estructura.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

QString SentenciaPragma(const QString &nombre) { return QStringLiteral("PRAGMA ") + nombre; }

QString PrimerValor(SqliteQuery &q, const QString &sql) {
    q.close();
    q.clearSQL();
    q.setSQL(sql);
    q.open();
    const QString valor = q.recordCount() > 0 && q.fieldCount() > 0 ? q.value(0).toString() : QString();
    q.close();
    return valor;
}

QString ValorBooleanoInvertido(const QString &actual) {
    const QString v = actual.toLower();
    const bool encendido = v == QLatin1String("1") || v == QLatin1String("on") || v == QLatin1String("true") ||
                           v == QLatin1String("yes");
    return encendido ? QStringLiteral("0") : QStringLiteral("1");
}

QString CambiarPragmaBooleano(SqliteQuery &q, const QString &nombre) {
    const QString nuevo = ValorBooleanoInvertido(PrimerValor(q, SentenciaPragma(nombre) + QLatin1Char(' ')));
    EjecutarSentencia(q, SentenciaPragma(nombre) + QStringLiteral(" = ") + nuevo);
    return nuevo;
}

QString SentenciaCambiarPragma(const QString &nombre, const QString &valor, bool textual) {
    return SentenciaPragma(nombre) + QStringLiteral(" = ") + (textual ? comillasSimples(valor) : valor) +
           QLatin1Char(' ');
}
