// The connection to the one open database file, and what the program asks of it.
//
// A connection holds the database name as the user gave it, resolves it to a path,
// opens the file through the SQLite C library and runs the hooks the main window hangs
// on its connect and disconnect. Every data set (query, table data) registers itself
// here, so that a disconnect closes them all before the handle goes away.
//
// Besides opening and closing it answers the metadata questions other parts rely on:
// the table names, a table's column records, its index names and integer pragmas.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class RegistroSentencias;

// What a write refused because the database file was replaced on disk reports.
QString MensajeArchivoReemplazado();

// Implemented by every data set bound to a connection, so the connection can close it.
class DataSetBase {
public:
    virtual ~DataSetBase() = default;
    virtual void close() = 0;
    // A read of rows still going ends here (the rows read stay): another data set is
    // about to change the database, which SQLite may refuse while the read is open.
    virtual void terminarLectura() {}
    // A statement is about to change the database (a row of the grid posted, say).
    virtual void antesDeEscribir() {}
};

// One row of PRAGMA table_info.
struct ColumnInfo {
    int cid = 0;
    QString name;
    QString type;
    int notnull = 0;
    QString dfltValue; // NULL gives the empty text
    int pk = 0;
};

class SqliteConnection {
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Appended to a database name that has no extension.
    QString defaultExt = QStringLiteral(".db");
    // When on, connect() fails for a file that does not exist instead of creating it.
    bool mustExist = true;
    // When on, connect() opens the file read-only so that nothing in it or beside it
    // changes (see data/AperturaSoloLectura.h); applies from the next connect. While the
    // database is open read-only, this way or because SQLite could open the file for
    // reading only, every statement a query prepares that would write is refused with
    // MensajeSoloLectura() before it runs.
    bool readOnly = false;
    // How long a statement waits for a lock another program holds before it fails with
    // "database is locked", in milliseconds; applies from the next connect.
    int busyTimeout = 5000;

    // Sets the database name: trimmed, with defaultExt appended when it has no extension.
    void setDatabase(const QString &name);
    QString database() const { return database_; }
    // The name resolved for opening: as it stands when it holds a path separator,
    // otherwise in the working directory.
    QString databasePath() const;

    // The connect sequence: existence check, open, after-connect hook. A failure throws
    // AppError; when the after-connect hook throws, the connection is closed again.
    void connect();
    // The disconnect sequence; nothing happens when not connected.
    void disconnect();
    bool connected() const { return db_ != nullptr; }

    // Hooks the owner fills; each runs inside connect()/disconnect().
    std::function<void()> afterConnect;
    std::function<void()> beforeDisconnect;
    std::function<void()> afterDisconnect;
    // The log the statements run on this connection for the user report to (the
    // window's Statement Log).
    RegistroSentencias &registro() const { return *registro_; }
    // Counts the opens: what was learnt about one session (an edit history) is not taken
    // for the next, whichever file it opens.
    quint64 sesion() const { return sesion_; }

    QString versionText() const { return version_; }
    // Refuses a write when the database path no longer names the file this connection
    // opened (another program renamed a new file over it, moved or deleted it): the
    // write would land in the old file, or worse, in the new file's -wal, where it
    // corrupts the new file. Throws AppError(MensajeArchivoReemplazado()). One stat.
    void comprobarArchivo() const;
    // The same check for a prepared statement about to run, made for every statement
    // that writes and for the end of a transaction the user began (COMMIT, END,
    // RELEASE), which writes what the transaction changed. Reads pass unchecked.
    void comprobarAntesDeEjecutar(sqlite3_stmt *stmt) const;
    // True while a transaction the user began is open (SQLite is out of autocommit mode):
    // closing the connection now would roll it back.
    bool inTransaction() const;
    // True when SQLite could open the file for reading only (a read-only open included).
    bool readOnlyFile() const;
    // True while the database is open read-only as immutable: no locks, and a change
    // another program makes is not seen.
    bool immutable() const { return db_ && immutable_; }
    // True while the database is open through `readOnly`.
    bool openedReadOnly() const { return db_ && abiertaSoloLectura_; }
    // The refusal of a write while the database is open read-only.
    static QString MensajeSoloLectura() { return QStringLiteral("The database is open read-only."); }
    sqlite3 *handle() const { return db_; }
    qint64 lastInsertRowid() const;
    QString errorMessage() const;

    // Data sets register at construction and are closed, in order, on disconnect.
    // Ends the reads still going of every data set but `salvo` (see DataSetBase).
    void terminarLecturas(const DataSetBase *salvo);
    // Tells every data set a change is about to be written (DataSetBase::antesDeEscribir).
    void antesDeEscribir();
    void registerDataSet(DataSetBase *ds);
    void unregisterDataSet(DataSetBase *ds);

    // "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name" through the
    // one-call table query. Throws AppError on a database error.
    QStringList tableNames();
    // PRAGMA table_info of a table (connecting first when closed).
    QVector<ColumnInfo> tableInfo(const QString &table);
    // PRAGMA index_list of a table: the index names in the reverse of the pragma's order.
    QStringList indexNames(const QString &table);
    // "PRAGMA " + name: first column of the first row as an integer, 0 when not a number.
    qint64 integerPragma(const QString &name);

    // The statement texts the needs above send; names are double-quoted with any
    // double quote inside doubled, so no table name can change the statement.
    static QString tableInfoSql(const QString &table);
    static QString indexListSql(const QString &table);

private:
    QString database_;
    QString version_;
    std::unique_ptr<RegistroSentencias> registro_;
    quint64 sesion_ = 0;
    sqlite3 *db_ = nullptr;
    bool immutable_ = false;
    bool abiertaSoloLectura_ = false;
    std::vector<DataSetBase *> dataSets_;
    // The file opened, as SQLite resolved its name, and its device and inode then.
    QByteArray archivo_;
    bool conIdentidad_ = false;
    quint64 dispositivo_ = 0, inodo_ = 0;
};
