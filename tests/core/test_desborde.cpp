// Rows past a store's memory budget go to a temporary file and read back exactly.
#include "data/RowStore.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

// The cells of row i: every storage class, texts and blobs of many lengths, and now and
// then a value far larger than a page of the file.
struct FilaPrueba {
    std::string texto;
    std::string blob;
    Cell celdas[4];

    // Row i's text repeats its phrase i % 13 + 1 times. Its blob is i % 50 bytes long, except when
    // i % 997 == 500: then it is 3 MiB + i bytes, so i = 500 gets 3 MiB + 500. Every fifth row has
    // a null in place of the real.
    explicit FilaPrueba(int i) {
        texto.reserve(64);
        for (int k = 0; k <= i % 13; ++k)
            texto += "fila " + std::to_string(i) + " ";
        const size_t nb = i % 997 == 500 ? 3 * kMiB + size_t(i) : size_t(i % 50);
        blob.resize(nb);
        for (size_t j = 0; j < nb; ++j)
            blob[j] = char((size_t(i) * 31 + j) & 0xff);
        celdas[0] = Cell::fromInteger(int64_t(i) * 7919 - 5000000);
        celdas[1] = i % 5 == 0 ? Cell::null() : Cell::fromReal(i / 3.0);
        celdas[2] = Cell::fromText(texto.data(), int(texto.size()));
        celdas[3] = Cell::fromBlob(blob.data(), int(blob.size()));
    }
};

// Rebuilds row i and checks the row at position fila against it twice, once through readRow and
// once cell by cell. The key must be i * 3, as appended.
void esperarFila(const RowStore &s, int fila, int i) {
    const FilaPrueba f(i);
    Cell leidas[4];
    s.readRow(fila, leidas);
    ASSERT_EQ(s.key(fila), int64_t(i) * 3) << "row " << fila;
    for (int c = 0; c < 4; ++c) {
        const Cell una = s.cell(fila, c);
        for (const Cell &x : {leidas[c], una}) {
            ASSERT_EQ(x.type, f.celdas[c].type) << "row " << fila << " column " << c;
            EXPECT_EQ(x.integer, f.celdas[c].integer);
            EXPECT_EQ(x.real, f.celdas[c].real);
            ASSERT_EQ(x.size, f.celdas[c].size);
            if (x.size > 0) {
                EXPECT_EQ(0, std::memcmp(x.data, f.celdas[c].data, size_t(x.size))) << "row " << fila << " column " << c;
            }
        }
    }
}

// Open descriptors of this process whose file is in `carpeta`.
int descriptoresEn(const QString &carpeta) {
    int n = 0;
    // On Linux each open descriptor shows up here as a symlink to its file.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &e : fds.entryList(QDir::Files | QDir::System)) {
        const QString destino = QFileInfo(fds.filePath(e)).symLinkTarget();
        if (destino.startsWith(carpeta + QLatin1Char('/')))
            ++n;
    }
    return n;
}

} // namespace

