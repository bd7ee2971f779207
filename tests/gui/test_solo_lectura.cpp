// A database opened read-only from the command line: browsing, SELECTs, exporting,
// printing and closing change not one byte of the file, its -wal, -shm or -journal, nor a
// modification time; the status bar says how it is open, the recent list remembers it,
// and the command line's SQL file reaches the editor.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"
#include "widgets/ReportList.h"

#include "common/ListaRecientes.h"
#include "printing/PrinterObj.h"
#include "printing/RecordingPrintDevice.h"
#include "widgets/Comandos.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <sys/stat.h>

namespace {

QStringList estado(const QString &db) {
    QStringList out;
    for (const char *sufijo : {"", "-wal", "-shm", "-journal"}) {
        const QString p = db + QLatin1String(sufijo);
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) != 0) {
            out << QStringLiteral("%1: absent").arg(QLatin1String(sufijo));
            continue;
        }
        out << QStringLiteral("%1: %2 %3 bytes, modified %4.%5")
                   .arg(QLatin1String(sufijo),
                        QString::fromLatin1(QCryptographicHash::hash(leerArchivo(p), QCryptographicHash::Sha256).toHex()))
                   .arg(qint64(st.st_size))
                   .arg(qint64(st.st_mtim.tv_sec))
                   .arg(qint64(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
    }
    return out;
}

class SoloLecturaVentana : public VentanaTest {
protected:
    TFPrincipal &iniciarCon(const LineaComandos &linea) {
        w.reset();
        w = std::make_unique<TFPrincipal>(linea);
        return *w;
    }
    LineaComandos soloLectura(const QString &db) {
        LineaComandos l;
        l.archivos = QStringList{db};
        l.soloLectura = true;
        return l;
    }
    void clicTabla(const QString &tabla) {
        const auto items = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(w->tablas().LBTablas);
            w->tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->tablas().LBTablasClick(); });
    }
    void ejecutar(const QString &texto) {
        w->sql().MemoSQL->setText(texto);
        w->sql().BEjecutarSQL->click();
    }
};

} // namespace

TEST_F(SoloLecturaVentana, BrowsingQueryingExportingPrintingAndClosingChangeNothing) {
    TempDir fuera; // exports and the printed file go elsewhere
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
        const QString db = base(wal ? QStringLiteral("w.db") : QStringLiteral("r.db"),
                                {wal ? "PRAGMA journal_mode=WAL" : "PRAGMA user_version=1",
                                 "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)",
                                 "INSERT INTO t VALUES (1, 'uno'), (2, 'dos')", "CREATE INDEX ti ON t(name)",
                                 "CREATE VIEW v AS SELECT name FROM t",
                                 "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"});
        const QStringList antes = estado(db);

        TFPrincipal &v = iniciarCon(soloLectura(db));
        EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + db +
                                        (wal ? QStringLiteral(" (read only, immutable)") : QStringLiteral(" (read only)")));
        // Browsing: the table's structure and rows, the views list, the Database tab.
        clicTabla(QStringLiteral("t"));
        EXPECT_EQ(v.LTable1.recordCount(), 2);
        EXPECT_EQ(v.datos().textoEstadoDatos(2), QStringLiteral(" Read-only: the database is open read-only "));
        v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
        v.PageControl1->setCurrentWidget(v.base().TabSheetDataBase);
        ejecutarComando([&v] { v.base().RefrescarInfoBase(); });
        // SELECTs, one of them on the view.
        ejecutar(QStringLiteral("SELECT * FROM t ORDER BY name"));
        ejecutar(QStringLiteral("SELECT count(*) FROM v"));
        EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
        // Exporting: the result as text, the table as an SQL script.
        p.siGuardar(fuera.file(QStringLiteral("r.txt")));
        v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
        EXPECT_TRUE(QFileInfo::exists(fuera.file(QStringLiteral("r.txt"))));
        p.siDialogo([&](QDialog &d) {
            hijo<QLineEdit>(d, "EditNombreArchivo")->setText(fuera.file(QStringLiteral("s.sql")));
            const auto items = hijo<QListWidget>(d, "CLBTablas")->findItems(QStringLiteral("t"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            items.first()->setCheckState(Qt::Checked);
            pulsar(d, "Button2");
        });
        v.Export1->trigger();
        EXPECT_TRUE(leerArchivo(fuera.file(QStringLiteral("s.sql"))).contains("INSERT INTO"));
        // Printing the rows.
        auto grabadora = std::make_unique<RecordingPrintDevice>();
        RecordingPrintDevice *hojas = grabadora.get();
        v.PrinterObj1->setDevice(std::move(grabadora));
        p.siImprimir(ScriptedPrompts::Impresion());
        v.datos().BImprimirDatos->click();
        ASSERT_EQ(hojas->jobs().size(), 1);
        EXPECT_FALSE(hojas->lastJob().sheets.isEmpty());
        // A change typed into the SQL panel is refused before it runs.
        ejecutar(QStringLiteral("DELETE FROM t"));
        EXPECT_EQ(p.mensajes().last(), QStringLiteral("The database is open read-only."));
        // Closing the database, then the window.
        ejecutarComando([&v] { v.CerrarBase(); });
        EXPECT_TRUE(v.recientes().soloLectura(0));
        ASSERT_TRUE(cerrar(true));
        EXPECT_EQ(estado(db), antes);
        EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"});
        p.limpiar();
    }
}

