// Reading a table's rows into the data set, closing and reopening it, and the cursor
// (see TableData.h). The declared types' conversions, the large values and the edit and
// post state are in TableDataTipos.cpp, TableDataValoresGrandes.cpp and
// TableDataEdicion.cpp.
#include "data/TableData.h"

#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/TableDataInterno.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cassert>
#include <map>
#include <optional>

using namespace datos_tabla;

// ---------------------------------------------------------------------------------------
// The data set

TableData::TableData(SqliteConnection &conn)
    : conn_(conn), rows_(new RowStore(0)), historiales_(std::make_unique<HistorialesEdicion>()) {
    conn_.registerDataSet(this);
}

TableData::~TableData() {
    beforeClose = nullptr;
    afterClose = nullptr;
    close();
    notify([](TableDataListener *l) { l->dataSetDestroyed(); });
    listeners_.clear();
    conn_.unregisterDataSet(this);
}

void TableData::addListener(TableDataListener *l) { listeners_.push_back(l); }

void TableData::removeListener(TableDataListener *l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

QString TableData::readOnlyNotice() const {
    switch (readOnlyReason_) {
    case ReadOnlyReason::WithoutRowid: return QStringLiteral(" Read-only: WITHOUT ROWID table ");
    case ReadOnlyReason::RowidShadowed: return QStringLiteral(" Read-only: rowid, _rowid_ and oid are all columns ");
    case ReadOnlyReason::NoRoomForKey: return QStringLiteral(" Read-only: no room for the row key (SQLite column limit) ");
    case ReadOnlyReason::Database: return QStringLiteral(" Read-only: the database is open read-only ");
    case ReadOnlyReason::None: break;
    }
    return QString();
}

namespace {

// " WHERE … ORDER BY …" of the filters, or nothing.
QString clausulas(const ConsultaFiltrada &c) {
    QString r;
    if (!c.donde.isEmpty())
        r += QLatin1Char(' ') + c.donde;
    if (!c.orden.isEmpty())
        r += QLatin1Char(' ') + c.orden;
    return r;
}

} // namespace

QString TableData::selectSql() const {
    QString sql = QStringLiteral("SELECT *");
    if (!keyName_.isEmpty())
        sql += QStringLiteral(", ") + keyName_ + QStringLiteral(" AS ") + keyName_;
    sql += QStringLiteral(" FROM ") + NombreSQL(tableName_, EstiloNombre::Comillas) + clausulas(consulta_);
    if (maxRecords_ > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(maxRecords_);
    return sql;
}

QString TableData::selectDesde(int offset) const {
    assert(!keyName_.isEmpty());
    const int limite = maxRecords_ > 0 ? maxRecords_ - offset : -1;
    return QStringLiteral("SELECT *, ") + keyName_ + QStringLiteral(" AS ") + keyName_ + QStringLiteral(" FROM ") +
           NombreSQL(tableName_, EstiloNombre::Comillas) + clausulas(consulta_) + QStringLiteral(" LIMIT ") + QString::number(limite) + QStringLiteral(" OFFSET ") +
           QString::number(offset);
}

QStringList TableData::fieldNames() const {
    QStringList names;
    for (const FieldInfo &f : fields_)
        names.append(f.name);
    return names;
}

int TableData::fieldIndex(const QString &name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TableData::checkActive() const {
    if (!active())
        throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TableData::checkWritable() const {
    if (readOnlyReason_ == ReadOnlyReason::Database)
        throw AppError(SqliteConnection::MensajeSoloLectura());
    if (readOnly())
        throw AppError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TableData::checkEditing() const {
    if (!editing())
        throw AppError(QStringLiteral("Dataset not in edit or insert mode"));
}

// What holds between any two operations, asserted where a state change is complete and
// before the views hear of it; the sanitizer run has assertions on. A view may re-enter
// (move the cursor, post), so nothing is checked while the views are told.
void TableData::comprobarEstado() const {
#ifndef NDEBUG
    const size_t n = fields_.size();
    assert(rows_ && rows_->columnCount() == int(n));
    if (state_ == State::Closed) {
        assert(n == 0 && rows_->rowCount() == 0 && current_ == -1 && insertAt_ == -1);
        assert(!modified_ && buffer_.empty() && bufferBytes_.empty() && changed_.empty());
        assert(keyName_.isEmpty() && keyAlias_ == -1 && parciales_.empty());
        return;
    }
    // The edit buffer has a cell, its bytes and a changed mark for every field.
    assert(buffer_.size() == n && bufferBytes_.size() == n && changed_.size() == n);
    // The cursor is on a row exactly when there is one; a new row is the current one and
    // sits among the stored rows or after the last; the row being edited is a stored one.
    assert(current_ >= -1 && current_ < recordCount());
    assert((current_ >= 0) == (recordCount() > 0));
    assert((state_ == State::Inserting) == (insertAt_ >= 0));
    assert(state_ != State::Inserting || (insertAt_ == current_ && insertAt_ <= rows_->rowCount()));
    assert(state_ != State::Editing || current_ < rows_->rowCount());
    // Changes belong to a row being edited or inserted, and such a row can be written:
    // it has a key.
    const bool alguno = std::any_of(changed_.begin(), changed_.end(), [](char c) { return c != 0; });
    assert(modified_ == alguno);
    assert(editing() || !modified_);
    assert(!editing() || !keyName_.isEmpty());
    assert(keyAlias_ >= -1 && keyAlias_ < int(n) && (keyAlias_ < 0 || !keyName_.isEmpty()));
    // The buffer's texts and BLOBs point into its own bytes, never into the stored rows
    // (which a post replaces).
    if (editing())
        for (size_t f = 0; f < n; ++f)
            assert((buffer_[f].type != CellType::Text && buffer_[f].type != CellType::Blob) ||
                   buffer_[f].data == bufferBytes_[f].constData());
    // Values known only by their start are values of this table's fields.
    for (const auto &parcial : parciales_)
        assert(parcial.first.second >= 0 && parcial.first.second < int(n));
#endif
}

namespace {

// The table's generated columns (hidden 2 or 3 in PRAGMA table_xinfo). A table the
// pragma cannot read has none as far as editing knows.
QStringList columnasGeneradas(sqlite3 *db, const QString &table) {
    QStringList out;
    sqlite3_stmt *crudo = nullptr;
    const QByteArray sql =
        (QStringLiteral("PRAGMA table_xinfo(") + NombreSQL(table, EstiloNombre::Comillas) + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK)
        crudo = nullptr;
    const Sentencia stmt(crudo);
    if (!stmt)
        return out;
    int cName = -1, cHidden = -1;
    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
        const QLatin1String n(sqlite3_column_name(stmt.get(), c));
        if (n == QLatin1String("name")) cName = c;
        if (n == QLatin1String("hidden")) cHidden = c;
    }
    while (cName >= 0 && cHidden >= 0 && sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const int hidden = sqlite3_column_int(stmt.get(), cHidden);
        if (hidden == 2 || hidden == 3)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), cName))));
    }
    return out;
}

