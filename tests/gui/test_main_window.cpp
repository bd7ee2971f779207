// The main window as a user meets it: first start, the two faces, settings kept across
// restarts, the recent-databases list, opening/creating/closing, and the tables and
// views lists with their pop-up menus.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "widgets/DataGrid.h"
#include "widgets/Paneles.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
// Texts of every item in row order.
QStringList textos(QListWidget *l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}
// Reopen1 is a menu; its entries read "&N\t<path>", numbered from 1 with the newest first, as the
// recent-list tests below check.
QStringList reabrir(TFPrincipal &w) {
    QStringList out;
    for (QAction *a : w.Reopen1->actions()) out << a->text();
    return out;
}
// Looks the action up by object name among the menu's children; its enabled state is read after
// the popup handler has run.
bool habilitado(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name))->isEnabled(); }
} // namespace

// No settings file exists: the start panel shows and the work panel is hidden, the limit field
// holds its default, and with nothing opened before, neither the last-database button nor Reopen
// is enabled.
TEST_F(VentanaTest, FirstStartWithoutSettingsShowsTheStartPanelWithDefaults) {
    TFPrincipal &v = iniciar();
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    EXPECT_TRUE(v.PanelGlobal->isHidden());
    EXPECT_FALSE(v.sql().PanelSQLQuery->isHidden());
    EXPECT_FALSE(v.sql().PanelSQLHistory->isHidden());
    EXPECT_EQ(v.datos().EditMaxRecords->text(), QStringLiteral("1000"));
    EXPECT_FALSE(v.BAbrirUltimaBaseAbierta->isEnabled());
    EXPECT_TRUE(v.LabelUltimaBaseAbierta->text().isEmpty());
    EXPECT_FALSE(v.Reopen1->isEnabled());
    // Status bar field 1 holds the connection state.
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Disconected"));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.base().TabSheetDataBase);
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(v.size(), QSize(669, 566));
    EXPECT_EQ(v.minimumSize(), QSize(640, 505));
}

// F10 and F11 each hide a panel together with its splitter; after a restart the SQL panel and the
// history stay hidden, but the table list comes back.
TEST_F(VentanaTest, HiddenSqlPanelSurvivesARestartHiddenTableListDoesNot) {
    TFPrincipal &v = iniciar();
    v.SQLQueryPanel1->trigger(); // F10
    v.TableList1->trigger();     // F11
    EXPECT_TRUE(v.sql().PanelSQLQuery->isHidden());
    EXPECT_TRUE(v.Splitter1->isHidden());
    EXPECT_TRUE(v.tablas().PanelTablas->isHidden());
    EXPECT_TRUE(v.Splitter3->isHidden());
    // The history panel's own close button hides it, and this is kept across the restart too.
    v.sql().JvXPToolButton2->click(); // close the history panel
    EXPECT_TRUE(v.sql().PanelSQLHistory->isHidden());

    TFPrincipal &v2 = reiniciar();
    EXPECT_TRUE(v2.sql().PanelSQLQuery->isHidden());
    EXPECT_TRUE(v2.Splitter1->isHidden());
    EXPECT_FALSE(v2.tablas().PanelTablas->isHidden());
    EXPECT_TRUE(v2.sql().PanelSQLHistory->isHidden());
    EXPECT_TRUE(v2.sql().Splitter2->isHidden());
    // BMostrarHistory brings back both the history panel and its splitter.
    v2.sql().BMostrarHistory->click();
    EXPECT_FALSE(v2.sql().PanelSQLHistory->isHidden());
    EXPECT_FALSE(v2.sql().Splitter2->isHidden());
    EXPECT_EQ(v2.SQLQueryPanel1->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(v2.TableList1->shortcut(), QKeySequence(Qt::Key_F11));
}

// Seven databases opened and closed in turn leave six entries: db7 first as &1, db2 last as &6,
// and db1 dropped.
TEST_F(VentanaTest, SevenDatabasesClosedInTurnLeaveTheNewestSix) {
    TFPrincipal &v = iniciar();
    QStringList paths;
    for (int i = 1; i <= 7; ++i) {
        paths << base(QStringLiteral("db%1.db").arg(i));
        v.AbrirArchivoBase(paths.last());
        v.Close1->trigger();
    }
    EXPECT_EQ(v.recientes().items().size(), 6);
    EXPECT_EQ(reabrir(v).first(), QStringLiteral("&1\t") + paths.at(6));
    EXPECT_EQ(reabrir(v).last(), QStringLiteral("&6\t") + paths.at(1));
    // The label shows only the file name, not the path.
    EXPECT_EQ(v.LabelUltimaBaseAbierta->text(), QStringLiteral("db7.db"));
    EXPECT_TRUE(v.BAbrirUltimaBaseAbierta->isEnabled());
    // cerrar() writes the settings file; its [MRU] section runs Item_0 (newest) to Item_5, with
    // CRLF line ends and no Item_6.
    cerrar();
    const QByteArray bytes = leerArchivo(ini());
    EXPECT_TRUE(bytes.contains(QStringLiteral("[MRU]\r\nItem_0=%1\r\n").arg(paths.at(6)).toUtf8())) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("Item_5=%1\r\n").arg(paths.at(1)).toUtf8()));
    EXPECT_FALSE(bytes.contains("Item_6"));
}

