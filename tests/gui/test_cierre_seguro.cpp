// Closing a database, or the program, never drops the user's work unasked: a changed
// grid row is posted first, an open transaction is committed, rolled back or the close
// cancelled, a read-only file says so, and files that cannot be written at exit are
// reported with the old ones kept.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteSQL.h"

#include "widgets/SqlEditor.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString kPregunta = QStringLiteral("A transaction is open and its changes are not saved yet.\r"
                                         "Commit them or roll them back before the database is closed?"
                                         "|Commit|Roll Back");

class CierreSeguro : public VentanaTest {
protected:
    // The window on a database with table t (one row), a transaction begun in the SQL
    // panel and an edit posted in the grid inside it.
    TFPrincipal &editarDentroDeTransaccion() {
        path = base(QStringLiteral("c.db"), {"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES ('old')"});
        TFPrincipal &v = iniciar({path});
        ejecutar(QStringLiteral("BEGIN"));
        v.AbrirDatosTabla(QStringLiteral("t"));
        EXPECT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(0, 0), QStringLiteral("new")));
        return v;
    }
    void ejecutar(const QString &sql) {
        w->sql().MemoSQL->setText(sql);
        w->sql().BEjecutarSQL->click();
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    QStringList preguntas() const {
        QStringList out;
        for (const ScriptedPrompts::Entry &e : p.registro())
            if (e.kind == QLatin1String("elegir")) out << e.text;
        return out;
    }
    QString path;
};

} // namespace

TEST_F(CierreSeguro, ExitAsksAndCommitKeepsTheEdit) {
    editarDentroDeTransaccion();
    p.siElegir(Prompts::Eleccion::Primera);
    ASSERT_TRUE(cerrar(true));
    EXPECT_EQ(preguntas(), QStringList{kPregunta});
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"new"});
    EXPECT_TRUE(p.agotado());
}

TEST_F(CierreSeguro, ExitAsksAndRollBackLeavesTheEditOut) {
    editarDentroDeTransaccion();
    p.siElegir(Prompts::Eleccion::Segunda);
    ASSERT_TRUE(cerrar(true));
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"old"});
}

TEST_F(CierreSeguro, CancelKeepsTheProgramAndTheTransactionOpen) {
    TFPrincipal &v = editarDentroDeTransaccion();
    p.siElegir(Prompts::Eleccion::Cancelar);
    EXPECT_FALSE(cerrar(true));
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_TRUE(v.LConn.inTransaction());
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"old"}); // not committed yet
    ejecutar(QStringLiteral("COMMIT"));
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"new"});
    ASSERT_TRUE(cerrar(true)); // nothing open: no question
    EXPECT_EQ(preguntas().size(), 1);
}

TEST_F(CierreSeguro, CloseAndOpeningAnotherDatabaseAskToo) {
    TFPrincipal &v = editarDentroDeTransaccion();
    p.siElegir(Prompts::Eleccion::Cancelar);
    v.Close1->trigger();
    EXPECT_TRUE(v.LConn.connected());
    p.siElegir(Prompts::Eleccion::Primera);
    v.Close1->trigger();
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"new"});

    // Opening another file (here from the recent list) asks as well; cancelled, the open
    // database stays and the list keeps its entry.
    const QString otra = base(QStringLiteral("otra.db"));
    v.AbrirArchivoBase(otra);
    v.AbrirArchivoBase(path); // no transaction open: no question; otra.db is now listed
    ejecutar(QStringLiteral("BEGIN"));
    ejecutar(QStringLiteral("UPDATE t SET v = 'third'"));
    const QStringList antes = v.recientes().items();
    p.siElegir(Prompts::Eleccion::Cancelar);
    v.AbrirReciente(antes.indexOf(otra));
    EXPECT_EQ(v.LConn.databasePath(), path);
    EXPECT_EQ(v.recientes().items(), antes);
    p.siElegir(Prompts::Eleccion::Segunda);
    v.AbrirReciente(antes.indexOf(otra));
    EXPECT_EQ(v.LConn.databasePath(), otra);
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"new"}); // 'third' was rolled back
    EXPECT_EQ(preguntas().size(), 4);
    EXPECT_TRUE(p.agotado());
}

