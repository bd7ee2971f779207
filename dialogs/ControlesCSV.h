// The controls both CSV dialogs share: the separator list with its one-character
// "Other" entry, the quote list, and the running count of rows.
#pragma once

#include "dialogs/ComunDialogos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QString>

// Separator list: [Auto,] Comma, Semicolon, Tab, Pipe, Other. The item data is the
// character (0 for Auto and Other).
inline void LlenarSeparadores(QComboBox *cb, bool conAuto) {
    if (conAuto) cb->addItem(QStringLiteral("Auto"), 0);
    cb->addItem(QStringLiteral("Comma"), int(','));
    cb->addItem(QStringLiteral("Semicolon"), int(';'));
    cb->addItem(QStringLiteral("Tab"), int('\t'));
    cb->addItem(QStringLiteral("Pipe"), int('|'));
    cb->addItem(QStringLiteral("Other"), -1);
}

// The name a separator has in the list ("Comma"), or the character itself.
inline QString NombreSeparador(char c) {
    switch (c) {
    case ',': return QStringLiteral("Comma");
    case ';': return QStringLiteral("Semicolon");
    case '\t': return QStringLiteral("Tab");
    case '|': return QStringLiteral("Pipe");
    default: return QString(QLatin1Char(c));
    }
}

// The separator chosen: the item's character, Other's one character (0 when it is
// empty or not ASCII), 0 for Auto.
inline char SeparadorElegido(const QComboBox *cb, const QLineEdit *otro) {
    const int d = cb->currentData().toInt();
    if (d >= 0) return char(d);
    const QString t = otro->text();
    if (t.size() != 1 || t.at(0).unicode() >= 128) return 0;
    return t.at(0).toLatin1();
}

// Quote list: Double quote, Single quote, None; the item data is the character.
inline void LlenarComillas(QComboBox *cb) {
    cb->addItem(QStringLiteral("Double quote"), int('"'));
    cb->addItem(QStringLiteral("Single quote"), int('\''));
    cb->addItem(QStringLiteral("None"), 0);
}

inline char ComillaElegida(const QComboBox *cb) { return char(cb->currentData().toInt()); }

// "Importing: 1,234 rows…"
inline QString TextoFilas(const QString &que, qint64 filas) {
    return que + QStringLiteral(": ") + QLocale().toString(filas) + QStringLiteral(" rows") + QChar(0x2026);
}