TEST(Desborde, RowsPastTheBudgetReadBackExactlyAndLeaveNothingBehind) {
    TempDir carpeta;
    RowStore s(4);
    // The arguments are a memory budget of 4 MiB, a disk limit of 1 GiB, and the folder for the
    // spill file.
    s.setDesborde(4 * kMiB, size_t(1) << 30, carpeta.path());
    const int n = 120000;
    for (int i = 0; i < n; ++i) {
        const FilaPrueba f(i);
        s.appendRow(int64_t(i) * 3, f.celdas);
        ASSERT_FALSE(s.alTope()) << i;
    }
    ASSERT_EQ(s.rowCount(), n);
    // Memory may exceed the budget by at most one page.
    EXPECT_LE(s.memoryUsed(), 4 * kMiB + RowStore::kPagina) << "the rows in memory stay within the budget";
    EXPECT_GT(s.diskUsed(), 10 * kMiB);
    // The file has no name in the folder, only a descriptor.
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    // Exactly one descriptor points into the folder: the spill file's.
    EXPECT_EQ(descriptoresEn(carpeta.path()), 1);

    // Every row, forwards, then jumps from the end to the start and back.
    for (int i = 0; i < n; ++i)
        esperarFila(s, i, i);
    for (int i : {n - 1, 0, n / 2, 500, 997 + 500, n - 1, 1})
        esperarFila(s, i, i);

    // A cell read keeps its bytes while other pages are read (a view holds one that long).
    const Cell lejana = s.cell(3, 2);
    const std::string copia(lejana.data, size_t(lejana.size));
    for (int i = n - 1; i > n - 40000; i -= 97)
        s.cell(i, 2);
    EXPECT_EQ(std::string(lejana.data, size_t(lejana.size)), copia);

    // Edits after a spill: every row keeps its value and the new rows are in memory.
    const FilaPrueba nueva(7);
    // After inserting at n-10 and removing row 0, original row i sits at i-1, and the inserted row
    // sits at n-11. replaceRow(1000) overwrites what was originally row 1001, so the loop below
    // skips 1001 and the rows past the insert.
    s.insertRow(n - 10, 21, nueva.celdas);
    s.removeRow(0);
    const FilaPrueba otra(8);
    s.replaceRow(1000, 24, otra.celdas);
    ASSERT_EQ(s.rowCount(), n);
    esperarFila(s, n - 11, 7);
    esperarFila(s, 1000, 8);
    for (int i = 1; i < n; i += 37)
        if (i != 1001 && i < n - 10)
            esperarFila(s, i - 1, i);
    esperarFila(s, n - 1, n - 1);
    const FilaPrueba mas(9);
    s.appendRow(27, mas.celdas);
    esperarFila(s, n, 9);

    // reset drops the rows, and with them the spill file's descriptor.
    s.reset(4);
    EXPECT_EQ(descriptoresEn(carpeta.path()), 0) << "the file goes with the rows";
    // The store spills again after a reset.
    for (int i = 0; i < 60000; ++i) {
        const FilaPrueba f(i);
        s.appendRow(int64_t(i) * 3, f.celdas);
    }
    EXPECT_GT(s.diskUsed(), 0u);
    for (int i = 0; i < 60000; i += 11)
        esperarFila(s, i, i);
}

TEST(Desborde, TheDiskLimitAndAFolderThatCannotHoldTheFileEndTheRows) {
    TempDir carpeta;
    {
        RowStore s(4);
        s.setDesborde(2 * kMiB, 8 * kMiB, carpeta.path());
        int i = 0;
        // Rows are appended until alTope reports the limit; the cap on i only stops a runaway
        // loop.
        while (!s.alTope() && i < 1000000) {
            const FilaPrueba f(i);
            s.appendRow(int64_t(i) * 3, f.celdas);
            ++i;
        }
        ASSERT_LT(i, 1000000);
        EXPECT_GE(s.diskUsed(), 8 * kMiB);
        // The overshoot stays within 4 MiB, which holds the largest row of about 3 MiB.
        EXPECT_LE(s.diskUsed(), 8 * kMiB + 4 * kMiB);
        esperarFila(s, i - 1, i - 1);
    }
    const QString ausente = carpeta.file(QStringLiteral("no such folder"));
    RowStore s(4);
    // With a zero budget the first row spills at once. The folder does not exist, so appendRow
    // throws ErrorDesborde carrying the quoted path and the system's message.
    s.setDesborde(0, 8 * kMiB, ausente);
    const FilaPrueba f(1);
    try {
        s.appendRow(3, f.celdas);
        FAIL() << "no error";
    } catch (const ErrorDesborde &e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("\"") + ausente + QStringLiteral("\""))) << e.texto().toStdString();
        EXPECT_TRUE(e.texto().contains(QStringLiteral("No such file or directory"))) << e.texto().toStdString();
    }
    // After that error the store is at its limit and holds no rows.
    EXPECT_TRUE(s.alTope());
    EXPECT_EQ(s.rowCount(), 0);
}

namespace {

struct BaseGrande {
    TempDir tmp;
    SqliteConnection conn;
    explicit BaseGrande(int filas) {
        const QString db = tmp.file(QStringLiteral("grande.db"));
        // Column b holds i padded to i % 300 digits. Column c gets a 1500001-byte blob where i %
        // 4000 == 7, and otherwise i % 40 random bytes.
        crearBase(db, {"CREATE TABLE t(a INTEGER, b TEXT, c BLOB)",
                       ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(filas) +
                        ") INSERT INTO t SELECT i, printf('%0*d', i % 300, i), CASE WHEN i % 4000 = 7 "
                        "THEN zeroblob(1500000) || x'01' ELSE randomblob(i % 40) END FROM n")
                           .c_str()});
        conn.setDatabase(db);
        conn.connect();
    }
};

