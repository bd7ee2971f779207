// Checking and laying out JSON text for the value window.
//
// The check follows the JSON grammar (RFC 8259) over UTF-8 bytes, without recursion, so
// a text nested ten thousand levels deep costs what a flat one does and cannot exhaust
// the stack. It stops at the first fault and says where it is (line, column, byte) and
// what was expected there.
//
// The layout only moves white space: strings and numbers are copied as written (a
// parser that builds a document would sort object members, drop duplicate names and
// round numbers, and an edited and applied text would then differ from what the user
// saw). Each nesting level indents by two spaces, so a text nested N levels deep grows
// by about N² spaces; texts nested deeper than kProfundidadMaximaJson are therefore not
// laid out, and the check reports them as too deep.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

constexpr int kProfundidadMaximaJson = 1000;

struct AnalisisJson {
    bool valido = false;
    // The whole text is one object or one array.
    bool contenedor = false;
    // Where the first fault is: byte offset, 1-based line and column (in characters).
    qint64 byte = 0;
    int linea = 0;
    int columna = 0;
    // What is wrong there ("',' or '}' expected"), empty when valid.
    QString motivo;
    // The deepest nesting reached (up to the fault).
    int profundidad = 0;

    // "Invalid JSON at line 3, column 14: ',' or '}' expected", or a too-deep notice;
    // empty when valid.
    QString mensaje() const;
};

AnalisisJson analizarJson(QByteArrayView texto);

// The text laid out one member or element per line, indented by level. `texto` must be
// valid (analizarJson); anything else is returned unchanged.
QByteArray sangrarJson(QByteArrayView texto);
