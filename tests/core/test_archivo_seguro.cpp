// Writing files whole or not at all: the routine itself, and every file the program
// writes on a disk that is full.
#include "common/ArchivoSeguro.h"
#include "common/Configuracion.h"
#include "common/ResultWriter.h"
#include "common/SqlWorkspace.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything in a folder but the given names: what a failed or finished write left.
QStringList sobrantes(const QString &dir, const QStringList &esperados) {
    QStringList out = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : esperados) out.removeAll(e);
    return out;
}

// The rows of "SELECT * FROM t" in a database made of `sql` on an ordinary disk: what
// the exports write.
struct Resultado {
    explicit Resultado(std::initializer_list<const char *> sql) {
        const QString db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, sql);
        conn.setDatabase(db);
        conn.connect();
        q.setSQL(QStringLiteral("SELECT * FROM t"));
        q.open();
    }
    TempDir tmp;
    SqliteConnection conn;
    SqliteQuery q{conn};
};

} // namespace

TEST(ArchivoSeguroTest, ReplacesTheFileWholeAndLeavesNothingBeside) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("a.sql"));
    escribirArchivo(path, "old content that is longer than the new one");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    {
        ArchivoSeguro f(path);
        f.escribir("new ", 4);
        f.escribir(QByteArrayLiteral("content"));
        EXPECT_EQ(leerArchivo(path), QByteArray("old content that is longer than the new one")); // not yet
        f.confirmar();
    }
    EXPECT_EQ(leerArchivo(path), QByteArray("new content"));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                          QFileDevice::ReadGroup); // 0640 kept
    EXPECT_EQ(sobrantes(tmp.path(), {"a.sql"}), QStringList());

    // A new file is made with the usual permissions, not the temporary file's private ones.
    EscribirArchivoSeguro(tmp.file(QStringLiteral("b.txt")), "");
    EXPECT_EQ(leerArchivo(tmp.file(QStringLiteral("b.txt"))), QByteArray());
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("b.txt"))).permissions() & QFileDevice::ReadGroup);
}

TEST(ArchivoSeguroTest, WithoutConfirmingNothingChanges) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("a.xml"));
    escribirArchivo(path, "kept");
    {
        ArchivoSeguro f(path);
        f.escribir(QByteArrayLiteral("half of a"));
    } // an exception or an early return leaves the scope the same way
    EXPECT_EQ(leerArchivo(path), QByteArray("kept"));
    EXPECT_EQ(sobrantes(tmp.path(), {"a.xml"}), QStringList());
}

// The two ways of holding the content until it is complete: an unnamed file where the
// file system allows it (nothing to see beside the target), a hidden named one elsewhere.
// Either way the result is the same and nothing is left.
TEST(ArchivoSeguroTest, UnnamedOrNamedTheTemporaryFileEndsTheSame) {
    for (const bool sinNombre : {true, false}) {
        SCOPED_TRACE(sinNombre ? "unnamed" : "named");
        ArchivoSeguro::permitirSinNombre(sinNombre);
        TempDir tmp;
        const QString path = tmp.file(QStringLiteral("a.sql"));
        escribirArchivo(path, "old");
        {
            ArchivoSeguro f(path);
            f.escribir(QByteArrayLiteral("new"));
            const QStringList mientras = sobrantes(tmp.path(), {"a.sql"});
            if (sinNombre) {
                EXPECT_EQ(mientras, QStringList());
            } else {
                ASSERT_EQ(mientras.size(), 1);
                EXPECT_TRUE(mientras.first().startsWith(QLatin1String(".a.sql.tmp-"))) << mientras.first().toStdString();
            }
            f.confirmar();
        }
        EXPECT_EQ(leerArchivo(path), QByteArray("new"));
        {
            ArchivoSeguro f(path);
            f.escribir(QByteArrayLiteral("dropped"));
        }
        EXPECT_EQ(leerArchivo(path), QByteArray("new"));
        EXPECT_EQ(sobrantes(tmp.path(), {"a.sql"}), QStringList());
    }
    ArchivoSeguro::permitirSinNombre(true);
}

