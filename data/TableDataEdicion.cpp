// The edit and post state of the table data set: the edit buffer of the current row, a
// new row's first values, and the statements that write a posted row back, delete one,
// and say why a write changed no row (see TableData.h).
#include "data/TableData.h"

#include "data/Escritura.h"

#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/TableDataInterno.h"

#include <QLocale>

#include <algorithm>
#include <optional>

using namespace datos_tabla;

// ---------------------------------------------------------------------------------------
// Editing

void TableData::loadBuffer(int storedRow) {
    rows_->readRow(storedRow, buffer_.data());
    for (int f = 0; f < fieldCount(); ++f) {
        const Cell c = buffer_[size_t(f)];
        if (c.type == CellType::Text || c.type == CellType::Blob) {
            bufferBytes_[size_t(f)] = QByteArray(c.data, c.size);
            Cell copy = c;
            copy.data = bufferBytes_[size_t(f)].constData();
            buffer_[size_t(f)] = copy;
        } else {
            bufferBytes_[size_t(f)].clear();
            buffer_[size_t(f)] = c;
        }
    }
}

void TableData::setBufferCell(int field, const Cell &c) {
    QByteArray &bytes = bufferBytes_[size_t(field)];
    if (c.type == CellType::Text || c.type == CellType::Blob) {
        bytes = QByteArray(c.data, c.size);
        Cell copy = c;
        copy.data = bytes.constData();
        buffer_[size_t(field)] = copy;
    } else {
        bytes.clear();
        buffer_[size_t(field)] = c;
    }
}

void TableData::setBufferText(int field, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    setBufferCell(field, Cell::fromText(utf8.constData(), int(utf8.size())));
    markModified(field);
}

void TableData::markModified(int field) {
    modified_ = true;
    changed_[size_t(field)] = 1;
    comprobarEstado();
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
}

void TableData::clearModified() {
    modified_ = false;
    std::fill(changed_.begin(), changed_.end(), 0);
}

bool TableData::fieldModified(int field) const {
    return editing() && field >= 0 && field < int(changed_.size()) && changed_[size_t(field)];
}

std::vector<int> TableData::changedFields() const {
    std::vector<int> out;
    for (int f = 0; f < fieldCount(); ++f)
        if (changed_[size_t(f)])
            out.push_back(f);
    return out;
}

void TableData::edit() {
    checkActive();
    if (editing())
        return;
    checkWritable();
    if (rows_->rowCount() == 0) {
        append();
        return;
    }
    fire(beforeEdit);
    loadBuffer(current_);
    state_ = State::Editing;
    clearModified();
    comprobarEstado();
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterEdit);
}

void TableData::insert() { beginNewRow(-1); }

void TableData::append() { beginNewRow(-2); }

