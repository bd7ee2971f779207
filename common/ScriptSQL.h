// The SQL script export: chosen tables written as a text file of SQL statements (their
// CREATE statements and one INSERT per row), optionally inside a transaction, that the
// sqlite3 shell or this program can run to rebuild them.
//
// File format: lines ended by CR LF (the last too), UTF-8 without a byte-order mark.
//   BEGIN TRANSACTION;                      with the transaction option
//   <CREATE text as stored>;                per table, with the structure option
//   INSERT INTO "t" (a,b) VALUES(1,'x');    per row, with the data option
//   DELETE FROM sqlite_sequence WHERE name = 't';       per AUTOINCREMENT table with a
//   INSERT INTO sqlite_sequence (name,seq) VALUES('t',5);  counter, with the structure option
//   COMMIT;                                 with the transaction option
// Tables come in the order given. SQLite's own tables (sqlite_sequence, sqlite_stat1…)
// are never written: SQLite refuses to create them, and what sqlite_sequence holds for a
// table goes with that table as the two counter lines after its rows, so a table loaded
// from the script hands out the same next id as the one it came from. A value is written so that running the line gives
// back the same value of the same storage class: NULL as NULL, BLOBs as X'…' hex, text
// in single quotes (quotes doubled; a CR or NUL inside as char(13), char(0)), numbers
// bare in a column whose declared type is numeric or that keeps values as given (no
// type, BLOB, a STRICT table's ANY), otherwise quoted, reals in the shortest form that
// reads back as the same double. Names that are not plain identifiers are quoted, so no
// name or value can change what a line does.
//
// Rows are written while they are read, through a buffer, so memory stays flat
// whatever the table's size; the destination is replaced only when the whole script
// was written, and a failed export leaves no file behind.
#pragma once

#include "data/RowStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class SqliteConnection;

struct OpcionesScript {
    bool estructura = true;  // "Structure": the CREATE statements
    bool datos = true;       // "Data": one INSERT per row
    bool transaccion = true; // "Include Transaccion": BEGIN TRANSACTION; … COMMIT;
};

// Told where the export stands: the table being written and the rows written of it so
// far. Called every few hundred rows and after each table, so the window can repaint.
using ProgresoScript = std::function<void(const QString &tabla, qint64 filas)>;

// What a script leaves out of the database it was written from: the indexes and
// triggers of its tables, the views that read them, and SQLite's own tables that were
// asked for (sqlite_sequence only when the counters were not written in its place).
struct ResumenScript {
    int indices = 0;
    int triggers = 0;
    int vistas = 0;
    QStringList internas;
};

// Writes the script of `tablas`, in that order, to `destino`, replacing it only once
// complete, and says what it leaves out. Errors (the database's, the file's) throw
// AppError; then the destination is left as it was and no temporary file remains. The
// open database and its companion files are refused as destinations.
ResumenScript ExportarScriptSQL(SqliteConnection &conn, const QStringList &tablas, const OpcionesScript &opciones,
                                const QString &destino, const ProgresoScript &progreso = {});

// The words for the user about what a script leaves out, for example
//     The script holds tables only: 2 indexes, 1 trigger and 1 view were not exported.
// with a second line naming SQLite's own tables left out; empty when nothing was.
QString MensajeNoExportado(const ResumenScript &resumen);

// True for the names SQLite keeps for itself (sqlite_ in any letter case).
bool EsTablaInterna(const QString &tabla);

// ---- Pieces of a line, shown here for their tests -----------------------------------

// "INSERT INTO \"t\" (a,b) VALUES(": the table name double-quoted, columns bare when
// plain identifiers and quoted otherwise.
QString PrefijoInsert(const QString &tabla, const QStringList &columnas);

// How a column's numbers are written: bare when its declared type is numeric or when it
// keeps values as given (no type, BLOB, a STRICT table's ANY), where a quoted number
// would come back as text.
bool NumerosSinComillas(const QString &tipoDeclarado);

// A value as it stands in the VALUES list, appended to `out`.
void AgregarValorSQL(QByteArray &out, const Cell &valor, bool numerosSinComillas);

// A double in the shortest text that reads back as the same double, always with a
// decimal point or an exponent so that it reads back as a real (5.0, 0.1, 1e+20);
// infinities as 1e999 and -1e999, as SQLite itself writes them.
QByteArray TextoRealExacto(double v);
