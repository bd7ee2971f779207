/*
 * Keeps per-table undo and redo stacks of grid edits and replays them as guarded SQL. Each
 * PasoEdicion holds the row's state before and after the edit, plus fixed columns.
 * sentenciaTransicion turns a pair of states into an UPDATE, DELETE or INSERT that only acts while
 * the row still matches. deshacer and rehacer run that statement through ejecutarEscritura and
 * move the step to the other stack only when a row changed; otherwise they drop it. recortar keeps
 * both stacks within kMaxPasos and kMaxBytes by dropping the oldest undo steps.
 */
#include "data/Comillas.h"
#include "data/HistorialEdicion.h"

#include "data/Escritura.h"
#include "data/SqliteConnection.h"

#include <algorithm>

// Text and BLOB bytes are copied into the QByteArray, so the stored step does not depend on the
// Cell's buffer.
ValorGuardado ValorGuardado::de(const Cell &c) {
    ValorGuardado v;
    v.tipo = c.type;
    v.entero = c.integer;
    v.real = c.real;
    if (c.type == CellType::Text || c.type == CellType::Blob)
        v.bytes = QByteArray(c.data ? c.data : "", c.size);
    return v;
}

Cell ValorGuardado::celda() const {
    switch (tipo) {
    case CellType::Null: return Cell::null();
    case CellType::Integer: return Cell::fromInteger(entero);
    case CellType::Real: return Cell::fromReal(real);
    case CellType::Text: return Cell::fromText(bytes.constData(), int(bytes.size()));
    case CellType::Blob: return Cell::fromBlob(bytes.constData(), int(bytes.size()));
    }
    return Cell::null();
}

size_t PasoEdicion::tamano() const {
    size_t n = sizeof(PasoEdicion);
    for (const auto *lista : {&antes.valores, &despues.valores, &valoresFijos})
        for (const ValorGuardado &v : *lista)
            n += v.tamano();
    return n;
}

QString MensajeDeshacerRechazado() {
    return QStringLiteral("The row has changed since this edit; nothing was undone.");
}

QString MensajeRehacerRechazado() {
    return QStringLiteral("The row has changed since this edit; nothing was redone.");
}

PasoRechazado::PasoRechazado(bool deshacer)
    : AppError(deshacer ? MensajeDeshacerRechazado() : MensajeRehacerRechazado()) {}

namespace {

// "(a COLLATE BINARY, …) IS (?, …)": one row value, which has no depth limit (a chain
// of ANDs over a thousand columns would not prepare).
QString comparacion(const std::vector<QString> &columnas, const std::vector<QString> &fijas) {
    // Example: columns a, b and fixed c give "(a COLLATE BINARY, b COLLATE BINARY, c COLLATE
    // BINARY) IS (?, ?, ?)". IS makes NULL match NULL. BINARY keeps a NOCASE column from taking
    // "A" for "a".
    QString lados, marcas;
    bool primero = true;
    for (const auto *lista : {&columnas, &fijas})
        for (const QString &c : *lista) {
            if (!primero) {
                lados += QStringLiteral(", ");
                marcas += QStringLiteral(", ");
            }
            primero = false;
            lados += NombreSQL(c, EstiloNombre::Comillas) + QStringLiteral(" COLLATE BINARY");
            marcas += QLatin1Char('?');
        }
    return QLatin1Char('(') + lados + QStringLiteral(") IS (") + marcas + QLatin1Char(')');
}

void agregarValores(std::vector<Cell> &out, const std::vector<ValorGuardado> &valores) {
    for (const ValorGuardado &v : valores)
        out.push_back(v.celda());
}

} // namespace