TEST_F(SoloLecturaVentana, RecentEntriesReopenTheWayTheyWereLastOpened) {
    const QString ro = base(QStringLiteral("ro.db"));
    const QString rw = base(QStringLiteral("rw.db"));
    iniciarCon(soloLectura(ro));
    ejecutarComando([this] { w->CerrarBase(); });
    // "Reopen Last" opens the database just closed the way it was open.
    w->BAbrirUltimaBaseAbierta->click();
    EXPECT_TRUE(w->LConn.openedReadOnly());
    EXPECT_EQ(w->LConn.databasePath(), ro);
    ASSERT_TRUE(w->AbrirArchivoBase(rw));
    ejecutarComando([this] { w->CerrarBase(); });
    // Both listed, newest first, across a restart.
    ASSERT_TRUE(cerrar(true));
    TFPrincipal &v = iniciar();
    EXPECT_EQ(v.recientes().items(), (QStringList{rw, ro}));
    EXPECT_FALSE(v.recientes().soloLectura(0));
    EXPECT_TRUE(v.recientes().soloLectura(1));
    v.Reopen1->findChild<QAction *>(QStringLiteral("Reopen_1"))->trigger();
    EXPECT_TRUE(v.LConn.openedReadOnly());
    EXPECT_TRUE(v.textoEstado(1).endsWith(QStringLiteral(" (read only)")));
    v.Reopen1->findChild<QAction *>(QStringLiteral("Reopen_0"))->trigger();
    EXPECT_FALSE(v.LConn.openedReadOnly());
    EXPECT_EQ(v.LConn.databasePath(), rw);
    // Opened normally once, an entry forgets it was read-only.
    ejecutarComando([&v] { v.CerrarBase(); });
    ASSERT_TRUE(v.AbrirArchivoBase(ro));
    ejecutarComando([&v] { v.CerrarBase(); });
    EXPECT_FALSE(v.recientes().soloLectura(v.recientes().items().indexOf(ro)));
}

