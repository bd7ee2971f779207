// Values too large to read with their table: the row keeps the start of each, and a window
// that shows one reads the rest through LecturaValor (see TableData.h).
#include "data/TableData.h"

#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/LecturaValor.h"
#include "data/TableDataInterno.h"

using namespace datos_tabla;

bool datos_tabla::textoEnUtf8(sqlite3 *db) {
    sqlite3_stmt *crudo = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &crudo, nullptr) != SQLITE_OK)
        return false;
    const Sentencia stmt(crudo);
    return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW &&
           qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)), "UTF-8") == 0;
}

QString TableData::sqlSondeo(const std::vector<FieldInfo> &fields, const QString &donde) const {
    // typeof() of a column is answered from the row's header without loading the value,
    // and the CASE loads only numbers: no text or BLOB of this row is read here.
    QString sql = QStringLiteral("SELECT ") + keyName_;
    for (const FieldInfo &f : fields) {
        const QString c = NombreSQL(f.name, EstiloNombre::Comillas);
        sql += QStringLiteral(", typeof(") + c + QStringLiteral("), CASE WHEN typeof(") + c +
               QStringLiteral(") IN ('text', 'blob') THEN NULL ELSE ") + c + QStringLiteral(" END");
    }
    return sql + QStringLiteral(" FROM ") + NombreSQL(tableName_, EstiloNombre::Comillas) + QLatin1Char(' ') + donde;
}

bool TableData::leerPorPartes(sqlite3 *db, const std::vector<FieldInfo> &fields, const QString &donde, qint64 valor,
                              FilaPorPartes &fila) const {
    const int n = int(fields.size());
    fila.cells.assign(size_t(n), Cell::null());
    fila.bytes.assign(size_t(n), QByteArray());
    fila.parciales.clear();
    std::vector<std::pair<int, bool>> piezas; // text (true) and BLOB fields, read below
    {
        sqlite3_stmt *crudo = nullptr;
        const QByteArray sql = sqlSondeo(fields, donde).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
            return false; // more columns than a result may have, say
        const Sentencia stmt(crudo);
        // The value is the last parameter; the filters' values, when the clause holds
        // them, come first.
        const int ultimo = stmt ? sqlite3_bind_parameter_count(stmt.get()) : 0;
        if (!stmt || (ultimo > 1 && !EnlazarParametros(stmt.get(), consulta_.parametros)) ||
            sqlite3_bind_int64(stmt.get(), ultimo, valor) != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW)
            return false;
        fila.key = sqlite3_column_int64(stmt.get(), 0);
        for (int f = 0; f < n; ++f) {
            const QByteArray tipo(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1 + 2 * f)));
            if (tipo == "text" || tipo == "blob")
                piezas.push_back({f, tipo == "text"});
            else
                fila.cells[size_t(f)] = celdaDe(stmt.get(), 2 + 2 * f);
        }
    }
    bool alguna = false;
    for (const auto &[f, texto] : piezas) {
        try {
            LecturaValor lector(db, tableName_, fields[size_t(f)].name, fila.key);
            QByteArray &b = fila.bytes[size_t(f)];
            const bool entero = lector.total() <= kValorGrandeBytes;
            lector.leer(b, entero ? lector.total() : kAdelantoBytes);
            if (!entero) {
                alguna = true;
                fila.parciales.push_back({f, lector.total()});
            }
            fila.cells[size_t(f)] = texto ? Cell::fromText(b.constData(), int(b.size()))
                                          : Cell::fromBlob(b.constData(), int(b.size()));
        } catch (const AppError &) {
            return false; // not a table of main, say: the caller reads the row whole
        }
    }
    return alguna;
}

bool TableData::esParcial(int row, int field) const {
    if (parciales_.empty() || field < 0 || field >= fieldCount() || row < 0 || row >= recordCount())
        return false;
    const int sr = storedRow(row);
    // A value the user has set in the row being edited is whole in the edit buffer.
    if (sr < 0 || (editing() && row == current_ && changed_[size_t(field)]))
        return false;
    return parciales_.count({rows_->key(sr), field}) > 0;
}

qint64 TableData::tamanoValor(int row, int field) const {
    if (esParcial(row, field))
        return parciales_.at({keyAt(row), field});
    const Cell c = cellAt(row, field);
    return c.type == CellType::Text || c.type == CellType::Blob ? c.size : 0;
}

std::unique_ptr<LecturaValor> TableData::leerValor(int row, int field) const {
    checkActive();
    if (keyName_.isEmpty() || field < 0 || field >= fieldCount() || row < 0 || row >= recordCount() ||
        storedRow(row) < 0)
        throw AppError(QStringLiteral("This value cannot be read from the table"));
    return std::make_unique<LecturaValor>(conn_.handle(), tableName_, fields_[size_t(field)].name, keyAt(row));
}

void TableData::olvidarParciales(qint64 key) {
    auto it = parciales_.lower_bound({key, 0});
    while (it != parciales_.end() && it->first.first == key)
        it = parciales_.erase(it);
}
