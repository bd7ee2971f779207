// Indexes, triggers and views: their dialogs driven through their controls, and the
// main window's commands that open them, drop objects and show or run what is stored.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFNuevoIndice.h"
#include "dialogs/UFNuevoTrigger.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/SqlEditor.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QTest>
#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Returns the item texts in row order.
QStringList textos(const QListWidget *l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Returns the caption of each row in order.
QStringList captions(const ReportList *l) {
    QStringList out;
    for (int i = 0; i < l->filas(); ++i) out << l->fila(i).caption;
    return out;
}

// Every control a user can act on carries a name assistive tools can read.
void nombresAccesibles(QWidget &w) {
    // Only buttons, line edits, combo boxes and item views are checked; labels and containers are
    // skipped.
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c) &&
            !qobject_cast<QAbstractItemView *>(c))
            continue;
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
            continue; // Qt's own inner parts
        // The object name is streamed so that a failure names the control missing its accessible
        // name.
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
}

// A database with a table t(a, b, c) holding rows, and a connection to it.
class DialogoObjetos : public ::testing::Test {
protected:
    // In the two rows, a takes 1 and 2 while b is 1 in both. The later UNIQUE test depends on that
    // duplicate.
    void SetUp() override {
        path = tmp.file(QStringLiteral("o.db"));
        crearBase(path, {"CREATE TABLE t(a, b, c)", "INSERT INTO t VALUES (1, 1, 1), (2, 1, 2)"});
        conn.setDatabase(path);
        conn.connect();
    }
    // Lists every schema object other than table t as "type:name", so an empty result means
    // nothing was created.
    QStringList objetos() {
        return filas(path, QStringLiteral("SELECT type || ':' || name FROM sqlite_master WHERE name <> 't'"));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // q is built on conn before SetUp runs; conn gets its database and connects only in SetUp.
    SqliteQuery q{conn};
    ScriptedPrompts p;
    // Members are built in declaration order, so scope takes the address of an already built p.
    // scope is also destroyed before p.
    PromptsScope scope{&p};
};

class NuevoIndice : public DialogoObjetos {
protected:
    // The dialog as it opens on t, with the index columns moved over in this order.
    std::unique_ptr<TFNuevoIndice> abrir(QStringList indice = {}) {
        // Tabla must be set before FormShow, which fills the Columns list for that table. Each
        // requested column is then made current and moved with BAgregar, in the order given.
        auto d = std::make_unique<TFNuevoIndice>(conn, q);
        d->Tabla = QStringLiteral("t");
        d->FormShow();
        for (const QString &c : indice) {
            d->LBColumns->setCurrentItem(d->LBColumns->findItems(c, Qt::MatchExactly).value(0));
            d->BAgregar->click();
        }
        return d;
    }
};

} // namespace

// ---- New Index dialog -------------------------------------------------------------------

// Tab goes as the eye does: ">" and "<" right after the Columns list they take from,
// then the index's list and its order buttons.
TEST_F(NuevoIndice, TabReachesEachArrowRightAfterTheListItTakesFrom) {
    // Follows the focus chain from the name edit all the way round to it, recording only widgets
    // that Tab can reach.
    auto d = abrir();
    QStringList orden;
    QWidget *w = d->EditNombreIndice;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            orden << w->objectName();
        w = w->nextInFocusChain();
    } while (w != d->EditNombreIndice);
    EXPECT_EQ(orden, (QStringList{"EditNombreIndice", "CBUnique", "CBConflict", "LBColumns", "BAgregar", "BQuitar",
                                  "LBIndexColumns", "BSube", "BBaja", "BCrear", "BCerrar"}));
}