SentenciaPaso sentenciaTransicion(const PasoEdicion &paso, const EstadoFila &desde, const EstadoFila &hacia) {
    SentenciaPaso s;
    const QString tabla = NombreSQL(paso.tabla, EstiloNombre::Comillas);
    // Bound in placeholder order: the new values for SET, then the key, then the old values and
    // the fixed values for the guard. A row edited elsewhere since then fails the guard and
    // changes 0 rows.
    if (desde.existe && hacia.existe) {
        s.sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ");
        for (size_t i = 0; i < paso.columnas.size(); ++i) {
            if (i > 0)
                s.sql += QStringLiteral(", ");
            s.sql += NombreSQL(paso.columnas[i], EstiloNombre::Comillas) + QStringLiteral(" = ?");
        }
        s.sql += QStringLiteral(" WHERE ") + paso.nombreClave + QStringLiteral(" = ? AND ") +
                 comparacion(paso.columnas, paso.columnasFijas);
        agregarValores(s.valores, hacia.valores);
        s.valores.push_back(Cell::fromInteger(desde.clave));
        agregarValores(s.valores, desde.valores);
        agregarValores(s.valores, paso.valoresFijos);
    } else if (desde.existe) {
        s.sql = QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") + paso.nombreClave +
                QStringLiteral(" = ? AND ") + comparacion(paso.columnas, {});
        s.valores.push_back(Cell::fromInteger(desde.clave));
        agregarValores(s.valores, desde.valores);
    } else if (hacia.existe) {
        // The key goes back with the row; where it is the INTEGER PRIMARY KEY column, that
        // column carries it.
        const bool conClave = paso.columnaClave.isEmpty() ||
                              std::find(paso.columnas.begin(), paso.columnas.end(), paso.columnaClave) ==
                                  paso.columnas.end();
        QString nombres, marcas;
        if (conClave) {
            nombres = paso.nombreClave;
            marcas = QStringLiteral("?");
            s.valores.push_back(Cell::fromInteger(hacia.clave));
        }
        for (const QString &c : paso.columnas) {
            if (!nombres.isEmpty()) {
                nombres += QStringLiteral(", ");
                marcas += QStringLiteral(", ");
            }
            nombres += NombreSQL(c, EstiloNombre::Comillas);
            marcas += QLatin1Char('?');
        }
        agregarValores(s.valores, hacia.valores);
        s.sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + nombres + QStringLiteral(") SELECT ") +
                marcas + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + tabla + QStringLiteral(" WHERE ") +
                paso.nombreClave + QStringLiteral(" = ?)");
        s.valores.push_back(Cell::fromInteger(hacia.clave));
    }
    return s;
}

// A new edit makes the redo steps unreachable, so they are cleared. A step too large for cabe() is
// not kept at all, but the trim still runs.
void HistorialEdicion::agregar(PasoEdicion paso) {
    rehacer_.clear();
    const size_t n = paso.tamano();
    if (!cabe(n)) {
        recortar();
        return;
    }
    deshacer_.push_back(std::move(paso));
    recortar();
}

void HistorialEdicion::sinPaso() {
    rehacer_.clear();
    recortar();
}

// The byte total is recomputed from scratch. Only the oldest undo steps are dropped, while redo
// steps count toward both limits.
void HistorialEdicion::recortar() {
    bytes_ = 0;
    for (const PasoEdicion &p : deshacer_)
        bytes_ += p.tamano();
    for (const PasoEdicion &p : rehacer_)
        bytes_ += p.tamano();
    while (!deshacer_.empty() && (int(deshacer_.size() + rehacer_.size()) > kMaxPasos || bytes_ > kMaxBytes)) {
        bytes_ -= deshacer_.front().tamano();
        deshacer_.pop_front();
    }
}

const PasoEdicion &HistorialEdicion::deshacer(SqliteConnection &conn) {
    if (deshacer_.empty())
        throw AppError(QStringLiteral("There is nothing to undo."));
    const SentenciaPaso s = sentenciaDeshacer(deshacer_.back());
    // A count of 0 means the guard found the row changed: the step is discarded and PasoRechazado
    // thrown. An AppError from the write itself propagates with both stacks untouched.
    if (ejecutarEscritura(conn, s.sql, s.valores) == 0) {
        bytes_ -= deshacer_.back().tamano();
        deshacer_.pop_back();
        throw PasoRechazado(true);
    }
    // The reference returned points into rehacer_ and is valid until that stack next changes.
    rehacer_.push_back(std::move(deshacer_.back()));
    deshacer_.pop_back();
    return rehacer_.back();
}

const PasoEdicion &HistorialEdicion::rehacer(SqliteConnection &conn) {
    if (rehacer_.empty())
        throw AppError(QStringLiteral("There is nothing to redo."));
    const SentenciaPaso s = sentenciaRehacer(rehacer_.back());
    // A count of 0 discards the redo step just as a refused undo does.
    if (ejecutarEscritura(conn, s.sql, s.valores) == 0) {
        bytes_ -= rehacer_.back().tamano();
        rehacer_.pop_back();
        throw PasoRechazado(false);
    }
    deshacer_.push_back(std::move(rehacer_.back()));
    rehacer_.pop_back();
    return deshacer_.back();
}

void HistorialEdicion::vaciar() {
    deshacer_.clear();
    rehacer_.clear();
    bytes_ = 0;
}

// Folds only ASCII letters, so "Orders" and "ORDERS" share one history, as SQLite treats such
// names as the same table.
QString HistorialesEdicion::clave(const QString &tabla) {
    QString k = tabla;
    for (QChar &ch : k)
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(ch.unicode() + 32);
    return k;
}

// operator[] creates an empty history on first use, while buscar() never creates one.
HistorialEdicion &HistorialesEdicion::de(const QString &tabla) { return porTabla_[clave(tabla)]; }

const HistorialEdicion *HistorialesEdicion::buscar(const QString &tabla) const {
    const auto it = porTabla_.find(clave(tabla));
    return it == porTabla_.end() ? nullptr : &it->second;
}

void HistorialesEdicion::olvidar(const QString &tabla) { porTabla_.erase(clave(tabla)); }
