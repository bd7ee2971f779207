// The " Table Information " tab driven through the tables list, and the two ways into
// the New Table and SQL Statement dialogs from the main window.
#include "gui/VentanaFixture.h"

#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

namespace {

class EstructuraTest : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        db = base(QStringLiteral("e.db"),
                  {"CREATE TABLE clientes(id INTEGER PRIMARY KEY AUTOINCREMENT, nombre VARCHAR(50) NOT NULL UNIQUE, "
                   "alta TEXT DEFAULT CURRENT_DATE, nota TEXT DEFAULT 'x')",
                   "CREATE INDEX ix_alta ON clientes(alta)", "CREATE INDEX ix_mix ON clientes(nota, alta)",
                   "CREATE TRIGGER tr AFTER INSERT ON clientes BEGIN SELECT 1; END",
                   "INSERT INTO clientes(nombre) VALUES ('ana'), ('bob')", "CREATE TABLE otra(x)"});
        return iniciar({db});
    }
    void clic(const QString &tabla) {
        const auto items = w->LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(w->LBTablas); // select as a mouse press would, then "release"
            w->LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->LBTablasClick(); });
    }
    QString db;
};

QStringList captions(ReportList *l) {
    QStringList out;
    for (int i = 0; i < l->filas(); ++i) out << l->fila(i).caption;
    return out;
}

} // namespace

TEST_F(EstructuraTest, ClickingATableFillsTheThreeListsAndTheLabels) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("clientes"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("clientes"));
    EXPECT_EQ(v.LabelTableName->text(), QStringLiteral("clientes"));
    EXPECT_EQ(v.LabelTotalRecords->text(), QStringLiteral("2"));
    ASSERT_EQ(v.JvLVFields->filas(), 4);
    EXPECT_EQ(v.JvLVFields->fila(0).cells, (QStringList{"INTEGER", "", "Yes", "Yes", "Yes", "No"}));
    EXPECT_EQ(v.JvLVFields->fila(1).cells, (QStringList{"VARCHAR(50)", "", "No", "No", "No", "Yes"}));
    EXPECT_EQ(v.JvLVFields->fila(2).cells, (QStringList{"TEXT", "CURRENT_DATE", "Yes", "No", "No", "No"}));
    EXPECT_EQ(v.JvLVFields->fila(3).cell(1), QStringLiteral("'x'"));
    EXPECT_EQ(captions(v.JvLVTriggers), QStringList{"tr"});
    EXPECT_TRUE(v.JvLVTriggers->fila(0).cell(0).startsWith(QStringLiteral("CREATE TRIGGER tr")));

    // Indexes in the reverse of the order PRAGMA index_list reports them.
    QStringList pragma = filas(db, QStringLiteral("SELECT name FROM pragma_index_list('clientes')"));
    std::reverse(pragma.begin(), pragma.end());
    EXPECT_EQ(captions(v.JvLVIndices), pragma);
    const int mix = captions(v.JvLVIndices).indexOf(QStringLiteral("ix_mix"));
    EXPECT_EQ(v.JvLVIndices->fila(mix).cells, QStringList{"nota,alta"});
    EXPECT_EQ(v.ListaIndices.size(), 3);

    clic(QStringLiteral("otra"));
    EXPECT_EQ(v.JvLVFields->filas(), 1);
    EXPECT_EQ(v.JvLVIndices->filas(), 0);
    EXPECT_EQ(v.JvLVTriggers->filas(), 0);
    EXPECT_EQ(v.LabelTotalRecords->text(), QStringLiteral("0"));
}