void TableData::beginNewRow(int where) {
    checkActive();
    checkWritable();
    checkBrowseMode();
    fire(beforeInsert);
    const int at = where == -2 ? rows_->rowCount() : std::max(current_, 0);

    // The values a new row starts with, shown at once and written as they stand.
    const QDateTime now = QDateTime::currentDateTime();
    for (int f = 0; f < fieldCount(); ++f) {
        Cell c;
        QString text;
        bool isText = true;
        switch (fields_[size_t(f)].kind) {
        case FieldKind::Text:
        case FieldKind::WideText:
        case FieldKind::LongText: break;
        case FieldKind::Integer:
        case FieldKind::Float:
        case FieldKind::Currency: c = Cell::fromInteger(0); isText = false; break;
        case FieldKind::Boolean: text = QStringLiteral("False"); break;
        case FieldKind::Date: text = dateText(now.date()); break;
        case FieldKind::Time: {
            const QTime t = now.time();
            text = timeText(QTime(t.hour(), t.minute(), t.second()));
            break;
        }
        case FieldKind::DateTime:
        case FieldKind::Timestamp: text = dateTimeText(now); break;
        case FieldKind::Blob:
        case FieldKind::Graphic: c = Cell::fromBlob("", 0); isText = false; break;
        }
        // Values the table makes itself start empty: a generated column's, and the
        // INTEGER PRIMARY KEY's, which SQLite assigns when the row is inserted.
        if (fields_[size_t(f)].generated || f == keyAlias_)
            setBufferCell(f, Cell::null());
        else if (isText) {
            const QByteArray utf8 = text.toUtf8();
            setBufferCell(f, Cell::fromText(utf8.constData(), int(utf8.size())));
        } else {
            setBufferCell(f, c);
        }
    }

    notify([at](TableDataListener *l) { l->rowInserting(at); });
    state_ = State::Inserting;
    insertAt_ = at;
    current_ = at;
    clearModified();
    comprobarEstado();
    notify([at](TableDataListener *l) { l->rowInserted(at); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterInsert);
    fire(afterScroll);
}

namespace {

void bindCell(sqlite3 *db, sqlite3_stmt *stmt, int index, const Cell &c) { vincularCelda(db, stmt, index, c); }

} // namespace

int TableData::runWrite(const QString &sql, const std::vector<Cell> &valores) {
    return ejecutarEscritura(conn_, sql, valores);
}

FilaNoEscrita::FilaNoEscrita(Motivo motivo) : AppError(MensajeFilaNoEscrita()), motivo_(motivo) {}

QString MensajeFilaNoEscrita() {
    return QStringLiteral("The row is no longer in the table: another program deleted or changed it. "
                          "Your changes were not written.");
}

std::vector<int> TableData::camposIdentidad(int row) const {
    std::vector<int> out;
    if (!active() || keyName_.isEmpty() || row < 0 || row >= recordCount() || storedRow(row) < 0)
        return out;
    const qint64 key = rows_->key(storedRow(row));
    for (int f = 0; f < fieldCount(); ++f)
        if (parciales_.find({key, f}) == parciales_.end())
            out.push_back(f);
    return out;
}

QString TableData::condicionIdentidad(int row, const std::vector<int> &campos, std::vector<Cell> &valores,
                                      std::vector<Cell> &fila) const {
    if (campos.empty())
        return QString();
    fila.assign(size_t(fieldCount()), Cell::null());
    rows_->readRow(storedRow(row), fila.data());
    // One row-value comparison rather than a chain of ANDs, whose depth SQLite limits
    // (a table of 1,000 columns would not prepare). IS matches NULL with NULL; BINARY so
    // that a NOCASE column cannot take "C" for "c".
    QString lados, marcas;
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i > 0) {
            lados += QStringLiteral(", ");
            marcas += QStringLiteral(", ");
        }
        lados += NombreSQL(fields_[size_t(campos[i])].name, EstiloNombre::Comillas) + QStringLiteral(" COLLATE BINARY");
        marcas += QLatin1Char('?');
        valores.push_back(fila[size_t(campos[i])]);
    }
    return QLatin1Char('(') + lados + QStringLiteral(") IS (") + marcas + QLatin1Char(')');
}

void TableData::sinCambios(qint64 key, const QString &condicion, const std::vector<Cell> &identidad,
                           const QString &ignorada) {
    // Asked after the fact, on the same connection: is there a row with this key, and
    // does it still hold what the grid read?
    sqlite3 *db = conn_.handle();
    const QString sql = QStringLiteral("SELECT ") + (condicion.isEmpty() ? QStringLiteral("1") : condicion) +
                        QStringLiteral(" FROM ") + NombreSQL(tableName_, EstiloNombre::Comillas) +
                        QStringLiteral(" WHERE ") + keyName_ + QStringLiteral(" = ?");
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *crudo = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &crudo, nullptr) != SQLITE_OK)
        crudo = nullptr;
    const Sentencia stmt(crudo);
    if (!stmt)
        throw FilaNoEscrita(FilaNoEscrita::Motivo::Cambiada);
    int index = 1;
    for (const Cell &c : identidad)
        bindCell(db, stmt.get(), index++, c);
    bindCell(db, stmt.get(), index, Cell::fromInteger(key));
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW)
        throw FilaNoEscrita(FilaNoEscrita::Motivo::Borrada);
    if (sqlite3_column_int(stmt.get(), 0) == 0)
        throw FilaNoEscrita(FilaNoEscrita::Motivo::Cambiada);
    throw AppError(ignorada);
}

