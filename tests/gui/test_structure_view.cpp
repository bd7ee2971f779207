// The " Table Information " tab driven through the tables list, and the two ways into
// the New Table and SQL Statement dialogs from the main window.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteTablas.h"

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
#include <QTest>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

namespace {

class EstructuraTest : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        // e.db: clientes has four columns, two named indexes plus the one SQLite makes for UNIQUE,
        // a trigger and two rows. otra has a single column and nothing else.
        db = base(QStringLiteral("e.db"),
                  {"CREATE TABLE clientes(id INTEGER PRIMARY KEY AUTOINCREMENT, nombre VARCHAR(50) NOT NULL UNIQUE, "
                   "alta TEXT DEFAULT CURRENT_DATE, nota TEXT DEFAULT 'x')",
                   "CREATE INDEX ix_alta ON clientes(alta)", "CREATE INDEX ix_mix ON clientes(nota, alta)",
                   "CREATE TRIGGER tr AFTER INSERT ON clientes BEGIN SELECT 1; END",
                   "INSERT INTO clientes(nombre) VALUES ('ana'), ('bob')", "CREATE TABLE otra(x)"});
        return iniciar({db});
    }
    void clic(const QString &tabla) {
        const auto items = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(w->tablas().LBTablas); // select as a mouse press would, then "release"
            w->tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->tablas().LBTablasClick(); });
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
    EXPECT_EQ(v.estructura().LabelTableName->text(), QStringLiteral("clientes"));
    // The row count arrives asynchronously. qWaitFor keeps processing events for up to 10 seconds
    // until the label reads 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("2"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    ASSERT_EQ(v.estructura().JvLVFields->filas(), 4);
    // Each field row holds the declared type, the default as written, then four Yes/No flags. The
    // flags of id and nombre differ according to their PRIMARY KEY AUTOINCREMENT and NOT NULL
    // UNIQUE clauses.
    EXPECT_EQ(v.estructura().JvLVFields->fila(0).cells, (QStringList{"INTEGER", "", "Yes", "Yes", "Yes", "No"}));
    EXPECT_EQ(v.estructura().JvLVFields->fila(1).cells, (QStringList{"VARCHAR(50)", "", "No", "No", "No", "Yes"}));
    EXPECT_EQ(v.estructura().JvLVFields->fila(2).cells, (QStringList{"TEXT", "CURRENT_DATE", "Yes", "No", "No", "No"}));
    // A quoted default keeps its quotes, while CURRENT_DATE above is shown bare.
    EXPECT_EQ(v.estructura().JvLVFields->fila(3).cell(1), QStringLiteral("'x'"));
    EXPECT_EQ(captions(v.estructura().JvLVTriggers), QStringList{"tr"});
    EXPECT_TRUE(v.estructura().JvLVTriggers->fila(0).cell(0).startsWith(QStringLiteral("CREATE TRIGGER tr")));

    // Indexes in the reverse of the order PRAGMA index_list reports them.
    QStringList pragma = filas(db, QStringLiteral("SELECT name FROM pragma_index_list('clientes')"));
    std::reverse(pragma.begin(), pragma.end());
    EXPECT_EQ(captions(v.estructura().JvLVIndices), pragma);
    const int mix = captions(v.estructura().JvLVIndices).indexOf(QStringLiteral("ix_mix"));
    // A multi-column index lists its columns in index order, joined by commas with no spaces.
    EXPECT_EQ(v.estructura().JvLVIndices->fila(mix).cells, QStringList{"nota,alta"});
    // Three indexes: ix_alta, ix_mix and the automatic one for UNIQUE.
    EXPECT_EQ(v.ListaIndices.size(), 3);

    clic(QStringLiteral("otra"));
    // Clicking another table replaces all three lists rather than appending to them: one field, no
    // indexes, no triggers.
    EXPECT_EQ(v.estructura().JvLVFields->filas(), 1);
    EXPECT_EQ(v.estructura().JvLVIndices->filas(), 0);
    EXPECT_EQ(v.estructura().JvLVTriggers->filas(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("0"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
}

TEST_F(EstructuraTest, ATableWithAsManyColumnsAsSQLiteAllowsShowsItsRowsAndStructure) {
    QStringList defs, vals;
    // 2000 columns: even ones INTEGER holding their number, odd ones TEXT holding 'v' plus their
    // number. So c1999 is TEXT with 'v1999'.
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
    ASSERT_EQ(v.datos().ModeloDatos.columnCount(), 2000);
    ASSERT_EQ(v.datos().ModeloDatos.rowCount(), 1);
    EXPECT_EQ(v.datos().ModeloDatos.index(0, 1999).data().toString(), QStringLiteral("v1999"));
    EXPECT_EQ(v.datos().ModeloDatos.headerData(1999, Qt::Horizontal).toString(), QStringLiteral("c1999"));
    // Cells of this table are not editable, and status field 2 gives the table's own read-only
    // notice, which must not be empty.
    EXPECT_FALSE(v.datos().ModeloDatos.flags(v.datos().ModeloDatos.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(v.datos().textoEstadoDatos(2), v.LTable1.readOnlyNotice());
    EXPECT_FALSE(v.datos().textoEstadoDatos(2).isEmpty());
    // The fixed 150-pixel width reaches even the last of the 2000 columns.
    EXPECT_EQ(v.datos().DBGDatos->columnWidth(1999), 150);

    // The Table Information tab.
    EXPECT_EQ(v.estructura().LabelTableName->text(), QStringLiteral("ancha"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("1"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    ASSERT_EQ(v.estructura().JvLVFields->filas(), 2000);
    EXPECT_EQ(v.estructura().JvLVFields->fila(1999).caption, QStringLiteral("c1999"));
    EXPECT_EQ(v.estructura().JvLVFields->fila(1999).cell(0), QStringLiteral("TEXT"));
    // The only index shown is the one on the last column.
    EXPECT_EQ(captions(v.estructura().JvLVIndices), QStringList{"ix_ultima"});
}

TEST_F(EstructuraTest, AClickWithNothingSelectedChangesNothing) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("clientes"));
    // With the selection cleared, a click changes neither the current table nor the field list.
    v.tablas().LBTablas->clearSelection();
    v.tablas().LBTablasClick();
    EXPECT_EQ(v.TablaActual, QStringLiteral("clientes"));
    EXPECT_EQ(v.estructura().JvLVFields->filas(), 4);
}

TEST_F(EstructuraTest, ATableDroppedBehindTheProgramsBackShowsTheErrorAndRestoresTheCursor) {
    TFPrincipal &v = abrir();
    // The table is dropped through a separate connection, so the list still offers otra when it is
    // clicked.
    crearBase(db, {"DROP TABLE otra"});
    clic(QStringLiteral("otra"));
    EXPECT_EQ(p.mensajes(), QStringList{"no such table: otra"});
    // After the error no override cursor is left on the application's stack, and the table name
    // label is emptied.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(v.estructura().LabelTableName->text().isEmpty());
}

TEST_F(EstructuraTest, MovingThroughTheListWithTheKeyboardLoadsEachTable) {
    TFPrincipal &v = abrir();
    // setCurrentRow moves the current item without any mouse press. Loading must follow the
    // current-item change alone.
    v.tablas().LBTablas->setCurrentRow(0); // as an arrow key does: no mouse button down
    EXPECT_EQ(v.TablaActual, v.tablas().LBTablas->item(0)->text());
    v.tablas().LBTablas->setCurrentRow(1);
    EXPECT_EQ(v.TablaActual, v.tablas().LBTablas->item(1)->text());
    EXPECT_EQ(v.estructura().LabelTableName->text(), v.tablas().LBTablas->item(1)->text());
}

TEST_F(EstructuraTest, DoubleClickShowsTheDataTab) {
    TFPrincipal &v = abrir();
    // The double click comes with no table clicked beforehand and still brings the data tab to
    // front.
    v.tablas().LBTablasDblClick();
    EXPECT_EQ(v.PageControl1->currentWidget(), v.datos().TabSheetDatos);
}

TEST_F(EstructuraTest, DisconnectingEmptiesTheStructureLists) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("clientes"));
    v.CerrarBase();
    EXPECT_EQ(v.estructura().JvLVFields->filas(), 0);
    EXPECT_EQ(v.estructura().JvLVIndices->filas(), 0);
    EXPECT_EQ(v.estructura().JvLVTriggers->filas(), 0);
    EXPECT_EQ(v.TablaActual, QStringLiteral("clientes")); // kept until another click
}

TEST_F(EstructuraTest, ATableCreatedThroughTheDialogIsListedAndHidesThePragmaButtons) {
    TFPrincipal &v = iniciar();
    p.siGuardar(prog.file(QStringLiteral("vacia.db")));
    // The file dialog is scripted to return vacia.db. The page size button shows while the new
    // database has no table.
    v.CrearBase();
    ASSERT_FALSE(v.base().BCambiarPageSize->isHidden());
    p.siDialogo([&](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("nueva"));
        // The field dialog is scripted inside the table dialog's script, so it is ready before
        // BAgregarCampo opens it.
        p.siDialogo([](QDialog &campo) {
            hijo<QLineEdit>(campo, "EditNombre")->setText(QStringLiteral("id"));
            pulsar(campo, "BAceptar");
        });
        pulsar(d, "BAgregarCampo");
        pulsar(d, "BCrear");
    });
    v.tablas().BNuevaTabla->click();
    EXPECT_EQ(v.tablas().LBTablas->count(), 1);
    EXPECT_EQ(v.tablas().LBTablas->item(0)->text(), QStringLiteral("nueva"));
    // Once the database holds a table, the page size and auto vacuum buttons are hidden.
    EXPECT_TRUE(v.base().BCambiarPageSize->isHidden());
    EXPECT_TRUE(v.base().BCambiarAutoVacuum->isHidden());
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(EstructuraTest, CancellingTheNewTableDialogStillReloadsTheList) {
    TFPrincipal &v = abrir();
    // The table is created through another connection, so it can only appear in the list if the
    // list is reloaded after the cancelled dialog.
    crearBase(db, {"CREATE TABLE behind(x)"});
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("Agregartabla1"))->trigger();
    EXPECT_FALSE(v.tablas().LBTablas->findItems(QStringLiteral("behind"), Qt::MatchExactly).isEmpty());
}

TEST_F(EstructuraTest, ShowCreateTableSqlNeedsAClickedTable) {
    TFPrincipal &v = abrir();
    QAction *show = v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("ShowCreateTableSQL1"));
    // No table has been clicked yet, so the command asks for one instead of opening the dialog.
    show->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"Please first select a table"});

    clic(QStringLiteral("otra"));
    QString shown;
    p.siDialogo([&](QDialog &d) {
        shown = hijo<QsciScintilla>(d, "MemoSQL")->text();
        // The dialog only shows the statement: its Cancel button is hidden and the text matches
        // the CREATE exactly as written.
        EXPECT_TRUE(hijo<QPushButton>(d, "BCancel")->isHidden());
        pulsar(d, "BAccept");
    });
    show->trigger();
    EXPECT_EQ(shown, QStringLiteral("CREATE TABLE otra(x)"));
}

