// What every window shows around its content: titles that are the captions alone, the
// program's icon, a name a screen reader can speak on each control, file dialog filters
// shown by their descriptions, and a database opening on an SQLite build that rejects
// double-quoted strings.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "dialogs/UFAbout.h"
#include "dialogs/UFAdvertenciaEdicion.h"
#include "dialogs/UFAsosciarExtensiones.h"
#include "dialogs/UFCambiarPragma.h"
#include "dialogs/UFExportarSQL.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "dialogs/UFNuevoCampo.h"
#include "dialogs/UFNuevoIndice.h"
#include "dialogs/UFNuevoTrigger.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <sqlite3.h>

namespace {

// The name assistive technology reads for a widget.
QString nombreAccesible(QWidget *w) {
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(w);
    return ai ? ai->text(QAccessible::Name).trimmed() : QString();
}

// Our controls (those with an objectName of ours) that a user can act on and that have
// no accessible name.
QStringList controlesSinNombre(QWidget &raiz) {
    QStringList out;
    for (QWidget *w : raiz.findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        const bool control = qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w);
        if (control && nombreAccesible(w).isEmpty())
            out << n;
    }
    return out;
}

class MarcoTest : public VentanaTest {};

} // namespace

TEST_F(MarcoTest, TitlesAreTheCaptionsAlone) {
    // Qt appends an application display name, when one is set, to every title: the
    // application has none of its own, so its display name follows its name.
    const QString nombre = QCoreApplication::applicationName();
    EXPECT_EQ(nombre, QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(nombre);

    TFPrincipal &v = iniciar();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Tarnwick"));
    TFNuevaTabla nueva(v.LQueryEjecutador1, &v);
    EXPECT_EQ(nueva.windowTitle(), QStringLiteral("New Table"));
    TFNuevoCampo campo(&v);
    EXPECT_EQ(campo.windowTitle(), QStringLiteral("Add Field"));
    TFMemoSQL memo(&v);
    EXPECT_EQ(memo.windowTitle(), QStringLiteral("SQL Statement"));
}

TEST_F(MarcoTest, TheProgramIconComesFromTheResources) {
    iniciar();
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/tarnwick/tarnwick.svg")));
    const QIcon icono = QGuiApplication::windowIcon();
    ASSERT_FALSE(icono.isNull());
    EXPECT_FALSE(icono.pixmap(64, 64).isNull());
    EXPECT_FALSE(w->windowIcon().isNull());
}

TEST_F(MarcoTest, EveryControlHasAnAccessibleName) {
    TFPrincipal &v = iniciar();
    v.AsegurarAreaTrabajo(); // the work area's controls too
    EXPECT_EQ(controlesSinNombre(v), QStringList());
    TFNuevaTabla nueva(v.LQueryEjecutador1, &v);
    EXPECT_EQ(controlesSinNombre(nueva), QStringList());
    TFNuevoCampo campo(&v);
    EXPECT_EQ(controlesSinNombre(campo), QStringList());
    TFMemoSQL memo(&v);
    EXPECT_EQ(controlesSinNombre(memo), QStringList());

    // The names are the captions, labels or hints the user sees.
    struct Caso { QWidget *control; const char *nombre; };
    const Caso casos[] = {
        {v.sql().DBGSQL, "Last SQL Execution"},
        {v.datos().DBGDatos, "Table Data"},
        {v.estructura().JvLVFields, "Fields"},
        {v.estructura().JvLVIndices, "Indexes"},
        {v.estructura().JvLVTriggers, "Triggers"},
        {v.sql().MemoLastSQLQuery, "Last SQL Query Executed:"},
        {nueva.EditNombre, "Table Name"},
        {nueva.JvListaCampos, "Fields"},
        {campo.EditNombre, "Field Name:"},
        {campo.LBTipoCampo, "Column Type"},
        {campo.EditLargo, "Size"},
        {campo.EditDecimales, "Decimals"},
        {campo.EditDefault, "Default Value:"},
        {memo.MemoSQL, "SQL Statement"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(nombreAccesible(c.control), QString::fromUtf8(c.nombre)) << c.control->objectName().toStdString();
}

// The same sweep over every other dialog, with a database open so the dialogs that list
// its tables have something in their lists.
TEST_F(MarcoTest, EveryDialogsControlsHaveAccessibleNames) {
    TFPrincipal &v = iniciar({base(QStringLiteral("a11y.db"), {"CREATE TABLE t(id INTEGER PRIMARY KEY, n TEXT)"})});
    Configuracion config;
    TFAbout about(&v);
    EXPECT_EQ(controlesSinNombre(about), QStringList());
    TFAdvertenciaEdicion advertencia(config, &v);
    EXPECT_EQ(controlesSinNombre(advertencia), QStringList());
    TFAsosciarExtensiones asociar(config, &v);
    EXPECT_EQ(controlesSinNombre(asociar), QStringList());
    TFCambiarPragma pragma(&v);
    EXPECT_EQ(controlesSinNombre(pragma), QStringList());
    TFExportarSQL exportar(v.LConn, &v);
    EXPECT_EQ(controlesSinNombre(exportar), QStringList());
    TFNuevoIndice indice(v.LConn, v.LQueryEjecutador1, &v);
    EXPECT_EQ(controlesSinNombre(indice), QStringList());
    TFNuevoTrigger trigger(v.LQueryEjecutador1, &v);
    EXPECT_EQ(controlesSinNombre(trigger), QStringList());
    TFNuevoView vista(v.LQueryEjecutador1, &v);
    EXPECT_EQ(controlesSinNombre(vista), QStringList());
}

TEST(FileDialogFilters, ShowTheDescriptionsWithoutRepeatingThePatterns) {
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    FileDialogOptions o;
    o.filter = QStringLiteral("SQLite DB files (*.DB,*.DB3,*.SQB,*.SDB)|*.DB;*.DB3;*.SQB;*.SDB|All files (*.*)|*.*");
    QtPrompts::prepararDialogoArchivo(dlg, o, false);
    EXPECT_TRUE(dlg.testOption(QFileDialog::HideNameFilterDetails));
    auto *tipos = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(tipos, nullptr);
    QStringList vistos;
    for (int i = 0; i < tipos->count(); ++i)
        vistos << tipos->itemText(i);
    EXPECT_EQ(vistos, (QStringList{"SQLite DB files (*.DB,*.DB3,*.SQB,*.SDB)", "All files (*.*)"}));
    // The patterns still filter, in both letter cases.
    EXPECT_EQ(dlg.nameFilters().constFirst(),
              QStringLiteral("SQLite DB files (*.DB,*.DB3,*.SQB,*.SDB) (*.DB *.db *.DB3 *.db3 *.SQB *.sqb *.SDB *.sdb)"));
}

// An SQLite build that follows SQLite's advice takes double-quoted words for names only:
// every list and read of the window must still work there.
TEST_F(MarcoTest, ADatabaseOpensWithDoubleQuotedStringsOff) {
    const QString db = base(QStringLiteral("dqs.db"),
                            {"CREATE TABLE t(id INTEGER PRIMARY KEY, n TEXT DEFAULT 'x' UNIQUE)",
                             "CREATE INDEX ix ON t(n)", "CREATE VIEW v AS SELECT * FROM t",
                             "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END",
                             "INSERT INTO t(n) VALUES ('a')"});
    TFPrincipal &v = iniciar();
    const auto alConectar = v.LConn.afterConnect;
    v.LConn.afterConnect = [&v, alConectar] {
        sqlite3_db_config(v.LConn.handle(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(v.LConn.handle(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        alConectar();
    };
    v.AbrirArchivoBase(db);
    EXPECT_EQ(p.mensajes(), QStringList());
    ASSERT_TRUE(v.LConn.connected());
    ASSERT_EQ(v.tablas().LBTablas->count(), 1);
    EXPECT_EQ(v.tablas().LBViews->count(), 1);
    {
        QSignalBlocker quiet(v.tablas().LBTablas);
        v.tablas().LBTablas->setCurrentRow(0);
    }
    ejecutarComando([&] { v.tablas().LBTablasClick(); });
    EXPECT_EQ(p.mensajes(), QStringList());
    EXPECT_EQ(v.estructura().JvLVFields->filas(), 2);
    EXPECT_EQ(v.estructura().JvLVTriggers->filas(), 1);
    EXPECT_EQ(v.LTable1.recordCount(), 1);
}