TEST_F(EstructuraTest, ATableWithAsManyColumnsAsSQLiteAllowsShowsItsRowsAndStructure) {
    QStringList defs, vals;
    for (int c = 0; c < 2000; ++c) {
        defs << QStringLiteral("c%1 %2").arg(c).arg(c % 2 ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"));
        vals << (c % 2 ? QStringLiteral("'v%1'").arg(c) : QString::number(c));
    }
    db = prog.file(QStringLiteral("ancha.db"));
    crearBase(db, {QStringLiteral("CREATE TABLE ancha(%1)").arg(defs.join(QLatin1Char(','))),
                   QStringLiteral("INSERT INTO ancha VALUES(%1)").arg(vals.join(QLatin1Char(','))),
                   QStringLiteral("CREATE INDEX ix_ultima ON ancha(c1999)")});
    TFPrincipal &v = iniciar({db});
    clic(QStringLiteral("ancha"));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();

    // The Table Data tab: every column, the row, and why it cannot be edited.
    ASSERT_EQ(v.ModeloDatos.columnCount(), 2000);
    ASSERT_EQ(v.ModeloDatos.rowCount(), 1);
    EXPECT_EQ(v.ModeloDatos.index(0, 1999).data().toString(), QStringLiteral("v1999"));
    EXPECT_EQ(v.ModeloDatos.headerData(1999, Qt::Horizontal).toString(), QStringLiteral("c1999"));
    EXPECT_FALSE(v.ModeloDatos.flags(v.ModeloDatos.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(v.textoEstadoDatos(2), v.LTable1.readOnlyNotice());
    EXPECT_FALSE(v.textoEstadoDatos(2).isEmpty());
    EXPECT_EQ(v.DBGDatos->columnWidth(1999), 150);

    // The Table Information tab.
    EXPECT_EQ(v.LabelTableName->text(), QStringLiteral("ancha"));
    EXPECT_EQ(v.LabelTotalRecords->text(), QStringLiteral("1"));
    ASSERT_EQ(v.JvLVFields->filas(), 2000);
    EXPECT_EQ(v.JvLVFields->fila(1999).caption, QStringLiteral("c1999"));
    EXPECT_EQ(v.JvLVFields->fila(1999).cell(0), QStringLiteral("TEXT"));
    EXPECT_EQ(captions(v.JvLVIndices), QStringList{"ix_ultima"});
}

TEST_F(EstructuraTest, AClickWithNothingSelectedChangesNothing) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("clientes"));
    v.LBTablas->clearSelection();
    v.LBTablasClick();
    EXPECT_EQ(v.TablaActual, QStringLiteral("clientes"));
    EXPECT_EQ(v.JvLVFields->filas(), 4);
}

TEST_F(EstructuraTest, ATableDroppedBehindTheProgramsBackShowsTheErrorAndRestoresTheCursor) {
    TFPrincipal &v = abrir();
    crearBase(db, {"DROP TABLE otra"});
    clic(QStringLiteral("otra"));
    EXPECT_EQ(p.mensajes(), QStringList{"no such table: otra"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(v.LabelTableName->text().isEmpty());
}

TEST_F(EstructuraTest, MovingThroughTheListWithTheKeyboardLoadsEachTable) {
    TFPrincipal &v = abrir();
    v.LBTablas->setCurrentRow(0); // as an arrow key does: no mouse button down
    EXPECT_EQ(v.TablaActual, v.LBTablas->item(0)->text());
    v.LBTablas->setCurrentRow(1);
    EXPECT_EQ(v.TablaActual, v.LBTablas->item(1)->text());
    EXPECT_EQ(v.LabelTableName->text(), v.LBTablas->item(1)->text());
}

TEST_F(EstructuraTest, DoubleClickShowsTheDataTab) {
    TFPrincipal &v = abrir();
    v.LBTablasDblClick();
    EXPECT_EQ(v.PageControl1->currentWidget(), v.TabSheetDatos);
}

TEST_F(EstructuraTest, DisconnectingEmptiesTheStructureLists) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("clientes"));
    v.CerrarBase();
    EXPECT_EQ(v.JvLVFields->filas(), 0);
    EXPECT_EQ(v.JvLVIndices->filas(), 0);
    EXPECT_EQ(v.JvLVTriggers->filas(), 0);
    EXPECT_EQ(v.TablaActual, QStringLiteral("clientes")); // kept until another click
}

TEST_F(EstructuraTest, ATableCreatedThroughTheDialogIsListedAndHidesThePragmaButtons) {
    TFPrincipal &v = iniciar();
    p.siGuardar(prog.file(QStringLiteral("vacia.db")));
    v.CrearBase();
    ASSERT_FALSE(v.BCambiarPageSize->isHidden());
    p.siDialogo([&](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("nueva"));
        p.siDialogo([](QDialog &campo) {
            hijo<QLineEdit>(campo, "EditNombre")->setText(QStringLiteral("id"));
            pulsar(campo, "BAceptar");
        });
        pulsar(d, "BAgregarCampo");
        pulsar(d, "BCrear");
    });
    v.BNuevaTabla->click();
    EXPECT_EQ(v.LBTablas->count(), 1);
    EXPECT_EQ(v.LBTablas->item(0)->text(), QStringLiteral("nueva"));
    EXPECT_TRUE(v.BCambiarPageSize->isHidden());
    EXPECT_TRUE(v.BCambiarAutoVacuum->isHidden());
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(EstructuraTest, CancellingTheNewTableDialogStillReloadsTheList) {
    TFPrincipal &v = abrir();
    crearBase(db, {"CREATE TABLE behind(x)"});
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.PopUpMenuTablas->findChild<QAction *>(QStringLiteral("Agregartabla1"))->trigger();
    EXPECT_FALSE(v.LBTablas->findItems(QStringLiteral("behind"), Qt::MatchExactly).isEmpty());
}

TEST_F(EstructuraTest, ShowCreateTableSqlNeedsAClickedTable) {
    TFPrincipal &v = abrir();
    QAction *show = v.PopUpMenuTablas->findChild<QAction *>(QStringLiteral("ShowCreateTableSQL1"));
    show->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"Please first select a table"});

    clic(QStringLiteral("otra"));
    QString shown;
    p.siDialogo([&](QDialog &d) {
        shown = hijo<QsciScintilla>(d, "MemoSQL")->text();
        EXPECT_TRUE(hijo<QPushButton>(d, "BCancel")->isHidden());
        pulsar(d, "BAccept");
    });
    show->trigger();
    EXPECT_EQ(shown, QStringLiteral("CREATE TABLE otra(x)"));
}