// After a, b and c are each opened and closed, the list reads c, b, a.
TEST_F(VentanaTest, ClosingAListedDatabaseKeepsTheOrderAndReopenRemovesTheChosenEntry) {
    TFPrincipal &v = iniciar();
    const QString a = base(QStringLiteral("a.db")), b = base(QStringLiteral("b.db")), c = base(QStringLiteral("c.db"));
    for (const QString &x : {a, b, c}) {
        v.AbrirArchivoBase(x);
        v.CerrarBase();
    }
    // a is already third, and closing it again leaves it third rather than moving it to the front.
    v.AbrirArchivoBase(a); // third in the list
    v.CerrarBase();
    EXPECT_EQ(v.recientes().items(), (QStringList{c, b, a}));

    // The index is zero-based, so 1 is b; while b is open it leaves the list, and closing it puts
    // it at the front: b, c, a.
    v.AbrirReciente(1); // b: opened, then taken out of the list until it is closed again
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + b);
    EXPECT_EQ(v.recientes().items(), (QStringList{c, a}));
    v.CerrarBase();
    EXPECT_EQ(v.recientes().items(), (QStringList{b, c, a}));
}

// The missing file is skipped, the first existing one is opened, the third is ignored, and no
// message is shown.
TEST_F(VentanaTest, CommandLineOpensTheFirstExistingFileSilently) {
    const QString db = base(QStringLiteral("given.db"));
    TFPrincipal &v = iniciar({prog.file(QStringLiteral("missing.db")), db, base(QStringLiteral("other.db"))});
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + db);
    EXPECT_TRUE(p.mensajes().isEmpty());
}

// A bare name is resolved against prog.path(), the program directory, not the working directory.
TEST_F(VentanaTest, RelativeNameResolvesInTheProgramDirectory) {
    base(QStringLiteral("rel.db"));
    TFPrincipal &v = iniciar({QStringLiteral("rel.db")});
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.LConn.databasePath(), QDir(prog.path()).absoluteFilePath(QStringLiteral("rel.db")));
}

// cerrar(false) answers No to the exit question: it returns false, the window is kept and no
// settings file is written; cerrar(true) then closes and writes it.
TEST_F(VentanaTest, ExitAnsweredCancelKeepsTheWindowAndWritesNothing) {
    TFPrincipal &v = iniciar();
    v.SQLQueryPanel1->trigger();
    EXPECT_FALSE(cerrar(false));
    EXPECT_TRUE(w != nullptr);
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_EQ(p.textos().last(), QStringLiteral("Do you really want to close the application?"));
    EXPECT_TRUE(cerrar(true));
    EXPECT_TRUE(QFile::exists(ini()));
}

