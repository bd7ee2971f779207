// Which column types keep the values of a CSV file exactly as written.
//
// A value bound as text to a column goes through the column's affinity: under INTEGER
// and NUMERIC affinity a text that reads as a number is stored as that number, under
// REAL as a real; read back, the number is SQLite's text for it, which need not be the
// text of the file ("007" gives 7, "1.50" gives 1.5, "1e3" gives 1000, a 20-digit id
// gives 1.23456789012346e+19). A type is proposed for a column only when every
// non-empty field of the file is stored as a number of that type and reads back as
// exactly its text:
//   INTEGER  every field is a whole number in SQLite's own form (no sign "+", no
//            leading zero, not "-0", within 64 bits);
//   REAL     every field is a real in SQLite's own form ("2.5", "2.0", "1.0e+20");
//   NUMERIC  every field is one or the other, and reads back the same under NUMERIC
//            affinity ("2.0" does not: it is stored as the integer 2);
//   TEXT     otherwise, with the first field that stops it as the reason.
// Each field is judged on its bytes alone, in one pass, as SQLite's own conversion
// would judge it (the same number grammar, blanks around a number included); the few
// values whose text is shown are run through SQLite itself.
#pragma once

#include "data/Afinidad.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

struct CampoCSV;


// What SQLite does with one field's text.
struct ClaseCampo {
    bool numero = false;         // a numeric affinity converts it
    bool entero = false;         // stored as an INTEGER, reads back as the same text
    bool realExacto = false;     // under REAL affinity reads back as the same text
    bool numericoExacto = false; // under INTEGER or NUMERIC affinity reads back the same
};
ClaseCampo ClasificarCampo(const char *p, qsizetype n);

// The fields of one column, counted in one pass over the file.
struct ResumenColumna {
    qint64 llenos = 0;  // fields with at least one byte
    qint64 vacios = 0;  // fields without any (written "" or not at all)
    qint64 noEnteros = 0, noReales = 0, noNumericos = 0; // filled fields each type does not keep
    qint64 cambianNumerica = 0; // values INTEGER or NUMERIC affinity would change
    qint64 cambianReal = 0;     // values REAL affinity would change
    // The first field (in file order) NUMERIC does not keep, and whether it is a number.
    QByteArray primerNoNumerico;
    bool primerNoNumericoEsNumero = false;
    // The first value each affinity would change.
    QByteArray ejemploNumerica, ejemploReal;

    void agregar(const char *p, qsizetype n);
    // Adds the fields of a later part of the file.
    void unir(const ResumenColumna &despues);
};

// The caption of a type in the dialog's lists, also the declared type written.
extern const char *const kTiposColumna[]; // TEXT, INTEGER, REAL, NUMERIC, BLOB, INTEGER PRIMARY KEY
constexpr int kNumTiposColumna = 6;
// "INTEGER PRIMARY KEY": the column becomes the table's rowid.
bool EsClavePrimaria(const QString &tipo);

struct PropuestaTipo {
    QString tipo;   // INTEGER, REAL, NUMERIC or TEXT
    QString motivo; // "TEXT: '007' would read back as '7'"
};
PropuestaTipo ProponerTipo(const ResumenColumna &r);

// Values of the column that a column of declared type `tipo` would store differently
// from the file's text (for INTEGER PRIMARY KEY: values that are not whole numbers,
// which the import refuses or changes).
qint64 ValoresQueCambian(const ResumenColumna &r, const QString &tipo, bool vaciosComoNull);
// The line under a column whose type the user set: the proposal's reason when it is the
// proposal, otherwise the type and how many values it changes, with the first as an
// example ("INTEGER: 3 values change ('007' is stored as '7')").
// `nombre`, when given, is how the type is named in the line (an existing column's
// declared type, say).
QString DescribirTipo(const ResumenColumna &r, const QString &tipo, bool vaciosComoNull, const QString &nombre = QString());

// The text SQLite gives back for `texto` stored under affinity `a`.
QString TextoAlmacenado(QByteArrayView texto, Afinidad a);

// A value as the dialogs quote it in a sentence: in single quotes, cut after 40
// characters, line breaks shown as ↵.
QString CitarValor(QByteArrayView texto);