// A result column's name as the table declares it. The name SQLite gives a result column
// follows the full_column_names and short_column_names pragmas ("t.a" instead of "a"),
// and every statement the grid writes names columns, so it takes the column's origin.
QString nombreDeColumna(sqlite3_stmt *stmt, int c) {
    if (const char *origen = sqlite3_column_origin_name(stmt, c))
        return QString::fromUtf8(origen);
    return QString::fromUtf8(sqlite3_column_name(stmt, c));
}

// Whether the table's column `columna` is its INTEGER PRIMARY KEY, the column the rowid
// stands for. Asked only of a column called rowid: SQLite gives a key that stands for no
// column the same origin, "rowid", as it gives such a column.
bool esClaveEntera(sqlite3 *db, const QString &tabla, const QStringList &columnas, const QString &columna) {
    const QByteArray t = tabla.toUtf8();
    int clave = 0;
    for (const QString &c : columnas) {
        const char *tipo = nullptr;
        int pk = 0;
        if (sqlite3_table_column_metadata(db, nullptr, t.constData(), c.toUtf8().constData(), &tipo, nullptr, nullptr, &pk,
                                          nullptr) != SQLITE_OK)
            return false;
        if (pk) {
            ++clave;
            if (c != columna || qstricmp(tipo, "INTEGER") != 0)
                return false;
        }
    }
    return clave == 1;
}

} // namespace

// PRAGMA schema_version, or -1 when it cannot be read.
qint64 datos_tabla::versionEsquema(sqlite3 *db) {
    sqlite3_stmt *crudo = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &crudo, nullptr) != SQLITE_OK)
        return -1;
    const Sentencia stmt(crudo);
    return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : -1;
}

