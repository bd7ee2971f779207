// CSV import and export on real database files: tricky fields stored exactly as written
// under the proposed types, a header matched by name into a table whose columns come in
// another order, malformed files, Cancel, a locked database and a full disk leaving the
// database as it was, the writer's quoting and encodings, and the round trip of every
// storage class through a file.
#include "common/ExportarCSV.h"
#include "common/ImportarCSV.h"
#include "common/ScriptSQL.h"
#include "data/AppError.h"
#include "data/RegistroSentencias.h"
#include "data/RowStore.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

// Fixture for the tests that need a database file: each test gets its own TempDir, a database path
// in it and one SqliteConnection. abrir must run before plan() for an existing table, before
// celdas and before volcado, since all three read through conn or db.
class ImportarCSVTest : public ::testing::Test {
protected:
    // Creates t.db in the temporary directory, runs the given statements on it through crearBase,
    // then points conn at the file and connects, so conn stays open for the rest of the test.
    void abrir(std::initializer_list<const char *> sql = {}) {
        db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, sql);
        conn.setDatabase(db);
        conn.connect();
    }
    // Writes the bytes to a file in the temporary directory and returns its path; calling it again
    // with the same name overwrites the earlier file.
    QString archivo(const QByteArray &bytes, const QString &nombre = QStringLiteral("in.csv")) {
        const QString f = tmp.file(nombre);
        escribirArchivo(f, bytes);
        return f;
    }
    // The plan the dialog makes by default: the analysis, its header guess, the proposed
    // types for a new table, or the columns matched by name for an existing one.
    PlanImportacion plan(const QString &f, const QString &tabla, bool nueva = true) {
        // A separator of 0 asks AnalizarCSV to find the separator itself; a.opciones.separador
        // then holds the one it found, as SeparatorAndHeaderAreFoundFromTheFirstLines checks.
        OpcionesLecturaCSV auto_;
        auto_.separador = 0;
        const AnalisisCSV a = AnalizarCSV(f, auto_);
        // EXPECT rather than ASSERT because the helper returns a value: a failed analysis still
        // yields a plan, and the test's later checks show what followed.
        EXPECT_TRUE(a.error.isEmpty()) << a.error.toStdString();
        PlanImportacion p;
        p.archivo = f;
        // The settled reading options come from the analysis, so encoding and separator match what
        // was found in the file (Latin-1 and ';' in Latin1FileIsStoredAsUtf8Text).
        p.lectura = OpcionesAsentadas(a);
        p.cabecera = a.pareceCabecera;
        p.tabla = tabla;
        p.tablaNueva = nueva;
        // The header record is the first stored record, used only when the analysis guessed a
        // header; with nullptr EmparejarColumnas matches columns by position.
        const FilaGuardada *cab = p.cabecera ? &a.primeras.front() : nullptr;
        if (nueva) {
            p.nombres = NombresDeColumnas(cab, a.columnas);
            // One proposed type per column summary, in column order, taking ProponerTipo's choice
            // as it stands.
            for (const ResumenColumna &r : a.resumen(p.cabecera)) p.tipos << ProponerTipo(r).tipo;
        } else {
            QStringList cols;
            // The destination names are read from the live table through conn, so the table must
            // already exist in the opened database.
            for (const ColumnaDestino &c : ColumnasDeDestino(conn, tabla)) cols << c.nombre;
            // Matching ignores letter case and leaves "" for a file column with no table column:
            // header PRICE,extra,Name,ID against id,name,price,note gives price,"",name,id.
            p.destinos = EmparejarColumnas(cab, a.columnas, cols);
        }
        return p;
    }
    // Each cell as SQLite gives it back: typeof and text, "<null>" for NULL.
    QStringList celdas(const QString &sql) {
        // Cells come back flattened row by row into one list, so a three-row, ten-column result
        // gives thirty entries.
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // Prepared on conn's own handle, so it sees whatever the import left, including rows
        // inside a still-open transaction.
        EXPECT_EQ(sqlite3_prepare_v2(conn.handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                out << (sqlite3_column_type(st, c) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c)));
        sqlite3_finalize(st);
        return out;
    }
    // A byte snapshot of the schema and of table t, read through filas on the file path; comparing
    // it before and after shows that no table was added or dropped and that t's rows are
    // unchanged.
    QByteArray volcado() { return filas(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master")).join('\n').toUtf8() +
                                  filas(db, QStringLiteral("SELECT * FROM t")).join('\n').toUtf8(); }

    // Owns the temporary files for the test's lifetime.
    TempDir tmp;
    QString db;
    SqliteConnection conn;
};

} // namespace

