// Opening a database read-only: the choice of SQLite open from what lies beside the
// file, and on real files that not one byte of the database, its -wal, -shm or -journal
// file, nor a modification time, changes, while reads work and every write is refused.
#include "common/ListaRecientes.h"
#include "common/Configuracion.h"
#include "data/AperturaSoloLectura.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The database and the three files beside it: for each, absent or its content hash,
// size and modification time to the nanosecond.
QStringList estado(const QString &db) {
    // Each entry is one string joining the hash, size and nanosecond time, so comparing two lists
    // with EXPECT_EQ catches any change to content, length or timestamp, and also a file appearing
    // or vanishing.
    QStringList out;
    // The empty suffix stands for the database file itself; the other three are the files SQLite
    // keeps beside it.
    for (const char *sufijo : {"", "-wal", "-shm", "-journal"}) {
        const QString p = db + QLatin1String(sufijo);
        const QFileInfo fi(p);
        if (!fi.exists()) {
            out << QStringLiteral("%1: absent").arg(QLatin1String(sufijo));
            continue;
        }
        // stat is read for st_mtim because a QDateTime from QFileInfo keeps only milliseconds, and
        // a touch within the same millisecond would go unseen.
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        // The nanoseconds are zero-padded to nine digits, so 5 ns reads ".000000005" and not ".5",
        // which would look like half a second.
        out << QStringLiteral("%1: %2 %3 bytes, modified %4.%5")
                   .arg(QLatin1String(sufijo),
                        QString::fromLatin1(QCryptographicHash::hash(leerArchivo(p), QCryptographicHash::Sha256).toHex()))
                   .arg(fi.size())
                   .arg(qint64(st.st_mtim.tv_sec))
                   .arg(qint64(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
    }
    return out;
}

// A raw handle for making fixtures: what another program would leave behind.
struct Handle {
    // sqlite3_open opens read-write and creates the file, as an ordinary program would; the handle
    // is closed only when the Handle leaves scope.
    explicit Handle(const QString &path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~Handle() { sqlite3_close(db); }
    // ASSERT_EQ inside this void method ends only exec on failure; the failure is still recorded
    // for the test, and the SQLite message is attached.
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
    sqlite3 *db = nullptr;
};

// The target is removed first because QFile::copy does not overwrite a file that already exists.
void copiar(const QString &de, const QString &a) {
    QFile::remove(a);
    ASSERT_TRUE(QFile::copy(de, a)) << de.toStdString();
}

// Copies the database and whatever lies beside it, as a crash at this moment leaves them.
void copiarComoCaida(const QString &de, const QString &a) {
    // Only the files present at the moment are copied; tests call this while their Handle is still
    // open, so the -wal, -shm or -journal it holds are caught mid-use.
    for (const char *sufijo : {"", "-wal", "-shm", "-journal"})
        if (QFileInfo::exists(de + QLatin1String(sufijo)))
            copiar(de + QLatin1String(sufijo), a + QLatin1String(sufijo));
}

// Each test gets a fresh temporary directory, and db is a path inside it that the test must create
// itself.
class SoloLectura : public ::testing::Test {
protected:
    // Opens `path` read-only, reads what a user browsing it reads, tries a write, closes.
    // Returns the rows of t counted, or the error of the open.
    QString recorrer(const QString &path) {
        SqliteConnection c;
        // The flag must be set before connect(), since connect decides how to open from it.
        c.readOnly = true;
        c.setDatabase(path);
        try {
            c.connect();
        } catch (const AppError &e) {
            // The "error: " prefix lets tests compare a failed open and a row count through one
            // returned string.
            return QStringLiteral("error: ") + e.texto();
        }
        EXPECT_TRUE(c.readOnlyFile());
        EXPECT_TRUE(c.openedReadOnly());
        // These are the metadata reads a browsing user causes; running them here puts them under
        // the before-and-after state check too.
        c.tableNames();
        c.tableInfo(QStringLiteral("t"));
        c.integerPragma(QStringLiteral("page_size"));
        SqliteQuery q(c);
        q.setSQL(QStringLiteral("SELECT count(*) FROM t"));
        q.open();
        const QString n = q.value(0).toString();
        q.close();
        // VACUUM and a TEMP table are included because neither is an ordinary write to table t,
        // yet each must still be refused with the same read-only message.
        for (const char *sql : {"INSERT INTO t VALUES(99)", "CREATE TABLE u(x)", "PRAGMA user_version = 7",
                                "VACUUM", "CREATE TEMP TABLE v(x)"}) {
            q.setSQL(QString::fromLatin1(sql));
            EXPECT_EQ(errorDe([&] { q.execSQL(); }), SqliteConnection::MensajeSoloLectura()) << sql;
        }
        TableData td(c);
        td.setTableName(QStringLiteral("t"));
        td.open();
        // TableData must report the database itself as the cause, not something about the table.
        EXPECT_EQ(td.readOnlyReason(), TableData::ReadOnlyReason::Database);
        EXPECT_EQ(td.readOnlyNotice(), QStringLiteral(" Read-only: the database is open read-only "));
        EXPECT_EQ(errorDe([&] { td.edit(); }), SqliteConnection::MensajeSoloLectura());
        EXPECT_EQ(errorDe([&] { td.deleteRow(); }), SqliteConnection::MensajeSoloLectura());
        td.close();
        // Read before disconnect() so the test body can check which open was chosen after this
        // method returns.
        inmutable = c.immutable();
        c.disconnect();
        return n;
    }
    TempDir tmp;
    QString db = tmp.file(QStringLiteral("t.db"));
    bool inmutable = false;
};

} // namespace

TEST(AperturaSoloLectura, ChoiceFollowsTheFilesBesideTheDatabase) {
    struct Caso {
        const char *que;
        EstadoArchivoBase e;
        bool inmutable, shmSoloLectura, rechazo;
    };
    // This lambda hides the file-level estado() inside this test; -1 stands for an absent -wal or
    // -journal, and 0 for one present but empty.
    auto estado = [](bool wal, qint64 tamWal, bool shm, qint64 tamJournal, bool escribible) {
        EstadoArchivoBase e;
        e.modoWal = wal;
        e.tamanoWal = tamWal;
        e.hayShm = shm;
        e.tamanoJournal = tamJournal;
        e.carpetaEscribible = escribible;
        return e;
    };
    // For example, "WAL, -wal and -shm" with a 32992-byte -wal gives not immutable but
    // readonly_shm, while the same -wal with no -shm is refused; a read-only folder with no
    // journal gives immutable, but a 4096-byte journal there does not.
    const Caso casos[] = {
        {"rollback journal", estado(false, -1, false, -1, true), false, false, false},
        {"rollback, journal left", estado(false, -1, false, 4096, true), false, false, false},
        {"rollback, folder read-only", estado(false, -1, false, -1, false), true, false, false},
        {"rollback, folder read-only, empty journal", estado(false, -1, false, 0, false), true, false, false},
        {"rollback, folder read-only, journal left", estado(false, -1, false, 4096, false), false, false, false},
        {"WAL, nothing beside", estado(true, -1, false, -1, true), true, false, false},
        {"WAL, empty -wal only", estado(true, 0, false, -1, true), true, false, false},
        {"WAL, -shm only", estado(true, -1, true, -1, true), true, false, false},
        {"WAL, -wal and -shm", estado(true, 32992, true, -1, true), false, true, false},
        {"WAL, empty -wal and -shm", estado(true, 0, true, -1, true), false, true, false},
        {"WAL, -wal without -shm", estado(true, 32992, false, -1, true), false, false, true},
        {"WAL, folder read-only, -wal and -shm", estado(true, 32992, true, -1, false), false, true, false},
        {"WAL, folder read-only, nothing beside", estado(true, -1, false, -1, false), true, false, false},
    };
    for (const Caso &c : casos) {
        const AperturaSoloLectura a = ElegirAperturaSoloLectura(c.e);
        EXPECT_EQ(a.inmutable, c.inmutable) << c.que;
        EXPECT_EQ(a.shmSoloLectura, c.shmSoloLectura) << c.que;
        // A refusal is signalled by non-empty rechazo text, not by a flag.
        EXPECT_EQ(!a.rechazo.isEmpty(), c.rechazo) << c.que;
    }
}

TEST(AperturaSoloLectura, UriKeepsEveryCharacterOfTheNameAsPartOfIt) {
    AperturaSoloLectura a;
    // Each of ?, #, %, & and = is percent-encoded, and a space becomes %20, so none of them can
    // end the path or start the query.
    EXPECT_EQ(UriSoloLectura(QStringLiteral("/a b/x?y#z%w&v=1.db"), a),
              QStringLiteral("file:///a%20b/x%3Fy%23z%25w%26v%3D1.db?mode=ro"));
    a.inmutable = true;
    EXPECT_EQ(UriSoloLectura(QStringLiteral("//srv/ñ.db"), a), QStringLiteral("file:////srv/%C3%B1.db?mode=ro&immutable=1"));
    a.inmutable = false;
    a.shmSoloLectura = true;
    // Each option is added after mode=ro, and only when its flag is set.
    EXPECT_EQ(UriSoloLectura(QStringLiteral("/d.db"), a), QStringLiteral("file:///d.db?mode=ro&readonly_shm=1"));
}

TEST(AperturaSoloLectura, HeaderAndFilesAreReadFromDisk) {
    TempDir tmp;
    const QString db = tmp.file(QStringLiteral("w.db"));
    crearBase(db, {"PRAGMA journal_mode=WAL", "CREATE TABLE t(x)"});
    EstadoArchivoBase e = LeerEstadoArchivoBase(db);
    EXPECT_TRUE(e.modoWal);
    // Creating the WAL database leaves no -wal behind, so its size reads as -1.
    EXPECT_EQ(e.tamanoWal, -1);
    EXPECT_FALSE(e.hayShm);
    EXPECT_EQ(e.tamanoJournal, -1);
    EXPECT_TRUE(e.carpetaEscribible);
    escribirArchivo(db + QStringLiteral("-journal"), "12345");
    // An empty -shm still counts as present: hayShm depends on existence, not on size.
    escribirArchivo(db + QStringLiteral("-shm"), "");
    e = LeerEstadoArchivoBase(db);
    EXPECT_EQ(e.tamanoJournal, 5);
    EXPECT_TRUE(e.hayShm);
    crearBase(tmp.file(QStringLiteral("r.db")), {"CREATE TABLE t(x)"});
    EXPECT_FALSE(LeerEstadoArchivoBase(tmp.file(QStringLiteral("r.db"))).modoWal);
    // A file that does not exist reads as not WAL instead of throwing.
    EXPECT_FALSE(LeerEstadoArchivoBase(tmp.file(QStringLiteral("none.db"))).modoWal);
}

TEST_F(SoloLectura, RollbackJournalDatabaseIsReadAndLeftAsItWas) {
    crearBase(db, {"CREATE TABLE t(x)", "INSERT INTO t VALUES(1),(2),(3)"});
    const QStringList antes = estado(db);
    EXPECT_EQ(recorrer(db), QStringLiteral("3"));
    // A rollback-journal file in a writable folder with no journal is opened without immutable, as
    // in the first case of the choice table.
    EXPECT_FALSE(inmutable);
    EXPECT_EQ(estado(db), antes);
}

TEST_F(SoloLectura, WalDatabaseWithNothingBesideItGetsNoWalOrShm) {
    crearBase(db, {"PRAGMA journal_mode=WAL", "CREATE TABLE t(x)", "INSERT INTO t VALUES(1),(2)"});
    ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
    const QStringList antes = estado(db);
    EXPECT_EQ(recorrer(db), QStringLiteral("2"));
    // With nothing beside the WAL file, the immutable open is what keeps SQLite from creating a
    // -wal or -shm.
    EXPECT_TRUE(inmutable);
    EXPECT_EQ(estado(db), antes);
}

TEST_F(SoloLectura, WalLeftByACrashIsReadWithoutTouchingItsShm) {
    // Another program committed into the -wal and never checkpointed it.
    const QString origen = tmp.file(QStringLiteral("origen.db"));
    {
        Handle h(origen);
        h.exec("PRAGMA journal_mode=WAL");
        // With automatic checkpoints off, the committed rows stay in the -wal and never reach the
        // database file.
        h.exec("PRAGMA wal_autocheckpoint=0");
        h.exec("CREATE TABLE t(x)");
        h.exec("INSERT INTO t VALUES(1),(2),(3),(4)");
        // The copy is taken while the handle is still open, so the -wal and -shm exist to be
        // copied.
        copiarComoCaida(origen, db);
    }
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-shm")));
    const QStringList antes = estado(db);
    // The four rows live only in the -wal: reading them proves the log was read.
    EXPECT_EQ(recorrer(db), QStringLiteral("4"));
    // A -wal with its -shm is read through readonly_shm, not immutable, since immutable would skip
    // the log.
    EXPECT_FALSE(inmutable);
    EXPECT_EQ(estado(db), antes);
}

TEST_F(SoloLectura, FilesThatCannotBeReadWithoutWritingAreRefusedUntouched) {
    // A -wal holding transactions without its -shm.
    const QString origen = tmp.file(QStringLiteral("origen.db"));
    {
        Handle h(origen);
        h.exec("PRAGMA journal_mode=WAL");
        h.exec("PRAGMA wal_autocheckpoint=0");
        h.exec("CREATE TABLE t(x)");
        h.exec("INSERT INTO t VALUES(1)");
        copiarComoCaida(origen, db);
    }
    // Removing the copied -shm produces the "-wal without -shm" case that the choice table
    // refuses.
    QFile::remove(db + QStringLiteral("-shm"));
    QStringList antes = estado(db);
    EXPECT_EQ(recorrer(db), QStringLiteral("error: The database's -wal file holds changes that can only be read with "
                                           "a -shm file beside it, and a read-only open does not create one."));
    EXPECT_EQ(estado(db), antes);

    // A -journal of a transaction a crash left unfinished, its first pages already
    // written into the database file: reading needs the roll-back.
    const QString hot = tmp.file(QStringLiteral("hot.db"));
    const QString hotOrigen = tmp.file(QStringLiteral("hot-origen.db"));
    {
        Handle h(hotOrigen);
        h.exec("CREATE TABLE t(x, y)");
        // 5000 rows with 200-byte blobs give many more pages than the two-page cache set next can
        // hold.
        h.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
               "INSERT INTO t SELECT i, randomblob(200) FROM n");
        // A two-page cache forces the UPDATE to spill changed pages into the database file before
        // commit, leaving the journal hot.
        h.exec("PRAGMA cache_size = 2");
        h.exec("BEGIN");
        h.exec("UPDATE t SET x = x + 100000");
        // The copy is taken inside the open transaction; the ROLLBACK that follows restores only
        // the source, not the copy.
        copiarComoCaida(hotOrigen, hot);
        h.exec("ROLLBACK");
    }
    ASSERT_TRUE(QFileInfo::exists(hot + QStringLiteral("-journal")));
    antes = estado(hot);
    EXPECT_EQ(recorrer(hot), QStringLiteral("error: The database's -journal file holds a transaction that was not "
                                            "finished; reading the file needs it rolled back, which a read-only open "
                                            "does not do."));
    EXPECT_EQ(estado(hot), antes);

    // And a name that does not exist is not created.
    EXPECT_EQ(recorrer(tmp.file(QStringLiteral("missing.db"))),
              QStringLiteral("error: Database ") + tmp.file(QStringLiteral("missing.db")) +
                  QStringLiteral(" does not exist"));
    // The read-only open must not create the missing file.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("missing.db"))));
}

TEST_F(SoloLectura, OddCharactersInTheNameOpenTheRightFile) {
    // The folder name holds ?, #, % and a space, and the file name holds "&mode=rw", all
    // characters with meaning in a URI.
    const QString carpeta = tmp.file(QStringLiteral("a?b#c%d é"));
    QDir().mkpath(carpeta);
    const QString raro = carpeta + QStringLiteral("/x&mode=rw.db");
    crearBase(raro, {"CREATE TABLE t(x)", "INSERT INTO t VALUES(7)"});
    const QStringList antes = estado(raro);
    // A count of 1 shows the file holding the single row 7 was the one actually opened.
    EXPECT_EQ(recorrer(raro), QStringLiteral("1"));
    EXPECT_EQ(estado(raro), antes);
}

TEST_F(SoloLectura, ANormalOpenAfterwardsWritesAgain) {
    crearBase(db, {"CREATE TABLE t(x)"});
    SqliteConnection c;
    c.setDatabase(db);
    // The same connection object is first opened read-only and then reopened with the flag
    // cleared.
    c.readOnly = true;
    c.connect();
    c.disconnect();
    c.readOnly = false;
    c.connect();
    EXPECT_FALSE(c.openedReadOnly());
    SqliteQuery q(c);
    q.setSQL(QStringLiteral("INSERT INTO t VALUES(1)"));
    q.execSQL();
    // filas reads through its own connection, so the row is really in the file.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT x FROM t")), QStringList({"1"}));
}

TEST(ListaRecientesSoloLectura, RemembersHowEachEntryWasLastOpened) {
    TempDir tmp;
    Configuracion c;
    c.cargar(tmp.file(QStringLiteral("x.ini")));
    ListaRecientes l;
    l.agregar(QStringLiteral("/a.db"));
    l.agregar(QStringLiteral("/b.db"));
    // The path is matched regardless of letter case, so this marks /a.db.
    l.marcarSoloLectura(QStringLiteral("/A.DB"), true); // letter case does not matter
    l.marcarSoloLectura(QStringLiteral("/other.db"), true); // not listed: nothing
    EXPECT_FALSE(l.soloLectura(0));
    // agregar puts the newest entry first, so /b.db is index 0 and the marked /a.db is index 1.
    EXPECT_TRUE(l.soloLectura(1));
    l.guardar(c);
    // "MRU" keeps only the paths; the read-only ones are listed beside it.
    EXPECT_EQ(c.claves(QStringLiteral("MRU")), (QStringList{"Item_0", "Item_1"}));
    EXPECT_EQ(c.claves(QStringLiteral("MRUReadOnly")), QStringList{"Item_0"});
    EXPECT_EQ(c.leerTexto(QStringLiteral("MRUReadOnly"), QStringLiteral("Item_0")), QStringLiteral("/a.db"));
    EXPECT_TRUE(ListaRecientes::GuardadaSoloLectura(c, QStringLiteral("/a.db")));
    EXPECT_FALSE(ListaRecientes::GuardadaSoloLectura(c, QStringLiteral("/b.db")));

    ListaRecientes back;
    back.cargar(c);
    // Loading keeps the saved order, newest first.
    EXPECT_EQ(back.items(), (QStringList{"/b.db", "/a.db"}));
    EXPECT_TRUE(back.soloLectura(1));
    // Opened normally next time, the entry forgets it; an entry that leaves the list
    // takes its mark along.
    back.marcarSoloLectura(QStringLiteral("/a.db"), false);
    EXPECT_FALSE(back.soloLectura(1));
    back.marcarSoloLectura(QStringLiteral("/b.db"), true);
    // Removing /b.db drops its mark too, so adding it back gives an unmarked entry.
    back.quitarEn(0);
    back.agregar(QStringLiteral("/b.db"));
    EXPECT_FALSE(back.soloLectura(0));
    back.guardar(c);
    // With no marked entries left, saving leaves the "MRUReadOnly" section with no keys.
    EXPECT_TRUE(c.claves(QStringLiteral("MRUReadOnly")).isEmpty());
}
