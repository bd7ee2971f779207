// A result read in slices: the same rows as a whole open, a stop that keeps the rows
// read, the memory ceiling, errors half way, a long step interrupted from the waiting
// hook, running the statement again for a complete pass, and no statement left behind.
#include "common/ResultWriter.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace {

// Number of rows the fixture builds; it must match the literal 5000 in the recursive INSERT in
// SetUp, since nothing ties the two together.
constexpr int kFilas = 5000;

class LecturaParcial : public ::testing::Test {
protected:
    // Each test gets a new database file in its own temporary directory, so rows inserted or
    // tables dropped by one test never reach another.
    void SetUp() override {
        path = tmp.file(QStringLiteral("p.db"));
        // Every storage class, NULLs, a text long enough to leave a chunk of its own,
        // a repeated column name and a rowid column in the SELECT below.
        crearBase(path, {"CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), r REAL, b BLOB, note TEXT)",
                         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                         "INSERT INTO t SELECT x, CASE WHEN x % 7 = 0 THEN NULL ELSE 'n' || x END, x / 3.0, "
                         "CASE WHEN x % 5 = 0 THEN randomblob(x % 40) END, "
                         "CASE WHEN x = 2500 THEN printf('%.400000c', 'z') ELSE 'it''s ' || x END FROM c"});
        // The file must be set before connect(); every query in the tests shares this one
        // connection.
        conn.setDatabase(path);
        conn.connect();
    }

    // Reads `q` to its end in slices of (at least) 32 rows, checking that every slice
    // comes right after the last.
    void leerTodo(SqliteQuery &q) {
        // Starts from the rows already held, because openFirstRows has loaded a first slice before
        // this is called.
        int siguiente = q.recordCount();
        // Replaces any afterFetch the caller set; each reported slice must begin exactly where the
        // previous one ended, so a gap or overlap fails here.
        q.afterFetch = [&](int first, int count) {
            EXPECT_EQ(first, siguiente);
            EXPECT_GT(count, 0);
            siguiente = first + count;
        };
        // fetchMore returns true while more rows may follow, so the empty loop reads to the end.
        while (q.fetchMore(0)) {
        }
        // If no slice arrived, siguiente still holds the first count, and this only passes when
        // that first slice was already everything.
        EXPECT_EQ(siguiente, q.recordCount());
    }

    // Walks every statement still prepared on the connection; the tests use it to prove that a
    // finished, stopped or failed read finalised its statement.
    static int sentenciasAbiertas(sqlite3 *db) {
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
        return n;
    }

    // ASSERT failures here return only from this helper, so the calling test continues to its
    // later checks.
    static void esperarIguales(const SqliteQuery &a, const SqliteQuery &b) {
        ASSERT_EQ(a.recordCount(), b.recordCount());
        ASSERT_EQ(a.fieldNames(), b.fieldNames());
        EXPECT_EQ(a.hasRowId(), b.hasRowId());
        for (int f = 0; f < a.fieldCount(); ++f)
            EXPECT_EQ(a.declaredType(f), b.declaredType(f));
        for (int r = 0; r < a.recordCount(); ++r) {
            ASSERT_EQ(a.rowIdAt(r), b.rowIdAt(r)) << r;
            for (int f = 0; f < a.fieldCount(); ++f) {
                // Cells are compared by storage type and by their UTF-8 text, so REAL and BLOB
                // values compare through that text form.
                const Cell x = a.cellAt(r, f), y = b.cellAt(r, f);
                ASSERT_EQ(x.type, y.type) << r << "," << f;
                ASSERT_EQ(x.toUtf8(), y.toUtf8()) << r << "," << f;
            }
        }
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // The first column is aliased rowid and the name column appears twice; the tests expect
    // fieldNames() to drop the rowid column and to rename the second name to name_1.
    const QString sql = QStringLiteral("SELECT id AS rowid, id, name, r, b, note, name FROM t");
};

} // namespace