TEST_F(NuevoIndice, OpensWithTheTablesColumnsAndNothingChosen) {
    auto d = abrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New Index"));
    EXPECT_TRUE(d->EditNombreIndice->text().isEmpty());
    EXPECT_FALSE(d->CBUnique->isChecked());
    // An index of -1 means no conflict choice is shown until the user picks one.
    EXPECT_EQ(d->CBConflict->currentIndex(), -1);
    EXPECT_FALSE(d->CBConflict->isEditable());
    QStringList conflictos;
    for (int i = 0; i < d->CBConflict->count(); ++i) conflictos << d->CBConflict->itemText(i);
    EXPECT_EQ(conflictos, QStringList({"", "ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE"}));
    EXPECT_EQ(textos(d->LBColumns), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(textos(d->LBIndexColumns).isEmpty());
    EXPECT_TRUE(d->BAgregar->isEnabled());
    EXPECT_FALSE(d->BQuitar->isEnabled());
    EXPECT_EQ(d->BAgregar->toolTip(), QStringLiteral("Add Column to Index"));
    // BQuitar has no tooltip; its description is carried by the accessible name instead.
    EXPECT_TRUE(d->BQuitar->toolTip().isEmpty());
    EXPECT_EQ(d->BQuitar->accessibleName(), QStringLiteral("Extract Column from Index"));
    // With autoDefault off, none of these buttons becomes the dialog's default button when it
    // takes focus.
    for (QPushButton *b : {d->BAgregar, d->BQuitar, d->BSube, d->BBaja, d->BCrear, d->BCerrar})
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    nombresAccesibles(*d);
}

TEST_F(NuevoIndice, ArrowsFollowWhatTheListsHoldNotTheSelection) {
    auto d = abrir();
    // Nothing selected: nothing moves, the arrows stay as the contents say.
    d->LBColumns->clearSelection();
    // With no column selected, pressing the arrow moves nothing and the add arrow stays enabled.
    d->BAgregar->click();
    EXPECT_EQ(textos(d->LBColumns), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(d->BAgregar->isEnabled());

    // Taking b, then a, then c leaves the index list in that order of taking, not in table order.
    for (const char *c : {"b", "a", "c"}) {
        d->LBColumns->setCurrentItem(d->LBColumns->findItems(QString::fromLatin1(c), Qt::MatchExactly).first());
        d->BAgregar->click();
        EXPECT_TRUE(d->BQuitar->isEnabled());
    }
    EXPECT_EQ(textos(d->LBIndexColumns), QStringList({"b", "a", "c"}));
    EXPECT_TRUE(textos(d->LBColumns).isEmpty());
    EXPECT_FALSE(d->BAgregar->isEnabled());

    // Row 0 is removed three times, taking b, then a, then c. Each one lands at the bottom of
    // Columns.
    for (int i = 0; i < 3; ++i) {
        d->LBIndexColumns->setCurrentRow(0);
        d->BQuitar->click();
    }
    EXPECT_FALSE(d->BQuitar->isEnabled());
    EXPECT_TRUE(d->BAgregar->isEnabled());
    // Each column taken back goes to the bottom, not to its former place.
    EXPECT_EQ(textos(d->LBColumns), QStringList({"b", "a", "c"}));
}

TEST_F(NuevoIndice, MoveUpAndDownStopAtTheEndsAndNeedASelection) {
    struct Caso { int fila; const char *boton; const char *orden; };
    // fila is the selected row, with -1 meaning none; orden is the list after one press. For
    // example, row 1 with BSube swaps a and b to give b,a,c. Row 0 with BSube and row 2 with BBaja
    // change nothing.
    const Caso casos[] = {
        {0, "BSube", "a,b,c"}, {2, "BBaja", "a,b,c"}, {-1, "BSube", "a,b,c"}, {-1, "BBaja", "a,b,c"},
        {1, "BSube", "b,a,c"}, {1, "BBaja", "a,c,b"}, {2, "BSube", "a,c,b"},  {0, "BBaja", "b,a,c"},
    };
    for (const Caso &c : casos) {
        auto d = abrir({"a", "b", "c"});
        d->LBIndexColumns->clearSelection();
        if (c.fila >= 0)
            d->LBIndexColumns->setCurrentRow(c.fila);
        pulsar(*d, c.boton);
        EXPECT_EQ(textos(d->LBIndexColumns).join(QLatin1Char(',')), QString::fromLatin1(c.orden))
            << c.fila << c.boton;
    }
    // The moved column stays selected, so a second press moves it on.
    auto d = abrir({"a", "b", "c"});
    // c starts at row 2. The first press gives a,c,b; the second moves the still-selected c to the
    // top.
    d->LBIndexColumns->setCurrentRow(2);
    d->BSube->click();
    d->BSube->click();
    EXPECT_EQ(textos(d->LBIndexColumns), QStringList({"c", "a", "b"}));
}

TEST_F(NuevoIndice, CreateChecksNameThenColumnsAndKeepsTheDialog) {
    struct Caso { const char *nombre; QStringList columnas; const char *mensaje; };
    // The name is checked first, and a name of only blanks counts as empty. With an empty name and
    // no columns the name message still comes alone; only the name "i" reaches the columns check.
    const Caso casos[] = {
        {"", {"a"}, "Please insert an index name"},
        {" \t\r\n ", {"a"}, "Please insert an index name"},
        {"", {}, "Please insert an index name"},
        {"i", {}, "No columns selected"},
    };
    for (const Caso &c : casos) {
        p.limpiar();
        auto d = abrir(c.columnas);
        d->EditNombreIndice->setText(QString::fromLatin1(c.nombre));
        d->BCrear->click();
        EXPECT_EQ(p.textos(), QStringList{QString::fromLatin1(c.mensaje)}) << c.nombre;
        EXPECT_NE(d->result(), QDialog::Accepted);
        // A refusal keeps the chosen columns in the dialog.
        EXPECT_EQ(textos(d->LBIndexColumns), c.columnas);
    }
    EXPECT_TRUE(objetos().isEmpty());
}

TEST_F(NuevoIndice, AConflictChoiceShowsTheStatementThenSqlitesErrorAndKeepsEverything) {
    auto d = abrir({"a", "b"});
    d->EditNombreIndice->setText(QStringLiteral(" idx_ab "));
    d->CBUnique->setChecked(true);
    // Index 5 is "REPLACE" in the item list checked above.
    d->CBConflict->setCurrentIndex(5);
    d->BCrear->click();
    ASSERT_EQ(p.textos().size(), 2);
    // The name is trimmed, and the statement is shown before it runs. SQLite answers it with a
    // syntax error, which arrives as the second message while the dialog keeps every input.
    EXPECT_EQ(p.textos().at(0), QStringLiteral("CREATE UNIQUE INDEX idx_ab ON t (a ASC, b ASC)  ON CONFLICT REPLACE"));
    EXPECT_TRUE(p.textos().at(1).contains(QStringLiteral("syntax error"))) << p.textos().at(1).toStdString();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->EditNombreIndice->text(), QStringLiteral(" idx_ab "));
    EXPECT_TRUE(d->CBUnique->isChecked());
    EXPECT_EQ(d->CBConflict->currentText(), QStringLiteral("REPLACE"));
    EXPECT_EQ(textos(d->LBIndexColumns), QStringList({"a", "b"}));
    EXPECT_TRUE(objetos().isEmpty());

    // The empty first item means no clause; the index is made and the dialog closes.
    p.limpiar();
    d->CBConflict->setCurrentIndex(0);
    d->CBUnique->setChecked(false);
    d->BCrear->click();
    // Without a conflict choice the statement ends in a single space and runs. It is still shown
    // first, as the only message.
    EXPECT_EQ(p.textos(), QStringList{"CREATE INDEX idx_ab ON t (a ASC, b ASC) "});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(objetos(), QStringList{"index:idx_ab"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM pragma_index_info('idx_ab')")), QStringList({"a", "b"}));
}

TEST_F(NuevoIndice, ExistingRowsThatBreakUniqueAreReportedBySqlite) {
    // Both rows hold b = 1, so SQLite refuses the unique index. Its message follows the shown
    // statement.
    auto d = abrir({"b"});
    d->EditNombreIndice->setText(QStringLiteral("u_b"));
    d->CBUnique->setChecked(true);
    d->BCrear->click();
    EXPECT_EQ(p.textos(), QStringList({"CREATE UNIQUE INDEX u_b ON t (b ASC) ", "UNIQUE constraint failed: t.b"}));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(NuevoIndice, OddNamesMakeExactlyThatIndex) {
    // The new table is written into the same file while conn is open. FormShow then reads its
    // columns through that connection.
    crearBase(path, {"CREATE TABLE [my t]([a b], \"select\")"});
    TFNuevoIndice d(conn, q);
    d.Tabla = QStringLiteral("my t");
    d.FormShow();
    EXPECT_EQ(textos(d.LBColumns), QStringList({"a b", "select"}));
    for (int i = 0; i < 2; ++i) {
        d.LBColumns->setCurrentRow(0);
        d.BAgregar->click();
    }
    // The double quote inside the name is doubled and the whole name is wrapped in double quotes,
    // so the text after it stays part of the name. The count of 2 below shows that t still holds
    // both rows.
    d.EditNombreIndice->setText(QStringLiteral("ix\"; DROP TABLE t; --"));
    d.BCrear->click();
    EXPECT_EQ(p.textos(), QStringList{"CREATE INDEX \"ix\"\"; DROP TABLE t; --\" ON \"my t\" (\"a b\" ASC, \"select\" ASC) "});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'")),
              QStringList{"ix\"; DROP TABLE t; --|my t"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"});
}

TEST_F(NuevoIndice, CloseDoesNothingElse) {
    auto d = abrir({"a"});
    d->EditNombreIndice->setText(QStringLiteral("i"));
    d->BCerrar->click();
    // Closing leaves the result Rejected, shows nothing and creates no object.
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_TRUE(objetos().isEmpty());
}

// ---- New Trigger dialog -----------------------------------------------------------------

namespace {

class NuevoTrigger : public DialogoObjetos {
protected:
    // The dialog on t as the main window opens it: one unchecked entry per column.
    std::unique_ptr<TFNuevoTrigger> abrir() {
        // The dialog gets one column entry per AgregarColumna call, then its table name.
        auto d = std::make_unique<TFNuevoTrigger>(q);
        for (const char *c : {"a", "b", "c"}) d->AgregarColumna(QString::fromLatin1(c));
        d->Tabla = QStringLiteral("t");
        return d;
    }
    // Checks the entry in the given row.
    static void marcar(TFNuevoTrigger &d, int fila) { d.CBLBColumnas->item(fila)->setCheckState(Qt::Checked); }
    // On these non-editable combos, setCurrentText selects the item with that text; an empty
    // string selects the empty first item.
    static void elegir(QComboBox *c, const char *texto) { c->setCurrentText(QString::fromLatin1(texto)); }
    // The table parameter lets a caller read sqlite_temp_master instead.
    QStringList sqlGuardado(const char *tabla = "sqlite_master") {
        return filas(path, QStringLiteral("SELECT sql FROM %1 WHERE type = 'trigger'").arg(QLatin1String(tabla)));
    }
};

} // namespace

TEST_F(NuevoTrigger, OpensWithEmptyChoicesADisabledColumnListAndTheBodyFrame) {
    auto d = abrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New Trigger"));
    EXPECT_EQ(d->minimumSize(), QSize(300, 330));
    // Different minimum and maximum sizes mean the dialog can be resized.
    EXPECT_NE(d->minimumSize(), d->maximumSize());
    EXPECT_TRUE(d->EditNombre->text().isEmpty());
    auto items = [](const QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(items(d->CBBeforeAfter), QStringList({"", "BEFORE", "AFTER"}));
    EXPECT_EQ(items(d->CBEvento), QStringList({"", "DELETE", "INSERT", "UPDATE", "UPDATE OF"}));
    for (QComboBox *c : {d->CBBeforeAfter, d->CBEvento}) {
        EXPECT_EQ(c->currentIndex(), -1);
        EXPECT_TRUE(c->currentText().isEmpty());
        EXPECT_FALSE(c->isEditable());
    }
    EXPECT_FALSE(d->CBLBColumnas->isEnabled());
    EXPECT_EQ(d->CBLBColumnas->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(textos(d->CBLBColumnas), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(d->ColumnasMarcadas().isEmpty());
    // The body starts as BEGIN, an empty line and END, joined with CRLF.
    EXPECT_EQ(d->MemoSQL->textoCRLF(), QStringLiteral("BEGIN\r\n\r\nEND"));
    EXPECT_FALSE(d->CBTemporal->isChecked());
    EXPECT_EQ(d->CBTemporal->text(), QStringLiteral("Temporary Trigger"));
    nombresAccesibles(*d);
}

TEST_F(NuevoTrigger, OnlyUpdateOfEnablesTheColumnsAndMarksLeftBehindAreIgnored) {
    auto d = abrir();
    elegir(d->CBEvento, "UPDATE OF");
    EXPECT_TRUE(d->CBLBColumnas->isEnabled());
    marcar(*d, 0);
    marcar(*d, 2);
    // Every event other than UPDATE OF disables the column list, but the checks already made stay
    // in place.
    for (const char *otro : {"", "DELETE", "INSERT", "UPDATE"}) {
        elegir(d->CBEvento, otro);
        EXPECT_FALSE(d->CBLBColumnas->isEnabled()) << otro;
    }
    EXPECT_EQ(d->ColumnasMarcadas(), QStringList({"a", "c"})); // kept

    d->EditNombre->setText(QStringLiteral("tu"));
    elegir(d->CBBeforeAfter, "AFTER");
    d->MemoSQL->setText(QStringLiteral("BEGIN\nSELECT 1;\nEND"));
    // The event is UPDATE at this point, so the kept marks on a and c add no OF clause to the
    // statement.
    d->BAceptar->click();
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(sqlGuardado(), QStringList{"CREATE TRIGGER tu AFTER UPDATE ON t \rBEGIN\r\nSELECT 1;\r\nEND"});
}

TEST_F(NuevoTrigger, WorkedExampleIsStoredByteForByte) {
    auto d = abrir();
    d->EditNombre->setText(QStringLiteral("  trg_ab\t"));
    elegir(d->CBBeforeAfter, "AFTER");
    elegir(d->CBEvento, "UPDATE OF");
    marcar(*d, 1);
    // b is checked before a, yet the statement lists a,b, following row order. The name is trimmed
    // of its blanks and tab.
    marcar(*d, 0);
    d->MemoSQL->setText(QStringLiteral("BEGIN\nUPDATE t SET c = 0;\nEND"));
    d->BAceptar->click();
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(sqlGuardado().value(0).toUtf8(),
              QByteArray("CREATE TRIGGER trg_ab AFTER UPDATE OF a,b ON t \rBEGIN\r\nUPDATE t SET c = 0;\r\nEND"));
    // And it fires: changing a sets c to 0 (in every row, as its body says).
    crearBase(path, {"UPDATE t SET a = 5 WHERE a = 1"});
    // Only the row with a = 1 changes, but the body updates every row, so both rows end with c =
    // 0.
    EXPECT_EQ(filas(path, QStringLiteral("SELECT a, c FROM t ORDER BY a")), QStringList({"2|0", "5|0"}));
}

TEST_F(NuevoTrigger, ABlankNameIsRefusedBeforeAnythingElse) {
    auto d = abrir();
    // The blank name is refused before the temporary notice is shown, so only the name message
    // appears.
    d->EditNombre->setText(QStringLiteral(" \t "));
    d->CBTemporal->setChecked(true);
    d->BAceptar->click();
    EXPECT_EQ(p.textos(), QStringList{"Please insert a trigger name."});
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(sqlGuardado().isEmpty());
}

TEST_F(NuevoTrigger, TemporaryTriggerTellsTheUserFirstEvenWhenSqliteThenRefusesIt) {
    const QString aviso =
        QStringLiteral("You are creating temporary trigger.\rIt will be droped when you close the connection.");
    auto d = abrir();
    d->EditNombre->setText(QStringLiteral("tmp_tr"));
    d->CBTemporal->setChecked(true);
    elegir(d->CBBeforeAfter, "AFTER");
    elegir(d->CBEvento, "UPDATE OF"); // with no column checked: SQLite's syntax error
    d->BAceptar->click();
    // The notice about temporary triggers comes first, then SQLite's error. The dialog stays open
    // with its inputs.
    ASSERT_EQ(p.registro().size(), 2);
    EXPECT_EQ(p.registro().at(0).kind, QStringLiteral("informacion"));
    EXPECT_EQ(p.registro().at(0).text, aviso);
    EXPECT_TRUE(p.registro().at(1).text.contains(QStringLiteral("syntax error")))
        << p.registro().at(1).text.toStdString();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->EditNombre->text(), QStringLiteral("tmp_tr"));
    EXPECT_TRUE(d->CBTemporal->isChecked());

    p.limpiar();
    elegir(d->CBEvento, "DELETE");
    d->MemoSQL->setText(QStringLiteral("BEGIN\nSELECT 1;\nEND"));
    d->BAceptar->click();
    EXPECT_EQ(p.textos(), QStringList{aviso});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // A temporary trigger is not stored in sqlite_master. It exists only on the connection that
    // made it, so it is read through q, the dialog's own query.
    EXPECT_TRUE(sqlGuardado().isEmpty());
    q.setSQL(QStringLiteral("SELECT sql FROM sqlite_temp_master WHERE type = 'trigger'"));
    q.open();
    // SQLite records a temporary trigger's text without the TEMPORARY word.
    EXPECT_EQ(q.asString(QStringLiteral("sql")), QStringLiteral("CREATE TRIGGER tmp_tr AFTER DELETE ON t \rBEGIN\r\nSELECT 1;\r\nEND"));
    q.close();
}

TEST_F(NuevoTrigger, ABodySqliteRefusesShowsItsMessageAndKeepsTheText) {
    auto d = abrir();
    d->EditNombre->setText(QStringLiteral("g"));
    elegir(d->CBBeforeAfter, "BEFORE");
    elegir(d->CBEvento, "INSERT");
    // The body SQLite is given by default has no statement, which it refuses too.
    d->BAceptar->click();
    // The failing press above had already reported "near END" for the default body. This typo now
    // gives a second message, in press order.
    d->MemoSQL->setText(QStringLiteral("BEGIN\nUPDTE t SET c = 1;\nEND"));
    d->BAceptar->click();
    EXPECT_EQ(p.textos(), QStringList({"near \"END\": syntax error", "near \"UPDTE\": syntax error"}));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->MemoSQL->text(), QStringLiteral("BEGIN\nUPDTE t SET c = 1;\nEND"));
    EXPECT_TRUE(sqlGuardado().isEmpty());
}

TEST_F(NuevoTrigger, OddNamesAndColumnsMakeExactlyThatTrigger) {
    crearBase(path, {"CREATE TABLE [my t]([a b], \"select\")"});
    TFNuevoTrigger d(q);
    d.Tabla = QStringLiteral("my t");
    d.AgregarColumna(QStringLiteral("a b"));
    d.AgregarColumna(QStringLiteral("select"));
    // A single quote needs no doubling inside double quotes. The empty before/after choice leaves
    // two spaces between the name and UPDATE.
    d.EditNombre->setText(QStringLiteral("tr'; DROP TABLE t; --"));
    elegir(d.CBEvento, "UPDATE OF");
    marcar(d, 0);
    marcar(d, 1);
    d.MemoSQL->setText(QStringLiteral("BEGIN SELECT 1; END"));
    d.BAceptar->click();
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'")),
              QStringList{"tr'; DROP TABLE t; --|my t|CREATE TRIGGER \"tr'; DROP TABLE t; --\"  UPDATE OF "
                          "\"a b\",\"select\" ON \"my t\" \rBEGIN SELECT 1; END"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"});
}

TEST_F(NuevoTrigger, CancelCreatesNothing) {
    auto d = abrir();
    d->EditNombre->setText(QStringLiteral("x"));
    elegir(d->CBEvento, "DELETE");
    // Cancel leaves the result Rejected and stores nothing.
    d->BCancelar->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_TRUE(sqlGuardado().isEmpty());
}

// ---- New View dialog --------------------------------------------------------------------

namespace {

class NuevoView : public DialogoObjetos {
protected:
    // Each view as "name=sql", read from sqlite_master by default or from another table when
    // given.
    QStringList vistas(const char *tabla = "sqlite_master") {
        return filas(path, QStringLiteral("SELECT name || '=' || sql FROM %1 WHERE type = 'view'").arg(QLatin1String(tabla)));
    }
};

const char *const kAvisoVista = "You are creating temporary view.\rIt will be droped when you close the connection.";

} // namespace

TEST_F(NuevoView, OpensEmpty) {
    TFNuevoView d(q);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New View"));
    EXPECT_EQ(d.minimumSize(), QSize(300, 330));
    EXPECT_NE(d.minimumSize(), d.maximumSize());
    EXPECT_TRUE(d.EditNombre->text().isEmpty());
    EXPECT_TRUE(d.MemoSQL->text().isEmpty());
    EXPECT_FALSE(d.CBTemporal->isChecked());
    EXPECT_EQ(d.CBTemporal->text(), QStringLiteral("Temporary View"));
    // The ampersands mark the keyboard mnemonics.
    EXPECT_EQ(d.Button2->text(), QStringLiteral("&Accept"));
    EXPECT_EQ(d.BCancelar->text(), QStringLiteral("&Cancel"));
    nombresAccesibles(d);
}

TEST_F(NuevoView, WorkedExampleKeepsTheStatementsLinesWithCrLf) {
    TFNuevoView d(q);
    d.EditNombre->setText(QStringLiteral(" v_big\t"));
    d.MemoSQL->setText(QStringLiteral("SELECT *\nFROM t\nWHERE a > 1"));
    d.Button2->click();
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The name is trimmed. The statement starts after "AS " and a bare CR, and its lines are
    // joined with CRLF.
    EXPECT_EQ(vistas().value(0).toUtf8(), QByteArray("v_big=CREATE VIEW v_big AS \rSELECT *\r\nFROM t\r\nWHERE a > 1"));
}

TEST_F(NuevoView, ABlankNameIsRefusedBeforeAnythingElse) {
    TFNuevoView d(q);
    // A name made only of blanks, a CR included, counts as empty and is refused ahead of the
    // temporary notice.
    d.EditNombre->setText(QStringLiteral("  \r "));
    d.CBTemporal->setChecked(true);
    d.MemoSQL->setText(QStringLiteral("SELECT 1"));
    d.Button2->click();
    EXPECT_EQ(p.textos(), QStringList{"Please insert a view name."});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(vistas().isEmpty());
}

TEST_F(NuevoView, TemporaryViewTellsTheUserFirstAndAnEmptyStatementIsSqlitesToRefuse) {
    TFNuevoView d(q);
    d.EditNombre->setText(QStringLiteral("tv"));
    d.CBTemporal->setChecked(true);
    // With no statement text the notice is shown, then SQLite's refusal arrives as a message whose
    // text is only checked to be non-empty.
    d.Button2->click();
    ASSERT_EQ(p.registro().size(), 2);
    EXPECT_EQ(p.registro().at(0).kind, QStringLiteral("informacion"));
    EXPECT_EQ(p.registro().at(0).text, QString::fromLatin1(kAvisoVista));
    EXPECT_EQ(p.registro().at(1).kind, QStringLiteral("mensaje"));
    EXPECT_FALSE(p.registro().at(1).text.isEmpty());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.EditNombre->text(), QStringLiteral("tv"));

    p.limpiar();
    d.MemoSQL->setText(QStringLiteral("SELECT a FROM t"));
    d.Button2->click();
    EXPECT_EQ(p.textos(), QStringList{QString::fromLatin1(kAvisoVista)});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(vistas().isEmpty());
    // SQLite records a temporary view's text without the TEMPORARY word.
    q.setSQL(QStringLiteral("SELECT sql FROM sqlite_temp_master WHERE name = 'tv'"));
    // The temporary view lives only on this connection, so it is read through q from
    // sqlite_temp_master.
    q.open();
    EXPECT_EQ(q.asString(QStringLiteral("sql")), QStringLiteral("CREATE VIEW tv AS \rSELECT a FROM t"));
    q.close();
}

TEST_F(NuevoView, AStatementSqliteRefusesShowsItsMessageAndKeepsTheInputs) {
    TFNuevoView d(q);
    d.EditNombre->setText(QStringLiteral("v"));
    d.MemoSQL->setText(QStringLiteral("SELEC a FROM t"));
    d.Button2->click();
    // SQLite's error is shown as is, and the statement text stays for correcting.
    EXPECT_EQ(p.textos(), QStringList{"near \"SELEC\": syntax error"});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.MemoSQL->text(), QStringLiteral("SELEC a FROM t"));
    d.BCancelar->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(vistas().isEmpty());
}

TEST_F(NuevoView, ANameWithABlankMakesThatView) {
    TFNuevoView d(q);
    d.EditNombre->setText(QStringLiteral("my \"view\""));
    d.MemoSQL->setText(QStringLiteral("SELECT 1"));
    d.Button2->click();
    EXPECT_TRUE(p.textos().isEmpty());
    // The inner double quotes are doubled in the stored CREATE text, while the listed name keeps
    // them single.
    EXPECT_EQ(vistas(), QStringList{"my \"view\"=CREATE VIEW \"my \"\"view\"\"\" AS \rSELECT 1"});
}

// ---- Main window commands ---------------------------------------------------------------

namespace {

class ObjetosVentana : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        // b UNIQUE gives t an automatic index beside ix_c, so t's index list starts with two
        // entries. Adding one makes three.
        db = base(QStringLiteral("v.db"),
                  {"CREATE TABLE t(a, b UNIQUE, c)", "INSERT INTO t VALUES (1, 1, 1), (2, 2, 2)",
                   "CREATE INDEX ix_c ON t(c)", "CREATE TABLE otra(x)",
                   "CREATE TRIGGER tr_a AFTER INSERT ON t BEGIN SELECT 1; END"});
        return iniciar({db});
    }
    // Blocks the list's signals while selecting, then loads the table once through LBTablasClick.
    void clic(const QString &tabla) {
        const auto items = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(w->tablas().LBTablas);
            w->tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->tablas().LBTablasClick(); });
    }
    QAction *item(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    QString db;
};

} // namespace

TEST_F(ObjetosVentana, NewIndexNeedsASelectedTable) {
    TFPrincipal &v = abrir();
    v.estructura().BNuevoIndice->click();
    item(v.estructura().PopupMenuIndices, "AddIndex1")->trigger();
    // The button and the menu item each report once, which gives two messages.
    EXPECT_EQ(p.textos(), QStringList({"No table selected", "No table selected"}));
}

TEST_F(ObjetosVentana, NewIndexWorksOnTheCurrentTableAndReloadsTheListHoweverItCloses) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    p.siDialogo([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New Index"));
        EXPECT_EQ(textos(hijo<QListWidget>(d, "LBColumns")), QStringList({"a", "b", "c"}));
        hijo<QLineEdit>(d, "EditNombreIndice")->setText(QStringLiteral("ix_ab"));
        auto *cols = hijo<QListWidget>(d, "LBColumns");
        cols->setCurrentRow(0);
        pulsar(d, "BAgregar");
        pulsar(d, "BCrear");
    });
    v.estructura().BNuevoIndice->click();
    // The new index is found by caption, not by position; its one cell lists its column a.
    const int fila = captions(v.estructura().JvLVIndices).indexOf(QStringLiteral("ix_ab"));
    ASSERT_GE(fila, 0);
    EXPECT_EQ(v.estructura().JvLVIndices->filas(), 3);
    EXPECT_EQ(v.estructura().JvLVIndices->fila(fila).cells, QStringList{"a"});

    // Closed without creating: an index made behind the program's back shows all the same.
    crearBase(db, {"CREATE INDEX behind ON t(c)"});
    // Closing without creating must still reload the list, so the index made directly in the file
    // now appears. The only recorded text is the dialog itself, by its title.
    p.limpiar();
    p.siDialogo([](QDialog &d) { pulsar(d, "BCerrar"); });
    item(v.estructura().PopupMenuIndices, "AddIndex1")->trigger();
    EXPECT_TRUE(captions(v.estructura().JvLVIndices).contains(QStringLiteral("behind")));
    EXPECT_EQ(p.textos(), QStringList{"New Index"});
}

TEST_F(ObjetosVentana, DropIndexAsksDropsAndReloads) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    // With no index selected, the button shows nothing and drops nothing.
    v.estructura().BBorrarIndice->click(); // nothing selected: nothing happens
    EXPECT_TRUE(p.textos().isEmpty());

    const int fila = captions(v.estructura().JvLVIndices).indexOf(QStringLiteral("ix_c"));
    ASSERT_GE(fila, 0);
    v.estructura().JvLVIndices->seleccionarFila(fila);
    p.siConfirmar(false);
    v.estructura().BBorrarIndice->click();
    // The name is shown in double quotes. Answering no leaves the index both listed and in the
    // file.
    EXPECT_EQ(p.textos(), QStringList{"Are you sure you want to drop index \"ix_c\" ?"});
    EXPECT_TRUE(captions(v.estructura().JvLVIndices).contains(QStringLiteral("ix_c")));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ix_c'")), QStringList{"1"});

    p.siConfirmar(true);
    // The menu item goes through the same confirm, drop and reload as the button.
    item(v.estructura().PopupMenuIndices, "DropIndex1")->trigger();
    EXPECT_FALSE(captions(v.estructura().JvLVIndices).contains(QStringLiteral("ix_c")));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ix_c'")), QStringList{"0"});
    EXPECT_TRUE(p.agotado());
}

