// The "Database" tab's two column-name pragmas change how SQLite names result columns
// ("Change Full Column Names" then "Change Short Column Names" give `sqlite_master.name`,
// `items.id`). The program's own reads of the schema and of a table's rows must not
// depend on that naming; the user's own SQL results keep whatever names SQLite gives.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "dialogs/UFNuevaTabla.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QTest>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

class NombresColumnaTest : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        // Table otra exists only so the export case has a small table whose whole script can be
        // compared byte for byte.
        db = base(QStringLiteral("n.db"),
                  {"CREATE TABLE items(id INTEGER PRIMARY KEY, nombre TEXT, precio REAL)",
                   "INSERT INTO items VALUES (1, 'uno', 2.5), (2, 'dos', 10)",
                   "CREATE INDEX ix_nombre ON items(nombre)",
                   "CREATE TRIGGER tr_items AFTER INSERT ON items BEGIN SELECT 1; END",
                   "CREATE VIEW v_items AS SELECT nombre FROM items", "CREATE TABLE otra(x)"});
        TFPrincipal &v = iniciar({db});
        v.show();
        // 0 -> 1, then 1 -> 0: SQLite now names columns table.column.
        v.base().BCambiarFullColumnNames->click();
        v.base().BCambiarShortColumnNames->click();
        EXPECT_EQ(v.base().LabelFullColumnNames->text(), QStringLiteral("1"));
        EXPECT_EQ(v.base().LabelShortColumnNames->text(), QStringLiteral("0"));
        return v;
    }
    // An ASSERT inside this void helper returns only from the helper; the calling case goes on.
    void elegirTabla(const QString &tabla) {
        const auto items = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            // Blocking the list's signals keeps the selection change from loading the table. The
            // single load comes from the LBTablasClick run below.
            QSignalBlocker quieto(w->tablas().LBTablas);
            w->tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->tablas().LBTablasClick(); });
    }
    // findChild gives a null pointer when no action carries that object name.
    QAction *accion(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    // The text a show-only SQL Statement dialog opened by `abrirDialogo` shows.
    QString textoMostrado(const std::function<void()> &abrirDialogo) {
        // The dialog handler is registered before abrirDialogo runs, and it writes into this local
        // through the reference capture. The text is therefore filled only if the dialog opens
        // during that call.
        QString texto;
        p.siDialogo([&](QDialog &d) { texto = hijo<SqlEditor>(d, "MemoSQL")->text(); });
        abrirDialogo();
        return texto;
    }
    QStringList captions(ReportList *l) {
        QStringList out;
        for (int i = 0; i < l->filas(); ++i) out << l->fila(i).caption;
        return out;
    }
    QStringList titulos(DataGrid *g) {
        QStringList out;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            out << g->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QString db;
};

} // namespace

