// The rows of one table, read into memory and edited in place: the data set behind the
// Table Data grid.
//
// Opening reads every column of the table plus its row key with one SELECT (optionally
// limited), keeps the rows in a RowStore and gives every column a kind from its declared
// type. A cursor walks the rows; the current row can be edited, a new row inserted, and
// each change is written at once by one statement with bound values. A post writes only
// the values the user set: an UPDATE sets just those columns (so a change made since the
// rows were read, by a trigger, the SQL panel or another program, is never put back), an
// INSERT names just those columns (so column defaults apply to the rest, and an INTEGER
// PRIMARY KEY left empty gets its id from SQLite). The posted row is then read back, so
// the grid shows what the table holds. Typed values go to SQLite as text so the column's
// affinity decides how they are stored. Generated columns are shown and never written.
// A failing statement throws AppError with SQLite's message and leaves the rows in
// memory and the state as they were.
//
// Rows are addressed by whichever of rowid, _rowid_ and oid the table does not use as a
// column name, so a real column called rowid never redirects an edit to another row.
// A WITHOUT ROWID table, one that shadows all three names, or one with as many columns as
// SQLite allows in a result (so the key cannot be read beside them) opens read-only.
//
// A rowid is a row's lasting identity only when it is the table's INTEGER PRIMARY KEY:
// in any other table a VACUUM (the program's, or another program's) numbers the rows
// anew, and a key read before it names another row afterwards. So in such a table a
// write also requires the row to hold the values the rows were read with: a delete every
// value (`camposIdentidad`), an edit the values of the columns it changes — or every
// value, once the schema version differs from the one at the read (VACUUM and rebuilds
// change it, so the key itself may be stale). A write that finds no such row changes
// nothing and throws FilaNoEscrita, as does one whose row another program deleted.
#pragma once

#include "data/AppError.h"
#include "data/FiltroTabla.h"
#include "data/HistorialEdicion.h"

#include "data/RowStore.h"
#include "data/SqliteConnection.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class LecturaValor;
struct FinalizarSentencia; // data/SqliteQuery.h
using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

// What a column holds, from its declared type; decides display, editing and conversion.
enum class FieldKind {
    Text, WideText, LongText, Integer, Float, Currency, Boolean,
    Date, Time, DateTime, Timestamp, Blob, Graphic
};

struct FieldInfo {
    QString name;
    QString declaredType;
    FieldKind kind = FieldKind::Text;
    // Characters the user may type (0: no limit). Stored values are never cut to it.
    int typingLimit = 0;
    // A generated column (GENERATED ALWAYS AS …): shown, never typed into or written.
    bool generated = false;
};

// The kind and typing limit for a declared type (compared in lower case; with "(" and
// ")" only the part before "(" counts and the number inside is the length).
FieldInfo kindForDeclaredType(const QString &declaredType);

// Kinds that are text on screen and in the database.
bool isTextKind(FieldKind k);
// Kinds the grid never edits (shown as a symbol).
bool isBinaryKind(FieldKind k);
bool isNumberKind(FieldKind k);
bool isDateKind(FieldKind k); // date, time, date-time, timestamp

// Readers of stored values for a kind. An invalid result means the value is NULL or does
// not read as the kind; the caller then shows the stored text as it is.
//   Date-times are read by position: yyyy?mm?dd[?hh?nn[?ss[?zzz]]].
QDateTime readDateTime(const Cell &c);
QDate readDate(const Cell &c);
QTime readTime(const Cell &c); // hh:nn[:ss[.zzz]], or the time part of a date-time
// 0 when NULL; `ok` false when the value does not read as a number.
double readNumber(const Cell &c, bool *ok);
qint64 readInteger(const Cell &c, bool *ok);
// "True"/"False" in any case, or a number (0 is false); `ok` false otherwise.
bool readBoolean(const Cell &c, bool *ok);

// A stored value read as a kind, as TableData::typedValue gives it.
QVariant typedValueOf(const Cell &c, FieldKind kind);

