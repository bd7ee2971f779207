// The " Table Data " tab inside the main window: the row limit and "Apply", what opening
// another table or closing the database does to a change being made (it is posted
// first), refused posts, the status bar
// texts, the long-text editors and the column chooser on this grid, the read-only
// notices, and the row limit kept across a restart.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "data/AppError.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlEditor.h"
#include "widgets/TableDataDelegate.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// Lets googletest print a QStringList as "[a, b]" in failure messages.
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

namespace {

// Runs pending events, deleting what the grid has let go of.
void vaciar() {
    QApplication::processEvents();
    // Deferred deletes are delivered explicitly so that editors and delegates the grid let go of
    // are really gone before a test looks for them with `findChild`.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Ten rows stored in descending order, so "the first rows" are not the smallest ones.
const char *const kDiezFilas = "INSERT INTO t(n, s) VALUES (10,'j'),(9,'i'),(8,'h'),(7,'g'),(6,'f'),"
                               "(5,'e'),(4,'d'),(3,'c'),(2,'b'),(1,'a')";

class PestanaDatos : public VentanaTest {
protected:
    // Starts the window on a new database made of `sql` and shows the Table Data tab.
    TFPrincipal &abrirBase(std::initializer_list<const char *> sql) {
        // The database is built from `sql`, the window is started and opens it, and the Table Data
        // page is made current. The trailing flush lets the show and page change settle before any
        // table is opened.
        path = base(QStringLiteral("datos.db"), sql);
        TFPrincipal &v = iniciar();
        v.AbrirArchivoBase(path);
        v.show();
        v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
        vaciar();
        return v;
    }
    // Types the limit and clicks the button, as a user would. The flush lets a post, a reread and
    // a rebuild of the columns finish before the test checks them.
    void aplicar(const QString &limite) {
        w->datos().EditMaxRecords->setText(limite);
        w->datos().BCambiarMaxRecords->click();
        vaciar();
    }
    // A column of the grid, top to bottom.
    QStringList columna(int c) {
        QStringList out;
        // Reads the display text of every row the model holds, so its length is also the number of
        // rows read.
        for (int r = 0; r < w->datos().ModeloDatos.rowCount(); ++r)
            out << w->datos().ModeloDatos.index(r, c).data().toString();
        return out;
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    QModelIndex celda(int r, int c) { return w->datos().ModeloDatos.index(r, c); }
    // A mouse click on a table of the list, as the user makes it.
    void clicTabla(const QString &tabla) {
        // `value(0)` yields null when no item matches, so a missing table fails the assertion
        // instead of crashing.
        QListWidgetItem *item = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        // The click goes to the list's viewport at the item's centre, so the switch goes through
        // the same path as a user's click, including any refusal.
        QTest::mouseClick(w->tablas().LBTablas->viewport(), Qt::LeftButton, {}, w->tablas().LBTablas->visualItemRect(item).center());
        vaciar();
    }

    QString path;
};

} // namespace

TEST_F(PestanaDatos, TheRowLimitDecidesHowManyRowsAreRead) {
    struct Caso {
        const char *limite;
        QStringList n;
        const char *panel;
    };
    const Caso casos[] = {
        {"0", {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}, " Records: 1/10"},
        {"5", {"10", "9", "8", "7", "6"}, " Records: 1/5"},
        {"10", {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}, " Records: 1/10"},
    };
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.limite);
        v.LTable1.close();
        // With the table closed the limit is only stored, and the next open reads with it.
        aplicar(QString::fromLatin1(c.limite)); // closed: applies to the next open
        EXPECT_FALSE(v.LTable1.active());
        v.AbrirDatosTabla(QStringLiteral("t"));
        EXPECT_EQ(columna(0), c.n);
        EXPECT_EQ(v.datos().textoEstadoDatos(0), QString::fromLatin1(c.panel));
        EXPECT_EQ(v.datos().DBGDatos->model(), &v.datos().ModeloDatos);
        // Every column comes back 150 pixels wide after each open.
        EXPECT_EQ(v.datos().DBGDatos->columnWidth(0), 150);
        EXPECT_EQ(v.datos().DBGDatos->columnWidth(1), 150);
    }
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, ApplyIgnoresAnEmptyOrOversizedLimitAndOtherwisePostsTheEditThenRereads) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5) CHECK (s <> 'bad'))", kDiezFilas});
    aplicar(QStringLiteral("5"));
    v.AbrirDatosTabla(QStringLiteral("t"));
    v.datos().DBGDatos->setColumnWidth(1, 60);
    v.datos().DBGDatos->setColumnHidden(0, true);
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(2, 1), QStringLiteral("zz")));
    ASSERT_EQ(v.LTable1.state(), TableData::State::Editing);

    // "2147483648" is one above the largest 32-bit int. These inputs are ignored whole: the limit
    // stays 5, the edit stays pending and no prompt appears.
    for (const char *nada : {"", "2147483648", "9999999999"}) {
        SCOPED_TRACE(nada);
        aplicar(QString::fromLatin1(nada));
        EXPECT_EQ(v.LTable1.maxRecords(), 5);
        EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
        EXPECT_EQ(v.datos().ModeloDatos.rowCount(), 5);
        EXPECT_EQ(celda(2, 1).data().toString(), QStringLiteral("zz"));
    }
    EXPECT_TRUE(p.textos().isEmpty());

    // A valid limit posts the pending edit first, then rereads with 20. All 10 rows come back,
    // 'zz' sits where n = 8, and the cursor returns to row 0.
    aplicar(QStringLiteral("20"));
    EXPECT_EQ(v.LTable1.maxRecords(), 20);
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(columna(1), (QStringList{"j", "i", "zz", "g", "f", "e", "d", "c", "b", "a"}));
    EXPECT_EQ(db("SELECT s FROM t WHERE n = 8"), QStringList{"zz"}); // posted before the reread
    EXPECT_EQ(v.LTable1.currentRow(), 0);
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 1/10"));
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    // The columns were rebuilt: the hidden one is back and every one is 150 px again.
    EXPECT_FALSE(v.datos().DBGDatos->isColumnHidden(0));
    EXPECT_EQ(v.datos().DBGDatos->columnWidth(1), 150);
    EXPECT_TRUE(p.textos().isEmpty());

    // A post that fails keeps the row and the limit.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 1), QStringLiteral("bad")));
    // The post fails the CHECK, so nothing is reread. The limit stays 20 and the row keeps 'bad'
    // in Editing.
    aplicar(QStringLiteral("3"));
    EXPECT_EQ(p.mensajes(), QStringList{"CHECK constraint failed: s <> 'bad'"});
    EXPECT_EQ(v.LTable1.maxRecords(), 20);
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_EQ(celda(0, 1).data().toString(), QStringLiteral("bad"));
}