TEST_F(ObjetosVentana, AnAutomaticIndexCannotBeDroppedAndStaysListed) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    // This is the name SQLite gives the index behind t's UNIQUE column b.
    const QString automatico = QStringLiteral("sqlite_autoindex_t_1");
    const int fila = captions(v.estructura().JvLVIndices).indexOf(automatico);
    ASSERT_GE(fila, 0);
    v.estructura().JvLVIndices->seleccionarFila(fila);
    p.siConfirmar(true);
    v.estructura().BBorrarIndice->click();
    EXPECT_EQ(p.textos(), QStringList({"Are you sure you want to drop index \"" + automatico + "\" ?",
                                       "Cannot drop the index"}));
    EXPECT_TRUE(captions(v.estructura().JvLVIndices).contains(automatico));
    // The selection is still on the same row, which shows the list was not reloaded after the
    // failed drop.
    EXPECT_EQ(v.estructura().JvLVIndices->filaSeleccionada(), fila); // not reloaded
}

TEST_F(ObjetosVentana, IndexMenuItemsAreAlwaysEnabled) {
    TFPrincipal &v = abrir();
    for (QAction *a : v.estructura().PopupMenuIndices->actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(ObjetosVentana, NewTriggerNeedsASelectedTable) {
    TFPrincipal &v = abrir();
    v.estructura().BNuevoTrigger->click();
    item(v.estructura().PopupMenuTriggers, "AddTrigger1")->trigger();
    EXPECT_EQ(p.textos(), QStringList({"No table selected", "No table selected"}));
}

TEST_F(ObjetosVentana, NewTriggerListsTheFieldsAndTheTriggersListIsReloadedWhenItCloses) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New Trigger"));
        auto *cols = hijo<QListWidget>(d, "CBLBColumnas");
        EXPECT_EQ(textos(cols), QStringList({"a", "b", "c"}));
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("tr_b"));
        hijo<QComboBox>(d, "CBBeforeAfter")->setCurrentText(QStringLiteral("BEFORE"));
        hijo<QComboBox>(d, "CBEvento")->setCurrentText(QStringLiteral("UPDATE OF"));
        // Row 1 is column b, which gives "UPDATE OF b" in the stored text.
        cols->item(1)->setCheckState(Qt::Checked);
        hijo<SqlEditor>(d, "MemoSQL")->setText(QStringLiteral("BEGIN\nSELECT 1;\nEND"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BNuevoTrigger->click();
    // tr_a comes from the fixture's schema and tr_b from the dialog.
    EXPECT_EQ(captions(v.estructura().JvLVTriggers), QStringList({"tr_a", "tr_b"}));
    EXPECT_EQ(v.estructura().JvLVTriggers->fila(1).cells,
              QStringList{"CREATE TRIGGER tr_b BEFORE UPDATE OF b ON t \rBEGIN\r\nSELECT 1;\r\nEND"});

    crearBase(db, {"CREATE TRIGGER behind AFTER DELETE ON t BEGIN SELECT 1; END"});
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    item(v.estructura().PopupMenuTriggers, "AddTrigger1")->trigger();
    // Cancelling still reloads, so the trigger made directly in the file is listed.
    EXPECT_TRUE(captions(v.estructura().JvLVTriggers).contains(QStringLiteral("behind")));
}

TEST_F(ObjetosVentana, DropTriggerAsksDropsAndReloads) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    v.estructura().BBorrarTrigger->click(); // nothing selected
    EXPECT_TRUE(p.textos().isEmpty());

    // Row 0 is tr_a, the only trigger on t.
    v.estructura().JvLVTriggers->seleccionarFila(0);
    p.siConfirmar(false);
    item(v.estructura().PopupMenuTriggers, "DropTrigger1")->trigger();
    EXPECT_EQ(p.textos(), QStringList{"Are you sure you want to drop trigger \"tr_a\" ?"});
    EXPECT_EQ(captions(v.estructura().JvLVTriggers), QStringList{"tr_a"});

    p.siConfirmar(true);
    v.estructura().BBorrarTrigger->click();
    EXPECT_EQ(v.estructura().JvLVTriggers->filas(), 0);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")),
              QStringList{"0"});
}