// The text a typed value is written as.
QString dateText(const QDate &d);         // yyyy-mm-dd
QString timeText(const QTime &t);         // hh:nn:ss, with .zzz when there are milliseconds
QString dateTimeText(const QDateTime &d); // yyyy-mm-dd hh:nn:ss.zzz
QString numberText(double v);             // "." decimals, shortest exact form

// A post or delete that changed no row because the row is not there as the grid read it:
// another program deleted it, or changed it (in a table whose row key can be renumbered,
// see above). Nothing was written; the row keeps its state and the user's values.
class FilaNoEscrita : public AppError {
public:
    enum class Motivo {
        Borrada,  // no row has the key any more
        Cambiada, // a row has the key, but not the values the grid read
    };
    explicit FilaNoEscrita(Motivo motivo);
    Motivo motivo() const { return motivo_; }

private:
    Motivo motivo_;
};
// "The row is no longer in the table: …", what FilaNoEscrita says.
QString MensajeFilaNoEscrita();

// Hooks for views over the data set (grid models, navigators). Each structural change
// comes as a before/after pair so item models can bracket it.
class TableDataListener {
public:
    virtual ~TableDataListener() = default;
    virtual void tableResetting() {}  // open, close
    virtual void tableReset() {}
    virtual void rowInserting(int) {} // a new row appears at this position
    virtual void rowInserted(int) {}
    virtual void rowRemoving(int) {}
    virtual void rowRemoved(int) {}
    virtual void rowChanged(int) {}   // values shown for this row changed
    // Rows found by a read that is still going on, added at the end (first..last).
    virtual void rowsAppending(int, int) {}
    virtual void rowsAppended() {}
    virtual void cursorChanged() {}   // the current row or the state changed
    virtual void dataSetDestroyed() {} // the data set is going away: forget it
};

class TableData : public DataSetBase {
public:
    enum class State { Closed, Browsing, Editing, Inserting };
    // Database: the file is open read-only (or SQLite could open it for reading only);
    // the rows keep their key, they are only not written.
    enum class ReadOnlyReason { None, WithoutRowid, RowidShadowed, NoRoomForKey, Database };

    explicit TableData(SqliteConnection &conn);
    ~TableData() override;
    TableData(const TableData &) = delete;
    TableData &operator=(const TableData &) = delete;

    void setTableName(const QString &name) { tableName_ = name; }
    const QString &tableName() const { return tableName_; }
    // At most this many rows are read; 0 reads them all.
    void setMaxRecords(int n) { maxRecords_ = n < 0 ? 0 : n; }
    int maxRecords() const { return maxRecords_; }

    // The filters and sort the rows are read with (the grid's filter row); they apply from
    // the next read. A filter that cannot be read makes that read throw its reason.
    void setFiltros(const FiltrosTabla &f) { filtros_ = f; }
    const FiltrosTabla &filtros() const { return filtros_; }

    // Reads the rows; the first becomes current. Does nothing when already open.
    void open();
    // Reads the rows again, with the filters as now set, without closing first: the views
    // keep the old rows and their columns until the new rows are in, and a failing read
    // leaves the old rows as they were. A changed row is posted first (an unchanged one
    // dropped), as before any move.
    void releer();
    // Called while a read steps, once it has run `msAntesDeAtender` ms and then as often:
    // the window handles its events there. Returning true ends the read, which keeps the
    // rows found so far (lecturaInterrumpida()).
    std::function<bool()> mientrasLee;
    int msAntesDeAtender = 25;
    // True when the last read was ended by mientrasLee before its last row.
    bool lecturaInterrumpida() const { return interrumpida_; }
    void close() override;
    // Posts a change being made, reopens and returns to the same row (the first when it
    // is gone).
    void refresh();
    // Reads the rows again after a command that may have numbered them anew (a VACUUM):
    // a change being made is dropped (post it first), and the cursor stays at the same
    // position, since the old key may now name another row.
    void reload();
    bool active() const { return state_ != State::Closed; }
    State state() const { return state_; }
    bool editing() const { return state_ == State::Editing || state_ == State::Inserting; }
    bool readOnly() const { return readOnlyReason_ != ReadOnlyReason::None; }
    ReadOnlyReason readOnlyReason() const { return readOnlyReason_; }
    // A short notice for a status bar when the rows are read-only, else empty.
    QString readOnlyNotice() const;
    // The name the rows are addressed by (rowid, _rowid_ or oid), empty when none.
    const QString &keyName() const { return keyName_; }
    // The SELECT that read the open rows (while closed: the one without the key, which
    // open() runs first to learn the table's column names), with the filters' WHERE and
    // ORDER BY; their values are parameters (consultaFiltrada().parametros).
    QString selectSql() const;
    const ConsultaFiltrada &consultaFiltrada() const { return consulta_; }