// Every row of the query equals the row SQLite gives for the same rowid.
void mismasFilas(SqliteConnection &conn, const SqliteQuery &q, int desde, int paso) {
    SqliteQuery ref(conn);
    for (int r = desde; r < q.recordCount(); r += paso) {
        ref.close();
        // Rows were inserted in order starting at rowid 1, so result row r has rowid r + 1. Row
        // 4006 is therefore rowid 4007, one of the large blobs.
        ref.setSQL(QStringLiteral("SELECT a, b, c FROM t WHERE rowid = %1").arg(r + 1));
        ref.open();
        ASSERT_EQ(ref.recordCount(), 1);
        for (int c = 0; c < 3; ++c) {
            const Cell x = q.cellAt(r, c);
            const Cell y = ref.cellAt(0, c);
            ASSERT_EQ(x.type, y.type) << r;
            ASSERT_EQ(x.integer, y.integer) << r;
            ASSERT_EQ(x.size, y.size) << r;
            if (x.size > 0) {
                ASSERT_EQ(0, std::memcmp(x.data, y.data, size_t(x.size))) << r << " " << c;
            }
        }
    }
}

} // namespace

TEST(Desborde, AResultPastTheBudgetReadsInSlicesStopsAndCapsAsOne) {
    BaseGrande b(60000);
    TempDir carpeta;
    SqliteQuery q(b.conn);
    q.setSQL(QStringLiteral("SELECT a, b, c FROM t"));
    q.setMemoryLimit(3 * kMiB);
    q.setDiskLimit(size_t(1) << 30, carpeta.path());
    // openFirstRows(0) opens the query, and fetchMore(5) is then called until it returns false.
    q.openFirstRows(0);
    while (q.fetchMore(5)) {
    }
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Complete);
    ASSERT_EQ(q.recordCount(), 60000);
    EXPECT_GT(q.rows().diskUsed(), 0u);
    EXPECT_TRUE(q.fetchError().isEmpty());
    mismasFilas(b.conn, q, 0, 401);
    mismasFilas(b.conn, q, 4006, 4000); // the large values
    q.last();
    EXPECT_EQ(q.value(0).integer, 60000);

    // Stop after a spill keeps what was read.
    q.close();
    q.openFirstRows(0);
    // Rows are fetched one at a time until the spill file has started.
    while (q.rows().diskUsed() == 0 && q.fetchMore(1)) {
    }
    q.stopFetching();
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Stopped);
    mismasFilas(b.conn, q, q.recordCount() - 1, 1);

    // The disk limit caps the result.
    q.close();
    q.setDiskLimit(4 * kMiB, carpeta.path());
    q.open();
    // open reads everything at once. The 4 MiB disk limit stops it with state Capped, and a cap is
    // not an error, so no error text is set.
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Capped);
    EXPECT_TRUE(q.fetchError().isEmpty());
    EXPECT_LT(q.recordCount(), 60000);
    mismasFilas(b.conn, q, q.recordCount() - 3, 1);
    q.close();
    // Closing the query releases the spill file.
    EXPECT_EQ(descriptoresEn(carpeta.path()), 0);
}

TEST(Desborde, AFullTemporaryFolderEndsTheReadWithItsReason) {
    BaseGrande b(60000);
    {
        // A folder that cannot hold a file at all: the rows in memory stay.
        SqliteQuery q(b.conn);
        // This folder does not exist, so no spill file can be made.
        const QString ausente = b.tmp.file(QStringLiteral("gone"));
        q.setSQL(QStringLiteral("SELECT a, b, c FROM t"));
        q.setMemoryLimit(2 * kMiB);
        q.setDiskLimit(size_t(1) << 30, ausente);
        q.open();
        EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Capped);
        EXPECT_GT(q.recordCount(), 1000);
        EXPECT_TRUE(q.fetchError().contains(ausente)) << q.fetchError().toStdString();
        mismasFilas(b.conn, q, q.recordCount() - 2, 1);
    }
    DiscoPequeno disco(3 * 1024);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    SqliteQuery q(b.conn);
    q.setSQL(QStringLiteral("SELECT a, b, c FROM t"));
    q.setMemoryLimit(2 * kMiB);
    q.setDiskLimit(size_t(1) << 30, disco.path());
    q.open();
    EXPECT_EQ(q.fetchState(), SqliteQuery::FetchState::Capped);
    EXPECT_TRUE(q.fetchError().contains(disco.path())) << q.fetchError().toStdString();
    // The full device ends the read as Capped; the error names the folder and the system's
    // out-of-space message.
    EXPECT_TRUE(q.fetchError().contains(QStringLiteral("No space left on device"))) << q.fetchError().toStdString();
    // What was read is there, the rows of the page that did not fit included.
    EXPECT_GT(q.rows().diskUsed(), 0u);
    mismasFilas(b.conn, q, 0, 997);
    mismasFilas(b.conn, q, q.recordCount() - 3, 1);
}