TEST_F(LecturaParcial, ASlicedReadEqualsAWholeRead) {
    SqliteQuery entera(conn), parcial(conn);
    entera.setSQL(sql);
    entera.open();
    ASSERT_EQ(entera.recordCount(), kFilas);
    EXPECT_EQ(entera.fetchState(), SqliteQuery::FetchState::Complete);

    int finales = 0, aperturas = 0;
    parcial.afterOpen = [&] { ++aperturas; };
    parcial.afterFetchEnd = [&] { ++finales; };
    parcial.setSQL(sql);
    // With 0, the first slice holds 32 rows, as the listener test shows by its first fetch
    // starting at row 32.
    parcial.openFirstRows(0);
    EXPECT_TRUE(parcial.fetching());
    EXPECT_EQ(parcial.fetchState(), SqliteQuery::FetchState::Fetching);
    EXPECT_LT(parcial.recordCount(), kFilas);
    // fetchMilliseconds stays -1 until the read is complete and is at least 0 after that.
    EXPECT_EQ(parcial.fetchMilliseconds(), -1);
    EXPECT_EQ(parcial.recNo(), 1);
    leerTodo(parcial);

    EXPECT_FALSE(parcial.fetching());
    EXPECT_EQ(parcial.fetchState(), SqliteQuery::FetchState::Complete);
    EXPECT_GE(parcial.fetchMilliseconds(), 0);
    // afterOpen and afterFetchEnd each fire once for the whole read, however many slices it took.
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(finales, 1);
    EXPECT_EQ(parcial.fieldNames(), (QStringList{"id", "name", "r", "b", "note", "name_1"}));
    esperarIguales(entera, parcial);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
}

// Hears a query's events into a shared log.
class Oyente : public SqliteQueryListener {
public:
    // The log is held by reference, so it must outlive the listener.
    Oyente(const char *nombre, QStringList &log) : nombre_(QString::fromLatin1(nombre)), log_(log) {}
    // Run from inside fetchEnded, which lets a test act while the event is still being delivered.
    std::function<void()> alTerminar;

private:
    void queryOpened() override { log_ << nombre_ + QStringLiteral(" open"); }
    void queryScrolled() override { log_ << nombre_ + QStringLiteral(" scroll"); }
    void queryClosing() override { log_ << nombre_ + QStringLiteral(" closing"); }
    void queryClosed() override { log_ << nombre_ + QStringLiteral(" closed"); }
    // Logs only the first row index; the count is ignored.
    void rowsFetched(int first, int) override { log_ << nombre_ + QStringLiteral(" rows from %1").arg(first); }
    void fetchEnded() override {
        log_ << nombre_ + QStringLiteral(" end");
        if (alTerminar)
            alTerminar();
    }
    void queryDestroyed() override { log_ << nombre_ + QStringLiteral(" gone"); }

    QString nombre_;
    QStringList &log_;
};

TEST_F(LecturaParcial, ListenersHearBeforeTheOwnerAndMayLeaveWhileHearing) {
    QStringList log;
    Oyente a("a", log), b("b", log);
    {
        SqliteQuery q(conn);
        q.addListener(&a);
        q.addListener(&b);
        q.afterOpen = [&] { log << QStringLiteral("owner open"); };
        q.afterFetch = [&](int, int) { log << QStringLiteral("owner rows"); };
        q.afterFetchEnd = [&] { log << QStringLiteral("owner end"); };
        q.beforeClose = [&] { log << QStringLiteral("owner closing"); };
        q.afterClose = [&] { log << QStringLiteral("owner closed"); };
        q.setSQL(QStringLiteral("SELECT id FROM t WHERE id <= 3"));
        // Three rows fit in the first slice, so the log holds open and scroll events but no rows
        // or end event.
        q.openFirstRows(-1);
        EXPECT_EQ(log, (QStringList{"a open", "b open", "owner open", "a scroll", "b scroll"}));
        log.clear();
        // The owner starts a close before the views do, and hears the end after them.
        q.close();
        EXPECT_EQ(log, (QStringList{"owner closing", "a closing", "b closing", "a closed", "b closed", "owner closed"}));

        q.setSQL(sql);
        q.openFirstRows(0);
        log.clear();
        q.fetchMore(0);
        // Checked before mid(0, 3) so that a shorter log fails here instead of being compared as a
        // partial list.
        ASSERT_GE(log.size(), 3);
        // Listeners hear the slice in the order they were added, then the owner's afterFetch.
        EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("a rows from %1").arg(32),
                                              QStringLiteral("b rows from %1").arg(32), "owner rows"}));
        // A listener that leaves while it hears, taking another with it: that one hears
        // nothing more of this event or any other.
        a.alTerminar = [&] {
            q.removeListener(&a);
            q.removeListener(&b);
        };
        log.clear();
        q.stopFetching();
        EXPECT_EQ(log, (QStringList{"a end", "owner end"}));
        // Only b is added back, and the log is cleared, so the destructor's single event for b is
        // all that remains when the scope closes.
        q.addListener(&b);
        log.clear();
    }
    // A query going away tells its views, and no close after that.
    EXPECT_EQ(log, QStringList{"b gone"});
}

