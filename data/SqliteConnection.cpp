// Opening and closing the database file, and the metadata reads of the connection.
#include "data/SqliteConnection.h"

#include "data/AperturaSoloLectura.h"
#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/FiltroTabla.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteQuery.h"
#include "data/TramosSQL.h"

#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString MensajeArchivoReemplazado() {
    return QStringLiteral("The database file was replaced or moved on disk after it was opened. "
                          "Close it and open it again; nothing was written.");
}

namespace {

// Device and inode of the file a path names now; false when it names none.
bool identidadDe(const QByteArray &path, quint64 *dispositivo, quint64 *inodo) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    *dispositivo = quint64(st.st_dev);
    *inodo = quint64(st.st_ino);
    return true;
#else
    // Windows does not let another program rename over a file SQLite holds open.
    Q_UNUSED(path);
    *dispositivo = *inodo = 0;
    return false;
#endif
}

// The first word of a statement's text, upper-cased; comments and blanks before it skipped.
QString primeraPalabra(const QString &sql) {
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        int fin = i;
        const Tramo t = tramoEn(sql, i, &fin);
        if (t == Tramo::ComentarioLinea || t == Tramo::ComentarioBloque) {
            i = fin;
        } else if (t == Tramo::Ninguno && sql.at(i).isSpace()) {
            ++i;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_')))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

} // namespace

SqliteConnection::SqliteConnection() : registro_(std::make_unique<RegistroSentencias>()) {}

SqliteConnection::~SqliteConnection() {
    // Hooks belong to an owner that may already be half gone; close quietly.
    afterConnect = nullptr;
    beforeDisconnect = nullptr;
    afterDisconnect = nullptr;
    disconnect();
}

void SqliteConnection::setDatabase(const QString &name) {
    QString n = name.trimmed();
    if (!n.isEmpty() && QFileInfo(n).suffix().isEmpty())
        n += defaultExt;
    database_ = n;
}

QString SqliteConnection::databasePath() const {
    if (database_.contains(QLatin1Char('/')) || database_.contains(QDir::separator()))
        return database_;
    return QDir::current().absoluteFilePath(database_);
}

void SqliteConnection::connect() {
    if (connected())
        return;
    const QString path = databasePath();
    // A read-only open never creates the file either.
    if ((mustExist || readOnly) && !QFileInfo::exists(path))
        throw AppError(QStringLiteral("Database ") + path + QStringLiteral(" does not exist"));
    version_ = QString::fromLatin1(sqlite3_libversion());

    sqlite3 *h = nullptr;
    // One thread uses the connection, so it needs no mutex around every call (reading a
    // million rows makes tens of millions of them).
    int rc;
    AperturaSoloLectura apertura;
    if (readOnly) {
        apertura = ElegirAperturaSoloLectura(LeerEstadoArchivoBase(path));
        if (!apertura.rechazo.isEmpty())
            throw AppError(apertura.rechazo);
        const QString uri = UriSoloLectura(QFileInfo(path).absoluteFilePath(), apertura);
        rc = sqlite3_open_v2(uri.toUtf8().constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    } else {
        rc = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    }
    if (h == nullptr)
        throw AppError(QStringLiteral("out of memory"));
    // A short write by another program then delays a statement instead of failing it.
    sqlite3_busy_timeout(h, busyTimeout);
    if (rc == SQLITE_OK && readOnly) {
        // SQLite reads the file at the first statement. A -journal of an unfinished
        // transaction, which it would have to roll back, makes that read fail with a
        // bare "attempt to write a readonly database": say what it means. Any other
        // failure is left to the checks and reads the open goes on with.
        sqlite3_extended_result_codes(h, 1);
        const int lectura = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_extended_result_codes(h, 0);
        if (lectura == SQLITE_READONLY_ROLLBACK) {
            sqlite3_close_v2(h);
            throw AppError(QStringLiteral("The database's -journal file holds a transaction that was not finished; "
                                          "reading the file needs it rolled back, which a read-only open does not do."));
        }
    }
    if (rc != SQLITE_OK) {
        // A handle that cannot reach its file is no session; say so now rather than
        // failing on the first read.
        QString msg = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_close_v2(h);
        throw AppError(msg);
    }
    // The Table Data filters' /re/ form, and REGEXP in the user's own SQL.
    RegistrarRegexp(h);
    db_ = h;
    ++sesion_;
    // Taken right after the open, so a write can later tell whether the path still names
    // this file. A database with no file of its own (in memory, temporary) has nothing
    // to compare.
    const char *archivo = sqlite3_db_filename(h, "main");
    archivo_ = archivo ? QByteArray(archivo) : QByteArray();
    conIdentidad_ = !archivo_.isEmpty() && identidadDe(archivo_, &dispositivo_, &inodo_);
    immutable_ = apertura.inmutable;
    abiertaSoloLectura_ = readOnly;
    try {
        if (afterConnect)
            afterConnect();
    } catch (...) {
        disconnect();
        throw;
    }
}

void SqliteConnection::disconnect() {
    if (!connected())
        return;
    if (beforeDisconnect)
        beforeDisconnect();
    for (DataSetBase *ds : std::vector<DataSetBase *>(dataSets_))
        ds->close();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    archivo_.clear();
    conIdentidad_ = false;
    if (afterDisconnect)
        afterDisconnect();
}

void SqliteConnection::comprobarArchivo() const {
    if (!db_ || !conIdentidad_)
        return;
    quint64 dispositivo = 0, inodo = 0;
    if (!identidadDe(archivo_, &dispositivo, &inodo) || dispositivo != dispositivo_ || inodo != inodo_)
        throw AppError(MensajeArchivoReemplazado());
}

void SqliteConnection::comprobarAntesDeEjecutar(sqlite3_stmt *stmt) const {
    if (!db_ || !conIdentidad_ || stmt == nullptr)
        return;
    if (!sqlite3_stmt_readonly(stmt)) {
        comprobarArchivo();
        return;
    }
    // SQLite counts the end of a transaction as read-only, yet it is what writes the
    // transaction's changes to the file. ROLLBACK passes: it must stay possible.
    if (sqlite3_get_autocommit(db_) == 0) {
        const QString palabra = primeraPalabra(QString::fromUtf8(sqlite3_sql(stmt)));
        if (palabra == QLatin1String("COMMIT") || palabra == QLatin1String("END") ||
            palabra == QLatin1String("RELEASE"))
            comprobarArchivo();
    }
}

bool SqliteConnection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

bool SqliteConnection::readOnlyFile() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

qint64 SqliteConnection::lastInsertRowid() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

QString SqliteConnection::errorMessage() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
}

void SqliteConnection::registerDataSet(DataSetBase *ds) { dataSets_.push_back(ds); }

void SqliteConnection::antesDeEscribir() {
    for (DataSetBase *ds : std::vector<DataSetBase *>(dataSets_))
        ds->antesDeEscribir();
}

void SqliteConnection::terminarLecturas(const DataSetBase *salvo) {
    // A copy, as a read's end may change the list; on the stack, as a script asks before
    // every statement that writes.
    const QVarLengthArray<DataSetBase *, 16> copia(dataSets_.begin(), dataSets_.end());
    for (DataSetBase *ds : copia)
        if (ds != salvo)
            ds->terminarLectura();
}

void SqliteConnection::unregisterDataSet(DataSetBase *ds) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

QStringList SqliteConnection::tableNames() {
    if (!connected())
        connect();
    char **result = nullptr;
    int rows = 0, cols = 0;
    char *err = nullptr;
    // A single-quoted literal: builds that follow SQLite's advice reject "table" as a string.
    int rc = sqlite3_get_table(db_, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
                               &result, &rows, &cols, &err);
    // Released on every path, an error while copying the names out included.
    const std::unique_ptr<char *, void (*)(char **)> tabla(result, sqlite3_free_table);
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : errorMessage();
        sqlite3_free(err);
        throw AppError(msg);
    }
    QStringList names;
    names.reserve(rows);
    for (int r = 1; r <= rows; ++r) // row 0 holds the column names
        names.append(QString::fromUtf8(result[r * cols]));
    return names;
}