TEST_F(EstructuraTest, TheCountComesAfterTheRowsAndInsideATransactionWhenAsked) {
    TFPrincipal &v = abrir();
    QLabel *total = v.estructura().LabelTotalRecords;
    clic(QStringLiteral("clientes"));
    // The rows are there before the count, which arrives from a worker.
    EXPECT_EQ(total->text(), QStringLiteral("(counting") + QChar(0x2026) + QLatin1Char(')'));
    EXPECT_EQ(v.LTable1.recordCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return total->text() == QStringLiteral("2"); }, 10000)) << total->text().toStdString();

    // A second click at once: only its own count arrives.
    clic(QStringLiteral("otra"));
    clic(QStringLiteral("clientes"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return total->text() == QStringLiteral("2"); }, 10000)) << total->text().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(total->text(), QStringLiteral("2"));

    // A change from the runner while the count goes: it is counted again after the change.
    clic(QStringLiteral("clientes"));
    // The insert runs while the count for clientes may still be going. The label must settle on 3,
    // not the stale 2.
    v.EjecutarSentencia(QStringLiteral("INSERT INTO clientes(nombre) VALUES ('cy')"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return total->text() == QStringLiteral("3"); }, 10000)) << total->text().toStdString();

    // Inside the user's transaction the count waits to be asked, and then sees its rows.
    v.EjecutarSentencia(QStringLiteral("BEGIN TRANSACTION"));
    v.EjecutarSentencia(QStringLiteral("INSERT INTO clientes(nombre) VALUES ('dee')"));
    clic(QStringLiteral("clientes"));
    // Inside an open transaction the label offers a "count" link instead of counting by itself.
    EXPECT_TRUE(total->text().contains(QStringLiteral("(count)"))) << total->text().toStdString();
    emit total->linkActivated(QStringLiteral("count"));
    // Following the link counts at once and includes the uncommitted row: 3 committed plus 'dee'
    // gives 4.
    EXPECT_EQ(total->text(), QStringLiteral("4"));
    // Rolling back removes 'dee', so the file keeps its three committed rows.
    v.EjecutarSentencia(QStringLiteral("ROLLBACK"));
}