TEST_F(CierreSeguro, AFailingCommitIsReportedAndTheCloseDoesNotHappen) {
    path = base(QStringLiteral("fk.db"), {"CREATE TABLE p(id INTEGER PRIMARY KEY)",
                                          "CREATE TABLE c(pid REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"});
    TFPrincipal &v = iniciar({path});
    ejecutar(QStringLiteral("PRAGMA foreign_keys = ON"));
    ejecutar(QStringLiteral("BEGIN"));
    ejecutar(QStringLiteral("INSERT INTO c VALUES (42)")); // no parent: COMMIT will refuse
    p.siElegir(Prompts::Eleccion::Primera);
    v.Close1->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"Cannot commit the transaction.\rFOREIGN KEY constraint failed"});
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_TRUE(v.LConn.inTransaction());
    p.siElegir(Prompts::Eleccion::Segunda);
    v.Close1->trigger();
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_TRUE(db("SELECT * FROM c").isEmpty());
}

TEST_F(CierreSeguro, AChangedRowIsPostedAtCloseAndExitAndAFailedPostKeepsItOpen) {
    path = base(QStringLiteral("r.db"), {"CREATE TABLE t(v TEXT CHECK (v <> 'bad'))", "INSERT INTO t VALUES ('old')"});
    TFPrincipal &v = iniciar({path});
    v.AbrirDatosTabla(QStringLiteral("t"));
    ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(0, 0), QStringLiteral("bad")));
    v.Close1->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"CHECK constraint failed: v <> 'bad'"});
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_FALSE(cerrar(true));

    ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(0, 0), QStringLiteral("good")));
    ASSERT_TRUE(cerrar(true));
    EXPECT_EQ(db("SELECT v FROM t"), QStringList{"good"});
}

TEST_F(CierreSeguro, AReadOnlyFileSaysSoInTheStatusBar) {
    path = base(QStringLiteral("ro.db"));
    TFPrincipal &v = iniciar({path});
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + path);
    v.Close1->trigger();

    // Root writes any file whatever its permission bits: a read-only mount is what makes
    // SQLite open the file for reading only then.
    DiscoPequeno disco;
    QString ro = path;
    if (::geteuid() == 0) {
        if (!disco.montado())
            GTEST_SKIP() << disco.motivo().toStdString();
        ro = disco.file(QStringLiteral("ro.db"));
        ASSERT_TRUE(QFile::copy(path, ro));
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(disco.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0);
    } else {
        QFile::setPermissions(ro, QFileDevice::ReadOwner);
    }
    v.AbrirArchivoBase(ro);
    ASSERT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + ro + QStringLiteral(" (read only)"));
}

// At exit on a full disk the history and the settings are reported, never emptied.
TEST_F(CierreSeguro, FilesThatCannotBeWrittenAtExitAreReportedAndKept) {
    DiscoPequeno disco;
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    EstablecerDirectorioAplicacion(disco.path());
    iniciar();
    w->sql().LBSQLHistory->insertItem(0, QStringLiteral("select 1 "));
    ASSERT_TRUE(cerrar(true));
    const QString ini = disco.file(QStringLiteral("tarnwick.ini"));
    const QString historial = disco.file(QStringLiteral("vhistory.sql"));
    const QByteArray iniAntes = leerArchivo(ini), historialAntes = leerArchivo(historial);
    ASSERT_FALSE(iniAntes.isEmpty());
    ASSERT_EQ(historialAntes, QByteArray("select 1 \r\n"));

    iniciar();
    w->sql().LBSQLHistory->insertItem(0, QStringLiteral("select 2 "));
    disco.llenar();
    ASSERT_TRUE(cerrar(true)); // the program still ends
    EXPECT_EQ(p.mensajes(),
              (QStringList{QStringLiteral("Cannot write \"") + historial + QStringLiteral("\": No space left on device"),
                           QStringLiteral("Cannot write \"") + ini + QStringLiteral("\": No space left on device")}));
    EXPECT_EQ(leerArchivo(ini), iniAntes);
    EXPECT_EQ(leerArchivo(historial), historialAntes);
    EstablecerDirectorioAplicacion(prog.path());
}