TEST_F(NombresColumnaTest, EveryMetadataReadWorksAfterTheColumnNamePragmaPair) {
    TFPrincipal &v = abrir();
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));

    // The cases run in array order against one window and one database, and later ones rely on
    // earlier ones. "field edit" selects row 3, the field added by "field add". "field drop" and
    // "Duplicate Table" expect the 'DOS' written by the edit case.
    struct Caso {
        const char *nombre;
        std::function<void()> probar;
    };
    const Caso casos[] = {
        {"views list",
         [&] {
             // The list is emptied first, so a count of 1 shows that the refresh itself refilled
             // it.
             v.tablas().LBViews->clear();
             accion(v.tablas().PopupMenuViews, "RefreshViews1")->trigger();
             ASSERT_EQ(v.tablas().LBViews->count(), 1);
             EXPECT_EQ(v.tablas().LBViews->item(0)->text(), QStringLiteral("v_items"));
         }},
        {"structure of a table: triggers, indexes, fields, count",
         [&] {
             elegirTabla(QStringLiteral("items"));
             ASSERT_EQ(v.estructura().JvLVTriggers->filas(), 1);
             EXPECT_EQ(v.estructura().JvLVTriggers->fila(0).caption, QStringLiteral("tr_items"));
             EXPECT_TRUE(v.estructura().JvLVTriggers->fila(0).cell(0).startsWith(QStringLiteral("CREATE TRIGGER tr_items")));
             EXPECT_EQ(captions(v.estructura().JvLVIndices), QStringList{"ix_nombre"});
             EXPECT_EQ(captions(v.estructura().JvLVFields), (QStringList{"id", "nombre", "precio"}));
             // The record count arrives from a worker, so the label is polled for up to 10000 ms
             // rather than read once.
             EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("2"); }, 10000)); // counted on a worker
         }},
        {"Show Create Table SQL",
         [&] {
             elegirTabla(QStringLiteral("items"));
             EXPECT_EQ(textoMostrado([&] { accion(v.tablas().PopUpMenuTablas, "ShowCreateTableSQL1")->trigger(); }),
                       QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, nombre TEXT, precio REAL)"));
         }},
        {"Show View SQL",
         [&] {
             accion(v.tablas().PopupMenuViews, "RefreshViews1")->trigger();
             v.tablas().LBViews->setCurrentRow(0);
             EXPECT_EQ(textoMostrado([&] { accion(v.tablas().PopupMenuViews, "ShowViewStatement1")->trigger(); }),
                       QStringLiteral("CREATE VIEW v_items AS SELECT nombre FROM items"));
         }},
        {"Table Data titles and an edit",
         [&] {
             elegirTabla(QStringLiteral("items"));
             EXPECT_EQ(v.LTable1.fieldNames(), (QStringList{"id", "nombre", "precio"}));
             EXPECT_EQ(titulos(v.datos().DBGDatos), (QStringList{"id", "nombre", "precio"}));
             // Row 1, column 1 is the second row's nombre, so 'dos' becomes 'DOS' once post()
             // writes it to the file.
             ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(1, 1), QStringLiteral("DOS")));
             v.LTable1.post();
             EXPECT_EQ(filas(db, QStringLiteral("SELECT nombre FROM items WHERE id = 2")), QStringList{"DOS"});
         }},
        {"field add",
         [&] {
             elegirTabla(QStringLiteral("items"));
             p.siDialogo([](QDialog &d) {
                 hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("alta"));
                 pulsar(d, "BAceptar");
             });
             v.estructura().BNuevoCampo->click();
             EXPECT_EQ(captions(v.estructura().JvLVFields), (QStringList{"id", "nombre", "precio", "alta"}));
             EXPECT_EQ(v.LTable1.fieldNames(), (QStringList{"id", "nombre", "precio", "alta"}));
             p.limpiar(); // the added field's statement
         }},
        {"field edit",
         [&] {
             elegirTabla(QStringLiteral("items"));
             // Row 3 is the field named "alta" that the previous case added.
             v.estructura().JvLVFields->seleccionarFila(3);
             p.siDialogo([](QDialog &d) {
                 hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("fecha"));
                 pulsar(d, "BAceptar");
             });
             v.estructura().BEditarCampo->click();
             EXPECT_EQ(captions(v.estructura().JvLVFields), (QStringList{"id", "nombre", "precio", "fecha"}));
         }},
        {"field drop",
         [&] {
             elegirTabla(QStringLiteral("items"));
             v.estructura().JvLVFields->seleccionarFila(3);
             p.siConfirmar(true);
             v.estructura().BBorrarCampo->click();
             EXPECT_EQ(captions(v.estructura().JvLVFields), (QStringList{"id", "nombre", "precio"}));
             // Dropping the fourth field leaves three columns. The REAL column shows 10 as 10.0,
             // and the edited 'DOS' survives the rebuild.
             EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM items")), (QStringList{"1|uno|2.5", "2|DOS|10.0"}));
         }},
        {"Duplicate Table",
         [&] {
             elegirTabla(QStringLiteral("items"));
             p.siEntrada(QStringLiteral("copia"));
             p.siConfirmar(true);
             accion(v.tablas().PopUpMenuTablas, "DuplicateTable1")->trigger();
             // The copy carries the 'DOS' written by the earlier edit case, showing the rows came
             // over as they stand.
             EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM copia")), (QStringList{"1|uno|2.5", "2|DOS|10.0"}));
         }},
        {"export with Structure",
         [&] {
             const QString destino = prog.file(QStringLiteral("items.sql"));
             p.siDialogo([&](QDialog &d) {
                 hijo<QLineEdit>(d, "EditNombreArchivo")->setText(destino);
                 // otra is checked in the dialog's table list. The expected file holds only otra's
                 // CREATE, inside a transaction, with CRLF line ends.
                 hijo<QListWidget>(d, "CLBTablas")->findItems(QStringLiteral("otra"), Qt::MatchExactly).first()
                     ->setCheckState(Qt::Checked);
                 pulsar(d, "Button2");
             });
             v.Export1->trigger();
             EXPECT_EQ(leerArchivo(destino), QByteArray("BEGIN TRANSACTION;\r\nCREATE TABLE otra(x);\r\nCOMMIT;\r\n"));
         }},
        {"New Table name check",
         [&] {
             // "ITEMS" differs from the existing "items" only in case, yet it must still be
             // refused with the name-exists message.
             TFNuevaTabla d(v.LQueryEjecutador1);
             d.EditNombre->setText(QStringLiteral("ITEMS"));
             pulsar(d, "BCrear");
             EXPECT_EQ(p.mensajes(), QStringList{"Selected table name alredy exists."});
         }},
    };
    // SCOPED_TRACE labels every failure with its case name. The prompt record is cleared before
    // each case so that messages are checked per case.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        p.limpiar();
        ejecutarComando(c.probar);
        // The name-check case produces its message on purpose, so only that case is exempt from
        // the no-messages rule.
        if (QString::fromLatin1(c.nombre) != QLatin1String("New Table name check")) {
            EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(p.agotado());
    }
}

TEST_F(NombresColumnaTest, TheUsersOwnResultsKeepSQLitesNames) {
    TFPrincipal &v = abrir();
    v.sql().MemoSQL->setText(QStringLiteral("SELECT id, nombre FROM items"));
    v.sql().BEjecutarSQL->click();
    EXPECT_EQ(titulos(v.sql().DBGSQL), (QStringList{"items.id", "items.nombre"}));
}