TEST_F(PestanaDatos, ClickingAnotherTablePostsTheChangedRowFirst) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas, "CREATE TABLE u(x, y, z)",
                                "INSERT INTO u VALUES (1, 2, 3)"});
    auto clic = [&](const char *tabla) { clicTabla(QString::fromLatin1(tabla)); };
    clic("t");
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 1), QStringLiteral("new")));
    // Switching to `u` first posts the change to `t`. The data set, `TablaActual` and the grid
    // then all move to `u`.
    clic("u");
    EXPECT_EQ(v.LTable1.tableName(), QStringLiteral("u"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("u"));
    EXPECT_EQ(columna(2), QStringList{"3"});
    EXPECT_EQ(db("SELECT s FROM t WHERE n = 10"), QStringList{"new"});

    // An inserted row nobody touched still goes without a word.
    QTest::keyClick(v.datos().DBGDatos, Qt::Key_Insert);
    ASSERT_EQ(v.LTable1.state(), TableData::State::Inserting);
    clic("t");
    EXPECT_EQ(db("SELECT count(*) FROM u"), QStringList{"1"});
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, AFailingPostOnATableSwitchKeepsTheRowAndTheTable) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER UNIQUE, s VARCHAR(5))", kDiezFilas, "CREATE TABLE u(x)"});
    auto clic = [&](const char *tabla) { clicTabla(QString::fromLatin1(tabla)); };
    clic("t");
    // 9 already belongs to another row, so the post at the switch must fail UNIQUE.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 0), QStringLiteral("9"))); // n = 9 is taken
    clic("u");
    // After the refusal the data set, `TablaActual` and the list's current item all stay on `t`,
    // and the stored n of the 'j' row is still 10.
    EXPECT_EQ(p.mensajes(), QStringList{"UNIQUE constraint failed: t.n"});
    EXPECT_EQ(v.LTable1.tableName(), QStringLiteral("t"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("t"));
    EXPECT_EQ(v.tablas().LBTablas->currentItem()->text(), QStringLiteral("t"));
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_EQ(celda(0, 0).data().toString(), QStringLiteral("9"));
    EXPECT_EQ(db("SELECT n FROM t WHERE s = 'j'"), QStringList{"10"});

    // Mended, the switch goes ahead.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 0), QStringLiteral("11")));
    clic("u");
    EXPECT_EQ(v.LTable1.tableName(), QStringLiteral("u"));
    EXPECT_EQ(db("SELECT n FROM t WHERE s = 'j'"), QStringList{"11"});
}

