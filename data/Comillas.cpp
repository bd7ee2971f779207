// Names and string literals in SQL text (see Comillas.h).
#include "data/Comillas.h"

#include <sqlite3.h>

namespace {

bool esLetraAscii(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool esDigitoAscii(QChar c) {
    const ushort u = c.unicode();
    return u >= '0' && u <= '9';
}

bool esPalabraClave(const QString &nombre) {
    const QByteArray utf8 = nombre.toUtf8();
    return sqlite3_keyword_check(utf8.constData(), utf8.size()) != 0;
}

// `texto` between two `comilla`s, every `comilla` inside doubled.
QString entre(const QString &texto, QChar comilla) {
    QString s = texto;
    s.replace(comilla, QString(2, comilla));
    return comilla + s + comilla;
}

} // namespace

bool EsIdentificadorSimple(const QString &nombre) {
    if (nombre.isEmpty())
        return false;
    bool soloAscii = true;
    for (int i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre.at(i);
        if (c.unicode() >= 0x80) {
            // SQLite reads any non-ASCII character as part of a name; accept letters only,
            // so invisible or space-like characters still get quoted.
            if (!c.isLetter())
                return false;
            soloAscii = false;
            continue;
        }
        if (esLetraAscii(c) || c == QLatin1Char('_'))
            continue;
        if (esDigitoAscii(c) && i > 0)
            continue;
        return false;
    }
    return !(soloAscii && esPalabraClave(nombre));
}

QString NombreSQL(const QString &nombre, EstiloNombre estilo) {
    switch (estilo) {
    case EstiloNombre::SiHaceFalta:
        if (EsIdentificadorSimple(nombre))
            return nombre;
        break;
    case EstiloNombre::Corchetes:
        if (!nombre.contains(QLatin1Char(']')))
            return QLatin1Char('[') + nombre + QLatin1Char(']');
        break;
    case EstiloNombre::Comillas: break;
    }
    return entre(nombre, QLatin1Char('"'));
}

QString LiteralSQL(const QString &texto) { return entre(texto, QLatin1Char('\'')); }
