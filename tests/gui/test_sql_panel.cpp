// The SQL panel as the user drives it: Execute on both paths, the result tab and its
// status line, the session history across restarts, SQL files, and saving the result.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"
#include "widgets/SqlEditor.h"

#include <sqlite3.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class PanelSQLTest : public VentanaTest {
protected:
    // Builds s.db with table t holding (1,'x'), (2,NULL) and (3,'z') and starts the window on it.
    // db keeps the path so tests can read the file through filas, apart from the panel's own
    // query.
    TFPrincipal &abrirBase() {
        db = base(QStringLiteral("s.db"), {"CREATE TABLE t(a, b)", "INSERT INTO t VALUES (1, 'x')",
                                           "INSERT INTO t VALUES (2, NULL)", "INSERT INTO t VALUES (3, 'z')"});
        return iniciar({db});
    }
    // Sets the editor text and clicks Execute, so every test goes through the same entry point a
    // user does.
    void ejecutar(const QString &texto) {
        w->sql().MemoSQL->setText(texto);
        w->sql().BEjecutarSQL->click();
    }
    QStringList historial() { return w->sql().historial(); }
    QString db;
};

// Reads the header text of each model column in order, so tests compare the column names the grid
// actually shows.
QStringList titulos(DataGrid *g) {
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        out << g->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST_F(PanelSQLTest, AQueryOnTwoLinesRunsAsOneLineAndShowsItsRows) {
    TFPrincipal &v = abrirBase();
    // Leading and trailing blanks and the line break are both present. The history entry collapses
    // runs of whitespace to one space and ends in a single space.
    ejecutar(QStringLiteral("  select a, a\n   from t  "));
    EXPECT_EQ(historial(), QStringList{"select a, a from t "});
    EXPECT_EQ(v.sql().LBSQLHistory->currentRow(), 0);
    // Unlike the history entry, the last-query memo keeps the line break and the inner
    // indentation, and only trims the ends.
    EXPECT_EQ(v.sql().MemoLastSQLQuery->toPlainText(), QStringLiteral("select a, a\n   from t"));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution);
    EXPECT_FALSE(v.sql().DBGSQL->isHidden());
    // The same column selected twice is shown as a and a_1, so the headers stay distinct.
    EXPECT_EQ(titulos(v.sql().DBGSQL), (QStringList{"a", "a_1"}));
    EXPECT_EQ(v.sql().DBGSQL->columnWidth(0), 150);
    // Status reads current row over total: row 1 of the 3 rows right after execution.
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/3"));
    EXPECT_TRUE(v.textoEstado(2).startsWith(QStringLiteral("Last Query Execution Time: ")));
    EXPECT_TRUE(v.textoEstado(2).endsWith(QStringLiteral(" ms")));

    // irAFila is zero-based, so row 2 is the third and last row, and the status follows it to 3/3.
    v.sql().DBGSQL->irAFila(2);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 3/3"));

    // An empty result hides the grid and leaves the status line as it was.
    ejecutar(QStringLiteral("SELECT * FROM t WHERE a > 10"));
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    EXPECT_FALSE(v.sql().LabelNoData->isHidden());
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 3/3"));
}

TEST_F(PanelSQLTest, RowidIsNotShownAsAColumn) {
    TFPrincipal &v = abrirBase();
    ejecutar(QStringLiteral("SELECT rowid, b FROM t"));
    EXPECT_EQ(titulos(v.sql().DBGSQL), QStringList{"b"});
}

TEST_F(PanelSQLTest, FailuresOnEachPath) {
    TFPrincipal &v = abrirBase();
    // A SELECT takes the row-returning path. Its error text has no "Detail:" and the statement
    // still enters the history.
    ejecutar(QStringLiteral("SELECT x FROM missing_table"));
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("SQL Error.\rno such table: missing_table"));
    EXPECT_EQ(historial(), QStringList{"SELECT x FROM missing_table "});
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    EXPECT_FALSE(v.textoEstado(2).isEmpty());

    // A marker value in status field 2, to prove the failing DELETE below does not overwrite it
    // with an execution time.
    v.ponerEstado(2, QStringLiteral("before"));
    v.PageControl1->setCurrentWidget(v.base().TabSheetDataBase);
    ejecutar(QStringLiteral("DELETE FROM missing_table"));
    // The non-row path uses the "Detail:" wording. It adds nothing to history, leaves the status
    // and leaves the Database tab in front.
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("SQL Error. Detail: \rno such table: missing_table"));
    EXPECT_EQ(historial().size(), 1);
    EXPECT_EQ(v.textoEstado(2), QStringLiteral("before"));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.base().TabSheetDataBase);

    // Text made only of blanks gets past the empty check and fails as "no query specified". A
    // truly empty string is stopped earlier with its own message. Neither adds a history entry.
    ejecutar(QStringLiteral("\n  \n"));
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("SQL Error. Detail: \rno query specified"));
    ejecutar(QString());
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("No SQL Statement to execute"));
    EXPECT_EQ(historial().size(), 1);
}