TEST_F(ObjetosVentana, ATriggerThatCannotBeDroppedSaysSoAndStaysListed) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    // The row count reads the file on a worker: another program's write waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.estructura().LabelTotalRecords->text().startsWith(QLatin1Char('(')); }, 10000));
    crearBase(db, {"DROP TRIGGER tr_a"}); // gone behind the program's back
    v.estructura().JvLVTriggers->seleccionarFila(0);
    p.siConfirmar(true);
    v.estructura().BBorrarTrigger->click();
    // The drop fails because the trigger is already gone. The failure is reported after the
    // confirmation and the list keeps its stale row.
    EXPECT_EQ(p.textos(), QStringList({"Are you sure you want to drop trigger \"tr_a\" ?", "Cannot drop the trigger"}));
    EXPECT_EQ(captions(v.estructura().JvLVTriggers), QStringList{"tr_a"});
}

TEST_F(ObjetosVentana, ViewTriggerShowsTheStoredTextAndChangesNothing) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    QAction *ver = item(v.estructura().PopupMenuTriggers, "ViewTrigger1");
    // With no trigger selected, the action opens nothing.
    ver->trigger(); // nothing selected
    EXPECT_TRUE(p.textos().isEmpty());

    v.estructura().JvLVTriggers->seleccionarFila(0);
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("SQL Statement"));
        EXPECT_EQ(hijo<SqlEditor>(d, "MemoSQL")->text(),
                  QStringLiteral("CREATE TRIGGER tr_a AFTER INSERT ON t BEGIN SELECT 1; END"));
        EXPECT_TRUE(hijo<QPushButton>(d, "BCancel")->isHidden());
        // The text is replaced with a DROP and accepted. The schema check below shows the dialog
        // only displays and runs nothing.
        hijo<SqlEditor>(d, "MemoSQL")->setText(QStringLiteral("DROP TABLE t"));
        pulsar(d, "BAccept");
    });
    ver->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger') ORDER BY name")),
              QStringList({"otra", "t", "tr_a"}));
    for (QAction *a : v.estructura().PopupMenuTriggers->actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}