TEST_F(SoloLecturaVentana, CommandLineSqlFileReachesTheEditorOnceTheDatabaseIsOpen) {
    const QString db = base(QStringLiteral("s.db"));
    const QString sql = prog.file(QStringLiteral("q.sql"));
    escribirArchivo(sql, "SELECT *\r\nFROM t;\r\n");
    LineaComandos l;
    l.archivos = QStringList{db};
    l.archivoSQL = sql;
    TFPrincipal &v = iniciarCon(l);
    EXPECT_EQ(v.sql().MemoSQL->lineas(), (QStringList{"SELECT *", "FROM t;", ""}));
    // Only once: the next database opens with an empty editor, as always.
    ASSERT_TRUE(v.AbrirArchivoBase(db));
    EXPECT_TRUE(v.sql().MemoSQL->text().isEmpty());

    // Without a database on the command line, it waits for the first one opened.
    l.archivos.clear();
    TFPrincipal &sinBase = iniciarCon(l);
    EXPECT_TRUE(sinBase.sql().MemoSQL->text().isEmpty());
    ASSERT_TRUE(sinBase.AbrirArchivoBase(db));
    EXPECT_EQ(sinBase.sql().MemoSQL->lineas(), (QStringList{"SELECT *", "FROM t;", ""}));
}

TEST_F(SoloLecturaVentana, CommandsThatWouldWriteAreOffAndRefusedUntilANormalOpen) {
    const QString db = base(QStringLiteral("c.db"), {"CREATE TABLE t(id INTEGER PRIMARY KEY, n TEXT)",
                                                     "CREATE VIEW v AS SELECT n FROM t", "CREATE INDEX ti ON t(n)"});
    const QStringList antes = estado(db);
    p.siAbrir(db);
    TFPrincipal &v = iniciar();
    v.OpenReadOnly1->trigger();
    ASSERT_TRUE(v.LConn.openedReadOnly());
    EXPECT_EQ(p.registro().first().text, QStringLiteral("Open Read-Only"));
    clicTabla(QStringLiteral("t"));

    const QList<QObject *> apagados = {
        v.tablas().BNuevaTabla, v.tablas().BNuevoView, v.estructura().BNuevoCampo, v.estructura().BEditarCampo,
        v.estructura().BBorrarCampo, v.estructura().BNuevoIndice, v.estructura().BBorrarIndice,
        v.estructura().BNuevoTrigger, v.estructura().BBorrarTrigger, v.base().BVacuum,
        v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("Agregartabla1")),
        v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("EditField1")),
        v.tablas().PopupMenuViews->findChild<QAction *>(QStringLiteral("AddView1"))};
    for (QObject *o : apagados)
        EXPECT_FALSE(o->property("enabled").toBool()) << o->objectName().toStdString();
    // The table's pop-up: only its read commands.
    v.tablas().PopUpMenuTablasPopup();
    for (const char *nombre : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1"})
        EXPECT_FALSE(v.tablas().PopUpMenuTablas->findChild<QAction *>(QLatin1String(nombre))->isEnabled()) << nombre;
    EXPECT_TRUE(v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("ShowCreateTableSQL1"))->isEnabled());
    // Reading stays: refresh, integrity check, the on/off pragmas of the connection.
    EXPECT_TRUE(v.base().BIntegrityCheck->isEnabled());
    EXPECT_TRUE(v.base().BRefreshDatabaseInfo->isEnabled());

    // A way in that passes the disabled buttons (a double click, a key) is refused.
    p.limpiar();
    for (auto orden : std::initializer_list<std::function<void()>>{
             [&v] { v.estructura().BEditarCampoClick(); }, [&v] { v.estructura().BBorrarIndiceClick(); },
             [&v] { v.tablas().Borrartabla1Click(); }, [&v] { v.tablas().BNuevaTablaClick(); },
             [&v] { v.base().BVacuumClick(); }})
        ejecutarComando(orden);
    EXPECT_EQ(p.mensajes(), QStringList(5, QStringLiteral("The database is open read-only.")));
    ejecutarComando([&v] { v.CerrarBase(); });
    EXPECT_EQ(estado(db), antes);

    // Opened normally, everything is on again.
    ASSERT_TRUE(v.AbrirArchivoBase(db));
    for (QObject *o : apagados)
        EXPECT_TRUE(o->property("enabled").toBool()) << o->objectName().toStdString();
}