namespace {
// SQLite asks the authorizer while it compiles a statement: a SELECT, or an UPDATE of
// one column, is one call per prepare.
int contarCompilaciones(void *n, int accion, const char *, const char *, const char *, const char *) {
    if (accion == SQLITE_SELECT || accion == SQLITE_UPDATE)
        ++*static_cast<int *>(n);
    return SQLITE_OK;
}
} // namespace

TEST_F(PanelSQLTest, ExecutePreparesTheStatementOnceOnEitherPath) {
    TFPrincipal &v = abrirBase();
    int compilaciones = 0;
    // The authorizer is set on the window's own connection, so only the panel's prepares are
    // counted. It keeps a pointer to the local counter, which is why it is removed again before
    // the test ends.
    sqlite3_set_authorizer(v.LConn.handle(), contarCompilaciones, &compilaciones);
    ejecutar(QStringLiteral("SELECT a FROM t"));
    // One compilation while the status still shows 1/3 means the rows and the count come from that
    // single prepared statement.
    EXPECT_EQ(compilaciones, 1);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/3"));
    compilaciones = 0;
    ejecutar(QStringLiteral("UPDATE t SET a = a + 10"));
    EXPECT_EQ(compilaciones, 1);
    sqlite3_set_authorizer(v.LConn.handle(), nullptr, nullptr);
    // Each a was raised by 10 once (1,2,3 to 11,12,13). A second run would have given 21,22,23.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t ORDER BY a")), (QStringList{"11", "12", "13"}));
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(PanelSQLTest, OnlyTheFirstStatementRunsAndTheUserIsToldOfTheRest) {
    TFPrincipal &v = abrirBase();
    // The list size before the CREATEs, to show the panel does not reload the tables list by
    // itself.
    const int tablas = v.tablas().LBTablas->count();
    ejecutar(QStringLiteral("CREATE TABLE n1(x); CREATE TABLE n2(x)"));
    // With one statement left over the notice uses the singular. Only n1 exists in the file
    // afterwards.
    EXPECT_EQ(p.mensajes(), QStringList{"Only the first statement was executed; the next statement was not."});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'n_' ORDER BY name")),
              QStringList{"n1"});
    EXPECT_EQ(v.tablas().LBTablas->count(), tablas); // lists are refreshed by hand
    // Statements without result columns leave the current tab alone.
    EXPECT_EQ(v.PageControl1->currentWidget(), v.base().TabSheetDataBase);
    // The history keeps the whole text, the unexecuted second statement included.
    EXPECT_EQ(historial(), QStringList{"CREATE TABLE n1(x); CREATE TABLE n2(x) "});

    // Blanks, comments and semicolons after the statement are nothing left out; a failing
    // first statement says only its error.
    p.limpiar();
    ejecutar(QStringLiteral("DELETE FROM t WHERE a = 9;\n ; -- done\n/* really */"));
    EXPECT_TRUE(p.mensajes().isEmpty());
    // When the first statement fails, the only message is its error, with no notice about the
    // rest. The count of 3 shows neither later DELETE ran.
    ejecutar(QStringLiteral("DELETE FROM missing; DELETE FROM t; DELETE FROM t"));
    EXPECT_EQ(p.mensajes(), QStringList{"SQL Error. Detail: \rno such table: missing"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"3"});

    // On the row-returning path the notice follows the rows.
    p.limpiar();
    ejecutar(QStringLiteral("SELECT a FROM t; DELETE FROM t; DELETE FROM t"));
    // Two statements left over give the plural form, shown after the grid has been filled.
    EXPECT_EQ(p.mensajes(), QStringList{"Only the first statement was executed; the next 2 statements were not."});
    EXPECT_FALSE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"3"});
}

