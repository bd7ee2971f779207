// The result model over a query and the shared data grid: cell display, following the
// query, column widths, the column chooser and the grid's look.
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = tmp.file(QStringLiteral("t.db"));
        // Row 1 has NULL in a and a two-byte blob in b, row 2 a text and a real, row 3 an integer
        // and "ñ"; the display test reads each of them back by row and column.
        crearBase(db, {"CREATE TABLE t(id INTEGER PRIMARY KEY, a, b)",
                       "INSERT INTO t VALUES(1, NULL, x'00ff')",
                       "INSERT INTO t VALUES(2, 'texto', 1.5)",
                       "INSERT INTO t VALUES(3, 42, 'ñ')"});
        conn.setDatabase(db);
        conn.connect();
    }

    // Closing first lets the same query take new SQL; the model is expected to reset on that close
    // and again on the open.
    void abrir(const char *sql) {
        q.close();
        q.setSQL(QString::fromUtf8(sql));
        q.open();
    }

    // An invalid variant, as NULL and blob cells give for the display role, converts to an empty
    // string here.
    QString texto(const QueryModel &m, int r, int c) { return m.data(m.index(r, c)).toString(); }

    TempDir tmp;
    QString db;
    SqliteConnection conn;
    // Built from conn, so it is declared after it; members are destroyed in reverse order, so the
    // query goes before its connection.
    SqliteQuery q{conn};
};