    // Rows, counting a new row being inserted at its place.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const { return current_; }              // 0-based, -1 when none
    int recNo() const { return current_ < 0 ? 0 : current_ + 1; } // 1-based, 0 when none
    // Moving posts a changed row and cancels an unchanged one first (see checkBrowseMode).
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    int fieldCount() const { return int(fields_.size()); }
    const FieldInfo &field(int i) const { return fields_.at(size_t(i)); }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // letter case ignored; -1 when absent

    // A value as the grid shows it: the edit buffer for the row being edited or inserted,
    // the stored value for the others.
    Cell cellAt(int row, int field) const;
    Cell value(int field) const { return cellAt(current_, field); }
    // Every value of a row as cellAt gives them, in one pass over the stored row:
    // cells[0..fieldCount()-1] are overwritten (all NULL for a row out of range). Readers
    // of whole rows use this; cellAt over a wide row costs columns² steps.
    void readRow(int row, Cell *cells) const;
    // The row key (the new row being inserted has none yet: 0).
    qint64 keyAt(int row) const;
    // True when the rows hold only the start of this value: a text or BLOB over 1 MiB is
    // not read with its table (cellAt gives its first 64 KiB). Such a value is read whole
    // only by leerValor, for a window that shows it; an edit never writes the start back,
    // since a post writes only the values the user set.
    bool esParcial(int row, int field) const;
    // Bytes of the whole value as stored (for a partial value more than cellAt holds).
    qint64 tamanoValor(int row, int field) const;
    // A reader of the whole stored value of a text or BLOB cell of a stored row; throws
    // AppError when it cannot be opened.
    std::unique_ptr<LecturaValor> leerValor(int row, int field) const;
    // The value read as its column's kind (QDate, QTime, QDateTime, double, qint64, bool,
    // QString, QByteArray); invalid when NULL or when it does not read as the kind.
    QVariant typedValue(int row, int field) const;

    // State changes.
    void edit();   // on an empty data set this appends, as data sets always have
    void insert(); // a new row before the current one
    void append(); // a new row after the last one
    // Writes what the user set in the row being edited or inserted. An edit is written
    // only while the columns it changes still hold what the rows were read with (else
    // FilaNoEscrita::Cambiada); `sobrescribir` writes it over another program's change
    // (the user chose Overwrite).
    void post(bool sobrescribir = false);
    void cancel();
    // Deletes the current row while it still holds what was read (else FilaNoEscrita);
    // `sobrescribir` deletes it whatever another program changed in it.
    void deleteRow(bool sobrescribir = false);
    // Posts the row being edited or inserted when a value of it was changed, cancels it
    // otherwise.
    void checkBrowseMode();
    // True once a value of the row being edited or inserted was set.
    bool modified() const { return modified_; }
    // True once the user set this value of the row being edited or inserted; only such
    // values are written by a post.
    bool fieldModified(int field) const;
    // The fields whose stored values a delete of `row` must still find beside the row key
    // (an edit: those of them it changes, unless the schema version moved since the read):
    // none when the key is the table's INTEGER PRIMARY KEY, else every field the rows
    // hold whole (a value held only as its start cannot be compared).
    std::vector<int> camposIdentidad(int row) const;

    // ---- Undo and Redo of posted changes ----
    // Each successful post, insert and delete leaves a step in the table's history (one
    // per table; a schema change since the last step clears them all). Undo and Redo run
    // the step's statement (data/HistorialEdicion.h), which writes nothing unless the row
    // still holds what the step left (PasoRechazado otherwise); the rows are then read
    // again and the cursor goes to the row the step changed. A change being made is
    // dropped first.
    bool puedeDeshacer() const;
    bool puedeRehacer() const;
    void deshacer();
    void rehacer();
    // A rename, an empty or a drop of the table; closing the database.
    void olvidarHistorial(const QString &tabla);
    void olvidarHistoriales();
    // False when the row holds more than one step may keep: its delete cannot be undone.
    bool cabeEnDeshacer(int row) const;

