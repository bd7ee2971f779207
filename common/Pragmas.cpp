// Pragma reads and changes, integrity check and VACUUM (see Pragmas.h).
#include "common/Pragmas.h"

#include "common/Estructura.h"
#include "data/Comillas.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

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
    return SentenciaPragma(nombre) + QStringLiteral(" = ") + (textual ? LiteralSQL(valor) : valor) + QLatin1Char(' ');
}

QString PrimeraLineaIntegrityCheck(SqliteConnection &conn) {
    if (!conn.connected())
        conn.connect();
    // Only the first line is read: on a damaged file the check may fail after reporting
    // its first problems, and that report is what the user needs to see.
    sqlite3 *db = conn.handle();
    Sentencia st = prepararPrimera(db, QStringLiteral("PRAGMA integrity_check"));
    const int rc = sqlite3_step(st.get());
    QString linea;
    if (rc == SQLITE_ROW && sqlite3_column_count(st.get()) > 0)
        linea = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    terminarSentencia(db, st, rc);
    return linea;
}

QString SentenciaVacuum() { return QStringLiteral("VACUUM"); }