// A writer killed half-way on a file system without unnamed files leaves its hidden
// file; the next write to the same target removes it, and only it: not a file another
// writer still holds, not another target's, not a name of some other pattern.
TEST(ArchivoSeguroTest, TheNextWriteRemovesTheLeftoversOfAKilledOne) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("a.sql"));
    escribirArchivo(path, "old");
    const QStringList muertos{".a.sql.tmp-1f", ".a.sql.tmp-deadbeef"};
    const QStringList ajenos{".a.sql.tmp-", ".a.sql.tmp-xyz", ".a.sql.tmp-123456789", ".a.sql.tmp-1F",
                             ".b.sql.tmp-1f", "a.sql.tmp-1f", ".a.sql.tmp-1f.bak"};
    for (const QString &n : muertos + ajenos)
        escribirArchivo(tmp.file(n), "partial");
    // A directory and a link of the pattern are no file of ours either.
    QDir(tmp.path()).mkdir(QStringLiteral(".a.sql.tmp-aa"));
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("b.sql")), tmp.file(QStringLiteral(".a.sql.tmp-bb"))));
    // A writer still at work (a second window, say) keeps its file.
    ArchivoSeguro::permitirSinNombre(false);
    ArchivoSeguro vivo(path);
    ArchivoSeguro::permitirSinNombre(true);
    const QStringList suyo = sobrantes(tmp.path(), QStringList{"a.sql"} + muertos + ajenos + QStringList{".a.sql.tmp-bb"});
    ASSERT_EQ(suyo.size(), 1);

    EscribirArchivoSeguro(path, "new");
    EXPECT_EQ(leerArchivo(path), QByteArray("new"));
    QStringList esperados = QStringList{"a.sql"} + ajenos + suyo + QStringList{".a.sql.tmp-bb"};
    esperados.sort();
    QStringList quedan = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    quedan.sort();
    EXPECT_EQ(quedan, esperados);
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral(".a.sql.tmp-aa"))).isDir());
    vivo.escribir(QByteArrayLiteral("second"));
    vivo.confirmar();
    EXPECT_EQ(leerArchivo(path), QByteArray("second"));
}

TEST(ArchivoSeguroTest, ASymbolicLinkStaysALinkAndItsTargetIsWritten) {
    TempDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("real"));
    const QString target = tmp.file(QStringLiteral("real/tarnwick.ini"));
    const QString link = tmp.file(QStringLiteral("tarnwick.ini"));
    escribirArchivo(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    EscribirArchivoSeguro(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(leerArchivo(target), QByteArray("new"));
}

TEST(ArchivoSeguroTest, ErrorsNameTheFileGiveTheReasonAndChangeNothing) {
    TempDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("dir"));
    struct Case { QString path; const char *motivo; };
    const Case cases[] = {
        {tmp.file(QStringLiteral("no/such/folder/a.sql")), "No such file or directory"},
        {tmp.file(QStringLiteral("dir")), "Is a directory"},
        {QString(), "No such file or directory"},
        {QStringLiteral("/dev/null"), "not a regular file"},
        {tmp.file(QString(250, QLatin1Char('n'))), ""}, // a long name still leaves room
    };
    for (const Case &c : cases) {
        const QString msg = errorDe([&] { EscribirArchivoSeguro(c.path, "x"); });
        EXPECT_EQ(msg, *c.motivo ? QStringLiteral("Cannot write \"") + c.path + QStringLiteral("\": ") +
                                       QString::fromLatin1(c.motivo)
                                 : QStringLiteral("<no error>"));
    }
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("dir"))).isDir());
    struct stat nulo {};
    ASSERT_EQ(::stat("/dev/null", &nulo), 0);
    EXPECT_TRUE(S_ISCHR(nulo.st_mode)); // still the device
    EXPECT_EQ(sobrantes(tmp.path(), {QString(250, QLatin1Char('n'))}), QStringList());
}