TEST_F(LecturaParcial, AResultThatEndsWithinTheFirstSliceIsComplete) {
    SqliteQuery q(conn);
    int finales = 0;
    q.afterFetchEnd = [&] { ++finales; };
    q.setSQL(QStringLiteral("SELECT id FROM t WHERE id <= 3"));
    // A slice of 1000 exceeds the three rows, so the read completes inside openFirstRows without
    // firing afterFetchEnd, and fetchMore has nothing left.
    q.openFirstRows(1000);
    EXPECT_FALSE(q.fetching());
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Complete);
    EXPECT_EQ(finales, 0);
    EXPECT_FALSE(q.fetchMore(10));
}

TEST_F(LecturaParcial, StopKeepsTheRowsReadAndFinalisesTheStatement) {
    SqliteQuery q(conn);
    int finales = 0;
    q.afterFetchEnd = [&] { ++finales; };
    q.setSQL(sql);
    q.openFirstRows(0);
    q.fetchMore(0);
    const int leidas = q.recordCount();
    ASSERT_GT(leidas, 0);
    ASSERT_LT(leidas, kFilas);
    // While reading, exactly one statement is open: the one stepping through t.
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 1);

    q.stopFetching();
    EXPECT_FALSE(q.fetching());
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Stopped);
    EXPECT_EQ(q.recordCount(), leidas);
    EXPECT_EQ(finales, 1);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
    // Once stopped, fetchMore returns false, and the rows read stay the only rows held.
    EXPECT_FALSE(q.fetchMore(0));
    // Column 0 is the id aliased as rowid, and ids run from 1, so the last row read having id
    // equal to the count shows the rows are in order with none skipped.
    EXPECT_EQ(q.cellAt(leidas - 1, 0).integer, leidas);

    // Reopening starts over.
    q.close();
    // open() runs the statement again from the start and reads the whole result.
    q.open();
    EXPECT_EQ(q.recordCount(), kFilas);
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Complete);
}

TEST_F(LecturaParcial, TheCeilingStopsTheReadAndKeepsWhatFits) {
    // 5,000 rows of 100 KB each (500 MB) under a 4 MiB ceiling.
    const size_t techo = size_t(4) << 20;
    SqliteQuery q(conn);
    q.setMemoryLimit(techo);
    q.setSQL(QStringLiteral("SELECT id, printf('%.100000c', 'x') FROM t"));
    q.openFirstRows(0);
    while (q.fetchMore(0)) {
    }
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Capped);
    EXPECT_GT(q.recordCount(), 10);
    EXPECT_LT(q.recordCount(), 100);
    // The row that crosses the ceiling is kept, so the memory used ends at or above the ceiling,
    // though within 3 MiB more.
    EXPECT_GE(q.rows().memoryUsed(), techo);
    EXPECT_LT(q.rows().memoryUsed(), techo + (size_t(3) << 20));
    for (int r = 0; r < q.recordCount(); ++r)
        ASSERT_EQ(q.cellAt(r, 0).integer, r + 1);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);

    // A ceiling above the result changes nothing; open() honours it too.
    q.close();
    q.setSQL(sql);
    q.open();
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Complete);
    EXPECT_EQ(q.recordCount(), kFilas);
}