    // Setting a value of the current row (editing or inserting only). Text is converted
    // for the column's kind; text that does not fit throws AppError naming the value and
    // the column, and the row stays unchanged. Empty text sets NULL, except in text
    // columns where it is the empty text.
    void setFieldText(int field, const QString &text);
    // QDate, QTime, QDateTime, bool, numbers, QString (as setFieldText), QByteArray (a
    // BLOB), or an invalid QVariant for NULL.
    void setFieldValue(int field, const QVariant &value);
    void setFieldNull(int field);
    void setFieldBlob(int field, const QByteArray &bytes);

    // Events, named after the handlers that hang on them.
    std::function<void()> afterOpen;
    std::function<void()> afterScroll;
    std::function<void()> beforeInsert;
    std::function<void()> afterInsert;
    std::function<void()> beforeEdit;
    std::function<void()> afterEdit;
    std::function<void()> beforeDelete;
    std::function<void()> afterDelete;
    std::function<void()> beforeCancel;
    std::function<void()> afterCancel;
    std::function<void()> afterPost;
    std::function<void()> afterRefresh;
    std::function<void()> beforeClose;
    std::function<void()> afterClose;

    void addListener(TableDataListener *l);
    void removeListener(TableDataListener *l);

    const RowStore &rows() const { return *rows_; }

private:
    // The steps of open(), in order, filling a Lectura that becomes the data set's at the
    // end (a failing step leaves the data set closed as it was).
    struct Lectura;
    // Everything open() does once the data set is known to be closed (or is read again).
    void leer();
    // The table's columns, the row key's name (keyName_, empty when the rows cannot be
    // addressed, with `reason` saying why) and the SELECT that reads them.
    Sentencia elegirClave(sqlite3 *db, QStringList &columns, ReadOnlyReason &reason);
    // The INTEGER PRIMARY KEY column the row key stands for, -1 when none.
    int columnaDeLaClave(sqlite3 *db, const QStringList &columns) const;
    // The fields of the SELECT's columns (the key left out), their kinds from the
    // declared types, and which are generated.
    std::vector<FieldInfo> camposDe(sqlite3 *db, sqlite3_stmt *stmt) const;
    // Every row (up to maxRecords_), large values cut to their start.
    void leerFilas(sqlite3 *db, Sentencia primera, Lectura &lectura);
    // The rows read become the data set's, the first current, and the views hear of it.
    void adoptar(Lectura &&lectura);
    // The rows a watched read has found since the views last heard: told to them as added.
    void publicarHallazgos();
    // Asserts what holds between any two operations (builds with assertions only).
    void comprobarEstado() const;
    // Undo and Redo (TableDataDeshacer.cpp): the current table's history, cleared first when
    // the schema changed; null while closed or read-only.
    HistorialEdicion *historial() const;
    PasoEdicion pasoNuevo(PasoEdicion::Tipo tipo) const;
    qint64 bytesFila(int row) const;
    // A stored value whole (read through LecturaValor when the rows hold its start); false
    // when it is too large for a step or cannot be read.
    bool guardarValor(int row, int field, const Cell &c, ValorGuardado &out) const;
    // Every written column of a stored row, whole, as a step's state; false when it does not fit.
    bool guardarFila(int row, PasoEdicion &p, EstadoFila &estado) const;
    // An edit's step once the row was read back at `clave`: the changed columns' new
    // values (the user's own where the row holds only a start) and, where the key does not
    // last, the row's other values.
    void completarPasoEdicion(PasoEdicion &paso, qint64 clave, const std::vector<Cell> &cells,
                              const std::vector<std::pair<int, qint64>> &parciales) const;
    // An insert's step from the row read back; none when a value cannot be kept whole.
    std::optional<PasoEdicion> pasoInsercion(qint64 clave, const std::vector<Cell> &cells,
                                             const std::vector<std::pair<int, qint64>> &parciales) const;
    // After a successful write: the step it leaves, or none when it could not be kept.
    void anotarPaso(std::optional<PasoEdicion> paso);
    qint64 tomarPaso(bool deshacer);