// MaxRecords=abc is not a number, so the default 1000 is used, and ShowSQLPanel=no is read as
// hidden.
TEST_F(VentanaTest, TheRowLimitIsReadAtStartAndAnUnreadableOneFallsBack) {
    escribirArchivo(ini(), "[Misc]\r\nMaxRecords=abc\r\nShowSQLPanel=no\r\n");
    TFPrincipal &v = iniciar();
    EXPECT_EQ(v.datos().EditMaxRecords->text(), QStringLiteral("1000"));
    EXPECT_EQ(v.LTable1.maxRecords(), 1000);
    EXPECT_TRUE(v.sql().PanelSQLQuery->isHidden());
    // The limit saved is the table's, 20; the 55 only typed into the field is not applied, so
    // after the restart the field shows 20.
    v.LTable1.setMaxRecords(20);
    v.datos().EditMaxRecords->setText(QStringLiteral("55")); // typed, not applied
    reiniciar();
    EXPECT_EQ(w->datos().EditMaxRecords->text(), QStringLiteral("20"));
}

// The parts are built when first needed; a run that never needed them must leave the
// settings and the history exactly as a run that built them, and keep what they own.
TEST_F(VentanaTest, ARunWithoutADatabaseWritesTheSettingsAsARunThatBuiltTheParts) {
    // The history file lives in the configuration directory next to the settings file.
    const QString historial = DirectorioConfiguracion() + QStringLiteral("vhistory.sql");
    QStringList muchas;
    // 105 statements, for the long-history case.
    for (int i = 0; i < 105; ++i) muchas << QStringLiteral("SELECT %1").arg(i);
    struct Caso {
        const char *nombre;
        QByteArray ini;      // empty: no file
        QByteArray entradas; // empty: no history file
    };
    const Caso casos[] = {
        {"first start", {}, {}},
        {"as a previous run wrote it",
         "[Misc]\r\nShowSQLPanel=FALSE\r\nShowSQLHistory=FALSE\r\nAutoComplete=TRUE\r\nMaxRecords=250\r\n", "SELECT 1\r\n"},
        {"odd values and another order",
         "[MRU]\r\nItem_0=/nowhere/x.db\r\n[Misc]\r\nMaxRecords=abc\r\nAutoComplete=n\r\nShowSQLPanel=yes\r\n"
         "ShowSQLHistory=maybe\r\nWebSite=http://example.org\r\n",
         "SELECT 'a'\nSELECT 'b'\n"},
        {"a limit out of range, a long history", "[Misc]\r\nMaxRecords=-5\r\n", muchas.join(QStringLiteral("\n")).toUtf8()},
    };
    auto sesion = [&](const Caso &c, bool construir) {
        QFile::remove(ini());
        QFile::remove(historial);
        if (!c.ini.isEmpty()) escribirArchivo(ini(), c.ini);
        if (!c.entradas.isEmpty()) escribirArchivo(historial, c.entradas);
        TFPrincipal &v = iniciar();
        // With no database named, the work area is not built at start.
        EXPECT_FALSE(v.areaTrabajoConstruida()) << c.nombre;
        if (construir) v.AsegurarAreaTrabajo();
        EXPECT_TRUE(cerrar());
        // As text, so a difference reads in the failure.
        return std::make_pair(leerArchivo(ini()).toStdString(),
                              QFile::exists(historial) ? leerArchivo(historial).toStdString() : std::string("<none>"));
    };
    for (const Caso &c : casos) {
        // Each case runs twice, without and with the parts built; both files must match byte for
        // byte.
        const auto sinPartes = sesion(c, false);
        const auto conPartes = sesion(c, true);
        EXPECT_EQ(sinPartes.first, conPartes.first) << c.nombre;
        EXPECT_EQ(sinPartes.second, conPartes.second) << c.nombre;
        // Written by a run of the program, the files come through the next run unchanged.
        escribirArchivo(ini(), QByteArray::fromStdString(sinPartes.first));
        iniciar();
        EXPECT_TRUE(cerrar());
        EXPECT_EQ(leerArchivo(ini()).toStdString(), sinPartes.first) << c.nombre;
    }
}

