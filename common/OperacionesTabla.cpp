// Statements of the whole-table operations (see OperacionesTabla.h).
#include "common/OperacionesTabla.h"

#include "common/SqlLexico.h"
#include "common/SqlTexto.h"
#include "data/SqliteConnection.h"

namespace {
// arg() fills in the literal before the table name is joined, so a name holding "%1" is shown as
// typed.
QString pregunta(const char *accion, const QString &tabla) {
    return QStringLiteral("Are you sure you want to %1 table \"").arg(QLatin1String(accion)) + tabla +
           QStringLiteral("\"?");
}
} // namespace

QString PreguntaVaciarTabla(const QString &tabla) { return pregunta("empty", tabla); }
QString PreguntaBorrarTabla(const QString &tabla) { return pregunta("drop", tabla); }
QString PreguntaRenombrarTabla(const QString &tabla) { return pregunta("rename", tabla); }
QString PreguntaDuplicarTabla(const QString &tabla) { return pregunta("duplicate", tabla); }

QString SentenciaVaciarTabla(const QString &tabla) {
    return QStringLiteral("DELETE FROM ") + NombreSQL(tabla, EstiloNombre::Corchetes) + QLatin1Char(' ');
}

QString SentenciaBorrarTabla(const QString &tabla) {
    return QStringLiteral("DROP TABLE ") + NombreSQL(tabla, EstiloNombre::Corchetes) + QLatin1Char(' ');
}

QString SentenciaRenombrarTabla(const QString &tabla, const QString &nuevo) {
    return QStringLiteral("ALTER TABLE ") + NombreSQL(tabla, EstiloNombre::Corchetes) + QStringLiteral(" RENAME TO ") +
           NombreSQL(nuevo, EstiloNombre::Corchetes);
}

QString SentenciaCopiarFilas(const QString &tabla, const QString &nuevo) {
    return QStringLiteral("INSERT INTO ") + NombreSQL(nuevo, EstiloNombre::Corchetes) +
           QStringLiteral(" SELECT * FROM ") + NombreSQL(tabla, EstiloNombre::Corchetes) + QLatin1Char(' ');
}

// palabra() moves past a token only when it matches, so optional words can be tried one after
// another.
QString CreateConNuevoNombre(const QString &createTable, const QString &nuevo) {
    const QVector<TokenSQL> t = TokensSignificativos(createTable);
    int i = 0;
    auto palabra = [&](const char *p) {
        if (i < t.size() && t.at(i).es(p)) {
            ++i;
            return true;
        }
        return false;
    };
    if (!palabra("CREATE"))
        return QString();
    if (!palabra("TEMP"))
        palabra("TEMPORARY");
    if (!palabra("TABLE"))
        return QString();
    // IF counts only when NOT EXISTS follows it; otherwise the header is rejected.
    if (palabra("IF") && !(palabra("NOT") && palabra("EXISTS")))
        return QString();
    // schema "." name, or just the name
    if (i + 2 < t.size() && t.at(i).esNombre() && t.at(i + 1).esSimbolo('.'))
        i += 2;
    if (i >= t.size() || !t.at(i).esNombre())
        return QString();

    const TokenSQL &nombre = t.at(i);
    QString escrito;
    // A bracketed name keeps brackets, a bare name stays bare when it can, and any other quote
    // character uses the Comillas style.
    const QChar estilo = nombre.tipo == TokenSQL::NombreCitado ? nombre.texto.at(0) : QChar();
    if (estilo == QLatin1Char('['))
        escrito = NombreSQL(nuevo, EstiloNombre::Corchetes);
    else if (estilo.isNull())
        escrito = NombreSQL(nuevo, EstiloNombre::SiHaceFalta);
    else
        escrito = NombreSQL(nuevo, EstiloNombre::Comillas);
    // Only the name's own span is replaced, so spacing and comments are kept. For "CREATE TABLE
    // t(x)" and "u", the text before offset 13 and after it join around "u", giving "CREATE TABLE
    // u(x)".
    return createTable.left(nombre.inicio) + escrito + createTable.mid(nombre.inicio + nombre.largo);
}

// Every code point up to 32 (the space and the control characters) is trimmed from both ends, and
// inner ones stay. For example, "  a b\t" gives "a b".
QString NombreIngresado(const QString &respuesta) {
    int a = 0, b = respuesta.size();
    while (a < b && respuesta.at(a).unicode() <= 32)
        ++a;
    while (b > a && respuesta.at(b - 1).unicode() <= 32)
        --b;
    return respuesta.mid(a, b - a);
}