TEST(ArchivoSeguroTest, AWriteProtectedFileIsNotReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file; the protection is checked as an ordinary user";
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("ro.txt"));
    escribirArchivo(path, "mine");
    ::chmod(QFile::encodeName(path).constData(), 0444);
    EXPECT_EQ(errorDe([&] { EscribirArchivoSeguro(path, "x"); }),
              QStringLiteral("Cannot write \"") + path + QStringLiteral("\": Permission denied"));
    EXPECT_EQ(leerArchivo(path), QByteArray("mine"));
}

// Each file the program writes, saved over an existing one on a disk with no room left:
// each reports the file and the system's reason, and the old file stays byte for byte.
TEST(DiscoLlenoTest, EveryFileKeepsItsOldContentAndTheErrorIsReported) {
    DiscoPequeno disco;
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();

    Resultado r({"CREATE TABLE t(id INTEGER, name TEXT)", "INSERT INTO t VALUES(1,'a')", "INSERT INTO t VALUES(2,'b')"});
    SqliteQuery &q = r.q;

    Configuracion cfg;
    struct Case {
        const char *nombre;
        std::function<void(const QString &)> guardar;
    };
    const Case cases[] = {
        {"a.sql", [](const QString &p) { EscribirArchivoSQL(p, {"select 1", "from t"}); }},
        {"r.xml", [&](const QString &p) { ResultWriter w; w.OutputType = QStringLiteral("xmlfile"); w.Guardar(q, p); }},
        {"r.html", [&](const QString &p) { ResultWriter w; w.OutputType = QStringLiteral("htmlfile"); w.Guardar(q, p); }},
        {"r.txt", [&](const QString &p) { ResultWriter w; w.OutputType = QStringLiteral("textfile"); w.Guardar(q, p); }},
        {"vhistory.sql", [](const QString &p) { GuardarHistorial({"select 2 ", "select 1 "}, p, 100); }},
        {"tarnwick.ini", [&](const QString &p) {
             cfg.cargar(p);
             cfg.escribirEntero(QStringLiteral("Misc"), QStringLiteral("MaxRecords"), 20);
             cfg.guardar();
         }},
    };
    QStringList nombres{QStringLiteral("filler")};
    for (const Case &c : cases) {
        const QString nombre = QString::fromLatin1(c.nombre);
        escribirArchivo(disco.file(nombre), "[Misc]\r\nold=" + QByteArray(c.nombre) + "\r\n");
        nombres << nombre;
    }
    disco.llenar();

    for (const Case &c : cases) {
        const QString path = disco.file(QString::fromLatin1(c.nombre));
        EXPECT_EQ(errorDe([&] { c.guardar(path); }),
                  QStringLiteral("Cannot write \"") + path + QStringLiteral("\": No space left on device"))
            << c.nombre;
        EXPECT_EQ(leerArchivo(path), "[Misc]\r\nold=" + QByteArray(c.nombre) + "\r\n") << c.nombre;
    }
    EXPECT_EQ(sobrantes(disco.path(), nombres), QStringList());
}

// Room for part of the content: the write fails partway, not at the first byte.
TEST(DiscoLlenoTest, ALargerExportThanTheRoomLeftFailsPartwayAndKeepsTheOldFile) {
    DiscoPequeno disco(64);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    Resultado r({"CREATE TABLE t(v TEXT)",
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) "
                 "INSERT INTO t SELECT printf('%050d', i) FROM n"});
    const QString path = disco.file(QStringLiteral("rows.txt"));
    escribirArchivo(path, "old rows\r\n");
    // The same with an unnamed temporary file and with a named one.
    for (const bool sinNombre : {true, false}) {
        ArchivoSeguro::permitirSinNombre(sinNombre);
        ResultWriter w;
        EXPECT_EQ(errorDe([&] { w.Guardar(r.q, path); }),
                  QStringLiteral("Cannot write \"") + path + QStringLiteral("\": No space left on device"));
        EXPECT_EQ(leerArchivo(path), QByteArray("old rows\r\n"));
        EXPECT_EQ(sobrantes(disco.path(), {"rows.txt"}), QStringList());
    }
    ArchivoSeguro::permitirSinNombre(true);
}