TEST_F(PanelSQLTest, StatementsThatReturnColumnsShowTheirRows) {
    TFPrincipal &v = abrirBase();
    struct Case { const char *sql; QStringList titulos; int filas; };
    // Each case returns columns without starting with SELECT: a CTE, VALUES, an INSERT with
    // RETURNING and a leading comment. All must take the row path.
    const Case cases[] = {
        {"WITH x AS (SELECT 1) SELECT * FROM x", {"1"}, 1},
        {"VALUES (1, 2), (3, 4)", {"column1", "column2"}, 2},
        {"INSERT INTO t VALUES (4, 'w') RETURNING a, b", {"a", "b"}, 1},
        {"-- rows of t\nselect b from t", {"b"}, 4},
    };
    for (const Case &c : cases) {
        // The Database tab is put back in front before each case, so the switch to the SQL tab is
        // seen per case.
        v.PageControl1->setCurrentWidget(v.base().TabSheetDataBase);
        ejecutar(QString::fromUtf8(c.sql));
        EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution) << c.sql;
        EXPECT_FALSE(v.sql().DBGSQL->isHidden()) << c.sql;
        EXPECT_EQ(titulos(v.sql().DBGSQL), c.titulos) << c.sql;
        // The last case counts 4 rows because the RETURNING insert in the third case added
        // (4,'w').
        EXPECT_EQ(v.LQuerySQL.recordCount(), c.filas) << c.sql;
    }
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"4"}); // the insert ran once
    EXPECT_TRUE(p.mensajes().isEmpty());

    // A PRAGMA that sets a value keeps the row-returning path of the textual rule.
    ejecutar(QStringLiteral("PRAGMA user_version = 5"));
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(filas(db, QStringLiteral("PRAGMA user_version")), QStringList{"5"});
}