TEST_F(LecturaParcial, AStepErrorHalfWayClosesTheQueryWithSQLiteMessage) {
    SqliteQuery q(conn);
    int cierres = 0;
    q.afterClose = [&] { ++cierres; };
    // abs() of the smallest 64-bit integer overflows, so SQLite fails only on rows with id above
    // 4000, after several slices have been read.
    q.setSQL(QStringLiteral("SELECT CASE WHEN id > 4000 THEN abs(-9223372036854775807 - 1) ELSE id END FROM t"));
    q.openFirstRows(0);
    ASSERT_TRUE(q.fetching());
    // errorDe runs the lambda and gives back the message of the error it throws.
    EXPECT_EQ(errorDe([&] { while (q.fetchMore(0)) {} }), QStringLiteral("integer overflow"));
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.fetching());
    // Unlike a stop, an error drops the rows already read and closes the query, firing afterClose
    // once.
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(cierres, 1);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
}

TEST_F(LecturaParcial, TheWaitingHookRunsDuringALongStepAndCanStopIt) {
    // A scan that finds nothing for a long time: one step, no rows.
    const QString larga = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
        "SELECT x FROM c WHERE x < 0");
    SqliteQuery q(conn);
    int llamadas = 0;
    // As a Stop pressed while the window waits: the hook asks the query itself.
    q.whileWaiting = [&] {
        if (++llamadas == 2)
            q.stopFetching();
        return false;
    };
    q.setSQL(larga);
    // The query stays active with no rows and the state Stopped, with its statement finalised.
    q.openFirstRows(10);
    EXPECT_EQ(llamadas, 2);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Stopped);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);

    // A statement that returns no rows fails with SQLite's own message; the hook's answer
    // is enough to stop it.
    SqliteQuery ejecutor(conn);
    llamadas = 0;
    // Returning true on the third call is enough to interrupt a statement run by execSQL, which
    // then fails with SQLite's message.
    ejecutor.whileWaiting = [&] { return ++llamadas == 3; };
    ejecutor.setSQL(QStringLiteral("CREATE TABLE u AS ") + larga);
    EXPECT_EQ(errorDe([&] { ejecutor.execSQL(); }), QStringLiteral("interrupted"));
    EXPECT_EQ(llamadas, 3);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
    // Nothing was made, and the connection runs the next statement normally.
    ejecutor.whileWaiting = nullptr;
    ejecutor.setSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'u'"));
    ejecutor.open();
    // A count of 0 shows the interrupted CREATE TABLE … AS left no table u behind.
    EXPECT_EQ(ejecutor.cellAt(0, 0).integer, 0);
}

TEST_F(LecturaParcial, RerunHandsOverEveryRowOfAStoppedResult) {
    SqliteQuery q(conn);
    q.setSQL(sql);
    q.openFirstRows(0);
    // Stopped right after the first slice, so most of the rows have never been read.
    q.stopFetching();
    ASSERT_LT(q.recordCount(), kFilas);

    SqliteQuery entera(conn);
    entera.setSQL(sql);
    entera.open();
    int r = 0;
    // Buffer for one row of the whole read, sized to its field count, that readRow fills in.
    std::vector<Cell> fila(size_t(entera.fieldCount()));
    // rerun runs the statement again and passes each row's cells to the receiver, starting at the
    // first row rather than where the stopped read ended.
    q.rerun([&](const Cell *cells) {
        ASSERT_LT(r, kFilas);
        entera.readRow(r, fila.data());
        for (int f = 0; f < entera.fieldCount(); ++f) {
            ASSERT_EQ(cells[f].type, fila[size_t(f)].type);
            ASSERT_EQ(cells[f].toUtf8(), fila[size_t(f)].toUtf8());
        }
        ++r;
    });
    // The receiver saw all 5,000 rows, not only the ones the stopped read missed.
    EXPECT_EQ(r, kFilas);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);

    // The receiver may stop the pass by throwing; the statement is finalised.
    r = 0;
    // An exception thrown by the receiver comes out of rerun unchanged, and the statement is still
    // finalised.
    EXPECT_EQ(errorDe([&] {
                  q.rerun([&](const Cell *) {
                      if (++r == 10)
                          throw AppError(QStringLiteral("enough"));
                  });
              }),
              QStringLiteral("enough"));
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
}