// The first run rewrites the settings and history without building the parts; the second builds
// them only when a database is opened, and the saved values must still reach them.
TEST_F(VentanaTest, WhatThePartsOwnSurvivesARunThatNeverBuiltThem) {
    escribirArchivo(ini(), "[Misc]\r\nShowSQLPanel=FALSE\r\nShowSQLHistory=FALSE\r\nMaxRecords=250\r\n");
    escribirArchivo(DirectorioConfiguracion() + QStringLiteral("vhistory.sql"), "SELECT 2\r\nSELECT 1\r\n");
    iniciar();
    EXPECT_TRUE(cerrar());

    TFPrincipal &v = iniciar();
    EXPECT_FALSE(v.areaTrabajoConstruida());
    v.AbrirArchivoBase(base(QStringLiteral("later.db")));
    ASSERT_TRUE(v.areaTrabajoConstruida());
    EXPECT_EQ(v.datos().EditMaxRecords->text(), QStringLiteral("250"));
    EXPECT_EQ(v.LTable1.maxRecords(), 250);
    EXPECT_TRUE(v.sql().PanelSQLQuery->isHidden());
    EXPECT_TRUE(v.Splitter1->isHidden());
    EXPECT_TRUE(v.sql().PanelSQLHistory->isHidden());
    // The history keeps the file's order: SELECT 2, then SELECT 1.
    EXPECT_EQ(v.sql().historial(), (QStringList{QStringLiteral("SELECT 2"), QStringLiteral("SELECT 1")}));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.base().TabSheetDataBase);
}

