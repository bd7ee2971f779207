// Running a whole script: every statement of a text, in order, exactly as typed.
//
// The text is split where SQLite's own prepare ends each statement (the tail it hands
// back), so comments, ";" inside literals, a trigger's BEGIN … END body and literals
// that span lines stay whole, and a statement is prepared only once the ones before it
// have run (a CREATE TABLE before the INSERT into it). Nothing is added around the
// script: a BEGIN … COMMIT in the text works as in the shell, and a transaction the
// script leaves open stays open.
//
// The caller steps the script in slices (avanzar) between the window's events; a long
// step calls `mientrasEspera` about every 50 ms through SQLite's progress handler, and
// detener() ends the run within one such call or at once between steps. Rows of a
// statement that returns them are counted, not kept; the caller may take the prepared
// statement instead (tomarSentencia) to read its rows into a result.
//
// Parameters are read as the SQL panel's Execute reads them: a colon followed by a name
// becomes "?", a doubled colon one colon, and none is bound (SQLite reads NULL).
//
// The text is UTF-8, as the SQL editor holds it and SQLite reads it: a script of a
// hundred thousand statements is never decoded, and positions (where a statement
// starts, where an error is) are byte offsets into the text as given, whatever the
// parameter parsing changed, which the editor takes as they are.
#pragma once

#include "data/SqliteQuery.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

// One statement of a script, as the run met it.
struct SentenciaScript {
    int numero = 0;         // 1-based
    int inicio = 0;         // its first byte in the text
    int fin = 0;            // just past it (its ";" included)
    int linea = 0;          // 1-based line of `inicio`
    int columnas = 0;       // result columns; above 0 it returns rows
    bool soloLectura = true;
    bool cambiaFilas = false; // an INSERT, UPDATE, DELETE or REPLACE: sqlite3_changes64 counts it
    // No statement after it in the text can return rows (as far as the text tells
    // before they run): its rows are the script's result.
    bool ultimaConFilas = false;
    // Nothing but blanks, comments and ";" follows it.
    bool ultima = false;
};

class EjecucionScript {
public:
    // How a statement, or the run, stands after a call.
    enum class Estado {
        Preparada, // prepared, not stepped to its end yet
        Hecha,     // stepped to its end (rows counted)
        Error,     // failed to prepare or to step: error() says why and where
        Detenida,  // interrupted on request
        Fin,       // nothing left to run
    };

    EjecucionScript(SqliteConnection &conn, QByteArray utf8);
    EjecucionScript(SqliteConnection &conn, const QString &texto);
    ~EjecucionScript();
    EjecucionScript(const EjecucionScript &) = delete;
    EjecucionScript &operator=(const EjecucionScript &) = delete;

    const QByteArray &texto() const { return texto_; }
    // Statements the text holds, counted before the run (at least those met so far).
    int total() const { return total_ > actual_.numero ? total_ : actual_.numero; }
    // Statements stepped to their end.
    int hechas() const { return hechas_; }

    // Prepares the next statement: Preparada, Fin, or Error (it does not prepare).
    // The statement before must be over (Hecha, or taken).
    Estado siguiente();
    // Steps the current statement for about `ms` milliseconds (to its end when
    // negative): Preparada while it goes on, Hecha, Error or Detenida.
    Estado avanzar(int ms);
    // The statement met last (its numbers valid after siguiente()).
    const SentenciaScript &actual() const { return actual_; }
    // Rows stepped so far (of a statement with result columns).
    qint64 filas() const { return filas_; }
    // Rows the statement changed, once Hecha (sqlite3_changes64; for cambiaFilas only).
    qint64 cambios() const { return cambios_; }
    // Milliseconds the current statement took (prepare and steps).
    qint64 milisegundos() const { return ms_; }
    // The run's clock, in nanoseconds since it was made: read now, or as last read (at
    // the start of siguiente() and the end of avanzar(), among others). A caller timing
    // its slices by the statements' own readings reads the clock no more than they do.
    qint64 leerReloj() { return ahoraNs_ = reloj_.nsecsElapsed(); }
    qint64 ultimaLectura() const { return ahoraNs_; }
    // The time of the last reading (UTC), for a log line of the statement that just ended.
    QDateTime horaUtc() const;