std::vector<Cell> TableData::readBack(qint64 key, std::vector<QByteArray> &bytes,
                                      std::vector<std::pair<int, qint64>> &parciales) {
    std::vector<Cell> cells(buffer_);
    parciales.clear();
    // What the row held only the start of, and the user did not set, is still only a
    // start in the edit buffer: when the row cannot be read back, those stay partial.
    const qint64 antes = current_ >= 0 && state_ == State::Editing ? rows_->key(current_) : key;
    for (int f = 0; f < fieldCount(); ++f) {
        const auto it = parciales_.find({antes, f});
        if (it != parciales_.end() && state_ == State::Editing && !changed_[size_t(f)])
            parciales.push_back({f, it->second});
    }
    sqlite3 *db = conn_.handle();
    sqlite3_stmt *crudo = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + NombreSQL(tableName_, EstiloNombre::Comillas) +
                            QStringLiteral(" WHERE ") + keyName_ + QStringLiteral(" = ?"))
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
        crudo = nullptr;
    Sentencia stmt(crudo);
    if (!stmt || sqlite3_column_count(stmt.get()) != fieldCount() || sqlite3_bind_int64(stmt.get(), 1, key) != SQLITE_OK)
        return cells;
    // A value too large to read with the row is read back as its start, as open() does.
    const bool porPartes = textoEnUtf8(db);
    std::optional<Instantanea> instantanea;
    std::optional<LimiteLongitud> limite;
    if (porPartes) {
        instantanea.emplace(db);
        limite.emplace(db, kValorGrandeBytes);
    }
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        bytes.assign(cells.size(), QByteArray());
        for (int f = 0; f < fieldCount(); ++f) {
            Cell c = celdaDe(stmt.get(), f);
            if (c.type == CellType::Text || c.type == CellType::Blob) {
                bytes[size_t(f)] = QByteArray(c.data, c.size);
                c.data = bytes[size_t(f)].constData();
            }
            cells[size_t(f)] = c;
        }
        parciales.clear();
        stmt.reset(); // before the snapshot ends
        return cells;
    }
    if (rc == SQLITE_TOOBIG && porPartes) {
        stmt.reset();
        FilaPorPartes fila;
        if (leerPorPartes(db, fields_, QStringLiteral("WHERE ") + keyName_ + QStringLiteral(" = ?"), key, fila)) {
            bytes = std::move(fila.bytes); // the cells point into these buffers, which move along
            parciales = std::move(fila.parciales);
            return fila.cells;
        }
    }
    return cells;
}