// The check list shows the columns two to a row, also after the dialog is resized.
TEST_F(NuevoTrigger, ColumnListHasTwoColumns) {
    auto d = abrir();
    // 300 is the dialog's minimum width. At every width, b sits beside a and inside the viewport,
    // and c starts a new row under a.
    for (int ancho : {460, 300, 900}) {
        d->resize(ancho, 420);
        d->show();
        QCoreApplication::processEvents();
        const QListWidget *l = d->CBLBColumnas;
        const QRect a = l->visualItemRect(l->item(0)), b = l->visualItemRect(l->item(1)),
                    c = l->visualItemRect(l->item(2));
        EXPECT_EQ(a.top(), b.top()) << ancho;
        EXPECT_GT(b.left(), a.right()) << ancho;
        EXPECT_LT(b.left(), l->viewport()->width()) << ancho;
        EXPECT_EQ(c.left(), a.left()) << ancho;
        EXPECT_GT(c.top(), a.bottom()) << ancho;
    }
}

namespace {

class VistasVentana : public ObjetosVentana {
protected:
    // The views are made directly in the file, so RefrescarViews is needed before they are listed.
    TFPrincipal &abrirConVistas() {
        TFPrincipal &v = abrir();
        crearBase(db, {"CREATE VIEW v_t AS SELECT a, b FROM t", "CREATE VIEW [my view] AS SELECT c FROM t"});
        v.tablas().RefrescarViews();
        return v;
    }
    // Unlike clic, this sets the current view without blocking signals and without calling a
    // handler.
    void elegirVista(const char *nombre) {
        const auto items = w->tablas().LBViews->findItems(QString::fromLatin1(nombre), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w->tablas().LBViews->setCurrentItem(items.first());
    }
};

} // namespace

TEST_F(VistasVentana, NewViewNeedsNoTableAndReloadsTheListHoweverItCloses) {
    TFPrincipal &v = abrir();
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New View"));
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("v_a"));
        hijo<SqlEditor>(d, "MemoSQL")->setText(QStringLiteral("SELECT a FROM t"));
        pulsar(d, "Button2");
    });
    v.tablas().BNuevoView->click();
    // The fixture's schema has no views, so v_a is the only entry.
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList{"v_a"});

    crearBase(db, {"CREATE VIEW behind AS SELECT 1"});
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    item(v.tablas().PopupMenuViews, "AddView1")->trigger();
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList({"v_a", "behind"}));
    // Each opening of the dialog records its title once, so there are two records.
    EXPECT_EQ(p.textos(), QStringList({"New View", "New View"}));
}

