// Writing a table or a query's result as a CSV file that gives every value back.
//
//   - a field is quoted when it holds the separator, the quote, a line break, or blanks
//     (space, tab) at either end; a quote inside is doubled. The empty text is written
//     "" so that it is told from NULL, which is written as nothing (or as NULL, when
//     asked, and then a text NULL is quoted);
//   - integers in decimal, reals in the shortest text that reads back as the same double
//     (always with a point or an exponent: 5.0, 0.1, 1e+20), BLOBs as hexadecimal text
//     (two upper-case digits a byte), text as its bytes;
//   - UTF-8, UTF-8 with a byte-order mark (what spreadsheets need to read UTF-8), or
//     Latin-1, which refuses, naming it, the first value it cannot hold (nothing is
//     written then); without a quote character, a value that would need one is refused
//     the same way;
//   - lines end with CR LF or LF, the last one too.
// Rows are written while they are read, through a 1 MiB buffer, and the file is written
// through ArchivoSeguro: an error or Cancel leaves the destination as it was. The open
// database and its -wal, -shm and -journal files are refused as the destination.
#pragma once

#include "common/ImportarCSV.h"

#include <QByteArray>
#include <QString>

class SqliteConnection;
class SqliteQuery;
struct Cell;

enum class CodificacionEscritura { Utf8, Utf8ConBOM, Latin1 };

struct OpcionesEscrituraCSV {
    char separador = ',';
    char comilla = '"'; // 0: none
    bool cabecera = true;
    bool finCRLF = true;
    CodificacionEscritura codificacion = CodificacionEscritura::Utf8;
    bool nullComoTexto = false; // NULL written as NULL instead of nothing
};

struct ResultadoExportacion {
    qint64 filas = 0;
    bool cancelado = false;
};

// Every row of `tabla` (SELECT *), in the table's order.
ResultadoExportacion ExportarTablaCSV(SqliteConnection &conn, const QString &tabla, const OpcionesEscrituraCSV &o,
                                      const QString &destino, const AvisosCSV &avisos = {});

// Every row of a query's result, as the result files are written: a result not open is
// opened, one still being read is read on, one stopped or capped runs again.
ResultadoExportacion ExportarResultadoCSV(SqliteConnection &conn, SqliteQuery &query, const OpcionesEscrituraCSV &o,
                                          const QString &destino, const AvisosCSV &avisos = {});

// One value as a CSV field, appended to `out` (UTF-8). Throws AppError when the value
// cannot be written under the options (`donde` names it in the message).
void AgregarCampoCSV(QByteArray &out, const Cell &valor, const OpcionesEscrituraCSV &o, const QString &donde);