namespace {
// What the user meets of a window's work area: the tabs, the window's keys, the status
// bar's widgets, the Tab order of the controls and the menus' items.
QStringList recorrido(TFPrincipal &v) {
    // Each kind of entry is prefixed (tab, key, status, focus, menu) so a difference between two
    // windows names its kind.
    QStringList out;
    for (int i = 0; i < v.PageControl1->count(); ++i) out << QStringLiteral("tab ") + v.PageControl1->tabText(i);
    for (QAction *a : v.actions()) out << QStringLiteral("key ") + a->objectName() + QLatin1Char(' ') + a->shortcut().toString();
    // Only the status bar's direct children are listed, each marked when hidden.
    for (QWidget *w : v.statusBar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        out << QStringLiteral("status ") + w->objectName() + (w->isHidden() ? QStringLiteral(" hidden") : QString());
    // Walks the focus chain from the window until it comes back to it, keeping only widgets that
    // Tab reaches.
    for (QWidget *w = v.nextInFocusChain(); w != &v; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) out << QStringLiteral("focus ") + w->objectName();
    // (Reopen's items are the recent list's, which the earlier run changed.)
    for (QAction *m : v.menuBar()->actions())
        for (QAction *a : m->menu()->actions())
            if (!a->menu())
                out << QStringLiteral("menu %1 %2 %3").arg(a->text(), a->shortcut().toString()).arg(a->isEnabled());
    return out;
}
} // namespace

// A start with a database named builds the work area as the window is made; its walk is the
// reference that a later first open must match.
TEST_F(VentanaTest, TheFirstOpenBuildsTheWorkAreaAsAStartWithADatabaseDoes) {
    const QString db = base(QStringLiteral("first.db"));
    // Named on the command line: built as the window is made.
    TFPrincipal &desdeInicio = iniciar({db});
    ASSERT_TRUE(desdeInicio.areaTrabajoConstruida());
    desdeInicio.show();
    const QStringList esperado = recorrido(desdeInicio);
    // Two sample entries check that the reference walk really holds the work area's keys and
    // status widgets.
    EXPECT_TRUE(esperado.contains(QStringLiteral("key Execute1 Ctrl+Return")));
    EXPECT_TRUE(esperado.contains(QStringLiteral("status EstadoTransaccion hidden")));
    EXPECT_TRUE(cerrar());

    TFPrincipal &v = iniciar();
    v.show();
    EXPECT_FALSE(v.areaTrabajoConstruida());
    // PageControl1 stays null until the work area is built.
    EXPECT_EQ(v.PageControl1, nullptr);
    // A failed open builds it too, and shows the start panel still.
    v.AbrirArchivoBase(prog.file(QStringLiteral("missing.db")));
    EXPECT_TRUE(v.areaTrabajoConstruida());
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    EXPECT_TRUE(v.PanelGlobal->isHidden());
    v.AbrirArchivoBase(db);
    ASSERT_TRUE(v.LConn.connected());
    EXPECT_FALSE(v.PanelGlobal->isHidden());
    // Once open, the window's tabs, keys, status widgets, Tab order and menu items must equal
    // those of the window that started with the database.
    EXPECT_EQ(recorrido(v), esperado);
    EXPECT_TRUE(v.tablas().LBTablas->isVisible());
    EXPECT_EQ(v.tablas().LBTablas->count(), 1);
}

TEST_F(VentanaTest, WithoutADatabaseTheMenusAreTheSameBeforeAndAfterThePartsAreBuilt) {
    TFPrincipal &v = iniciar();
    // Emitting aboutToShow lets each menu's own handler update its items before their text,
    // shortcut, enabled and visible states are read.
    auto menus = [&] {
        QStringList out;
        for (QAction *m : v.menuBar()->actions()) {
            emit m->menu()->aboutToShow();
            for (QAction *a : m->menu()->actions())
                out << QStringLiteral("%1 %2 %3 %4").arg(a->text(), a->shortcut().toString()).arg(a->isEnabled()).arg(a->isVisible());
        }
        return out;
    };
    const QStringList antes = menus();
    EXPECT_FALSE(v.areaTrabajoConstruida());
    v.AsegurarAreaTrabajo();
    // Building the work area without a database must change no menu item, and the start panel
    // stays shown.
    EXPECT_EQ(menus(), antes);
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    EXPECT_TRUE(v.PanelGlobal->isHidden());
}

// A text file is refused with a message and no connection, but it still goes first in Reopen, and
// its contents are left unchanged.
TEST_F(VentanaTest, ATextFileIsRefusedAndListedAtTheTopOfReopen) {
    TFPrincipal &v = iniciar();
    const QString txt = prog.file(QStringLiteral("notes.txt"));
    escribirArchivo(txt, "just some notes\n");
    v.AbrirArchivoBase(txt);
    EXPECT_EQ(p.mensajes(), QStringList{"The file is not a SQLite 3 database."});
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    EXPECT_EQ(reabrir(v).first(), QStringLiteral("&1\t") + txt);
    EXPECT_EQ(leerArchivo(txt), QByteArray("just some notes\n"));
}

TEST_F(VentanaTest, AFileSQLiteCannotReadFailsTheOpenAndIsClosedAtOnce) {
    TFPrincipal &v = iniciar();
    const QString blanks = prog.file(QStringLiteral("blanks.db"));
    // 15 spaces followed by 200 'x' bytes.
    escribirArchivo(blanks, QByteArray(15, ' ') + QByteArray(200, 'x'));
    v.AbrirArchivoBase(blanks); // passes the header check, SQLite refuses it
    // SQLite's own error text follows the program's message after "\r".
    EXPECT_EQ(p.mensajes(), QStringList{"Cannot open file. \rfile is not a database"});
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Disconected"));
    // The refused path is still recorded first in the recent list.
    EXPECT_EQ(v.recientes().items().first(), blanks);
}

TEST_F(VentanaTest, OpenAndCreateFailuresShowTheirMessages) {
    TFPrincipal &v = iniciar();
    v.AbrirArchivoBase(base(QStringLiteral("ok.db")));
    const QString missing = prog.file(QStringLiteral("gone"));
    // Opening a second file closes ok.db first, which is why ok.db heads the recent list even
    // though this open fails.
    v.AbrirArchivoBase(missing);
    p.siGuardar(QStringLiteral("/nonexistent-dir/new.db"));
    v.CrearBase();
    // The missing file's message names it with ".db" added to the name given.
    EXPECT_EQ(p.mensajes(), (QStringList{QStringLiteral("Cannot open file. \rDatabase ") + missing +
                                             QStringLiteral(".db does not exist"),
                                         QStringLiteral("Cannot create database file. \runable to open database file")}));
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_EQ(v.recientes().items().first(), prog.file(QStringLiteral("ok.db"))); // closed before the failed open
    // After the failed create, LConn.mustExist is true.
    EXPECT_TRUE(v.LConn.mustExist);
}

// A name typed without an extension gets ".db"; the file is created empty (size 0), opened with no
// tables, and the SQL editor is cleared with no undo left.
TEST_F(VentanaTest, NewDatabaseTypedWithoutExtensionOpensEmpty) {
    TFPrincipal &v = iniciar();
    v.sql().MemoSQL->setText(QStringLiteral("select 1"));
    p.siGuardar(prog.file(QStringLiteral("nueva")));
    v.NewDatabase1->trigger();
    const QString path = prog.file(QStringLiteral("nueva.db"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_TRUE(v.LConn.connected());
    EXPECT_EQ(v.tablas().LBTablas->count(), 0);
    EXPECT_FALSE(v.PanelGlobal->isHidden());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Conected to ") + path);
    EXPECT_TRUE(v.textoEstado(0).startsWith(QStringLiteral("DLL Version: 3.")));
    EXPECT_TRUE(v.sql().MemoSQL->text().isEmpty());
    EXPECT_FALSE(v.sql().MemoSQL->isUndoAvailable());
    EXPECT_EQ(v.base().LabelTotalTables->text(), QStringLiteral("0"));
    // These two buttons show for the empty database; in the listing test below, with tables
    // present, they are hidden.
    EXPECT_FALSE(v.base().BCambiarPageSize->isHidden());
    EXPECT_FALSE(v.base().BCambiarAutoVacuum->isHidden());
}

// Creating over an existing database opens it as it is; its table and row are kept.
TEST_F(VentanaTest, CreatingOverAnExistingDatabaseOpensItUnchanged) {
    TFPrincipal &v = iniciar();
    const QString db = base(QStringLiteral("kept.db"), {"CREATE TABLE k(x)", "INSERT INTO k VALUES (1)"});
    p.siGuardar(db);
    v.CrearBase();
    EXPECT_EQ(textos(v.tablas().LBTablas), QStringList{"k"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT x FROM k")), QStringList{"1"});
}

// Tables sort by byte value, so "Alpha" comes before "a" because 'A' (0x41) is below 'a' (0x61);
// AUTOINCREMENT makes sqlite_sequence, which is listed and counted in the total of 5; views keep
// creation order, so zv comes before av.
TEST_F(VentanaTest, ListsShowTablesInByteOrderAndViewsInCreationOrder) {
    const QString db = base(QStringLiteral("l.db"), {"CREATE TABLE b(x)", "CREATE TABLE Alpha(x)", "CREATE TABLE a(x)",
                                                      "CREATE TABLE s(id INTEGER PRIMARY KEY AUTOINCREMENT)",
                                                      "CREATE VIEW zv AS SELECT 1", "CREATE VIEW av AS SELECT 2"});
    TFPrincipal &v = iniciar({db});
    EXPECT_EQ(textos(v.tablas().LBTablas), (QStringList{"Alpha", "a", "b", "s", "sqlite_sequence"}));
    EXPECT_EQ(textos(v.tablas().LBViews), (QStringList{"zv", "av"}));
    EXPECT_EQ(v.base().LabelTotalTables->text(), QStringLiteral("5"));
    EXPECT_TRUE(v.base().BCambiarPageSize->isHidden());
    EXPECT_TRUE(v.base().BCambiarAutoVacuum->isHidden());
    // Nothing is selected after the load.
    EXPECT_TRUE(v.tablas().LBTablas->selectedItems().isEmpty());

    // SQL run behind the list's back is listed only after a refresh.
    crearBase(db, {"CREATE TABLE later(x)"});
    EXPECT_FALSE(textos(v.tablas().LBTablas).contains(QStringLiteral("later")));
    v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("RefreshTableList1"))->trigger();
    EXPECT_TRUE(textos(v.tablas().LBTablas).contains(QStringLiteral("later")));
}

TEST_F(VentanaTest, PopupMenusEnableSelectionItemsOnlyWithASelection) {
    TFPrincipal &v = iniciar({base(QStringLiteral("p.db"), {"CREATE TABLE t(a)", "CREATE VIEW w AS SELECT 1"})});
    // The popup handlers are called directly so they set the items' enabled states; with no
    // current row, every item that needs a selection is disabled.
    v.tablas().PopUpMenuTablasPopup();
    EXPECT_TRUE(habilitado(v.tablas().PopUpMenuTablas, "Agregartabla1"));
    EXPECT_TRUE(habilitado(v.tablas().PopUpMenuTablas, "RefreshTableList1"));
    for (const char *n : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        EXPECT_FALSE(habilitado(v.tablas().PopUpMenuTablas, n)) << n;
    v.tablas().PopupMenuViewsPopup();
    EXPECT_FALSE(habilitado(v.tablas().PopupMenuViews, "DropView1"));
    EXPECT_TRUE(habilitado(v.tablas().PopupMenuViews, "RefreshViews1"));

    // A current row in each list enables the selection items, including ShowViewStatement1.
    v.tablas().LBTablas->setCurrentRow(0);
    v.tablas().LBViews->setCurrentRow(0);
    v.tablas().PopUpMenuTablasPopup();
    v.tablas().PopupMenuViewsPopup();
    for (const char *n : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        EXPECT_TRUE(habilitado(v.tablas().PopUpMenuTablas, n)) << n;
    EXPECT_TRUE(habilitado(v.tablas().PopupMenuViews, "DropView1"));
    EXPECT_TRUE(habilitado(v.tablas().PopupMenuViews, "ShowViewStatement1"));
}

// Closing clears status field 0, shows the disconnected state, names the closed file on the start
// panel, and lets the button reopen it.
TEST_F(VentanaTest, CloseReturnsToTheStartPanelAndNamesTheClosedFile) {
    const QString db = base(QStringLiteral("closing.db"));
    TFPrincipal &v = iniciar({db});
    v.CerrarBase();
    EXPECT_EQ(v.textoEstado(0), QString());
    EXPECT_EQ(v.textoEstado(1), QStringLiteral("Disconected"));
    EXPECT_EQ(v.LabelUltimaBaseAbierta->text(), QStringLiteral("closing.db"));
    EXPECT_TRUE(v.BAbrirUltimaBaseAbierta->isEnabled());
    EXPECT_EQ(v.tablas().LBTablas->count(), 0);
    EXPECT_FALSE(v.PanelGlobalMenu->isHidden());
    v.BAbrirUltimaBaseAbierta->click();
    EXPECT_TRUE(v.LConn.connected());
}

// The start box is centred by integer halves: at width 900, x = 450 - 224 = 226; y and size stay
// fixed at each width.
TEST_F(VentanaTest, StartBoxStaysHorizontallyCentred) {
    TFPrincipal &v = iniciar();
    v.show();
    for (int width : {669, 900, 1201}) {
        v.resize(width, 600);
        // Processes pending events so the resize reaches the layout before positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(v.PanelGlobalOpciones->x(), width / 2 - 449 / 2) << width;
        EXPECT_EQ(v.PanelGlobalOpciones->y(), 48);
        EXPECT_EQ(v.PanelGlobalOpciones->size(), QSize(449, 257));
    }
}

TEST_F(VentanaTest, EveryButtonAndListHasAnAccessibleName) {
    TFPrincipal &v = iniciar();
    // Building the work area first makes its controls part of the check too.
    v.AsegurarAreaTrabajo(); // the work area's controls too
    for (QAbstractButton *b : v.findChildren<QAbstractButton *>()) {
        if (b->objectName().startsWith(QLatin1String("qt_"))) continue; // Qt's own inner buttons
        // Unnamed buttons whose parent is an item view are skipped along with Qt's own.
        if (b->objectName().isEmpty() && qobject_cast<QAbstractItemView *>(b->parent())) continue;
        // A button passes with either an accessible name or visible text.
        const QString name = b->accessibleName().isEmpty() ? b->text() : b->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << b->objectName().toStdString() << " in " << b->parent()->metaObject()->className();
    }
    for (QListWidget *l : v.findChildren<QListWidget *>())
        EXPECT_FALSE(l->accessibleName().isEmpty()) << l->objectName().toStdString();
}