void TableData::post(bool sobrescribir) {
    checkActive();
    if (!editing())
        return;
    const QString table = NombreSQL(tableName_, EstiloNombre::Comillas);
    const std::vector<int> changed = changedFields();
    std::vector<QByteArray> bytes;
    // The step this post leaves for Undo, once it succeeded (none when it could not be kept).
    std::optional<PasoEdicion> pasoHecho;
    bool hayPaso = false;
    if (state_ == State::Editing) {
        // Only what the user set: any other column may have changed since the rows were
        // read, and writing the old value back would undo that change unseen.
        const qint64 key = rows_->key(current_);
        qint64 newKey = key;
        if (!changed.empty()) {
            QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
            std::vector<Cell> valores;
            for (size_t i = 0; i < changed.size(); ++i) {
                if (i > 0) sql += QStringLiteral(", ");
                sql += NombreSQL(fields_[size_t(changed[i])].name, EstiloNombre::Comillas) + QStringLiteral(" = ?");
                valores.push_back(buffer_[size_t(changed[i])]);
            }
            sql += QStringLiteral(" WHERE ") + keyName_ + QStringLiteral(" = ?");
            valores.push_back(Cell::fromInteger(key));
            // The columns this edit overwrites must still hold what the rows were read with:
            // another program's change of them is not written over unless the user says so.
            // In a table whose key is not its INTEGER PRIMARY KEY, a schema version other
            // than the one read means a VACUUM or a rebuild came between and the key may
            // name another row: every value held whole must then match (the unchanged ones
            // still, when overwriting).
            std::vector<int> campos = camposIdentidad(current_);
            const qint64 version = campos.empty() || keyAlias_ >= 0 ? -1 : versionEsquema(conn_.handle());
            const bool claveVigente = keyAlias_ >= 0 || (version >= 0 && version == versionEsquema_);
            campos.erase(std::remove_if(campos.begin(), campos.end(),
                                        [&](int f) {
                                            const bool cambia = changed_[size_t(f)];
                                            return claveVigente ? (sobrescribir || !cambia) : (sobrescribir && cambia);
                                        }),
                         campos.end());
            // The step Undo takes back: the changed columns as they were, whole.
            std::optional<PasoEdicion> paso = pasoNuevo(PasoEdicion::Tipo::Edicion);
            {
                std::vector<Cell> previa(static_cast<size_t>(fieldCount()));
                rows_->readRow(current_, previa.data());
                paso->antes.existe = true;
                paso->antes.clave = key;
                for (int f : changed) {
                    ValorGuardado v;
                    if (!guardarValor(current_, f, previa[size_t(f)], v)) {
                        paso.reset();
                        break;
                    }
                    paso->columnas.push_back(fields_[size_t(f)].name);
                    paso->antes.valores.push_back(std::move(v));
                }
            }
            std::vector<Cell> identidad, fila;
            const QString condicion = condicionIdentidad(current_, campos, identidad, fila);
            if (!condicion.isEmpty()) {
                sql += QStringLiteral(" AND ") + condicion;
                valores.insert(valores.end(), identidad.begin(), identidad.end());
            }
            if (runWrite(sql, valores) == 0)
                sinCambios(key, condicion, identidad, QStringLiteral("The row was not changed: the table ignored the change"));
            // A new value in the INTEGER PRIMARY KEY column is the row's new rowid; keeping
            // the old key would send the next edit of this row to no row, or to another one.
            if (keyAlias_ >= 0 && changed_[size_t(keyAlias_)]) {
                bool ok = false;
                const Cell &c = buffer_[size_t(keyAlias_)];
                const qint64 v = c.type == CellType::Text ? QLocale::c().toLongLong(c.toString().trimmed(), &ok)
                                                          : readInteger(c, &ok);
                if (ok)
                    newKey = v;
            }
            std::vector<std::pair<int, qint64>> parciales;
            const std::vector<Cell> cells = readBack(newKey, bytes, parciales);
            if (paso)
                completarPasoEdicion(*paso, newKey, cells, parciales);
            rows_->replaceRow(current_, newKey, cells.data());
            olvidarParciales(key);
            olvidarParciales(newKey);
            for (const auto &[f, total] : parciales)
                parciales_[{newKey, f}] = total;
            pasoHecho = std::move(paso);
            hayPaso = true;
        }
    } else {
        QString sql = QStringLiteral("INSERT INTO ") + table;
        if (changed.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QString names, marks;
            for (size_t i = 0; i < changed.size(); ++i) {
                if (i > 0) { names += QStringLiteral(", "); marks += QStringLiteral(", "); }
                names += NombreSQL(fields_[size_t(changed[i])].name, EstiloNombre::Comillas);
                marks += QLatin1Char('?');
            }
            sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        }
        std::vector<Cell> valores;
        for (int f : changed)
            valores.push_back(buffer_[size_t(f)]);
        runWrite(sql, valores);
        // A table whose constraints say ON CONFLICT IGNORE can drop the row without an
        // error; the last inserted rowid then belongs to some other row, which must never
        // become this row's key.
        if (sqlite3_changes(conn_.handle()) == 0)
            throw AppError(QStringLiteral("The row was not inserted: the table ignored it"));
        const qint64 key = conn_.lastInsertRowid();
        std::vector<std::pair<int, qint64>> parciales;
        const std::vector<Cell> cells = readBack(key, bytes, parciales);
        pasoHecho = pasoInsercion(key, cells, parciales);
        hayPaso = true;
        rows_->insertRow(insertAt_, key, cells.data());
        olvidarParciales(key);
        for (const auto &[f, total] : parciales)
            parciales_[{key, f}] = total;
        insertAt_ = -1;
    }
    // Before the views hear of the post, so Undo is on when they look.
    if (hayPaso)
        anotarPaso(std::move(pasoHecho));
    state_ = State::Browsing;
    clearModified();
    comprobarEstado();
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterPost);
}

