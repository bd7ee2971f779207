// What the table grid's posted changes can be taken back with: one history of steps per
// table of the open database.
//
// A step is one posted change, held as the row's state before and after it: an edited
// row (the changed columns' old and new values), an inserted row (its key and values),
// a deleted row (its key and every value it held). Undo goes from the after-state to the
// before-state, Redo the other way, each by one bound statement addressed by row key:
//   - an edit: UPDATE of those columns;
//   - to take a row away: DELETE;
//   - to put a row back: INSERT … SELECT … WHERE NOT EXISTS (a row with that key).
// Each statement also requires the row to hold the state it starts from, compared with
// IS in one row value (NULL matches NULL; BINARY, so a NOCASE column cannot take "C" for
// "c"): a row another program changed since, an undone insert whose key was given to
// another row, or a row to put back whose key is taken, change nothing, and the step is
// refused (`PasoRechazado`). Nothing is ever written over a change the step did not make.
//
// Limits: at most kMaxPasos steps and kMaxBytes of kept values per table, the oldest
// steps dropped first; a single step may keep at most kMaxBytesPaso (a row holding more
// cannot be kept, see `cabe`).
#pragma once

#include "data/AppError.h"
#include "data/RowStore.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <map>
#include <vector>

class SqliteConnection;

// A value a step keeps: the storage class and the payload, owned.
struct ValorGuardado {
    CellType tipo = CellType::Null;
    qint64 entero = 0;
    double real = 0.0;
    QByteArray bytes;

    static ValorGuardado de(const Cell &c);
    Cell celda() const; // points into `bytes`
    size_t tamano() const { return size_t(bytes.size()) + sizeof(ValorGuardado); }
};

struct EstadoFila {
    bool existe = false;
    qint64 clave = 0;
    std::vector<ValorGuardado> valores; // one per PasoEdicion::columnas
};

struct PasoEdicion {
    enum class Tipo { Edicion, Insercion, Borrado };
    Tipo tipo = Tipo::Edicion;
    QString tabla;
    // The name the rows are addressed by (rowid, _rowid_ or oid: never a user column).
    QString nombreClave;
    // The column that is the table's INTEGER PRIMARY KEY, when there is one: a row put
    // back gets its key through it. Empty otherwise (the key is then named in the INSERT).
    QString columnaClave;
    // An edit: the columns it changed; an insert or delete: every column written.
    std::vector<QString> columnas;
    EstadoFila antes, despues;
    // An edit in a table whose row keys do not last: the row's other values after the
    // edit, required as well (a key alone may name another row after a VACUUM).
    std::vector<QString> columnasFijas;
    std::vector<ValorGuardado> valoresFijos;

    size_t tamano() const;
};

// "The row has changed since this edit; nothing was undone." (or "…redone.").
class PasoRechazado : public AppError {
public:
    explicit PasoRechazado(bool deshacer);
};
QString MensajeDeshacerRechazado();
QString MensajeRehacerRechazado();

// A statement and the values bound to it, in order (they point into the step).
struct SentenciaPaso {
    QString sql;
    std::vector<Cell> valores;
};

// The statement that takes the row from `desde` to `hacia` (see above).
SentenciaPaso sentenciaTransicion(const PasoEdicion &paso, const EstadoFila &desde, const EstadoFila &hacia);
inline SentenciaPaso sentenciaDeshacer(const PasoEdicion &p) { return sentenciaTransicion(p, p.despues, p.antes); }
inline SentenciaPaso sentenciaRehacer(const PasoEdicion &p) { return sentenciaTransicion(p, p.antes, p.despues); }

class HistorialEdicion {
public:
    static constexpr int kMaxPasos = 100;
    static constexpr size_t kMaxBytes = size_t(64) << 20;
    static constexpr size_t kMaxBytesPaso = size_t(16) << 20;

    // False when a row of `bytes` of values cannot be kept for Undo.
    static bool cabe(size_t bytes) { return bytes <= kMaxBytesPaso; }

    // A posted change: it becomes the step to undo; the steps to redo go. A step over
    // kMaxBytesPaso is not kept (and the steps to redo still go: they may no longer apply).
    void agregar(PasoEdicion paso);
    // A posted change that could not be kept as a step (a value too large): the steps to
    // redo go, as after any change; the steps to undo stay (each checks the row first).
    void sinPaso();
    bool puedeDeshacer() const { return !deshacer_.empty(); }
    bool puedeRehacer() const { return !rehacer_.empty(); }
    int pasosDeshacer() const { return int(deshacer_.size()); }
    int pasosRehacer() const { return int(rehacer_.size()); }
    size_t bytes() const { return bytes_; }
    const PasoEdicion &ultimo() const { return deshacer_.back(); }
    const PasoEdicion &siguiente() const { return rehacer_.back(); }

    // Runs the inverse of the last step. Returns the step taken (valid until the next
    // change of the history). A row that no longer holds what the step wrote throws
    // PasoRechazado and the step is dropped (it can never be taken; older steps may);
    // any other failure (a lock, a constraint) throws AppError and keeps it.
    const PasoEdicion &deshacer(SqliteConnection &conn);
    const PasoEdicion &rehacer(SqliteConnection &conn);
    void vaciar();

private:
    void recortar();
    std::deque<PasoEdicion> deshacer_;
    std::vector<PasoEdicion> rehacer_;
    size_t bytes_ = 0;
};

// One history per table of the open database; table names are matched as SQLite matches
// them (ASCII letters in any case).
class HistorialesEdicion {
public:
    HistorialEdicion &de(const QString &tabla);
    const HistorialEdicion *buscar(const QString &tabla) const;
    void olvidar(const QString &tabla);
    void olvidarTodo() { porTabla_.clear(); }

private:
    static QString clave(const QString &tabla);
    std::map<QString, HistorialEdicion> porTabla_;
};
