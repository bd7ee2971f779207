// Bringing a CSV file into a table: the pass that reads the whole file first (the
// separator and encoding settled, every record checked, each column's types counted,
// the first rows kept for the preview), the statements, and the import itself.
//
// The import is all or nothing: it runs in one transaction (BEGIN IMMEDIATE … COMMIT),
// or in a savepoint when the user has a transaction open, with the CREATE TABLE of a
// new table inside it. A malformed record, a database error (a constraint, a locked
// database, a full disk), a failing COMMIT or Cancel rolls it back, so the database is
// as it was. Values are bound to one prepared INSERT, never written into SQL; names are
// double-quoted. The file is read in blocks, so memory does not grow with it, and the
// caller's callbacks keep the window answering.
#pragma once

#include "common/LectorCSV.h"
#include "common/TiposCSV.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class SqliteConnection;

// Told how a long task stands.
struct AvisosCSV {
    // Called about every 50 ms while the task runs, so the window can handle its events;
    // returning false stops the task (Cancel).
    std::function<bool()> atender;
    // Called at most four times a second: rows done so far, bytes of the file read, and
    // its size (both 0 when not reading a file).
    std::function<void(qint64 filas, qint64 leidos, qint64 total)> progreso;
};

// Paces the callbacks of AvisosCSV for a loop over rows: `paso`, called after every few
// rows, calls `atender` the first time and then every 50 ms, and `progreso` at most
// every 250 ms; false means Cancel.
class RitmoCSV {
public:
    static constexpr qint64 kMsAtender = 50;
    static constexpr qint64 kMsProgreso = 250;

    explicit RitmoCSV(const AvisosCSV &a);
    bool paso(qint64 filas, qint64 leidos = 0, qint64 total = 0);
    // The last count, when the loop is over.
    void final(qint64 filas, qint64 leidos = 0, qint64 total = 0);

private:
    const AvisosCSV &a_;
    QElapsedTimer atender_, progreso_;
    bool primero_ = true;
};

// A field kept beyond the reader's buffer (the first rows, the header).
struct CampoGuardado {
    QByteArray bytes;
    bool entreComillas = false;
    bool vacio() const { return bytes.isEmpty() && !entreComillas; }
};
using FilaGuardada = std::vector<CampoGuardado>;

// How many records the analysis keeps for the preview: 100 rows after a header.
constexpr int kFilasVistaPrevia = 100;

struct AnalisisCSV {
    OpcionesLecturaCSV opciones; // as settled: the separator found, the encoding read
    CodificacionLeida codificacion = CodificacionLeida::Utf8;
    bool pareceCabecera = false;
    int columnas = 0;
    qint64 registros = 0;             // every record of the file
    std::vector<FilaGuardada> primeras; // the first kFilasVistaPrevia + 1 records
    std::vector<ResumenColumna> resumenPrimera; // the first record alone
    std::vector<ResumenColumna> resumenResto;   // all the others
    QString error;          // the first malformed record's message, if any
    bool cancelado = false; // stopped through AvisosCSV::atender

    // The counts of the data rows, with or without the first record.
    std::vector<ResumenColumna> resumen(bool cabecera) const;
    qint64 filasDeDatos(bool cabecera) const { return registros - (cabecera && registros > 0 ? 1 : 0); }
};

// Reads the whole file once. A separator of 0 is found from the first lines; Auto reads
// a byte-order mark, else takes UTF-8 when every byte of the file is UTF-8, else
// Latin-1. A malformed record ends the pass with `error` set (the counts stop there).
AnalisisCSV AnalizarCSV(const QString &archivo, const OpcionesLecturaCSV &opciones, const AvisosCSV &avisos = {});

// The reading options the import uses after an analysis: the encoding it found, never
// Auto, so both passes read the same bytes alike.
OpcionesLecturaCSV OpcionesAsentadas(const AnalisisCSV &a);

// True when a record looks like column names: every field filled, none a number, no
// two alike (letter case ignored).
bool PareceCabecera(const FilaGuardada &fila);

// The table name a file suggests: its base name with every character that is not a
// letter, digit or "_" made "_", "_" before a leading digit, "t_" before a name SQLite
// keeps for itself (sqlite_…); "imported" when nothing is left.
QString NombreTablaDeArchivo(const QString &archivo);

// True when SQLite takes the two names for the same (letter case of ASCII letters
// ignored, as SQLite compares names).
bool MismoNombreSQL(const QString &a, const QString &b);

// A new table's column names from the header (trimmed; "Field<n>" for an empty one or
// without a header), made distinct ignoring letter case by "_1", "_2"… on repeats.
QStringList NombresDeColumnas(const FilaGuardada *cabecera, int columnas);

// Which table column each file column goes to: by header name, letter case ignored (as
// SQLite compares names), each table column at most once; without a header, by
// position. An empty entry: the file column is skipped.
QStringList EmparejarColumnas(const FilaGuardada *cabecera, int columnas, const QStringList &columnasTabla);

// CREATE TABLE "t" ("a" TEXT, "id" INTEGER PRIMARY KEY, …)
QString SentenciaCrearTablaCSV(const QString &tabla, const QStringList &nombres, const QStringList &tipos);
// INSERT INTO "t" ("a", "b") VALUES (?, ?)
QString SentenciaInsertarCSV(const QString &tabla, const QStringList &columnas);

struct PlanImportacion {
    QString archivo;
    OpcionesLecturaCSV lectura; // OpcionesAsentadas of the analysis
    bool cabecera = true;       // the first record holds names and is not imported
    bool vaciosComoNull = false;
    QString tabla;
    bool tablaNueva = true;
    // New table: each file column's name and type (kTiposColumna).
    QStringList nombres, tipos;
    // Existing table: each file column's target column; empty to skip it.
    QStringList destinos;
};

struct ResultadoImportacion {
    qint64 filas = 0;
    bool cancelado = false;
};

// Runs the import. Errors throw AppError ("Line L: …" for a record, SQLite's message
// for the database) after everything was rolled back; Cancel returns `cancelado`, also
// with nothing written.
ResultadoImportacion ImportarCSV(SqliteConnection &conn, const PlanImportacion &plan, const AvisosCSV &avisos = {});

// The first rows as they would be stored: each field bound as the import binds it to a
// column of `tipos[c]`, read back from SQLite. A null type: the column is not stored
// (the cell shows the file's text).
struct CeldaVista {
    QString texto;
    int clase = 0; // SQLITE_INTEGER … SQLITE_NULL; 0 for a column not stored
};
std::vector<std::vector<CeldaVista>> VistaAlmacenada(const std::vector<FilaGuardada> &filas, const QStringList &tipos,
                                                     bool vaciosComoNull);

// The columns of an existing table the import can write (generated ones left out), and
// the type each is met with: the declared type, except a STRICT table's ANY column,
// which keeps values as given and is reported as BLOB, and the rowid's own column,
// reported as INTEGER PRIMARY KEY.
struct ColumnaDestino {
    QString nombre;
    QString tipo;
};
std::vector<ColumnaDestino> ColumnasDeDestino(SqliteConnection &conn, const QString &tabla);