// The rows open() reads, before they become the data set's.
struct TableData::Lectura {
    std::vector<FieldInfo> fields;
    std::unique_ptr<RowStore> rows;
    std::map<std::pair<qint64, int>, qint64> parciales;
    ReadOnlyReason reason = ReadOnlyReason::None;
    int keyAlias = -1;
    qint64 version = -1;
    // The read's first rows were shown while it went on: the data set already holds them.
    bool adoptada = false;
};

void TableData::open() {
    if (active())
        return;
    leer();
}

void TableData::releer() {
    checkActive();
    checkBrowseMode();
    // A failing read leaves the rows held, and with them what addresses them; a read
    // that failed after showing its first rows keeps those, as a stopped one does.
    const QString clave = keyName_;
    const ConsultaFiltrada consulta = consulta_;
    const RowStore *antes = rows_.get();
    try {
        leer();
    } catch (...) {
        if (rows_.get() == antes) {
            keyName_ = clave;
            consulta_ = consulta;
        }
        throw;
    }
}

void TableData::leer() {
    if (!conn_.connected())
        conn_.connect();
    sqlite3 *db = conn_.handle();
    consulta_ = ConsultaFiltrada();
    interrumpida_ = false;
    Lectura lectura;
    // Read before the rows: a VACUUM in between then counts as one after the read.
    lectura.version = versionEsquema(db);
    QStringList columns;
    Sentencia holder = elegirClave(db, columns, lectura.reason);
    lectura.keyAlias = columnaDeLaClave(db, columns);
    lectura.fields = camposDe(db, holder.get());
    // The filters over the columns just learnt: their clauses go into the SELECT, their
    // values are bound.
    if (filtros_.filtra() || filtros_.orden != OrdenFiltro::Tabla) {
        std::vector<ColumnaFiltro> columnas;
        for (const FieldInfo &f : lectura.fields)
            columnas.push_back({f.name, f.declaredType});
        ConsultaFiltrada c = ConstruirFiltro(filtros_, columnas, keyName_);
        if (!c.valida()) {
            keyName_.clear();
            throw AppError(c.errores.begin()->first + QStringLiteral(": ") + c.errores.begin()->second);
        }
        if (!c.donde.isEmpty() || !c.orden.isEmpty()) {
            consulta_ = std::move(c);
            try {
                holder = prepararPrimera(db, selectSql());
                if (!EnlazarParametros(holder.get(), consulta_.parametros))
                    throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
            } catch (...) {
                keyName_.clear();
                consulta_ = ConsultaFiltrada();
                throw;
            }
        }
    }
    leerFilas(db, std::move(holder), lectura);
    if (!lectura.adoptada)
        adoptar(std::move(lectura));
}

namespace {

// SQLite's progress handler over a read: the data set's watcher once the read has run
// its first stretch, and after that as often; a true answer ends the step.
struct VigilanciaLectura {
    sqlite3 *db;
    const std::function<bool()> &mientras;
    int intervaloMs;
    bool &interrumpida;
    QElapsedTimer reloj;
    qint64 ultima = 0;