TEST_F(VistasVentana, NewViewHidesThePragmaButtonsOnceTablesAreListed) {
    // No database is open at start. CrearBase makes the empty file named by siGuardar.
    TFPrincipal &v = iniciar();
    p.siGuardar(prog.file(QStringLiteral("vacia.db")));
    v.CrearBase();
    ASSERT_FALSE(v.base().BCambiarPageSize->isHidden());
    crearBase(prog.file(QStringLiteral("vacia.db")), {"CREATE TABLE x(a)"});
    v.tablas().RefrescarTablas();
    ASSERT_FALSE(v.base().BCambiarPageSize->isHidden());
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.tablas().BNuevoView->click();
    EXPECT_TRUE(v.base().BCambiarPageSize->isHidden());
    EXPECT_TRUE(v.base().BCambiarAutoVacuum->isHidden());
}

TEST_F(VistasVentana, DeleteViewAsksDropsAndReloadsAlsoAfterCancel) {
    TFPrincipal &v = abrirConVistas();
    QAction *borrar = item(v.tablas().PopupMenuViews, "DropView1");
    borrar->trigger(); // nothing selected
    EXPECT_TRUE(p.textos().isEmpty());

    elegirVista("my view");
    // A view is made directly in the file before the refusal, so the list after it shows that a
    // reload happened even on a no.
    crearBase(db, {"CREATE VIEW behind AS SELECT 1"});
    p.siConfirmar(false);
    borrar->trigger();
    EXPECT_EQ(p.textos(), QStringList{"Are you sure you want to drop view \"my view\"?"});
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList({"v_t", "my view", "behind"}));

    elegirVista("my view");
    p.siConfirmar(true);
    borrar->trigger();
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList({"v_t", "behind"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")),
              QStringList({"v_t", "behind"}));
}

