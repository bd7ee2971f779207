// A small tokenizer for SQLite's SQL text, for reading the CREATE statements stored in a
// database: finding a clause or a name without being fooled by quoted text, bracketed
// names or comments. It splits and classifies only; it never judges whether the text
// is valid SQL, and the tokens put back together give the text unchanged.
#pragma once

#include <QString>
#include <QVector>

struct TokenSQL {
    enum Tipo {
        Palabra,      // a bare word: keyword or identifier
        NombreCitado, // "name", [name] or `name`
        Cadena,       // 'text' or a blob literal x'00'
        Numero,
        Simbolo,      // one character of punctuation or an operator
        Blanco,
        Comentario
    };
    Tipo tipo;
    int inicio;
    int largo;
    QString texto;

    bool significativo() const { return tipo != Blanco && tipo != Comentario; }
    // A bare word equal to `palabra`, letter case ignored.
    bool es(const char *palabra) const;
    bool esSimbolo(char c) const { return tipo == Simbolo && texto.size() == 1 && texto.at(0) == QLatin1Char(c); }
    // A bare word or a quoted name: something that can name a column or table.
    bool esNombre() const { return tipo == Palabra || tipo == NombreCitado; }
    // The name it stands for: quotes removed and doubled quotes undone.
    QString nombre() const;
};

// Every token of the text, blanks and comments included, in order. An unterminated
// quote or comment runs to the end of the text.
QVector<TokenSQL> TokenizarSQL(const QString &sql);

// The significant tokens only (no blanks or comments).
QVector<TokenSQL> TokensSignificativos(const QString &sql);
