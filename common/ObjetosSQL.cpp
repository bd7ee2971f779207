// Statements for indexes, triggers and views (see ObjetosSQL.h).
#include "common/ObjetosSQL.h"

#include "common/SqlTexto.h"
#include "common/UComun.h"

namespace {

const QLatin1String kUpdateOf("UPDATE OF");

// `esquema` is "main." for the objects the lists show (read from main's schema): an
// unqualified name finds a TEMP object of that name first.
QString drop(const char *clase, const QString &nombre, const char *esquema = "") {
    return QLatin1String("DROP ") + QLatin1String(clase) + QLatin1Char(' ') + QLatin1String(esquema) +
           NombreSQL(nombre, EstiloNombre::Corchetes) + QLatin1Char(' ');
}

} // namespace

QString ArmarCreateIndex(const QString &tabla, const QString &nombre, bool unico, const QStringList &columnas,
                         const QString &conflicto) {
    QString sql = QStringLiteral("CREATE ");
    if (unico)
        sql += QLatin1String("UNIQUE ");
    sql += QLatin1String("INDEX ") + NombreSQL(nombre, EstiloNombre::SiHaceFalta) + QLatin1String(" ON ") +
           NombreSQL(tabla, EstiloNombre::SiHaceFalta) + QLatin1String(" (");
    QStringList partes;
    for (const QString &c : columnas)
        partes << NombreSQL(c, EstiloNombre::SiHaceFalta) + QLatin1String(" ASC");
    sql += partes.join(QLatin1String(", ")) + QLatin1String(") ");
    // ") " and " ON CONFLICT " meet with two blanks: the statement has always read so.
    if (!conflicto.isEmpty())
        sql += QLatin1String(" ON CONFLICT ") + conflicto;
    return sql;
}

QString ArmarCreateTrigger(const QString &tabla, const QString &nombre, const QStringList &columnas, bool temporal,
                           const QString &cuerpo, const QString &evento, const QString &momento) {
    QString sql = QStringLiteral("CREATE ");
    if (temporal)
        sql += QLatin1String("TEMPORARY ");
    sql += QLatin1String("TRIGGER ") + NombreSQL(nombre, EstiloNombre::SiHaceFalta) + QLatin1Char(' ') + momento +
           QLatin1Char(' ') + evento + QLatin1Char(' ');
    if (evento == kUpdateOf) {
        QString lista;
        for (const QString &c : columnas)
            lista += NombreSQL(c, EstiloNombre::SiHaceFalta) + QLatin1Char(',');
        // With no column the text ends in "UPDATE OF " and keeps a single blank.
        sql = Recortar(sql + QuitarUltimaComa(lista)) + QLatin1Char(' ');
    }
    sql += QLatin1String("ON ") + NombreSQL(tabla, EstiloNombre::SiHaceFalta) + QLatin1Char(' ');
    sql += QLatin1Char('\r');
    return sql + cuerpo;
}

QString ArmarCreateView(const QString &nombre, const QString &sentencia, bool temporal) {
    QString sql = QStringLiteral("CREATE ");
    if (temporal)
        sql += QLatin1String("TEMPORARY ");
    return sql + QLatin1String("VIEW ") + NombreSQL(nombre, EstiloNombre::SiHaceFalta) + QLatin1String(" AS ") +
           QLatin1Char('\r') + sentencia;
}

QString ArmarDropIndex(const QString &nombre) { return drop("INDEX", nombre); }
QString ArmarDropTrigger(const QString &nombre) { return drop("TRIGGER", nombre, "main."); }
QString ArmarDropView(const QString &nombre) { return drop("VIEW", nombre, "main."); }

QString ArmarSelectView(const QString &nombre) {
    return QStringLiteral("SELECT * FROM main.") + NombreSQL(nombre, EstiloNombre::SiHaceFalta) + QLatin1Char(' ');
}