QString SqliteConnection::tableInfoSql(const QString &table) {
    return QStringLiteral("PRAGMA table_info(") + NombreSQL(table, EstiloNombre::Comillas) + QStringLiteral(");");
}

QString SqliteConnection::indexListSql(const QString &table) {
    return QStringLiteral("PRAGMA  index_list(") + NombreSQL(table, EstiloNombre::Comillas) + QStringLiteral(");");
}

namespace {
int enteroOCero(const Cell &c) {
    if (c.type == CellType::Integer)
        return int(c.integer);
    bool ok = false;
    int v = c.toString().trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

QVector<ColumnInfo> SqliteConnection::tableInfo(const QString &table) {
    if (!connected())
        connect();
    SqliteQuery q(*this);
    q.setSQL(tableInfoSql(table));
    q.open();
    QVector<ColumnInfo> out;
    const int cCid = q.fieldIndex(QStringLiteral("cid"));
    const int cName = q.fieldIndex(QStringLiteral("name"));
    const int cType = q.fieldIndex(QStringLiteral("type"));
    const int cNotNull = q.fieldIndex(QStringLiteral("notnull"));
    const int cDflt = q.fieldIndex(QStringLiteral("dflt_value"));
    const int cPk = q.fieldIndex(QStringLiteral("pk"));
    for (int r = 0; r < q.recordCount(); ++r) {
        ColumnInfo ci;
        ci.cid = enteroOCero(q.cellAt(r, cCid));
        ci.name = q.cellAt(r, cName).toString();
        ci.type = q.cellAt(r, cType).toString();
        ci.notnull = enteroOCero(q.cellAt(r, cNotNull));
        ci.dfltValue = q.cellAt(r, cDflt).toString();
        ci.pk = enteroOCero(q.cellAt(r, cPk));
        out.append(ci);
    }
    return out;
}

QStringList SqliteConnection::indexNames(const QString &table) {
    if (!connected())
        connect();
    SqliteQuery q(*this);
    q.setSQL(indexListSql(table));
    q.open();
    QStringList names;
    const int cName = q.fieldIndex(QStringLiteral("name"));
    for (int r = 0; r < q.recordCount(); ++r)
        names.prepend(q.cellAt(r, cName).toString());
    return names;
}

qint64 SqliteConnection::integerPragma(const QString &name) {
    if (!connected())
        connect();
    SqliteQuery q(*this);
    q.setSQL(QStringLiteral("PRAGMA ") + name);
    q.open();
    if (q.recordCount() == 0 || q.fieldCount() == 0)
        return 0;
    Cell c = q.cellAt(0, 0);
    if (c.type == CellType::Integer)
        return c.integer;
    bool ok = false;
    qint64 v = c.toString().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}