    VigilanciaLectura(sqlite3 *d, const std::function<bool()> &m, int ms, bool &i)
        : db(d), mientras(m), intervaloMs(ms), interrumpida(i) {
        if (!mientras)
            return;
        reloj.start();
        sqlite3_progress_handler(db, 1000, &VigilanciaLectura::alProgreso, this);
    }
    ~VigilanciaLectura() {
        if (mientras)
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    VigilanciaLectura(const VigilanciaLectura &) = delete;
    VigilanciaLectura &operator=(const VigilanciaLectura &) = delete;

    static int alProgreso(void *p) {
        auto *v = static_cast<VigilanciaLectura *>(p);
        if (v->interrumpida)
            return 1;
        const qint64 ahora = v->reloj.elapsed();
        if (ahora - v->ultima < v->intervaloMs)
            return 0;
        if (v->mientras())
            v->interrumpida = true;
        v->ultima = v->reloj.elapsed();
        return v->interrumpida ? 1 : 0;
    }
};

} // namespace

Sentencia TableData::elegirClave(sqlite3 *db, QStringList &columns, ReadOnlyReason &reason) {
    // First the table's own columns, to pick a name for the row key that no column
    // shadows; a real column called rowid would otherwise be read (and written) as the key.
    keyName_.clear();
    Sentencia holder = prepararPrimera(db, selectSql());
    for (int c = 0; c < sqlite3_column_count(holder.get()); ++c)
        columns.append(nombreDeColumna(holder.get(), c));
    reason = ReadOnlyReason::RowidShadowed;
    for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
            keyName_ = QLatin1String(candidate);
            reason = ReadOnlyReason::None;
            break;
        }
    }
    // A result holds at most SQLite's column limit: a table that has that many columns
    // leaves no room for the key, so its rows are shown but cannot be addressed.
    if (!keyName_.isEmpty() && columns.size() >= sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1)) {
        keyName_.clear();
        reason = ReadOnlyReason::NoRoomForKey;
    }
    if (!keyName_.isEmpty()) {
        sqlite3_stmt *raw = nullptr;
        const QByteArray sql = selectSql().toUtf8();
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
        Sentencia keyed(raw);
        if (rc == SQLITE_OK && keyed) {
            holder = std::move(keyed);
        } else {
            // The table has no rowid at all (WITHOUT ROWID): its rows can be shown but not
            // addressed, so they are read-only.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            if (!msg.startsWith(QLatin1String("no such column"))) {
                keyName_.clear();
                throw AppError(msg);
            }
            keyName_.clear();
            reason = ReadOnlyReason::WithoutRowid;
        }
    }
    return holder;
}

int TableData::columnaDeLaClave(sqlite3 *db, const QStringList &columns) const {
    // SQLite names a bare rowid after the INTEGER PRIMARY KEY column it stands for; that
    // column is the key itself, so changing it moves the row to a new key.
    int keyAlias = -1;
    if (!keyName_.isEmpty()) {
        sqlite3_stmt *raw = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT ") + keyName_ + QStringLiteral(" FROM ") +
                                NombreSQL(tableName_, EstiloNombre::Comillas))
                                   .toUtf8();
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
        const Sentencia probe(raw);
        if (rc == SQLITE_OK && probe) {
            // The column the key stands for; SQLite answers "rowid" when it stands for none.
            const QString name = nombreDeColumna(probe.get(), 0);
            const int c = columns.indexOf(name);
            if (c >= 0 && (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0 ||
                           esClaveEntera(db, tableName_, columns, name)))
                keyAlias = c;
        }
    }
    return keyAlias;
}

std::vector<FieldInfo> TableData::camposDe(sqlite3 *db, sqlite3_stmt *stmt) const {
    const int ncols = sqlite3_column_count(stmt);
    const int nfields = keyName_.isEmpty() ? ncols : ncols - 1;
    const QStringList generadas = columnasGeneradas(db, tableName_);
    std::vector<FieldInfo> fields;
    fields.reserve(size_t(nfields));
    for (int c = 0; c < nfields; ++c) {
        FieldInfo f = kindForDeclaredType(QString::fromUtf8(sqlite3_column_decltype(stmt, c)));
        f.name = nombreDeColumna(stmt, c);
        f.generated = generadas.contains(f.name, Qt::CaseInsensitive);
        fields.push_back(f);
    }
    return fields;
}