TEST_F(VistasVentana, ATempViewOfTheSameNameIsNeitherDroppedNorRun) {
    TFPrincipal &v = abrirConVistas();
    // A temporary view named like main's v_t is added on the program's connection.
    v.EjecutarSentencia(QStringLiteral("CREATE TEMP VIEW v_t AS SELECT 'temp' AS de"));
    elegirVista("v_t");
    emit v.tablas().LBViews->itemDoubleClicked(v.tablas().LBViews->currentItem());
    // The run reads main.v_t, which gives columns a and b rather than the temporary view's "de".
    EXPECT_EQ(v.LQuerySQL.fieldNames(), (QStringList{"a", "b"}));
    elegirVista("v_t");
    p.siConfirmar(true);
    item(v.tablas().PopupMenuViews, "DropView1")->trigger();
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList{"my view"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")), QStringList{"my view"});
    v.LQuerySQL.close();
    v.LQuerySQL.setSQL(QStringLiteral("SELECT de FROM temp.v_t"));
    v.LQuerySQL.open();
    // The drop removed only main's v_t; the temporary one still returns its one row.
    EXPECT_EQ(v.LQuerySQL.recordCount(), 1); // the TEMP view is still there
    v.LQuerySQL.close();
}

TEST_F(VistasVentana, AFailedDropIsReportedAndTheListIsNotReloaded) {
    TFPrincipal &v = abrirConVistas();
    // v_t is removed directly in the file, so the program's DROP fails with SQLite's message and
    // the list keeps v_t.
    crearBase(db, {"DROP VIEW v_t"});
    elegirVista("v_t");
    p.siConfirmar(true);
    item(v.tablas().PopupMenuViews, "DropView1")->trigger();
    EXPECT_EQ(p.textos(), QStringList({"Are you sure you want to drop view \"v_t\"?", "no such view: main.v_t"}));
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList({"v_t", "my view"}));
}