TEST_F(PanelSQLTest, ALineCommentEndsAtItsLineAlsoWhenRunFromTheHistory) {
    TFPrincipal &v = abrirBase();
    // The row is added through a separate connection, so t holds 1, 2, 3 and 4 before the DELETE.
    crearBase(db, {"INSERT INTO t VALUES (4, 'w')"});
    // If the text were joined onto one line as it is, the -- comment would swallow the WHERE and
    // delete every row. Only 3 and 4 must go.
    ejecutar(QStringLiteral("DELETE FROM t -- old rows\nWHERE a > 2"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t ORDER BY a")), (QStringList{"1", "2"}));
    // The history stores the line comment rewritten as a block comment, so the one-line entry
    // keeps its WHERE.
    EXPECT_EQ(historial(), QStringList{"DELETE FROM t /* old rows */ WHERE a > 2 "});

    // The entry, run again from the history, deletes the same rows and no others.
    crearBase(db, {"INSERT INTO t VALUES (3, 'z')", "INSERT INTO t VALUES (4, 'w')"});
    v.sql().LBSQLHistory->setCurrentRow(0);
    // The double click only loads the entry into the editor. The following click on Execute runs
    // it.
    v.sql().LBSQLHistoryDblClick();
    v.sql().BEjecutarSQL->click();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t ORDER BY a")), (QStringList{"1", "2"}));

    // A quote in a comment no longer turns a colon inside a later literal into a parameter.
    ejecutar(QStringLiteral("/* user's note */ UPDATE t SET b = 'at 10:30' WHERE rowid = 1"));
    // The colon inside the string literal must reach SQLite as text. The apostrophe in the earlier
    // comment must not upset where literals start and end.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT b FROM t WHERE rowid = 1")), QStringList{"at 10:30"});
    // A literal typed over two lines keeps its line break.
    ejecutar(QStringLiteral("UPDATE t SET b = 'one\n  two' WHERE a = 2"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT b FROM t WHERE a = 2")), QStringList{"one\n  two"});
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(PanelSQLTest, SavingAResultNeverRunsAWritingStatementAgain) {
    TFPrincipal &v = abrirBase();
    // A RETURNING statement that fails leaves no result open; once the clash is gone,
    // running it again would insert the row.
    crearBase(db, {"CREATE TABLE u(x UNIQUE)", "INSERT INTO u VALUES (1)"});
    // The constraint error makes the INSERT fail on the row path, so no row is inserted and no
    // result stays open.
    ejecutar(QStringLiteral("INSERT INTO u VALUES (1) RETURNING x"));
    EXPECT_EQ(p.mensajes(), QStringList{"SQL Error.\rUNIQUE constraint failed: u.x"});
    ejecutar(QStringLiteral("DELETE FROM u"));
    p.limpiar();
    p.siGuardar(prog.file(QStringLiteral("r.txt")));
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    // Saving does not re-execute a statement that changes data just to get rows. It reports that
    // there is nothing to save.
    EXPECT_EQ(p.mensajes(), QStringList{"There is no result to save: the last statement changes data, and it is not "
                                        "run again to save one."});
    // u stays empty and no file appears: the INSERT was not run again after the DELETE cleared the
    // clash.
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT * FROM u")).isEmpty());
    EXPECT_FALSE(QFile::exists(prog.file(QStringLiteral("r.txt"))));
}

TEST_F(PanelSQLTest, HistoryKeepsTheNewestHundredAcrossARestart) {
    abrirBase();
    for (int i = 1; i <= 150; ++i) {
        // Entries are pushed straight into the list at row 0 without running anything. After the
        // loop row 0 holds SELECT 150 and row 149 holds SELECT 1.
        w->sql().LBSQLHistory->insertItem(0, QStringLiteral("SELECT %1 ").arg(i));
    }
    // The restart writes the history file and reads it back. Only the newest 100 survive, SELECT
    // 150 down to SELECT 51.
    reiniciar();
    const QStringList h = historial();
    ASSERT_EQ(h.size(), 100);
    EXPECT_EQ(h.first(), QStringLiteral("SELECT 150 "));
    EXPECT_EQ(h.last(), QStringLiteral("SELECT 51 "));
    // The file lists entries newest first, one per line, each ending in CRLF.
    EXPECT_TRUE(leerArchivo(prog.file(QStringLiteral("vhistory.sql"))).startsWith("SELECT 150 \r\nSELECT 149 \r\n"));
}

TEST_F(PanelSQLTest, ASessionWithoutRunsRewritesTheFileUnchangedOrCreatesNone) {
    iniciar();
    // With an empty history, the restart must not create vhistory.sql.
    reiniciar();
    EXPECT_FALSE(QFile::exists(prog.file(QStringLiteral("vhistory.sql"))));

    QByteArray treinta;
    for (int i = 0; i < 30; ++i) treinta += "select " + QByteArray::number(i) + " \r\n";
    escribirArchivo(prog.file(QStringLiteral("vhistory.sql")), treinta);
    reiniciar();
    EXPECT_EQ(historial().size(), 30);
    reiniciar();
    // Thirty entries loaded and saved again without any execution leave the file byte for byte as
    // written.
    EXPECT_EQ(leerArchivo(prog.file(QStringLiteral("vhistory.sql"))), treinta);
}

TEST_F(PanelSQLTest, DoubleClickingAnEntryPutsItInTheEditorWithoutRunningIt) {
    TFPrincipal &v = abrirBase();
    ejecutar(QStringLiteral("DELETE FROM t WHERE a = 1"));
    v.sql().MemoSQL->setText(QStringLiteral("something typed"));
    v.sql().LBSQLHistory->setCurrentRow(0);
    v.sql().LBSQLHistoryDblClick();
    // The entry keeps its trailing space and replaces the typed text rather than being appended to
    // it.
    EXPECT_EQ(v.sql().MemoSQL->text(), QStringLiteral("DELETE FROM t WHERE a = 1 "));
    EXPECT_FALSE(v.sql().MemoSQL->isUndoAvailable());
    // The history still holds one entry, so the double click did not execute the statement.
    EXPECT_EQ(historial().size(), 1);
}

TEST_F(PanelSQLTest, SqlFilesOpenAndSaveKeepingTheirLineBreaks) {
    TFPrincipal &v = abrirBase();
    const QString in = prog.file(QStringLiteral("in.sql"));
    escribirArchivo(in, "select 1\nfrom t\n");
    p.siAbrir(in);
    v.sql().BOpenSQL->click();
    // The file ends with a newline, so the editor shows a last empty line.
    EXPECT_EQ(v.sql().MemoSQL->lineas(), (QStringList{"select 1", "from t", ""}));
    p.siGuardar(prog.file(QStringLiteral("out"))); // typed without extension
    v.sql().BSaveSQL->click();
    // The .sql extension is added to the name typed without one, and LF line ends are written back
    // as read.
    EXPECT_EQ(leerArchivo(prog.file(QStringLiteral("out.sql"))), QByteArray("select 1\nfrom t\n"));

    p.siAbrir(prog.file(QStringLiteral("vanished.sql")));
    v.sql().BOpenSQL->click();
    // A file missing at open time gives one message and leaves the editor text as it was.
    EXPECT_EQ(p.mensajes().size(), 1);
    EXPECT_EQ(v.sql().MemoSQL->lineas().first(), QStringLiteral("select 1"));
}

TEST_F(PanelSQLTest, ALatin1SqlFileIsSavedBackInLatin1) {
    TFPrincipal &v = abrirBase();
    const QString in = prog.file(QStringLiteral("latin1.sql"));
    const QByteArray bytes("SELECT 'a\xF1o', 'r\xEDo'\r\nFROM t\r\n"); // "año", "río"
    escribirArchivo(in, bytes);
    p.siAbrir(in);
    v.sql().BOpenSQL->click();
    EXPECT_EQ(v.sql().MemoSQL->lineas().first(), QStringLiteral("SELECT 'a\u00F1o', 'r\u00EDo'"));
    p.siGuardar(in);
    v.sql().BSaveSQL->click();
    // Saved over the same file, the bytes match the original exactly: Latin-1 encoding and CRLF
    // line ends both kept.
    EXPECT_EQ(leerArchivo(in), bytes);

    // Text Latin-1 cannot hold is saved as UTF-8, and the user is told.
    v.sql().MemoSQL->setText(QStringLiteral("SELECT '\u20AC'"));
    p.siGuardar(in);
    v.sql().BSaveSQL->click();
    EXPECT_EQ(leerArchivo(in), QByteArray("SELECT '\xE2\x82\xAC'"));
    // Falling back to UTF-8 produces exactly one message.
    EXPECT_EQ(p.mensajes().size(), 1);
}

TEST_F(PanelSQLTest, SavingTheResultKeepsTheCurrentRowAndCancelWritesNothing) {
    TFPrincipal &v = abrirBase();
    ejecutar(QStringLiteral("SELECT a, b FROM t"));
    // irAFila is zero-based, so the second row (a = 2) becomes current before saving.
    v.sql().DBGSQL->irAFila(1);
    const QString out = prog.file(QStringLiteral("r"));
    p.siGuardar(out);
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    // ".txt" is added to the name. Fields are separated by semicolons with a header line, NULL is
    // written as an empty field, each line ends in CRLF and a blank line closes the file.
    EXPECT_EQ(leerArchivo(out + QStringLiteral(".txt")), QByteArray("a;b\r\n1;x\r\n2;\r\n3;z\r\n\r\n"));
    // recNo counts from 1, so 2 is the same second row: exporting every row did not move the
    // cursor.
    EXPECT_EQ(v.LQuerySQL.recNo(), 2);
    EXPECT_EQ(v.sql().DBGSQL->filaActual(), 1);

    // An empty name cancels the XML save. The output type stays the text type of the previous
    // save, so nothing new was set up.
    p.siGuardar(QString());
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasXML1"))->trigger();
    EXPECT_EQ(v.sql().LOutputGrillaSQL.OutputType, QStringLiteral("textfile"));
    p.siGuardar(out);
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasHTML1"))->trigger();
    EXPECT_TRUE(leerArchivo(out + QStringLiteral(".html")).startsWith("<html>\n<head>\n<title>Table LQuerySQL</title>"));
    EXPECT_TRUE(p.mensajes().isEmpty());
}

// Stored bytes that are not UTF-8 (Latin-1 text) show in both grids as they are saved:
// decoded with the replacement character.
TEST_F(PanelSQLTest, TextThatIsNotUtf8ShowsAsItIsSaved) {
    TFPrincipal &v = abrirBase();
    v.EjecutarSentencia(QStringLiteral("CREATE TABLE l(v TEXT)"));
    v.EjecutarSentencia(QStringLiteral("INSERT INTO l VALUES (CAST(x'41F142' AS TEXT))"));
    ejecutar(QStringLiteral("SELECT v FROM l"));
    const QString visto = v.sql().ModeloSQL->index(0, 0).data().toString();
    // The replacement character stands in for the stored byte that is not valid UTF-8.
    EXPECT_EQ(visto, QStringLiteral("A\uFFFDB"));

    const QString out = prog.file(QStringLiteral("l.txt"));
    p.siGuardar(out);
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    // The text export writes the UTF-8 of what the grid showed, replacement character included,
    // and not the stored bytes.
    EXPECT_EQ(leerArchivo(out), "v\r\n" + visto.toUtf8() + "\r\n\r\n");

    v.AbrirDatosTabla(QStringLiteral("l"));
    // The Table Data grid decodes the same value the same way as the SQL grid.
    EXPECT_EQ(v.datos().ModeloDatos.index(0, 0).data().toString(), visto);
    EXPECT_TRUE(p.mensajes().isEmpty());
}
