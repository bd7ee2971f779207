// Undo and Redo of the grid's posted changes: the step each post, insert and delete
// leaves in the table's history (data/HistorialEdicion.h), and taking one back or again.
// Steps keep whole values: a value the rows hold only the start of is read whole for its
// step, as long as the row fits in one (HistorialEdicion::kMaxBytesPaso).
#include "data/TableData.h"

#include "data/HistorialEdicion.h"
#include "data/LecturaValor.h"
#include "data/TableDataInterno.h"

using namespace datos_tabla;

HistorialEdicion *TableData::historial() const {
    if (!active() || readOnly() || !conn_.connected())
        return nullptr;
    // A schema change (a rebuild, a rename, a drop, the user's own ALTER or CREATE)
    // may have made any step's columns or keys mean something else.
    // Another session (the database closed and opened again, or another file) shares
    // nothing with the steps either.
    const qint64 version = versionEsquema(conn_.handle());
    if (version != versionHistoriales_ || conn_.sesion() != sesionHistoriales_) {
        historiales_->olvidarTodo();
        versionHistoriales_ = version;
        sesionHistoriales_ = conn_.sesion();
    }
    return &historiales_->de(tableName_);
}

bool TableData::puedeDeshacer() const {
    const HistorialEdicion *h = historial();
    return h && h->puedeDeshacer();
}

bool TableData::puedeRehacer() const {
    const HistorialEdicion *h = historial();
    return h && h->puedeRehacer();
}

void TableData::olvidarHistorial(const QString &tabla) { historiales_->olvidar(tabla); }

void TableData::olvidarHistoriales() { historiales_->olvidarTodo(); }

PasoEdicion TableData::pasoNuevo(PasoEdicion::Tipo tipo) const {
    PasoEdicion p;
    p.tipo = tipo;
    p.tabla = tableName_;
    p.nombreClave = keyName_;
    if (keyAlias_ >= 0)
        p.columnaClave = fields_[size_t(keyAlias_)].name;
    return p;
}

qint64 TableData::bytesFila(int row) const {
    if (row < 0 || row >= recordCount() || storedRow(row) < 0)
        return 0;
    std::vector<Cell> fila(static_cast<size_t>(fieldCount()));
    rows_->readRow(storedRow(row), fila.data());
    qint64 n = 0;
    for (int f = 0; f < fieldCount(); ++f)
        n += esParcial(row, f) ? tamanoValor(row, f) : fila[size_t(f)].size;
    return n;
}

bool TableData::cabeEnDeshacer(int row) const { return HistorialEdicion::cabe(size_t(bytesFila(row))); }

bool TableData::guardarValor(int row, int field, const Cell &c, ValorGuardado &out) const {
    if (!esParcial(row, field)) {
        out = ValorGuardado::de(c);
        return true;
    }
    const qint64 total = tamanoValor(row, field);
    if (!HistorialEdicion::cabe(size_t(total)))
        return false;
    try {
        std::unique_ptr<LecturaValor> lector = leerValor(row, field);
        QByteArray bytes;
        bytes.reserve(int(total));
        while (lector->leer(bytes, 4 << 20)) {
        }
        out = ValorGuardado();
        out.tipo = c.type;
        out.bytes = bytes;
        return true;
    } catch (const AppError &) {
        return false;
    }
}

bool TableData::guardarFila(int row, PasoEdicion &p, EstadoFila &estado) const {
    std::vector<Cell> fila(static_cast<size_t>(fieldCount()));
    rows_->readRow(storedRow(row), fila.data());
    estado.existe = true;
    estado.clave = rows_->key(storedRow(row));
    for (int f = 0; f < fieldCount(); ++f) {
        if (fields_[size_t(f)].generated)
            continue;
        ValorGuardado v;
        if (!guardarValor(row, f, fila[size_t(f)], v))
            return false;
        p.columnas.push_back(fields_[size_t(f)].name);
        estado.valores.push_back(std::move(v));
    }
    return true;
}

void TableData::anotarPaso(std::optional<PasoEdicion> paso) {
    HistorialEdicion *h = historial();
    if (!h)
        return;
    if (paso)
        h->agregar(std::move(*paso));
    else
        h->sinPaso();
}

qint64 TableData::tomarPaso(bool deshacer) {
    checkActive();
    checkWritable();
    HistorialEdicion *h = historial();
    if (!h || !(deshacer ? h->puedeDeshacer() : h->puedeRehacer()))
        throw AppError(deshacer ? QStringLiteral("There is nothing to undo.") : QStringLiteral("There is nothing to redo."));
    // The step runs over what the table holds; a change being made is dropped first.
    cancel();
    const PasoEdicion &p = deshacer ? h->deshacer(conn_) : h->rehacer(conn_);
    const EstadoFila &destino = deshacer ? p.antes : p.despues;
    const qint64 clave = destino.existe ? destino.clave : (deshacer ? p.despues.clave : p.antes.clave);
    // The rows are read again (the step may have put a row back or taken one away) and
    // the cursor goes to the row the step changed, or to where it was.
    const int posicion = current_;
    refresh();
    for (int r = 0; r < rows_->rowCount(); ++r)
        if (rows_->key(r) == clave) {
            moveTo(r);
            return clave;
        }
    if (posicion >= 0 && rows_->rowCount() > 0)
        moveTo(std::min(posicion, rows_->rowCount() - 1));
    return clave;
}

void TableData::deshacer() { tomarPaso(true); }

void TableData::rehacer() { tomarPaso(false); }

namespace {

bool esParcialLeida(const std::vector<std::pair<int, qint64>> &parciales, int f) {
    for (const auto &p : parciales)
        if (p.first == f)
            return true;
    return false;
}

} // namespace

void TableData::completarPasoEdicion(PasoEdicion &paso, qint64 clave, const std::vector<Cell> &cells,
                                     const std::vector<std::pair<int, qint64>> &parciales) const {
    paso.despues.existe = true;
    paso.despues.clave = clave;
    for (const QString &nombre : paso.columnas) {
        const int f = fieldIndex(nombre);
        // Read back as the table stores it (affinity may have made '5' the integer 5),
        // unless the row holds only its start: then the value the user set, whole.
        const Cell &c = esParcialLeida(parciales, f) ? buffer_[size_t(f)] : cells[size_t(f)];
        paso.despues.valores.push_back(ValorGuardado::de(c));
    }
    if (keyAlias_ >= 0)
        return;
    for (int f = 0; f < fieldCount(); ++f) {
        if (changed_[size_t(f)] || fields_[size_t(f)].generated || esParcialLeida(parciales, f))
            continue;
        paso.columnasFijas.push_back(fields_[size_t(f)].name);
        paso.valoresFijos.push_back(ValorGuardado::de(cells[size_t(f)]));
    }
}

std::optional<PasoEdicion> TableData::pasoInsercion(qint64 clave, const std::vector<Cell> &cells,
                                                    const std::vector<std::pair<int, qint64>> &parciales) const {
    PasoEdicion paso = pasoNuevo(PasoEdicion::Tipo::Insercion);
    paso.despues.existe = true;
    paso.despues.clave = clave;
    for (int f = 0; f < fieldCount(); ++f) {
        if (fields_[size_t(f)].generated)
            continue;
        const bool parcial = esParcialLeida(parciales, f);
        if (parcial && !changed_[size_t(f)])
            return std::nullopt;
        paso.columnas.push_back(fields_[size_t(f)].name);
        paso.despues.valores.push_back(ValorGuardado::de(parcial ? buffer_[size_t(f)] : cells[size_t(f)]));
    }
    return paso;
}