void TableData::leerFilas(sqlite3 *db, Sentencia primera, Lectura &lectura) {
    Sentencia holder = std::move(primera);
    sqlite3_stmt *stmt = holder.get();
    const std::vector<FieldInfo> fields = lectura.fields; // a copy: an early adoption takes lectura's
    const int nfields = int(fields.size());
    auto rows = std::make_unique<RowStore>(nfields);
    // Where rows and cut values go: the read's own until the data set takes them.
    RowStore *const destino = rows.get();
    std::vector<int> cols(size_t(nfields > 0 ? nfields : 1));
    for (int c = 0; c < nfields; ++c)
        cols[size_t(c)] = c;
    const int keyCol = keyName_.isEmpty() ? -1 : nfields;
    // Rows are read with SQLite's length limit lowered: a row holding a larger value stops
    // the statement before the value is loaded, that row is read with the value cut to its
    // start, and a new statement goes on after it. Rows without a key cannot have a value
    // read later, so they are read whole.
    std::map<std::pair<qint64, int>, qint64> parciales;
    auto *destinoParciales = &parciales;
    const bool porPartes = !keyName_.isEmpty() && textoEnUtf8(db);
    std::optional<Instantanea> instantanea;
    std::optional<LimiteLongitud> limite;
    if (porPartes) {
        instantanea.emplace(db);
        limite.emplace(db, kValorGrandeBytes);
    }
    int leidas = 0;
    int rc;
    // A read the window watches shows its rows as they are found: at the first turn that
    // finds some, the data set takes the rows so far (the views show them), and each later
    // turn adds what came since. The rows stay in the same store throughout.
    std::function<bool()> vigilar;
    if (mientrasLee)
        vigilar = [&]() -> bool {
            if (lectura.adoptada) {
                publicarHallazgos();
            } else if (destino->rowCount() > 0) {
                lectura.rows = std::move(rows);
                lectura.parciales = std::move(parciales);
                adoptar(std::move(lectura));
                lectura.adoptada = true;
                destinoParciales = &parciales_;
                publicadas_ = rows_->rowCount();
            }
            return mientrasLee();
        };
    // Whatever ends the read, the views hear of every row found.
    struct FinPublicacion {
        TableData &t;
        ~FinPublicacion() {
            t.publicarHallazgos();
            t.publicadas_ = -1;
        }
    } finPublicacion{*this};
    VigilanciaLectura vigilancia(db, vigilar, msAntesDeAtender, interrumpida_);
    try {
        for (;;) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                destino->appendStatementRow(stmt, cols.data(), keyCol);
                ++leidas;
            }
            if (rc != SQLITE_TOOBIG || !limite)
                break;
            holder.reset();
            FilaPorPartes fila;
            if (leerPorPartes(db, fields, clausulas(consulta_) + QStringLiteral(" LIMIT 1 OFFSET ?"), leidas, fila)) {
                destino->appendRow(fila.key, fila.cells.data());
                for (const auto &[f, bytes] : fila.parciales)
                    (*destinoParciales)[{fila.key, f}] = bytes;
                ++leidas;
            } else {
                // The row cannot be read in parts: it and the rest are read whole.
                limite->quitar();
                limite.reset();
            }
            if (maxRecords_ > 0 && leidas >= maxRecords_) {
                rc = SQLITE_DONE;
                break;
            }
            holder = prepararPrimera(db, selectDesde(leidas));
            stmt = holder.get();
            if (!EnlazarParametros(stmt, consulta_.parametros))
                throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        if (rc == SQLITE_INTERRUPT && interrumpida_)
            holder.reset(); // stopped by the watcher: the rows found so far are the read
        else
            terminarSentencia(db, holder, rc);
    } catch (...) {
        holder.reset(); // before the snapshot ends
        // Rows already shown keep their key: they stay, as after a stop.
        if (!lectura.adoptada)
            keyName_.clear();
        throw;
    }
    if (!lectura.adoptada) {
        lectura.rows = std::move(rows);
        lectura.parciales = std::move(parciales);
    }
}

void TableData::publicarHallazgos() {
    if (publicadas_ < 0 || !rows_ || rows_->rowCount() <= publicadas_)
        return;
    const int primera = publicadas_, ultima = rows_->rowCount() - 1;
    notify([&](TableDataListener *l) { l->rowsAppending(primera, ultima); });
    publicadas_ = ultima + 1;
    comprobarEstado();
    notify([](TableDataListener *l) { l->rowsAppended(); });
    fire(afterScroll); // " Records: 1/N" follows the count
}

void TableData::adoptar(Lectura &&lectura) {
    notify([](TableDataListener *l) { l->tableResetting(); });
    fields_ = std::move(lectura.fields);
    rows_ = std::move(lectura.rows);
    parciales_ = std::move(lectura.parciales);
    if (lectura.reason == ReadOnlyReason::None && conn_.readOnlyFile())
        lectura.reason = ReadOnlyReason::Database;
    readOnlyReason_ = lectura.reason;
    keyAlias_ = lectura.keyAlias;
    versionEsquema_ = lectura.version;
    state_ = State::Browsing;
    current_ = rows_->rowCount() > 0 ? 0 : -1;
    insertAt_ = -1;
    clearModified();
    buffer_.assign(fields_.size(), Cell::null());
    bufferBytes_.assign(fields_.size(), QByteArray());
    changed_.assign(fields_.size(), 0);
    comprobarEstado();
    notify([](TableDataListener *l) { l->tableReset(); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterOpen);
    if (current_ >= 0)
        fire(afterScroll);
}

void TableData::close() {
    if (!active())
        return;
    fire(beforeClose);
    notify([](TableDataListener *l) { l->tableResetting(); });
    state_ = State::Closed;
    rows_ = std::make_unique<RowStore>(0);
    fields_.clear();
    buffer_.clear();
    bufferBytes_.clear();
    changed_.clear();
    current_ = -1;
    insertAt_ = -1;
    clearModified();
    readOnlyReason_ = ReadOnlyReason::None;
    keyName_.clear();
    consulta_ = ConsultaFiltrada();
    interrumpida_ = false;
    keyAlias_ = -1;
    versionEsquema_ = -1;
    parciales_.clear();
    comprobarEstado();
    notify([](TableDataListener *l) { l->tableReset(); });
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterClose);
}