    void checkActive() const;
    void checkWritable() const;
    void checkEditing() const;
    void beginNewRow(int at);
    void loadBuffer(int storedRow);
    void setBufferCell(int field, const Cell &c);
    void setBufferText(int field, const QString &text);
    void markModified(int field);
    void clearModified();
    void checkChangeable(int field) const;
    // Runs one write with `valores` bound in order; returns the rows it changed.
    int runWrite(const QString &sql, const std::vector<Cell> &valores);
    // " AND (…) IS (?, …)" over `campos` with their stored values of `row` appended to
    // `valores`; empty for no fields.
    QString condicionIdentidad(int row, const std::vector<int> &campos, std::vector<Cell> &valores,
                               std::vector<Cell> &fila) const;
    // Why a write by `key` changed no row: throws FilaNoEscrita, or AppError(`ignorada`)
    // when the row is there as it was read (a trigger or a conflict rule ignored it).
    [[noreturn]] void sinCambios(qint64 key, const QString &condicion, const std::vector<Cell> &identidad,
                                 const QString &ignorada);
    std::vector<int> changedFields() const;
    // After a post: the row as the table now holds it (defaults, generated values, what
    // triggers did), or the posted values when it cannot be read back.
    // `parciales` gets the fields the row holds only the start of (field, whole size).
    std::vector<Cell> readBack(qint64 key, std::vector<QByteArray> &bytes, std::vector<std::pair<int, qint64>> &parciales);
    int storedRow(int row) const; // -1 for the new row
    struct FilaPorPartes;
    // The SELECT that goes on reading the rows after the first `offset`.
    QString selectDesde(int offset) const;
    QString sqlSondeo(const std::vector<FieldInfo> &fields, const QString &donde) const;
    // Reads the row `donde` (a clause whose last parameter is bound to `valor`, any before
    // it to the filters' values) selects with each value over the length limit cut to
    // its start. False when the row has no such
    // value or cannot be read this way; the caller then reads it whole.
    bool leerPorPartes(sqlite3 *db, const std::vector<FieldInfo> &fields, const QString &donde, qint64 valor,
                       FilaPorPartes &fila) const;
    void olvidarParciales(qint64 key);
    void setCurrent(int row);
    void resetCursorState();
    template <class F> void notify(F f);
    static void fire(const std::function<void()> &f) { if (f) f(); }

    SqliteConnection &conn_;
    QString tableName_;
    int maxRecords_ = 0;
    FiltrosTabla filtros_;
    ConsultaFiltrada consulta_; // the clauses of the read, built over its columns
    bool interrumpida_ = false;
    // During a watched read whose first rows are already shown: how many the views have
    // been told of (the rest are still arriving); -1 otherwise.
    int publicadas_ = -1;
    State state_ = State::Closed;
    ReadOnlyReason readOnlyReason_ = ReadOnlyReason::None;
    QString keyName_;
    int keyAlias_ = -1; // the INTEGER PRIMARY KEY column that is the row key, if any
    // PRAGMA schema_version when the rows were read (-1: unknown): VACUUM changes it.
    qint64 versionEsquema_ = -1;
    // Values the rows hold only the start of, by row key and field: their whole size.
    std::map<std::pair<qint64, int>, qint64> parciales_;
    std::vector<FieldInfo> fields_;
    std::unique_ptr<RowStore> rows_;
    int current_ = -1;
    int insertAt_ = -1; // position of the new row while inserting
    // Edit buffer of the current row: the cells and the bytes they point into.
    std::vector<Cell> buffer_;
    std::vector<QByteArray> bufferBytes_;
    bool modified_ = false;
    std::vector<char> changed_; // per field: set by the user since the edit began
    std::vector<TableDataListener *> listeners_;
    std::unique_ptr<HistorialesEdicion> historiales_;
    mutable qint64 versionHistoriales_ = -1;
    mutable quint64 sesionHistoriales_ = 0;
};
