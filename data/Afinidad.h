// The type affinity SQLite gives a column from its declared type, by SQLite's rules in
// SQLite's order. One rule for every reader that must predict what a column stores: the
// Table Data filters (how a typed value is bound) and the CSV import (which values a type
// would change).
#pragma once

#include <QLatin1String>
#include <QString>

// INTEGER affinity stores a value as NUMERIC does; it is kept apart for readers that
// care whether the column was declared as an integer.
enum class Afinidad { Texto, Numerica, Entera, Real, Ninguna };

inline Afinidad AfinidadDeTipo(const QString &tipoDeclarado) {
    const QString t = tipoDeclarado.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Afinidad::Entera;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Afinidad::Texto;
    if (t.trimmed().isEmpty() || t.contains(QLatin1String("BLOB")))
        return Afinidad::Ninguna;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Afinidad::Real;
    return Afinidad::Numerica;
}