TEST_F(PestanaDatos, TheNavigatorReportsARefusedPost) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER UNIQUE, s VARCHAR(5))", kDiezFilas});
    v.AbrirDatosTabla(QStringLiteral("t"));
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 0), QStringLiteral("9")));
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    EXPECT_EQ(p.mensajes(), QStringList{"UNIQUE constraint failed: t.n"});
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_EQ(celda(0, 0).data().toString(), QStringLiteral("9"));
    // Refresh tries to post before rereading, so it gets the same refusal. That makes a second
    // message, and the edit survives.
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Refresh); // posts first: the same refusal
    EXPECT_EQ(p.mensajes().size(), 2);
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
}

TEST_F(PestanaDatos, AGridEditKeepsWhatTheSqlPanelChangedAndGeneratedColumnsAreReadOnly) {
    TFPrincipal &v = abrirBase({"CREATE TABLE item(name TEXT, price REAL, total REAL GENERATED ALWAYS AS (price * 2))",
                                "INSERT INTO item(name, price) VALUES ('pen', 2.5)"});
    v.AbrirDatosTabla(QStringLiteral("item"));
    // The SQL panel doubles the price in the file (2.5 to 5.0) while the grid still shows the row
    // it read before.
    v.sql().MemoSQL->setText(QStringLiteral("UPDATE item SET price = price * 2"));
    v.sql().BEjecutarSQL->click();
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 0), QStringLiteral("ink pen")));
    // Posting only the edited name keeps the 5.0 written by the SQL panel, and the generated total
    // follows it to 10.0.
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    EXPECT_EQ(db("SELECT name, price, total FROM item"), QStringList{"ink pen|5.0|10.0"});
    // After the post the grid shows the row as stored, with the total as "10".
    EXPECT_EQ(columna(2), QStringList{"10"}); // the row as the table holds it now
    EXPECT_FALSE(v.datos().ModeloDatos.flags(celda(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(v.datos().ModeloDatos.flags(celda(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, AMissingTableFailsToTheCallerAndLeavesTheGridEmpty) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    v.AbrirDatosTabla(QStringLiteral("t"));
    QString error;
    try {
        // Opening a missing table throws SQLite's message to the caller instead of showing it. The
        // previous table is closed by then, so the grid is left with no rows or columns.
        v.AbrirDatosTabla(QStringLiteral("gone"));
    } catch (const AppError &e) {
        error = e.texto();
    }
    EXPECT_EQ(error, QStringLiteral("no such table: gone"));
    EXPECT_FALSE(v.LTable1.active());
    EXPECT_EQ(v.datos().ModeloDatos.rowCount(), 0);
    EXPECT_EQ(v.datos().ModeloDatos.columnCount(), 0);
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, StatusBarShowsThePositionAndTheEditState) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    v.AbrirDatosTabla(QStringLiteral("t"));
    DataGrid *g = v.datos().DBGDatos;
    // The grid's marker for the data set's current row, which the status texts are checked
    // against.
    auto marca = [&] { return g->marcaFila(v.LTable1.currentRow()); };
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    EXPECT_EQ(marca(), DataGrid::MarcaFila::Actual);

    g->setFocus();
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Last);
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 10/10"));
    EXPECT_EQ(g->currentIndex().row(), 9);

    // Changing a cell puts " Editing " in the second panel and marks the row Editando. A
    // successful Post clears both.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(9, 1), QStringLiteral("z")));
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QStringLiteral(" Editing "));
    EXPECT_EQ(marca(), DataGrid::MarcaFila::Editando);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    EXPECT_EQ(db("SELECT s FROM t WHERE n = 1"), QStringList{"z"});

    // Down past the last row appends a new one; Esc drops it.
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QStringLiteral(" Inserting "));
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 11/11"));
    EXPECT_EQ(marca(), DataGrid::MarcaFila::Insertando);
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 10/10"));

    v.datos().SMDBNavigator1->pulsar(DBNavigator::Edit);
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QStringLiteral(" Editing "));
    // Refresh ends the empty edit without a prompt, and the position panel is the same before and
    // after.
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Refresh);
    EXPECT_EQ(v.datos().textoEstadoDatos(1), QString());
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 10/10"));

    // A table without rows leaves the position as it was.
    ASSERT_NO_THROW(v.EjecutarSentencia(QStringLiteral("CREATE TABLE e(a)")));
    // The new table `e` has no rows, so the position panel keeps the previous " Records: 10/10".
    v.AbrirDatosTabla(QStringLiteral("e"));
    EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 10/10"));
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, LongTextColumnsGetTheirOwnMultiLineEditorForAsLongAsTheTableIsOpen) {
    TFPrincipal &v = abrirBase({"CREATE TABLE m(a VARCHAR(5), b TEXT, c INTEGER, d MEMO)",
                                "INSERT INTO m VALUES ('x', 'line one', 1, 'memo')", "CREATE TABLE u(x)"});
    v.AbrirDatosTabla(QStringLiteral("m"));
    DataGrid *g = v.datos().DBGDatos;
    // Returns the column's own delegate, or null when the column uses the grid's default one.
    auto propio = [&](int c) { return qobject_cast<TableDataDelegate *>(g->itemDelegateForColumn(c)); };
    // Only the TEXT and MEMO columns get a delegate of their own, and each gets a separate object.
    EXPECT_EQ(propio(0), nullptr);
    ASSERT_NE(propio(1), nullptr);
    EXPECT_EQ(propio(2), nullptr);
    ASSERT_NE(propio(3), nullptr);
    EXPECT_NE(propio(1), propio(3));

    g->setCurrentIndex(celda(0, 1));
    g->edit(celda(0, 1));
    vaciar();
    auto *memo = g->findChild<QPlainTextEdit *>(QStringLiteral("EditorCelda"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("line one"));
    // The editor for a TEXT cell opens with the cell's text and covers exactly the cell's
    // rectangle.
    EXPECT_EQ(memo->geometry(), g->visualRect(celda(0, 1)));
    memo->setPlainText(QStringLiteral("line one\nline two"));

    // Opening another table while the editor is still up loses the text and the editors.
    v.AbrirDatosTabla(QStringLiteral("u"));
    vaciar();
    EXPECT_EQ(g->findChild<QPlainTextEdit *>(), nullptr);
    EXPECT_EQ(propio(0), nullptr);
    EXPECT_EQ(propio(1), nullptr);
    EXPECT_TRUE(g->findChildren<TableDataDelegate *>(QRegularExpression(QStringLiteral("^EditorMemo"))).isEmpty());
    EXPECT_EQ(db("SELECT b FROM m"), QStringList{"line one"});
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, TextStillInACellEditorReachesTheRowBeforeANavigatorButtonActs) {
    TFPrincipal &v = abrirBase({"CREATE TABLE m(a VARCHAR(5), b TEXT)", "INSERT INTO m VALUES ('x', 'y')",
                                "INSERT INTO m VALUES ('p', 'q')"});
    v.AbrirDatosTabla(QStringLiteral("m"));
    DataGrid *g = v.datos().DBGDatos;
    auto escribir = [&](int fila, int col, const QString &texto) {
        g->setFocus();
        g->setCurrentIndex(celda(fila, col));
        g->edit(celda(fila, col));
        vaciar();
        // The open editor is found as the focus widget inside the grid. Its text is set without
        // committing, so a navigator button is the first thing that could deliver it.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && g->isAncestorOf(editor));
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(texto);
        else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
            e->setPlainText(texto);
        else
            FAIL() << "no text editor";
    };
    escribir(0, 0, QStringLiteral("xx"));
    // Clicking Post takes the text still in the editor into the row before posting it.
    QTest::mouseClick(v.datos().SMDBNavigator1->boton(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(db("SELECT a, b FROM m ORDER BY rowid"), (QStringList{"xx|y", "p|q"}));

    escribir(0, 1, QStringLiteral("two\nlines"));
    // Next moves, and the move posts the two-line text left in the multi-line editor.
    QTest::mouseClick(v.datos().SMDBNavigator1->boton(DBNavigator::Next), Qt::LeftButton); // a move posts it
    EXPECT_EQ(db("SELECT a, b FROM m ORDER BY rowid"), (QStringList{"xx|two\nlines", "p|q"}));
    EXPECT_EQ(v.LTable1.currentRow(), 1);

    escribir(1, 0, QStringLiteral("zz"));
    // Cancel drops both the editor's text and the row's change, so row 1 keeps 'p' on screen and
    // in the file.
    QTest::mouseClick(v.datos().SMDBNavigator1->boton(DBNavigator::Cancel), Qt::LeftButton);
    vaciar();
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(celda(1, 0).data().toString(), QStringLiteral("p"));
    EXPECT_EQ(db("SELECT a FROM m WHERE rowid = 2"), QStringList{"p"});
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, TheColumnChooserKeepsOneColumnVisible) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    v.AbrirDatosTabla(QStringLiteral("t"));
    QStringList vistos;
    bool nombreRealVisible = true;
    p.siDialogo([&](QDialog &dlg) {
        // The dialog lists both columns and hides the real-name check box. Unchecking both makes
        // it check the last one again and show a message, so after OK only column 0 is hidden.
        auto *lista = hijo<QListWidget>(dlg, "ListaColumnas");
        for (int i = 0; i < lista->count(); ++i)
            vistos << lista->item(i)->text();
        nombreRealVisible = hijo<QWidget>(dlg, "CBNombreReal")->isVisibleTo(&dlg);
        lista->item(0)->setCheckState(Qt::Unchecked);
        lista->item(1)->setCheckState(Qt::Unchecked); // the last one: checked again
        EXPECT_EQ(lista->item(1)->checkState(), Qt::Checked);
        pulsar(dlg, "BAceptar");
    });
    v.datos().DBGDatos->botonColumnas()->click();
    EXPECT_EQ(vistos, (QStringList{"n", "s"}));
    EXPECT_FALSE(nombreRealVisible);
    EXPECT_EQ(p.mensajes(), QStringList{"At least one column must be visible!"});
    EXPECT_TRUE(v.datos().DBGDatos->isColumnHidden(0));
    EXPECT_FALSE(v.datos().DBGDatos->isColumnHidden(1));
}

TEST_F(PestanaDatos, ReadOnlyTablesSaySoInTheStatusBar) {
    struct Caso {
        const char *tabla;
        const char *aviso;
    };
    const Caso casos[] = {
        {"w", " Read-only: WITHOUT ROWID table "},
        {"r", " Read-only: rowid, _rowid_ and oid are all columns "},
    };
    TFPrincipal &v = abrirBase({"CREATE TABLE w(k TEXT PRIMARY KEY, v) WITHOUT ROWID", "INSERT INTO w VALUES ('a', 1)",
                                "CREATE TABLE r(rowid, _rowid_, oid)", "INSERT INTO r VALUES (7, 8, 9)",
                                "CREATE TABLE t(rowid, v)", "INSERT INTO t VALUES (5, 'x')"});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        v.AbrirDatosTabla(QString::fromLatin1(c.tabla));
        EXPECT_EQ(v.datos().textoEstadoDatos(2), QString::fromLatin1(c.aviso));
        EXPECT_EQ(v.datos().textoEstadoDatos(0), QStringLiteral(" Records: 1/1"));
        EXPECT_FALSE(v.datos().ModeloDatos.flags(celda(0, 1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(v.datos().SMDBNavigator1->boton(DBNavigator::Edit)->isEnabled());
        // A refresh keeps the notice.
        v.datos().SMDBNavigator1->pulsar(DBNavigator::Refresh);
        EXPECT_EQ(v.datos().textoEstadoDatos(2), QString::fromLatin1(c.aviso));
    }
    // A table with only a rowid column of its own is addressed by _rowid_ and editable.
    v.AbrirDatosTabla(QStringLiteral("t"));
    EXPECT_EQ(v.datos().textoEstadoDatos(2), QString());
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 1), QStringLiteral("y")));
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    // Only `v` changed; the declared rowid column keeps 5.
    EXPECT_EQ(db("SELECT rowid, v FROM t"), QStringList{"5|y"});
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(PestanaDatos, ClosingTheDatabaseEmptiesTheGrid) {
    TFPrincipal &v = abrirBase({"CREATE TABLE w(k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID", "INSERT INTO w VALUES ('a', 'b')"});
    v.AbrirDatosTabla(QStringLiteral("w"));
    ASSERT_EQ(v.datos().ModeloDatos.rowCount(), 1);
    // Closing the database closes the table and empties the grid. The TEXT column's own delegate
    // goes with it, the read-only notice is cleared, and every navigator button is disabled.
    v.Close1->trigger();
    vaciar();
    EXPECT_FALSE(v.LTable1.active());
    EXPECT_EQ(v.datos().DBGDatos->model()->rowCount(), 0);
    EXPECT_EQ(v.datos().DBGDatos->model()->columnCount(), 0);
    EXPECT_EQ(v.datos().DBGDatos->itemDelegateForColumn(1), nullptr);
    EXPECT_EQ(v.datos().textoEstadoDatos(2), QString());
    for (int b = 0; b < DBNavigator::NumBotones; ++b)
        EXPECT_FALSE(v.datos().SMDBNavigator1->boton(DBNavigator::Boton(b))->isEnabled());
}

TEST_F(PestanaDatos, TheAppliedLimitIsKeptAcrossARestart) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    aplicar(QStringLiteral("7"));
    // Only an applied limit is kept, so the typed but unapplied 55 must not reach the settings
    // file.
    v.datos().EditMaxRecords->setText(QStringLiteral("55")); // typed, never applied
    v.AbrirDatosTabla(QStringLiteral("t"));
    ASSERT_TRUE(cerrar(true));
    // The settings file is written with CRLF line endings and holds the applied 7.
    EXPECT_TRUE(leerArchivo(ini()).contains("MaxRecords=7\r\n")) << leerArchivo(ini()).toStdString();

    // A second window started on the same file reads 7 back into both the edit box and the data
    // set, and 7 of the 10 rows are read.
    TFPrincipal &otra = iniciar({path});
    EXPECT_EQ(otra.datos().EditMaxRecords->text(), QStringLiteral("7"));
    EXPECT_EQ(otra.LTable1.maxRecords(), 7);
    otra.AbrirDatosTabla(QStringLiteral("t"));
    EXPECT_EQ(otra.datos().ModeloDatos.rowCount(), 7);
    EXPECT_EQ(otra.datos().textoEstadoDatos(0), QStringLiteral(" Records: 1/7"));
}

// Another program deleted the row being edited: the post writes nothing, says why and
// offers Refresh. Without it the user's value stays in the row; with it (here from a
// move to another row, which posts) the grid reads the table again.
TEST_F(PestanaDatos, APostToARowAnotherProgramDeletedOffersRefresh) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    v.AbrirDatosTabla(QStringLiteral("t"));
    // A second connection deletes n = 9, the grid's row 1, after the grid has read it.
    crearBase(path, {"DELETE FROM t WHERE n = 9"});
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(1, 1), QStringLiteral("mine")));
    // The action prompt is recorded as its text and its button label, joined by '|'.
    const QString aviso = QStringLiteral("The row is no longer in the table: another program deleted or changed it. "
                                         "Your changes were not written.|Refresh");
    p.siAccion(false);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    ASSERT_FALSE(p.registro().isEmpty());
    EXPECT_EQ(p.registro().last().kind, QStringLiteral("accion"));
    EXPECT_EQ(p.registro().last().text, aviso);
    vaciar();
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_EQ(celda(1, 1).data().toString(), QStringLiteral("mine"));

    p.siAccion(true);
    // Moving the current index posts again and gets the same notice. Accepting Refresh rereads 9
    // rows, so row 1 now holds 'h' (n = 8) and 'mine' was never stored.
    v.datos().DBGDatos->setCurrentIndex(celda(3, 1));
    EXPECT_EQ(p.registro().last().text, aviso);
    vaciar();
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(v.LTable1.recordCount(), 9);
    EXPECT_EQ(columna(1).value(1), QStringLiteral("h"));
    EXPECT_EQ(db("SELECT count(*) FROM t WHERE s = 'mine'"), QStringList{"0"});
    EXPECT_TRUE(p.agotado());
}