    // Hands the prepared current statement (not stepped yet) over: the caller reads it
    // and tells how it ended with terminarTomada().
    Sentencia tomarSentencia();
    // The taken statement ended: `hecha` true when it ran to its end (its rows read or
    // left unread, as the caller chose); false leaves the run stopped there.
    void terminarTomada(bool hecha, qint64 filas, qint64 ms);

    // Asks the run to stop: inside a step SQLite interrupts it at the next progress
    // call; otherwise the next avanzar() ends as Detenida without stepping.
    void detener();
    bool detenida() const { return detener_; }

    // Called about every 50 ms while one step runs long, or while siguiente() reads far
    // ahead for the script's result; true interrupts it. It must not use the connection.
    std::function<bool()> mientrasEspera;

    // The failure of the current statement: SQLite's message, and where the error is
    // (SQLite's error offset, or the statement's start when it names none).
    const QString &error() const { return error_; }
    int posicionError() const { return posError_; }
    int lineaError() const { return lineaError_; }
    int columnaError() const { return columnaError_; } // 1-based, in characters

    // Line (1-based) and column (1-based, in characters) of a byte offset of the text.
    void lineaColumna(int posicion, int *linea, int *columna) const;

private:
    void fallar(sqlite3 *db, int offsetBytes);
    int linea(int posicion);
    int haciaOriginal(int posicionParseada) const;
    bool hayFilasDespues(int desde);
    static int alProgreso(void *self);

    SqliteConnection &conn_;
    QByteArray texto_;    // as given: positions refer to it
    QByteArray parseado_; // after parameter parsing, what SQLite reads (shares texto_ when nothing changed)
    // Where parameter parsing changed the length: from parseado_[a] on, the original
    // index is a + diferencia (pairs sorted by a).
    std::vector<std::pair<int, int>> ajustes_;
    int total_ = 0;
    int hechas_ = 0;

    // Walking the text once: where the current statement starts (or the last one ended),
    // where the next one starts when known (-1: not yet looked for), and the line count
    // up to an offset of texto_.
    int byte_ = 0;
    int proximo_ = -1;
    int lineaPos_ = 0;
    int lineaNum_ = 1;
    // How far the lookahead for later row-returning statements has read: the start of
    // the next statement whose text returns rows (the text's size when none).
    int siguienteConFilas_ = -1;
    int buscadoHasta_ = -1;

    Sentencia stmt_;
    SentenciaScript actual_;
    qint64 filas_ = 0;
    qint64 cambios_ = 0;
    qint64 ms_ = 0;
    QElapsedTimer reloj_; // started with the run
    QDateTime horaBase_;  // UTC, when reloj_ started
    qint64 ahoraNs_ = 0;  // its last reading
    qint64 inicioNs_ = 0; // the current statement's start
    qint64 pasoNs_ = 0;   // when the window last had a turn
    bool recienPreparada_ = false;
    bool enPaso_ = false;
    bool detener_ = false;
    bool tomada_ = false;

    QString error_;
    int posError_ = -1;
    int lineaError_ = 0;
    int columnaError_ = 0;
};

// ---- The texts of a script run -------------------------------------------------------
// "SQL Error at line L, column C.\r" + SQLite's message.
QString TextoErrorScript(int linea, int columna, const QString &mensaje);
// " Script: statement i of M (line L)…"
QString TextoProgresoScript(int numero, int total, int linea);
// " Script: stopped at line L after N of M statements"
QString TextoDetenidoScript(int linea, int hechas, int total);
// " Script: M statements run" (one statement: "1 statement run").
QString TextoFinScript(int hechas);
// A statement on one line for the log: the first 200 characters of utf8[inicio, fin),
// line breaks, tabs and runs of blanks as one blank.
QString ResumenSentencia(QByteArrayView utf8, int inicio, int fin);
// The log's Result: "N rows" for a statement with result columns, "N rows changed" for
// one that changes rows, "done" otherwise.
QString ResultadoSentencia(const SentenciaScript &s, qint64 filas, qint64 cambios);