// Header texts of all columns, left to right, for comparing against expected lists.
QStringList titulos(const QAbstractItemModel &m) {
    QStringList out;
    for (int i = 0; i < m.columnCount(); ++i) out << m.headerData(i, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST_F(GridTest, ModelShowsCellsNullEmptyAndBlobAsSymbol) {
    QueryModel m(&q);
    abrir("SELECT id, a, b FROM t");
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(titulos(m), (QStringList{"id", "a", "b"}));
    // NULL gives no value at all rather than an empty string, though texto still reads it as
    // empty.
    EXPECT_FALSE(m.data(m.index(0, 1)).isValid()); // NULL
    EXPECT_EQ(texto(m, 0, 1), QString());
    EXPECT_FALSE(m.data(m.index(0, 2)).isValid()); // BLOB: no bytes shown...
    // Decoration is asked per cell: only the blob gets an icon, while the real 1.5 in the same
    // column gets none.
    EXPECT_FALSE(m.data(m.index(0, 2), Qt::DecorationRole).value<QIcon>().isNull()); // ...a symbol
    EXPECT_TRUE(m.data(m.index(1, 2), Qt::DecorationRole).isNull());
    EXPECT_EQ(texto(m, 1, 1), QStringLiteral("texto"));
    EXPECT_EQ(texto(m, 1, 2), QStringLiteral("1.5"));
    EXPECT_EQ(texto(m, 2, 1), QStringLiteral("42"));
    EXPECT_EQ(texto(m, 2, 2), QStringLiteral("ñ"));
    // Cells are read-only.
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, ModelFollowsTheQueryFields) {
    QueryModel m(&q);
    // Three fields in the SQL but two columns: the rowid alias is left out and the repeated name a
    // gets a suffix, "a" then "a_1".
    abrir("SELECT rowid AS rowid, a, a FROM t");
    EXPECT_EQ(titulos(m), (QStringList{"a", "a_1"}));
    // The spy starts after the first open, so it counts only the close and the reopen.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    q.close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
    abrir("SELECT b FROM t WHERE id = 3");
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(titulos(m), QStringList{"b"});
    EXPECT_EQ(resets.count(), 2); // the close and the open
}

TEST_F(GridTest, ModelKeepsTheOwnersHandlers) {
    int abiertas = 0, movidas = 0;
    // Set before the model is built; the model has to run this handler too, not replace it.
    q.afterOpen = [&] { ++abiertas; };
    QueryModel m(&q);
    // A handler set after the model runs after it too: the model has the rows by then.
    int filasAlMoverse = -1;
    q.afterScroll = [&] {
        ++movidas;
        filasAlMoverse = m.rowCount();
    };
    abrir("SELECT a FROM t");
    EXPECT_EQ(abiertas, 1);
    EXPECT_EQ(movidas, 1);
    // The handler saw all 3 rows, so the model had filled itself before the owner's handler ran.
    EXPECT_EQ(filasAlMoverse, 3);
    {
        // Built and destroyed in this scope; afterwards next() still reaches the owner's scroll
        // handler, counted as the second move.
        QueryModel otro(&q); // a model gone before its query leaves it working
    }
    q.next();
    EXPECT_EQ(movidas, 2);
}

TEST_F(GridTest, GridAndQueryCurrentRowsFollowEachOther) {
    DataGrid grid;
    QueryModel m(&q);
    // Linked both ways: moving the query moves the grid's current row, and moving in the grid
    // moves the query.
    enlazarGrilla(&grid, &m);
    abrir("SELECT id, a FROM t");
    EXPECT_EQ(grid.filaActual(), 0);
    // Grid rows count from 0 and recNo from 1: last() of 3 rows is grid row 2, and irAFila(1)
    // makes recNo 2.
    q.last();
    EXPECT_EQ(grid.filaActual(), 2);
    grid.irAFila(1);
    EXPECT_EQ(q.recNo(), 2);
    // Moving from the grid also selects the whole row.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, QModelIndex()));
    grid.irAFila(7); // out of range: ignored
    EXPECT_EQ(q.recNo(), 2);
}

TEST_F(GridTest, AjustarAnchoColumnasSetsEveryColumn) {
    DataGrid grid;
    QueryModel m(&q);
    grid.setModel(&m);
    AjustarAnchoColumnas(&grid, 150); // no columns yet: nothing to do
    abrir("SELECT id, a, b FROM t");
    // Every column gets the same width; a later call with 40 narrows them again.
    AjustarAnchoColumnas(&grid, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid.columnWidth(i), 150);
    AjustarAnchoColumnas(&grid, 40);
    EXPECT_EQ(grid.columnWidth(2), 40);
}

TEST_F(GridTest, ColumnChooserAppliesOnOkAndRefusesToHideTheLastColumn) {
    // Dialogs and messages go through the scripted prompts while scope lives; the siDialogo
    // callbacks drive the chooser, and agotado checks all scripted answers were used.
    ScriptedPrompts p;
    PromptsScope scope(&p);
    DataGrid grid;
    QueryModel m(&q);
    grid.setModel(&m);
    abrir("SELECT id, a, b FROM t");

    p.siDialogo([](QDialog &dlg) {
        auto *lista = hijo<QListWidget>(dlg, "ListaColumnas");
        ASSERT_EQ(lista->count(), 3);
        EXPECT_EQ(lista->item(1)->text(), QStringLiteral("a"));
        // The chooser opens on the first column.
        EXPECT_EQ(lista->currentRow(), 0);
        EXPECT_FALSE(hijo<QCheckBox>(dlg, "CBNombreReal")->isVisibleTo(&dlg)); // titles are the names
        lista->item(0)->setCheckState(Qt::Unchecked);
        lista->item(1)->setCheckState(Qt::Unchecked);
        lista->item(2)->setCheckState(Qt::Unchecked); // the last visible one
        // Unchecking the last checked item is undone at once and a message is shown, so at least
        // one column stays visible.
        EXPECT_EQ(lista->item(2)->checkState(), Qt::Checked);
        pulsar(dlg, "BAceptar");
    });
    grid.botonColumnas()->click();
    // The recorded texts are the chooser's title and then the refusal message.
    EXPECT_EQ(p.textos(), (QStringList{"Select columns", "At least one column must be visible!"}));
    // OK applied only the two unchecks that were accepted, so only b stays visible.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(2));

    // Esc closes without change; the dialog shows the current choice.
    p.siDialogo([](QDialog &dlg) {
        auto *lista = hijo<QListWidget>(dlg, "ListaColumnas");
        // The list starts from the grid's current hidden columns, not with all checked.
        EXPECT_EQ(lista->item(0)->checkState(), Qt::Unchecked);
        lista->item(0)->setCheckState(Qt::Checked);
        lista->item(2)->setCheckState(Qt::Unchecked);
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    grid.SeleccionarColumnas();
    // Escape rejects the dialog, so neither change made inside it reaches the grid.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.isColumnHidden(2));

    // Reopening rebuilds the columns: all visible again.
    abrir("SELECT id, a, b FROM t");
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_TRUE(p.agotado());
}

// A title that differs from its field name, stored under RolNombreCampo, makes the real-name
// checkbox appear; ticking it appends the name in brackets only where one is set, so "qty" stays
// as it is.
TEST(ColumnChooser, RealFieldNameOptionOnlyWhenATitleDiffers) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    QStandardItemModel m(1, 2);
    m.setHorizontalHeaderLabels({"Customer", "qty"});
    m.setHeaderData(0, Qt::Horizontal, QStringLiteral("cust_name"), RolNombreCampo);
    DataGrid grid;
    grid.setModel(&m);
    p.siDialogo([](QDialog &dlg) {
        auto *lista = hijo<QListWidget>(dlg, "ListaColumnas");
        auto *real = hijo<QCheckBox>(dlg, "CBNombreReal");
        EXPECT_TRUE(real->isVisibleTo(&dlg));
        EXPECT_EQ(real->text(), QStringLiteral("[With the real field name]"));
        real->setChecked(true);
        EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Customer [cust_name]"));
        // The picture is saved only when the variable is set; no check depends on it.
        if (qEnvironmentVariableIsSet("TARNWICK_GRAB_DIR"))
            dlg.grab().save(qEnvironmentVariable("TARNWICK_GRAB_DIR") + QStringLiteral("/columnchooser.png"));
        EXPECT_EQ(lista->item(1)->text(), QStringLiteral("qty"));
        real->setChecked(false);
        EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Customer"));
        EXPECT_EQ(hijo<QAbstractButton>(dlg, "BAceptar")->text(), QStringLiteral("&OK"));
        // Many columns would make it grow; two keep it small.
        EXPECT_LE(dlg.height(), 400);
        // Rejecting closes without applying anything.
        dlg.reject();
    });
    grid.SeleccionarColumnas();
    EXPECT_TRUE(p.agotado());
}

TEST(ColumnChooser, ListStopsGrowingAt400Pixels) {
    QStringList t;
    for (int i = 0; i < 200; ++i) t << QStringLiteral("c%1").arg(i);
    // Built directly with 200 titles, the same list as names, and all visible; the height stays
    // between 300 and 400 however long the list is.
    SelectorColumnas dlg(t, t, QVector<bool>(200, true));
    EXPECT_LE(dlg.height(), 400);
    EXPECT_GE(dlg.height(), 300);
}

TEST_F(GridTest, LookStripesRowHeightsAndIndicator) {
    DataGrid grid;
    QueryModel m(&q);
    enlazarGrilla(&grid, &m);
    abrir("SELECT id, a, b FROM t");
    AjustarAnchoColumnas(&grid, 150);
    // Shown and with events processed, so sizes and painting are real before they are measured.
    grid.resize(520, 120);
    grid.show();
    QCoreApplication::processEvents();

    // Rows and the header are 17 pixels high, and the header font is 11 pixels.
    EXPECT_EQ(grid.rowHeight(0), 17);
    EXPECT_EQ(grid.horizontalHeader()->height(), 17);
    EXPECT_TRUE(grid.showGrid());
    EXPECT_FALSE(grid.isSortingEnabled());
    // Headers neither sort nor react to clicks, but columns can still be resized by hand.
    EXPECT_FALSE(grid.horizontalHeader()->sectionsClickable());
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    // The full-row flag switches the selection behaviour both ways; it is set back to full rows
    // before the picture.
    grid.setSeleccionFilaCompleta(false);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    grid.setSeleccionFilaCompleta(true);
    EXPECT_EQ(grid.horizontalHeader()->font().pixelSize(), 11);

    grid.clearSelection(); // look at the unselected colours
    const QImage img = grid.grab().toImage();
    if (qEnvironmentVariableIsSet("TARNWICK_GRAB_DIR"))
        img.save(qEnvironmentVariable("TARNWICK_GRAB_DIR") + QStringLiteral("/datagrid.png"));
    const int x0 = grid.viewport()->x() + grid.columnViewportPosition(1) + 120; // inside column a, past its text
    // 8 pixels down is about the middle of a 17-pixel row.
    const int y = [&](int row) { return grid.viewport()->y() + grid.rowViewportPosition(row) + 8; }(0);
    const int y1 = grid.viewport()->y() + grid.rowViewportPosition(1) + 8;
    // Stripes: row 0 is white, row 1 the light grey 235,235,235.
    EXPECT_EQ(img.pixelColor(x0, y), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(x0, y1), QColor(235, 235, 235));
    // Title row and indicator column in the fixed-cell grey; the current row's marker is dark.
    EXPECT_EQ(img.pixelColor(grid.viewport()->x() + 140, grid.horizontalHeader()->y() + 2), QColor(0xEB, 0xEB, 0xEB));
    // The vertical header's area for row 1: y1 - 8 is that row's top, and it is 17 pixels tall.
    const QRect ind(grid.verticalHeader()->x(), y1 - 8, grid.verticalHeader()->width(), 17);
    EXPECT_EQ(img.pixelColor(ind.x() + 1, ind.y() + 2), QColor(0xEB, 0xEB, 0xEB));
    // True when any pixel in the row's 17 lines of the indicator column has lightness under 60,
    // that is, when the dark marker is drawn there.
    auto oscuro = [&](int row) {
        const int top = grid.viewport()->y() + grid.rowViewportPosition(row);
        for (int yy = top; yy < top + 17; ++yy)
            for (int xx = ind.x(); xx < ind.right(); ++xx)
                if (img.pixelColor(xx, yy).lightness() < 60) return true;
        return false;
    };
    // After the open the current row is 0, so only that row has the marker.
    EXPECT_TRUE(oscuro(0));
    EXPECT_FALSE(oscuro(1));
}