void TableData::refresh() {
    checkActive();
    if (editing())
        post();
    const bool byKey = !keyName_.isEmpty();
    const int row = current_;
    const qint64 key = row >= 0 ? keyAt(row) : 0;
    close();
    open();
    int target = -1;
    if (row >= 0) {
        if (byKey) {
            for (int r = 0; r < rows_->rowCount(); ++r)
                if (rows_->key(r) == key) { target = r; break; }
        } else if (row < rows_->rowCount()) {
            target = row;
        }
    }
    if (target >= 0)
        setCurrent(target);
    fire(afterRefresh);
}

void TableData::reload() {
    checkActive();
    const int row = current_;
    close();
    open();
    if (row >= 0 && rows_->rowCount() > 0)
        setCurrent(std::min(row, rows_->rowCount() - 1));
    fire(afterRefresh);
}

int TableData::recordCount() const {
    if (publicadas_ >= 0)
        return publicadas_;
    return rows_->rowCount() + (state_ == State::Inserting ? 1 : 0);
}

int TableData::storedRow(int row) const {
    if (state_ == State::Inserting) {
        if (row == insertAt_) return -1;
        if (row > insertAt_) return row - 1;
    }
    return row;
}

Cell TableData::cellAt(int row, int field) const {
    if (field < 0 || field >= fieldCount() || row < 0 || row >= recordCount())
        return Cell::null();
    if (editing() && row == current_)
        return buffer_[size_t(field)];
    return rows_->cell(storedRow(row), field);
}

void TableData::readRow(int row, Cell *cells) const {
    const int n = fieldCount();
    if (row < 0 || row >= recordCount()) {
        std::fill(cells, cells + n, Cell::null());
        return;
    }
    if (editing() && row == current_) {
        std::copy(buffer_.begin(), buffer_.end(), cells);
        return;
    }
    rows_->readRow(storedRow(row), cells);
}

qint64 TableData::keyAt(int row) const {
    if (row < 0 || row >= recordCount())
        return 0;
    const int sr = storedRow(row);
    return sr < 0 ? 0 : rows_->key(sr);
}

// ---------------------------------------------------------------------------------------
// Cursor

void TableData::setCurrent(int row) {
    if (row == current_)
        return;
    current_ = row;
    comprobarEstado();
    notify([](TableDataListener *l) { l->cursorChanged(); });
    fire(afterScroll);
}

void TableData::checkBrowseMode() {
    if (!editing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void TableData::moveTo(int row) {
    if (!active() || row < 0 || row >= recordCount() || row == current_)
        return;
    // Rows are numbered as the grid shows them; when the untouched new row is dropped
    // on the way, the rows after it move up by one.
    int target = row;
    if (state_ == State::Inserting && !modified_ && row > insertAt_)
        --target;
    checkBrowseMode();
    setCurrent(target);
}

void TableData::first() {
    if (!active() || recordCount() == 0)
        return;
    checkBrowseMode();
    setCurrent(recordCount() > 0 ? 0 : -1);
}

void TableData::last() {
    if (!active() || recordCount() == 0)
        return;
    checkBrowseMode();
    setCurrent(recordCount() - 1);
}

void TableData::next() {
    if (!active() || recordCount() == 0)
        return;
    if (current_ >= recordCount() - 1) {
        checkBrowseMode();
        return;
    }
    moveTo(current_ + 1);
}

void TableData::prior() {
    if (!active() || recordCount() == 0)
        return;
    if (current_ <= 0) {
        checkBrowseMode();
        return;
    }
    moveTo(current_ - 1);
}