TEST_F(VistasVentana, ShowViewSqlNeedsASelectionAndOnlyShows) {
    TFPrincipal &v = abrirConVistas();
    QAction *mostrar = item(v.tablas().PopupMenuViews, "ShowViewStatement1");
    mostrar->trigger();
    // With no view selected, a message asks for one and no dialog opens.
    EXPECT_EQ(p.textos(), QStringList{"Please first select a view"});

    elegirVista("my view");
    p.siDialogo([](QDialog &d) {
        // The stored text is shown as it was written, brackets included.
        EXPECT_EQ(hijo<SqlEditor>(d, "MemoSQL")->text(), QStringLiteral("CREATE VIEW [my view] AS SELECT c FROM t"));
        EXPECT_TRUE(hijo<QPushButton>(d, "BCancel")->isHidden());
        pulsar(d, "BAccept");
    });
    mostrar->trigger();
    EXPECT_TRUE(p.agotado());
}

TEST_F(VistasVentana, DoubleClickRunsTheViewIntoTheResultTab) {
    TFPrincipal &v = abrirConVistas();
    // The handler is called directly with nothing selected and leaves the tab where it was.
    v.tablas().LBViewsDblClick(); // nothing selected: nothing happens
    EXPECT_NE(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution);

    for (const char *nombre : {"v_t", "my view"}) {
        // The tab is reset before each round, so each double click has to switch it again.
        v.PageControl1->setCurrentWidget(v.base().TabSheetDataBase);
        elegirVista(nombre);
        emit v.tablas().LBViews->itemDoubleClicked(v.tablas().LBViews->currentItem());
        EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution) << nombre;
        // Both views select from t's two rows.
        EXPECT_EQ(v.LQuerySQL.recordCount(), 2) << nombre;
        EXPECT_FALSE(v.sql().DBGSQL->isHidden()) << nombre;
    }
    // A name that needs quoting is double-quoted after main.; a plain one such as v_o in the next
    // test stays bare.
    EXPECT_EQ(v.sql().MemoLastSQLQuery->toPlainText(), QStringLiteral("SELECT * FROM main.\"my view\""));
    EXPECT_EQ(v.LQuerySQL.fieldNames(), QStringList{"c"});
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_TRUE(v.sql().historial().isEmpty()); // not the SQL panel's run: no history entry
    // The busy cursor is no longer set once the run ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(VistasVentana, AFailingViewStillSwitchesTheTabAndFillsTheMemo) {
    TFPrincipal &v = abrir();
    // The view reads from otra, which is then dropped, so running the view fails.
    crearBase(db, {"CREATE VIEW v_o AS SELECT x FROM otra", "DROP TABLE otra"});
    v.tablas().RefrescarViews();
    elegirVista("v_o");
    emit v.tablas().LBViews->itemDoubleClicked(v.tablas().LBViews->currentItem());
    ASSERT_EQ(p.textos().size(), 1);
    // SQLite's failure comes as one message starting with "SQL Error." and a CR. The grid stays
    // hidden, yet the tab and the memo are still updated.
    EXPECT_TRUE(p.textos().at(0).startsWith(QStringLiteral("SQL Error.\r"))) << p.textos().at(0).toStdString();
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution);
    EXPECT_EQ(v.sql().MemoLastSQLQuery->toPlainText(), QStringLiteral("SELECT * FROM main.v_o"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The whole round through the window for a name SQLite cannot read bare: made in the
// dialog, listed, run by a double click and dropped, each touching exactly that view.
TEST_F(VistasVentana, AViewNamedWithABlankIsCreatedRunAndDropped) {
    TFPrincipal &v = abrir();
    p.siDialogo([](QDialog &d) {
        // The dialog trims the blanks at either end, so the view is named "sales 2024".
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral(" sales 2024 "));
        hijo<SqlEditor>(d, "MemoSQL")->setText(QStringLiteral("SELECT a, c FROM t"));
        pulsar(d, "Button2");
    });
    v.tablas().BNuevoView->click();
    EXPECT_EQ(textos(v.tablas().LBViews), QStringList{"sales 2024"});

    elegirVista("sales 2024");
    emit v.tablas().LBViews->itemDoubleClicked(v.tablas().LBViews->currentItem());
    EXPECT_EQ(v.sql().MemoLastSQLQuery->toPlainText(), QStringLiteral("SELECT * FROM main.\"sales 2024\""));
    EXPECT_EQ(v.LQuerySQL.fieldNames(), QStringList({"a", "c"}));
    EXPECT_EQ(v.LQuerySQL.recordCount(), 2);

    p.siConfirmar(true);
    item(v.tablas().PopupMenuViews, "DropView1")->trigger();
    EXPECT_TRUE(v.tablas().LBViews->count() == 0);
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")).isEmpty());
    // One record is the dialog's title and one is the drop confirmation; the double-click run
    // added none.
    EXPECT_EQ(p.textos(), QStringList({"New View", "Are you sure you want to drop view \"sales 2024\"?"}));
}