TEST_F(LecturaParcial, RerunRefusesAStatementThatWritesOrNowGivesOtherColumns) {
    SqliteQuery q(conn);
    // An INSERT … RETURNING read with open(); rerun refuses it because running it again would
    // insert again.
    q.setSQL(QStringLiteral("INSERT INTO t(name) VALUES ('new') RETURNING id, name"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(errorDe([&] { q.rerun([](const Cell *) {}); }),
              QStringLiteral("The result was not read to its end, and its statement changes data, so it is not "
                             "run again to read the rest."));
    // The count of 1 shows the refused rerun did not run the INSERT a second time.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t WHERE name = 'new'")), QStringList{"1"});

    SqliteQuery todo(conn);
    todo.setSQL(QStringLiteral("SELECT * FROM t"));
    todo.openFirstRows(0);
    todo.stopFetching();
    SqliteQuery ddl(conn);
    ddl.setSQL(QStringLiteral("ALTER TABLE t ADD COLUMN extra"));
    // Adding a column changes what SELECT * returns, so rerun must detect that the columns no
    // longer match the stopped result.
    ddl.execSQL();
    EXPECT_EQ(errorDe([&] { todo.rerun([](const Cell *) {}); }),
              QStringLiteral("The statement no longer gives the columns of the result; run it again."));
}

TEST_F(LecturaParcial, ClosingTheDatabaseMidReadLeavesNoStatementOpen) {
    // Closes after the query: what it sees is what sqlite3_close will find.
    struct Sonda : DataSetBase {
        // Registered after q, so on disconnect its close() runs after q's close and sees the
        // statements sqlite3_close would find.
        explicit Sonda(SqliteConnection &c) : conn(c) { conn.registerDataSet(this); }
        ~Sonda() override { conn.unregisterDataSet(this); }
        void close() override { abiertas = sentenciasAbiertas(conn.handle()); }
        SqliteConnection &conn;
        int abiertas = -1;
    };
    SqliteQuery q(conn);
    Sonda sonda(conn);
    q.setSQL(sql);
    q.openFirstRows(0);
    ASSERT_TRUE(q.fetching());
    // disconnect closes every registered dataset, which ends q's read mid-way.
    conn.disconnect();
    EXPECT_EQ(sonda.abiertas, 0);
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.fetching());
}

TEST_F(LecturaParcial, AStatementThatChangesTheDatabaseEndsAReadStillGoingFirst) {
    SqliteQuery q(conn);
    q.setSQL(sql);
    q.openFirstRows(0);
    ASSERT_TRUE(q.fetching());
    const int leidas = q.recordCount();
    // A read by another query leaves it going.
    SqliteQuery otra(conn);
    otra.setSQL(QStringLiteral("SELECT count(*) FROM t"));
    // Another query reading on the same connection leaves q's read going.
    otra.open();
    EXPECT_TRUE(q.fetching());
    otra.close();
    // A change (here one SQLite would refuse while the table is being read) ends it first.
    otra.setSQL(QStringLiteral("CREATE INDEX i ON t(name)"));
    // Running a statement that changes the database stops q first, keeping its rows, so CREATE
    // INDEX does not meet a table still being read.
    otra.execSQL();
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Stopped);
    EXPECT_EQ(q.recordCount(), leidas);
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
    // With q's read already stopped, dropping the table succeeds.
    otra.setSQL(QStringLiteral("DROP TABLE t"));
    otra.execSQL();
    EXPECT_TRUE(filas(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'")).isEmpty());
}

// ---- Saving a result the store holds only in part ---------------------------------------

TEST_F(LecturaParcial, ASaveWritesEveryRowWhetherTheResultWasStoppedCappedOrStillBeingRead) {
    ResultWriter writer;
    // A fixed creation date makes the files written by separate saves equal byte for byte.
    writer.fechaCreacion = [] { return QStringLiteral("14/12/2026"); };
    const QString salida = tmp.file(QStringLiteral("out"));
    for (const char *tipo : {"xmlfile", "htmlfile", "textfile"}) {
        writer.OutputType = QString::fromLatin1(tipo);
        SqliteQuery entera(conn);
        entera.setSQL(sql);
        entera.open();
        writer.Guardar(entera, salida);
        const QByteArray esperado = leerArchivo(salida);
        // The 400,000-character note in row 2500 alone makes every format longer than 400,000
        // bytes.
        ASSERT_GT(esperado.size(), 400000);

        SqliteQuery detenida(conn);
        detenida.setSQL(sql);
        detenida.openFirstRows(0);
        detenida.stopFetching();
        const int filasDetenida = detenida.recordCount();
        // Saving a stopped result writes every row, the same file as the whole read.
        writer.Guardar(detenida, salida);
        EXPECT_EQ(leerArchivo(salida), esperado) << tipo;
        // The grid's rows and state are left as they were.
        EXPECT_EQ(detenida.recordCount(), filasDetenida);
        EXPECT_EQ(detenida.fetchState(), SqliteQuery::FetchState::Stopped);

        SqliteQuery limitada(conn);
        // A 1-byte ceiling makes even open() end Capped after its first row.
        limitada.setMemoryLimit(1);
        limitada.setSQL(sql);
        limitada.open();
        ASSERT_EQ(limitada.fetchState(), SqliteQuery::FetchState::Capped);
        writer.Guardar(limitada, salida);
        EXPECT_EQ(leerArchivo(salida), esperado) << tipo;

        // Still being read: the reading goes on to the end first, progress is reported.
        SqliteQuery leyendo(conn);
        leyendo.setSQL(sql);
        leyendo.openFirstRows(0);
        ASSERT_TRUE(leyendo.fetching());
        qint64 ultimo = -1;
        writer.progreso = [&](qint64 n) { ultimo = n; };
        // Saving a result still being read first reads it to the end, reporting progress through
        // progreso, and leaves it Complete with every row.
        writer.Guardar(leyendo, salida);
        writer.progreso = nullptr;
        EXPECT_EQ(leerArchivo(salida), esperado) << tipo;
        EXPECT_EQ(leyendo.fetchState(), SqliteQuery::FetchState::Complete);
        EXPECT_EQ(leyendo.recordCount(), kFilas);
        EXPECT_GT(ultimo, 0);
    }
    // No save, stop or cap in any format left a statement open.
    EXPECT_EQ(sentenciasAbiertas(conn.handle()), 0);
}

TEST_F(LecturaParcial, AStoppedSaveOrAStatementThatWritesLeavesTheOldFile) {
    ResultWriter writer;
    const QString salida = tmp.file(QStringLiteral("out.txt"));
    // Pre-existing contents that a failed save must leave in place.
    escribirArchivo(salida, "old");

    SqliteQuery q(conn);
    q.setSQL(sql);
    q.openFirstRows(0);
    q.stopFetching();
    // Throwing from the progress callback stops the save, and the old file is kept.
    writer.progreso = [](qint64 n) {
        if (n >= 4096)
            throw AppError(QStringLiteral("Saving was stopped."));
    };
    EXPECT_EQ(errorDe([&] { writer.Guardar(q, salida); }), QStringLiteral("Saving was stopped."));
    EXPECT_EQ(leerArchivo(salida), QByteArray("old"));
    writer.progreso = nullptr;

    // A stopped INSERT … RETURNING is not run a second time to save its rows.
    SqliteQuery escritura(conn);
    // Copies every name in t; SQLite makes all of an INSERT … RETURNING's changes on its first
    // step, so stopping after one slice has already inserted all 5,000 rows.
    escritura.setSQL(QStringLiteral("INSERT INTO t(name) SELECT name FROM t RETURNING id"));
    escritura.openFirstRows(0);
    escritura.stopFetching();
    ASSERT_EQ(escritura.fetchState(), SqliteQuery::FetchState::Stopped);
    EXPECT_EQ(errorDe([&] { writer.Guardar(escritura, salida); }),
              QStringLiteral("The result was not read to its end, and its statement changes data, so it is not "
                             "run again to read the rest."));
    EXPECT_EQ(leerArchivo(salida), QByteArray("old"));
    // 10,000 rows means the INSERT ran exactly once: the refused save did not run it again.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{"10000"});
}