void TableData::cancel() {
    if (!editing())
        return;
    fire(beforeCancel);
    if (state_ == State::Inserting) {
        const int at = insertAt_;
        notify([at](TableDataListener *l) { l->rowRemoving(at); });
        state_ = State::Browsing;
        insertAt_ = -1;
        clearModified();
        // Back to the row that was current when the insert began.
        current_ = std::min(at, rows_->rowCount() - 1);
        comprobarEstado();
        notify([at](TableDataListener *l) { l->rowRemoved(at); });
        notify([](TableDataListener *l) { l->cursorChanged(); });
        fire(afterCancel);
        fire(afterScroll);
        return;
    }
    state_ = State::Browsing;
    clearModified();
    comprobarEstado();
    const int row = current_;
    notify([row](TableDataListener *l) { l->rowChanged(row); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterCancel);
}

void TableData::deleteRow(bool sobrescribir) {
    checkActive();
    if (state_ == State::Inserting) {
        cancel();
        return;
    }
    checkWritable();
    if (rows_->rowCount() == 0 || current_ < 0)
        throw AppError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(beforeDelete);
    const qint64 key = rows_->key(current_);
    QString sql = QStringLiteral("DELETE FROM ") + NombreSQL(tableName_, EstiloNombre::Comillas) +
                  QStringLiteral(" WHERE ") + keyName_ + QStringLiteral(" = ?");
    std::vector<Cell> valores{Cell::fromInteger(key)};
    std::vector<Cell> identidad, fila;
    // Every value held whole must still be as read; when the user deletes it anyway, only
    // in a table whose key may have been renumbered since the read.
    std::vector<int> campos = camposIdentidad(current_);
    if (sobrescribir && !campos.empty() &&
        (keyAlias_ >= 0 || versionEsquema(conn_.handle()) == versionEsquema_))
        campos.clear();
    const QString condicion = condicionIdentidad(current_, campos, identidad, fila);
    if (!condicion.isEmpty()) {
        sql += QStringLiteral(" AND ") + condicion;
        valores.insert(valores.end(), identidad.begin(), identidad.end());
    }
    // The row as it is, whole, for Undo to put back.
    std::optional<PasoEdicion> paso = pasoNuevo(PasoEdicion::Tipo::Borrado);
    if (!guardarFila(current_, *paso, paso->antes))
        paso.reset();
    if (runWrite(sql, valores) == 0)
        sinCambios(key, condicion, identidad, QStringLiteral("The row was not deleted: the table ignored it"));
    anotarPaso(std::move(paso));
    state_ = State::Browsing;
    clearModified();
    const int at = current_;
    notify([at](TableDataListener *l) { l->rowRemoving(at); });
    rows_->removeRow(at);
    olvidarParciales(key);
    current_ = std::min(at, rows_->rowCount() - 1);
    comprobarEstado();
    notify([at](TableDataListener *l) { l->rowRemoved(at); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterDelete);
    fire(afterScroll);
}