// The tricky fields: each column gets the first type that keeps every value, and
// every value reads back as the file's text.
TEST_F(ImportarCSVTest, TrickyFieldsAreStoredExactlyAsWritten) {
    // An empty database: the import itself creates table t.
    abrir();
    // A UTF-8 byte-order mark, a header, CRLF line ends, and a quoted note holding the separator,
    // doubled quotes and a CRLF.
    const QByteArray csv = "\xEF\xBB\xBF"
                           "zip,price,phone,id,sci,zero,qty,mixed,note,empty\r\n"
                           "007,1.50,+4930123,12345678901234567890,1e3,-0,3,10,\"a,\"\"b\"\"\r\nc\",\r\n"
                           "0123,2.5,+49301,98765432109876543210,2E2,0,-4,2.5, lead and trail ,\"\"\r\n"
                           "42,3.0,030,1,1.0,1,0,-1,\xC3\xA9t\xC3\xA9,x\r\n";
    const QString f = archivo(csv);
    // Default reading options here, unlike plan(), which asks for the separator to be found; the
    // header is still recognised.
    const AnalisisCSV a = AnalizarCSV(f, OpcionesLecturaCSV{});
    ASSERT_TRUE(a.pareceCabecera);
    QStringList tipos;
    for (const ResumenColumna &r : a.resumen(true)) tipos << ProponerTipo(r).tipo;
    // qty holds 3, -4 and 0, all whole, so INTEGER; mixed holds 10, 2.5 and -1, so NUMERIC; zip is
    // TEXT because 007 would read back as 7, price because 1.50 would read back as 1.5, zero
    // because -0 would read back as 0, and id because its values pass the 64-bit range.
    EXPECT_EQ(tipos, (QStringList{"TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "INTEGER", "NUMERIC", "TEXT", "TEXT"}));

    PlanImportacion p = plan(f, QStringLiteral("t"));
    const ResultadoImportacion r = ImportarCSV(conn, p);
    // Three records are counted; the header is not.
    EXPECT_EQ(r.filas, 3);
    // With vaciosComoNull at its default, the unquoted empty field of the first record and the
    // quoted "" of the second both come back as empty text.
    EXPECT_EQ(celdas(QStringLiteral("SELECT * FROM t")),
              (QStringList{"007", "1.50", "+4930123", "12345678901234567890", "1e3", "-0", "3", "10", "a,\"b\"\r\nc", "",
                           "0123", "2.5", "+49301", "98765432109876543210", "2E2", "0", "-4", "2.5", " lead and trail ", "",
                           "42", "3.0", "030", "1", "1.0", "1", "0", "-1", "été", "x"}));
    // Row by row: qty is integer three times; mixed is integer for 10, real for 2.5 and integer
    // for -1, since a NUMERIC column keeps whole values as integers.
    EXPECT_EQ(celdas(QStringLiteral("SELECT typeof(qty), typeof(mixed) FROM t")),
              (QStringList{"integer", "integer", "integer", "real", "integer", "integer"}));
    // No rowid alias unless asked for; names quoted.
    EXPECT_EQ(celdas(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 't'")).value(0),
              QStringLiteral("CREATE TABLE \"t\" (\"zip\" TEXT, \"price\" TEXT, \"phone\" TEXT, \"id\" TEXT, \"sci\" TEXT, "
                             "\"zero\" TEXT, \"qty\" INTEGER, \"mixed\" NUMERIC, \"note\" TEXT, \"empty\" TEXT)"));
}

TEST_F(ImportarCSVTest, EmptyFieldsAsNullKeepAWrittenEmptyText) {
    abrir();
    // The first record holds an unquoted empty field and a quoted empty one; the second ends with
    // an unquoted empty field.
    const QString f = archivo("a,b\n,\"\"\nx,\n");
    PlanImportacion p = plan(f, QStringLiteral("t"));
    p.vaciosComoNull = true;
    ImportarCSV(conn, p);
    // With vaciosComoNull, only unquoted empty fields become NULL; the written "" stays empty
    // text.
    EXPECT_EQ(celdas(QStringLiteral("SELECT * FROM t")), (QStringList{"<null>", "", "x", "<null>"}));
    // The same plan is reused under a new name, so a second table u is created from the same file.
    p.tabla = QStringLiteral("u");
    p.vaciosComoNull = false;
    ImportarCSV(conn, p);
    // Without the option every empty field is empty text.
    EXPECT_EQ(celdas(QStringLiteral("SELECT * FROM u")), (QStringList{"", "", "x", ""}));
}

TEST_F(ImportarCSVTest, Latin1FileIsStoredAsUtf8Text) {
    abrir();
    // The single high bytes are not valid UTF-8, so automatic detection falls back to Latin-1; the
    // separator ';' is found from the lines.
    const QString f = archivo("name;city\nJos\xE9;M\xFCnchen\n");
    PlanImportacion p = plan(f, QStringLiteral("t"));
    EXPECT_EQ(p.lectura.codificacion, CodificacionCSV::Latin1);
    EXPECT_EQ(p.lectura.separador, ';');
    ImportarCSV(conn, p);
    // The Latin-1 bytes are converted and stored as UTF-8 text.
    EXPECT_EQ(celdas(QStringLiteral("SELECT * FROM t")), (QStringList{"José", "München"}));
}

// A header names the columns: they go to the table's columns of the same name (letter
// case ignored) whatever their order; an unknown column is skipped and a table column
// the file lacks gets its default.
TEST_F(ImportarCSVTest, HeaderMapsColumnsByNameIntoAnExistingTable) {
    // The table's columns come in another order than the file's; note has a default the file does
    // not supply.
    abrir({"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, note TEXT DEFAULT 'none')",
           "INSERT INTO t VALUES(1, 'old', 1.0, 'kept')"});
    // The header differs in letter case and order and adds a column, extra, that the table lacks.
    const QString f = archivo("PRICE,extra,Name,ID\n2.5,zzz,Ann,7\n3.25,yyy,Bob,8\n");
    PlanImportacion p = plan(f, QStringLiteral("t"), false);
    // "" marks the file column that is skipped.
    EXPECT_EQ(p.destinos, (QStringList{"price", "", "name", "id"}));
    EXPECT_EQ(ImportarCSV(conn, p).filas, 2);
    // The existing row stays; the imported rows take note's default 'none' and their ids from the
    // file.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM t ORDER BY id")),
              (QStringList{"1|old|1.0|kept", "7|Ann|2.5|none", "8|Bob|3.25|none"}));
    // Without a header the columns go by position.
    EXPECT_EQ(EmparejarColumnas(nullptr, 5, {"a", "b", "c"}), (QStringList{"a", "b", "c", "", ""}));
}

TEST_F(ImportarCSVTest, MalformedFilesAreRefusedWithNothingWritten) {
    abrir({"CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 2)"});
    // Snapshot taken after the setup row, so any change the failed import leaves shows up as a
    // difference.
    const QByteArray antes = volcado();
    struct Caso {
        QByteArray csv;
        const char *error;
    };
    const Caso casos[] = {
        {"a,b\n3,4\n5,6,7\n", "Line 3: expected 2 fields, found 3."},
        {"a,b\n3,4\n\"5,6\n7,8\n", "Line 3: a quoted field is not closed."},
    };
    for (const Caso &c : casos) {
        // Each malformed file is tried both as a new table n and into the existing table t.
        for (bool nueva : {true, false}) {
            const QString f = archivo(c.csv);
            // Built by hand rather than through plan(), whose analysis expects no error; names and
            // types serve the new table, destinos the existing one.
            PlanImportacion p;
            p.archivo = f;
            p.cabecera = true;
            p.tabla = nueva ? QStringLiteral("n") : QStringLiteral("t");
            p.tablaNueva = nueva;
            p.nombres = QStringList{"a", "b"};
            p.tipos = QStringList{"INTEGER", "INTEGER"};
            p.destinos = QStringList{"a", "b"};
            EXPECT_EQ(errorDe([&] { ImportarCSV(conn, p); }), QString::fromUtf8(c.error));
            EXPECT_EQ(volcado(), antes) << c.error;
            // The failure leaves the connection open and no transaction behind.
            EXPECT_TRUE(conn.connected() && !conn.inTransaction());
        }
    }
    // A constraint fails on the record's line, and the table made for it goes too.
    const QString f = archivo("k\n1\n2\n1\n");
    PlanImportacion p = plan(f, QStringLiteral("n"));
    // The proposed type is overridden so that the repeated key breaks a constraint.
    p.tipos = QStringList{"INTEGER PRIMARY KEY"};
    EXPECT_EQ(errorDe([&] { ImportarCSV(conn, p); }), QStringLiteral("Line 4: UNIQUE constraint failed: n.k"));
    // The unchanged dump shows that table n was not left behind.
    EXPECT_EQ(volcado(), antes);
}

TEST_F(ImportarCSVTest, CancelLeavesTheDatabaseAsItWas) {
    abrir({"CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 2)"});
    const QByteArray antes = volcado();
    // 300,000 records make the import long enough to ask atender at least once.
    const QString f = archivo("a,b\n" + QByteArray("1,2\n").repeated(300000));
    int llamadas = 0;
    AvisosCSV avisos;
    // Returns false on the first call (llamadas becomes 1, and 1 < 1 is false), which stops the
    // import.
    avisos.atender = [&] { return ++llamadas < 1; };
    for (bool nueva : {true, false}) {
        PlanImportacion p = plan(f, nueva ? QStringLiteral("n") : QStringLiteral("t"), nueva);
        llamadas = 0;
        const ResultadoImportacion r = ImportarCSV(conn, p, avisos);
        EXPECT_TRUE(r.cancelado);
        // One call only: the import stops at the first false.
        EXPECT_EQ(llamadas, 1);
        EXPECT_EQ(volcado(), antes);
        EXPECT_FALSE(conn.inTransaction());
    }
}

// Inside a transaction the user has open, the import is a savepoint: a failure undoes
// only the import, a success stays part of the user's transaction.
TEST_F(ImportarCSVTest, InsideTheUsersTransactionTheImportIsASavepoint) {
    abrir({"CREATE TABLE t(a, b)"});
    // A transaction opened on the import's own connection, with one row of the user's.
    sqlite3_exec(conn.handle(), "BEGIN; INSERT INTO t VALUES('user', 1)", nullptr, nullptr, nullptr);
    PlanImportacion p = plan(archivo("a,b\n1,2\n"), QStringLiteral("t"), false);
    // The file is rewritten after analysis with a short third record, so the analysed plan no
    // longer matches and the import itself meets the error.
    escribirArchivo(p.archivo, "a,b\n1,2\n3\n");
    EXPECT_EQ(errorDe([&] { ImportarCSV(conn, p); }), QStringLiteral("Line 3: expected 2 fields, found 1."));
    ASSERT_TRUE(conn.inTransaction());
    // The user's row stays while the import's first record is undone.
    EXPECT_EQ(celdas(QStringLiteral("SELECT a FROM t")), QStringList{"user"});
    p = plan(archivo("a,b\n1,2\n"), QStringLiteral("t"), false);
    ImportarCSV(conn, p);
    // A successful import leaves the user's transaction open, uncommitted.
    ASSERT_TRUE(conn.inTransaction());
    sqlite3_exec(conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    // The rollback also removes the imported row, showing it had stayed inside the user's
    // transaction: the count is 0.
    EXPECT_EQ(celdas(QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
}

TEST_F(ImportarCSVTest, ALockedDatabaseIsReportedAndLeftAsItWas) {
    abrir({"CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 2)"});
    const QByteArray antes = volcado();
    // Bounds how long the import waits for the lock, so the locked cases end quickly.
    conn.busyTimeout = 200;
    const QString f = archivo("a,b\n3,4\n");
    sqlite3 *otro = nullptr;
    // A second connection to the same file plays the other program.
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &otro), SQLITE_OK);

    // Another program writing: the import cannot begin.
    sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int atendido = 0;
    AvisosCSV avisos;
    // Counts calls and never cancels, so the import gives up only on the lock.
    avisos.atender = [&] { ++atendido; return true; };
    PlanImportacion p = plan(f, QStringLiteral("n"));
    EXPECT_EQ(errorDe([&] { ImportarCSV(conn, p, avisos); }), QStringLiteral("database is locked"));
    EXPECT_GT(atendido, 2); // the window kept answering while it waited
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);

    // Another program reading: the rows go in, but the COMMIT cannot; it is rolled back.
    sqlite3_stmt *lectura = nullptr;
    sqlite3_prepare_v2(otro, "SELECT * FROM t", -1, &lectura, nullptr);
    ASSERT_EQ(sqlite3_step(lectura), SQLITE_ROW);
    // Into the existing table t, with the read lock still held by the stepped statement.
    EXPECT_EQ(errorDe([&] { ImportarCSV(conn, plan(f, QStringLiteral("t"), false)); }), QStringLiteral("database is locked"));
    // The failed COMMIT leaves no transaction open.
    EXPECT_FALSE(conn.inTransaction());
    // The read statement and the second connection are released before the final dump, which reads
    // the file again.
    sqlite3_finalize(lectura);
    sqlite3_close(otro);
    EXPECT_EQ(volcado(), antes);
}

TEST_F(ImportarCSVTest, AFullDiskLeavesTheDatabaseAsItWas) {
    // A small mounted file system; when it cannot be mounted the test is skipped with the reason
    // it gives.
    DiscoPequeno disco(512);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    // Only the database sits on the small disk.
    db = disco.file(QStringLiteral("t.db"));
    crearBase(db, {"CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 2)"});
    conn.setDatabase(db);
    conn.connect();
    const QByteArray antes = volcado();
    QByteArray csv = "a,b\n";
    // 40,000 records of repeated text, written to fill the small disk during the import.
    for (int i = 0; i < 40000; ++i) csv += QByteArray::number(i) + ",some text that fills the disk " + QByteArray::number(i) + "\n";
    const QString f = archivo(csv); // on the ordinary disk
    for (bool nueva : {true, false}) {
        // Both a new table and the existing t hit the full disk.
        const QString e = errorDe([&] { ImportarCSV(conn, plan(f, nueva ? QStringLiteral("n") : QStringLiteral("t"), nueva)); });
        // contains rather than equality, as the message may hold more than SQLite's text.
        EXPECT_TRUE(e.contains(QLatin1String("disk is full"))) << e.toStdString();
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(volcado(), antes);
    }
}

// ---- Export -------------------------------------------------------------------------

namespace {

// Writes one cell as field bytes; "here" is the location text that appears inside the error
// message, as the last check of FieldsAreQuotedOnlyWhenTheyMustBe shows.
QByteArray campo(const Cell &c, OpcionesEscrituraCSV o = {}) {
    QByteArray out;
    AgregarCampoCSV(out, c, o, QStringLiteral("here"));
    return out;
}

} // namespace

TEST(ExportarCSV, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Caso {
        Cell valor;
        QByteArray esperado;
    };
    // Bytes 00, FF and 61, written as the upper-case hex 00FF61.
    const char blob[] = {'\x00', '\xFF', 'a'};
    // A field is quoted for the separator, the quote character, CR, LF or a leading or trailing
    // blank; empty text is written as "" so it differs from NULL, which writes nothing; a real
    // keeps ".0" and infinity is written as 1e999.
    const Caso casos[] = {
        {Cell::fromText("plain", 5), "plain"},
        {Cell::fromText("a,b", 3), "\"a,b\""},
        {Cell::fromText("say \"hi\"", 8), "\"say \"\"hi\"\"\""},
        {Cell::fromText("l1\nl2", 5), "\"l1\nl2\""},
        {Cell::fromText("l1\rl2", 5), "\"l1\rl2\""},
        {Cell::fromText(" lead", 5), "\" lead\""},
        {Cell::fromText("trail\t", 6), "\"trail\t\""},
        {Cell::fromText("a;b", 3), "a;b"},
        {Cell::fromText("", 0), "\"\""},
        {Cell::fromText("NULL", 4), "NULL"},
        {Cell::null(), ""},
        {Cell::fromInteger(-9223372036854775807LL - 1), "-9223372036854775808"},
        {Cell::fromReal(0.1), "0.1"},
        {Cell::fromReal(5.0), "5.0"},
        {Cell::fromReal(0.1 + 0.2), "0.30000000000000004"},
        {Cell::fromReal(1e20), "1e+20"},
        {Cell::fromReal(std::numeric_limits<double>::infinity()), "1e999"},
        {Cell::fromBlob(blob, 3), "00FF61"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(campo(c.valor), c.esperado) << c.esperado.toStdString();

    OpcionesEscrituraCSV o;
    // NULL is written as the word NULL, so a text "NULL" must now be quoted to stay distinct.
    o.nullComoTexto = true;
    EXPECT_EQ(campo(Cell::null(), o), "NULL");
    EXPECT_EQ(campo(Cell::fromText("NULL", 4), o), "\"NULL\"");
    o.separador = ';';
    o.comilla = '\'';
    // With ';' and a single quote, the quote is doubled inside the field while comma and double
    // quote become ordinary characters.
    EXPECT_EQ(campo(Cell::fromText("a;it's", 6), o), "'a;it''s'");
    EXPECT_EQ(campo(Cell::fromText("a,\"b\"", 5), o), "a,\"b\"");
    // Quote character 0 turns quoting off: blanks are written bare, and a value holding the
    // separator cannot be written at all.
    o.comilla = 0;
    EXPECT_EQ(campo(Cell::fromText(" x ", 3), o), " x ");
    // The message names the value and the location passed to AgregarCampoCSV.
    EXPECT_EQ(errorDe([&] { campo(Cell::fromText("a;b", 3), o); }),
              QStringLiteral("The value 'a;b' (here) holds the separator or a line break and cannot be written without a quote character."));
}

TEST_F(ImportarCSVTest, ExportWritesTheChosenEncodingAndLineEnds) {
    // The first column's name holds a comma, so the header line quotes it.
    abrir({"CREATE TABLE t(\"na,me\" TEXT, n)", "INSERT INTO t VALUES('Jos\xC3\xA9', 1)", "INSERT INTO t VALUES(NULL, 2.5)"});
    const QString out = tmp.file(QStringLiteral("out.csv"));
    struct Caso {
        CodificacionEscritura cod;
        bool crlf;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {CodificacionEscritura::Utf8, true, "\"na,me\",n\r\nJos\xC3\xA9,1\r\n,2.5\r\n"},
        {CodificacionEscritura::Utf8ConBOM, false, "\xEF\xBB\xBF\"na,me\",n\nJos\xC3\xA9,1\n,2.5\n"},
        {CodificacionEscritura::Latin1, true, "\"na,me\",n\r\nJos\xE9,1\r\n,2.5\r\n"},
    };
    for (const Caso &c : casos) {
        OpcionesEscrituraCSV o;
        o.codificacion = c.cod;
        o.finCRLF = c.crlf;
        // Two rows counted, header excluded; the same out.csv is rewritten for each case.
        EXPECT_EQ(ExportarTablaCSV(conn, QStringLiteral("t"), o, out).filas, 2);
        EXPECT_EQ(leerArchivo(out), c.esperado);
    }
    // Latin-1 refuses, by name, a value it cannot hold, and the file already there stays.
    sqlite3_exec(conn.handle(), "INSERT INTO t VALUES('\xC5\x81\xC3\xB3" "d\xC5\xBA', 3)", nullptr, nullptr, nullptr);
    OpcionesEscrituraCSV o;
    o.codificacion = CodificacionEscritura::Latin1;
    const QByteArray antes = leerArchivo(out);
    // The error names the value, its row and its column.
    EXPECT_EQ(errorDe([&] { ExportarTablaCSV(conn, QStringLiteral("t"), o, out); }),
              QStringLiteral("The value 'Łódź' (row 3, column \"na,me\") cannot be written in Latin-1."));
    EXPECT_EQ(leerArchivo(out), antes);
    // Only the two files remain: the failed export leaves no temporary file in the directory.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"out.csv", "t.db"})); // no temporary file left
    // Cancel writes nothing either.
    AvisosCSV avisos;
    // Cancels at the first call.
    avisos.atender = [] { return false; };
    // 2,000 more rows make the export long enough to ask atender.
    sqlite3_exec(conn.handle(),
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                 "INSERT INTO t SELECT 'x', i FROM c", nullptr, nullptr, nullptr);
    o.codificacion = CodificacionEscritura::Utf8;
    EXPECT_TRUE(ExportarTablaCSV(conn, QStringLiteral("t"), o, out, avisos).cancelado);
    // A cancelled export leaves the old file byte for byte.
    EXPECT_EQ(leerArchivo(out), antes);
}

// A table exported with its header and imported into a new table whose columns are all
// TEXT holds exactly the texts of the file: every storage class, odd names, blanks, line
// breaks, quotes, separators, non-ASCII text, a BLOB of bytes that are not UTF-8.
TEST_F(ImportarCSVTest, RoundTripOfEveryStorageClass) {
    // Column names holding a blank, doubled quotes, a comma, a line break and non-ASCII text; the
    // fifth column has no type, so each value keeps its storage class.
    abrir({"CREATE TABLE t(\"i d\" INTEGER, \"the \"\"real\"\"\" REAL, \"a,b\" TEXT, \"line\nbreak\" BLOB, \"\xC3\xA9t\xC3\xA9\")"});
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(conn.handle(), "INSERT INTO t VALUES(?,?,?,?,?)", -1, &ins, nullptr);
    const QList<QByteArray> textos = {"", " ", "NULL", "a,b", "say \"hi\"", "l1\r\nl2", "cr\r", "\nlf", " both ", "tab\t",
                                      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "'single'", "a;b|c\td"};
    const double reales[] = {0.1, 5.0, -0.0, 1.0 / 3, 1e20, 1e-300, 0.1 + 0.2, 123456789.125,
                             std::numeric_limits<double>::infinity()};
    // Bytes that are not UTF-8, an empty value and plain ASCII.
    const QByteArray blobs[] = {QByteArray("\xFF\xFE\x00\x80", 4), QByteArray(), QByteArray("text")};
    const int n = int(textos.size());
    for (int r = 0; r < n; ++r) {
        // Row 0 holds the smallest 64-bit integer; the others hold distinct integers.
        sqlite3_bind_int64(ins, 1, r == 0 ? std::numeric_limits<qint64>::min() : r * 1000003LL - 7);
        // The nine reals cycle, so rows 9 to 12 reuse the first four.
        sqlite3_bind_double(ins, 2, reales[r % 9]);
        sqlite3_bind_text(ins, 3, textos[r].constData(), int(textos[r].size()), SQLITE_STATIC);
        sqlite3_bind_blob(ins, 4, blobs[r % 3].constData(), int(blobs[r % 3].size()), SQLITE_STATIC);
        // Column five cycles NULL, integer, text taken from the other end of the list, and a real
        // times three, so it holds every class across the rows.
        if (r % 4 == 0) sqlite3_bind_null(ins, 5);
        else if (r % 4 == 1) sqlite3_bind_int(ins, 5, r);
        else if (r % 4 == 2) sqlite3_bind_text(ins, 5, textos[n - 1 - r].constData(), int(textos[n - 1 - r].size()), SQLITE_STATIC);
        else sqlite3_bind_double(ins, 5, reales[r % 9] * 3);
        sqlite3_step(ins);
        // Reset lets the statement run again; every parameter is bound anew each row.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);

    // What each value must come back as: integers in decimal, reals in the shortest text
    // that reads back as the same double, BLOBs in hexadecimal, text as it is.
    QStringList esperado;
    // The expected texts come from the stored table itself, class by class.
    sqlite3_stmt *sel = nullptr;
    sqlite3_prepare_v2(conn.handle(), "SELECT * FROM t", -1, &sel, nullptr);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c) {
            switch (sqlite3_column_type(sel, c)) {
            case SQLITE_NULL: esperado << QStringLiteral("<null>"); break;
            case SQLITE_INTEGER: esperado << QString::number(sqlite3_column_int64(sel, c)); break;
            case SQLITE_FLOAT: esperado << QString::fromUtf8(TextoRealExacto(sqlite3_column_double(sel, c))); break;
            case SQLITE_BLOB:
                esperado << QString::fromLatin1(QByteArray(static_cast<const char *>(sqlite3_column_blob(sel, c)),
                                                           sqlite3_column_bytes(sel, c)).toHex().toUpper());
                break;
            default:
                esperado << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel, c)),
                                              sqlite3_column_bytes(sel, c));
            }
        }
    }
    sqlite3_finalize(sel);

    // The same table goes out and back in with each separator.
    for (const char sep : {',', ';', '\t'}) {
        OpcionesEscrituraCSV o;
        o.separador = sep;
        const QString f = tmp.file(QStringLiteral("rt.csv"));
        ASSERT_EQ(ExportarTablaCSV(conn, QStringLiteral("t"), o, f).filas, n);

        OpcionesLecturaCSV l;
        // Separator 0 asks the analysis to find it, which must give back the one written.
        l.separador = 0;
        const AnalisisCSV a = AnalizarCSV(f, l);
        ASSERT_TRUE(a.error.isEmpty()) << a.error.toStdString();
        EXPECT_EQ(a.opciones.separador, sep);
        EXPECT_TRUE(a.pareceCabecera);
        PlanImportacion p;
        p.archivo = f;
        p.lectura = OpcionesAsentadas(a);
        p.cabecera = true;
        // With vaciosComoNull, a NULL written as an empty field returns as NULL while an empty
        // text, written as "", stays empty text.
        p.vaciosComoNull = true;
        p.tabla = QStringLiteral("copia");
        p.nombres = NombresDeColumnas(&a.primeras.front(), a.columnas);
        // All TEXT so that no value is converted on the way in.
        p.tipos = QStringList(5, QStringLiteral("TEXT"));
        // The header gives back the original names, quotes and line break included.
        EXPECT_EQ(p.nombres, (QStringList{"i d", "the \"real\"", "a,b", "line\nbreak", "été"}));
        ASSERT_EQ(ImportarCSV(conn, p).filas, n);
        EXPECT_EQ(celdas(QStringLiteral("SELECT * FROM copia")), esperado) << "separator " << sep;
        // Dropped so the next separator can create copia again.
        sqlite3_exec(conn.handle(), "DROP TABLE copia", nullptr, nullptr, nullptr);
    }
}

TEST(ImportarCSVNombres, NamesFromTheFileAreMadeUsable) {
    // A blank becomes an underscore.
    EXPECT_EQ(NombreTablaDeArchivo(QStringLiteral("/x/sales 2024.csv")), QStringLiteral("sales_2024"));
    // A name that would start with a digit gets a leading underscore.
    EXPECT_EQ(NombreTablaDeArchivo(QStringLiteral("/x/2024.csv")), QStringLiteral("_2024"));
    // A name starting with sqlite_ gets a t_ prefix, since SQLite keeps names with that prefix for
    // itself.
    EXPECT_EQ(NombreTablaDeArchivo(QStringLiteral("/x/sqlite_stat1.csv")), QStringLiteral("t_sqlite_stat1"));
    // An empty base name falls back to imported.
    EXPECT_EQ(NombreTablaDeArchivo(QStringLiteral("/x/.csv")), QStringLiteral("imported"));
    FilaGuardada cab;
    for (const char *n : {" id ", "", "ID", "name", "id"}) cab.push_back(CampoGuardado{QByteArray(n), false});
    // Names are trimmed; an empty one is named after its position (Field2); a repeat, letter case
    // ignored, gets a numbered suffix (ID_1, then id_2); column 6, past the header's five, gets
    // Field6.
    EXPECT_EQ(NombresDeColumnas(&cab, 6), (QStringList{"id", "Field2", "ID_1", "name", "id_2", "Field6"}));
    // Quotes inside names are doubled.
    EXPECT_EQ(SentenciaCrearTablaCSV(QStringLiteral("a\"b"), {"x\"y", "k"}, {"TEXT", "INTEGER PRIMARY KEY"}),
              QStringLiteral("CREATE TABLE \"a\"\"b\" (\"x\"\"y\" TEXT, \"k\" INTEGER PRIMARY KEY)"));
    // One placeholder per column, in the given order.
    EXPECT_EQ(SentenciaInsertarCSV(QStringLiteral("t"), {"a", "b"}), QStringLiteral("INSERT INTO \"t\" (\"a\", \"b\") VALUES (?, ?)"));
}

// A result whose reading was stopped is written whole: its statement runs again.
TEST_F(ImportarCSVTest, AStoppedResultIsExportedWhole) {
    abrir({"CREATE TABLE t(n)",
           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) INSERT INTO t SELECT i FROM c"});
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("SELECT n FROM t ORDER BY n"));
    // Reading is stopped after the first rows, so fewer than the 5,000 rows are held.
    q.openFirstRows(0);
    q.stopFetching();
    ASSERT_EQ(q.fetchState(), SqliteQuery::FetchState::Stopped);
    ASSERT_LT(q.recordCount(), 5000);
    const QString out = tmp.file(QStringLiteral("r.csv"));
    OpcionesEscrituraCSV o;
    o.finCRLF = false;
    // All 5,000 rows are written, since the statement runs again.
    EXPECT_EQ(ExportarResultadoCSV(conn, q, o, out).filas, 5000);
    const QList<QByteArray> lineas = leerArchivo(out).split('\n');
    ASSERT_EQ(lineas.size(), 5002); // the header, 5000 rows, the empty text after the last line end
    EXPECT_EQ(lineas[1], "1");
    EXPECT_EQ(lineas[5000], "5000");
}

// Imports and exports run their own statements, not the runner's: each is still one line of
// the statement log, an import's INSERT once for all its rows, a failure with its reason
// and the rollback after it.
TEST_F(ImportarCSVTest, ImportsAndExportsAreLinesOfTheStatementLog) {
    abrir({"CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 2)"});
    // Formats each log line as statement and result, then empties the log so each check sees only
    // the latest operation.
    auto lineas = [&] {
        QStringList out;
        for (int i = 0; i < conn.registro().cantidad(); ++i) {
            const LineaRegistro &l = conn.registro().linea(i);
            out << l.sentencia + QStringLiteral(" | ") + resultadoLinea(l);
        }
        conn.registro().vaciar();
        return out;
    };

    PlanImportacion p = plan(archivo("k\n1\n2\n"), QStringLiteral("n"));
    p.tipos = QStringList{"INTEGER PRIMARY KEY"};
    // A new table with a primary key: BEGIN IMMEDIATE, the CREATE, one INSERT line for both rows,
    // then COMMIT.
    ASSERT_EQ(ImportarCSV(conn, p).filas, 2);
    EXPECT_EQ(lineas(), (QStringList{"BEGIN IMMEDIATE | 0 rows", "CREATE TABLE \"n\" (\"k\" INTEGER PRIMARY KEY) | 0 rows",
                                     "INSERT INTO \"n\" (\"k\") VALUES (?) | 2 rows", "COMMIT | "}));

    p = plan(archivo("k\n3\n3\n"), QStringLiteral("n"), false);
    EXPECT_EQ(errorDe([&] { ImportarCSV(conn, p); }), QStringLiteral("Line 3: UNIQUE constraint failed: n.k"));
    EXPECT_EQ(lineas(), (QStringList{"BEGIN IMMEDIATE | 0 rows",
                                     "INSERT INTO \"n\" (\"k\") VALUES (?) | Error: Line 3: UNIQUE constraint failed: n.k",
                                     "ROLLBACK | "}));

    // Cancel: the INSERT says it was stopped, and the rollback follows.
    p = plan(archivo("k\n" + QByteArray("9\n").repeated(300000)), QStringLiteral("m"));
    AvisosCSV cancelar;
    cancelar.atender = [] { return false; };
    ASSERT_TRUE(ImportarCSV(conn, p, cancelar).cancelado);
    const QStringList cancelada = lineas();
    ASSERT_EQ(cancelada.size(), 4);
    EXPECT_TRUE(cancelada[2].endsWith(QStringLiteral(" | Error: stopped"))) << cancelada[2].toStdString();
    EXPECT_EQ(cancelada[3], QStringLiteral("ROLLBACK | "));

    OpcionesEscrituraCSV o;
    // t holds its one setup row.
    ASSERT_EQ(ExportarTablaCSV(conn, QStringLiteral("t"), o, tmp.file(QStringLiteral("out.csv"))).filas, 1);
    EXPECT_EQ(lineas(), QStringList{"SELECT * FROM \"t\" | "});

    OpcionesScript s;
    // Data only, without the structure: the log shows a single SELECT that names the columns.
    s.estructura = false;
    ExportarScriptSQL(conn, {QStringLiteral("t")}, s, tmp.file(QStringLiteral("out.sql")));
    EXPECT_EQ(lineas(), QStringList{"SELECT \"a\",\"b\" FROM \"t\" | "});
}
