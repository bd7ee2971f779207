// The table data grid pieces offscreen on a plain QTableView: what the model shows per
// column kind, the in-place editors, the grid's keys and row moves, and the navigator.
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/DBNavigator.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataDelegate.h"
#include "widgets/TableDataModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// Runs pending events, deleting the editors a view has closed.
void vaciar() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class TableDataGrid : public ::testing::Test {
protected:
    // Steps run in a fixed order. The database file is built first, then the connection and the
    // table are opened, and only then are the navigator and the controller attached to the open
    // data set. The grid takes the focus so that key clicks reach it, and so that moving the focus
    // to `other` counts as leaving the grid.
    void abrir(std::initializer_list<const char *> statements, const char *table = "t") {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.connect();
        td.setTableName(QString::fromUtf8(table));
        td.open();
        // The layout puts the three widgets already parented to `window` on screen, so the view
        // has real cell geometry for mouse clicks and `visualRect`.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(nav);
        layout->addWidget(view);
        layout->addWidget(other);
        nav->setDataSet(&td);
        controller = new TableDataController(view, &model);
        window.resize(700, 300);
        window.show();
        view->setFocus();
        // Showing the window and setting the focus post events. Flushing them here means every
        // test starts with the grid visible and focused.
        vaciar();
    }
    QModelIndex idx(int row, int column) { return model.index(row, column); }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    // Editors are found by their object name `EditorCelda`. Only a visible one counts, because an
    // editor the view has just closed can linger as a hidden child until its deferred delete runs.
    QWidget *editorAbierto() {
        for (QWidget *w : view->findChildren<QWidget *>(QStringLiteral("EditorCelda")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Each key goes to the view itself and is followed by a flush, so the state that follows a row
    // move or a deleted editor is settled before the test asserts.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(view, k, m);
        vaciar();
    }
    QToolButton *boton(DBNavigator::Boton b) { return nav->boton(b); }

    // `scope` is declared after `prompts`, so it is handed an object that already exists.
    // Questions and messages raised during the test go to these scripted answers instead of real
    // dialogs.
    ScriptedPrompts prompts;
    PromptsScope scope{&prompts};
    TempDir tmp;
    QString path;
    // Members are built top to bottom: `td` needs `conn` and `model` needs `td`. They are
    // destroyed in reverse, so `window` and its child widgets go before the model, the data set
    // and the connection they point at.
    SqliteConnection conn;
    TableData td{conn};
    TableDataModel model{td};
    QWidget window;
    DBNavigator *nav = new DBNavigator(&window);
    QTableView *view = new QTableView(&window);
    QLineEdit *other = new QLineEdit(&window);
    // Stays null until `abrir` runs, because the controller needs the view and a model that
    // already has an open table.
    TableDataController *controller = nullptr;
};

} // namespace

TEST_F(TableDataGrid, CellsShowTheirKind) {
    // The first row puts 'hello world' (11 characters) into a VARCHAR(5) column. The second row
    // puts 'abc' into INTEGER and 'soon' into DATE. Values that do not fit the declared type are
    // shown exactly as stored.
    abrir({"CREATE TABLE t(s VARCHAR(5), n INTEGER, f FLOAT, b BOOLEAN, d DATE, dt DATETIME, tm TIME, "
           "x BLOB, g GRAPHIC, m TEXT)",
           "INSERT INTO t VALUES('hello world', 42, 2.5, 'True', '2024-03-05', '2024-03-05 10:20:30.000', "
           "'10:20:30', x'0102', x'ff', 'line1')",
           "INSERT INTO t VALUES(NULL, 'abc', NULL, 0, 'soon', NULL, NULL, NULL, NULL, NULL)"});
    ASSERT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("f"));
    // BOOLEAN shows no text because its state is carried by the check role. BLOB and GRAPHIC show
    // no text, only a decoration. The DATETIME value '...10:20:30.000' is shown without its
    // milliseconds.
    const QStringList shown0 = {"hello world", "42", "2.5", "", "2024-03-05", "2024-03-05 10:20:30", "10:20:30", "", "", "line1"};
    const QStringList shown1 = {"", "abc", "", "", "soon", "", "", "", "", ""};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(model.data(idx(0, c)).toString(), shown0[c]) << c;
        EXPECT_EQ(model.data(idx(1, c)).toString(), shown1[c]) << c;
    }
    // The text 'True' reads as checked and the integer 0 as unchecked.
    EXPECT_EQ(model.data(idx(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(idx(1, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Both byte cells of row 0 carry an icon. The NULL blob in row 1 has none.
    EXPECT_FALSE(model.data(idx(0, 7), Qt::DecorationRole).isNull());
    EXPECT_FALSE(model.data(idx(0, 8), Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.data(idx(1, 7), Qt::DecorationRole).isNull()); // NULL is an empty cell

    EXPECT_TRUE(model.flags(idx(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(idx(0, 7)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(idx(0, 8)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(idx(0, 3)) & Qt::ItemIsUserCheckable);
    // The vertical header marks only the current row, with U+25BA. Every other row has an empty
    // header.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25BA"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QString());

    // BLOB cells take no editor and no typing.
    view->setCurrentIndex(idx(0, 7));
    // With no editor opened and `setData` refused, the data set must still be Browsing. A refused
    // change does not start an edit.
    view->edit(idx(0, 7));
    EXPECT_EQ(editorAbierto(), nullptr);
    EXPECT_FALSE(model.setData(idx(0, 7), QStringLiteral("text")));
    EXPECT_EQ(td.state(), TableData::State::Browsing);
}

TEST_F(TableDataGrid, TypedTextThatDoesNotFitIsRefusedAndTheCellStaysInEditing) {
    abrir({"CREATE TABLE t(name TEXT, qty INTEGER)", "INSERT INTO t VALUES('a', 1), ('b', 2)"});
    view->setCurrentIndex(idx(0, 1));
    // Opening an editor alone moves the data set into Editing, before any text is committed.
    view->edit(idx(0, 1));
    auto *editor = qobject_cast<QLineEdit *>(editorAbierto());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(td.state(), TableData::State::Editing);
    // `setText` skips the editor's keystroke filter, so text that could not be typed reaches the
    // commit check.
    editor->setText(QStringLiteral("12-4"));
    // The refused commit raises one message, reopens the editor with the same text on the same
    // cell, and leaves the stored integer at 1.
    QTest::keyClick(editor, Qt::Key_Return);
    vaciar();
    EXPECT_EQ(prompts.mensajes(), QStringList{"'12-4' is not a valid integer value for column \"qty\"."});
    editor = qobject_cast<QLineEdit *>(editorAbierto());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("12-4"));
    EXPECT_EQ(view->currentIndex(), idx(0, 1));
    EXPECT_EQ(td.cellAt(0, 1).integer, 1);

    // A valid value reaches the model on Return but is written to the file only when the row is
    // left, as the Down key below shows.
    editor->setText(QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    vaciar();
    EXPECT_EQ(model.data(idx(0, 1)).toString(), QStringLiteral("12"));
    tecla(Qt::Key_Down); // moving on posts the changed row
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    EXPECT_EQ(td.currentRow(), 1);
    // Only the first row changed: the row for qty 2 is untouched.
    EXPECT_EQ(db("SELECT qty FROM t ORDER BY rowid"), (QStringList{"12", "2"}));

    // Clicking another row with refused text in the editor keeps the grid on the cell.
    prompts.limpiar();
    view->edit(idx(1, 1));
    editor = qobject_cast<QLineEdit *>(editorAbierto());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("1-2")); // digits and signs only can be typed
    // Clicking another row makes the grid commit the editor first. The refusal shows a message,
    // and the current row stays 1 and the current cell stays (1,1).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(idx(0, 0)).center());
    vaciar();
    EXPECT_EQ(prompts.mensajes(), QStringList{"'1-2' is not a valid integer value for column \"qty\"."});
    EXPECT_EQ(td.currentRow(), 1);
    EXPECT_EQ(view->currentIndex(), idx(1, 1));
    editor = qobject_cast<QLineEdit *>(editorAbierto());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1-2"));
}

TEST_F(TableDataGrid, EditorsPerKindKeepLongValuesWhole) {
    const QString fifty = QString(50, QLatin1Char('y'));
    abrir({"CREATE TABLE t(s VARCHAR(10), m TEXT, d DATETIME)"});
    // The rows are inserted through a second connection to the same file, so the table is closed
    // and opened again to read them.
    crearBase(path, QStringList{QStringLiteral("INSERT INTO t VALUES('short', 'one', NULL), ('%1', 'two', NULL)").arg(fifty)});
    td.close();
    td.open();

    struct Case { int row; int maxLength; };
    // The editor's maximum length is the declared VARCHAR(10) for the 5-character value. For the
    // stored 50-character value it grows to 50, so opening the editor cannot cut the value down.
    for (const Case c : {Case{0, 10}, Case{1, 50}}) {
        view->setCurrentIndex(idx(c.row, 0));
        view->edit(idx(c.row, 0));
        auto *e = qobject_cast<QLineEdit *>(editorAbierto());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->maxLength(), c.maxLength);
        EXPECT_EQ(e->text(), model.data(idx(c.row, 0)).toString());
        tecla(Qt::Key_Escape); // closes the editor
        tecla(Qt::Key_Escape); // cancels the row
        EXPECT_EQ(td.state(), TableData::State::Browsing);
    }
    // Lengths 5 and 50 show that the two Escapes wrote nothing.
    EXPECT_EQ(db("SELECT length(s) FROM t ORDER BY rowid"), (QStringList{"5", "50"}));

    // Long text: a multi-line editor over the cell.
    view->setCurrentIndex(idx(0, 1));
    view->edit(idx(0, 1));
    auto *memo = qobject_cast<QPlainTextEdit *>(editorAbierto());
    ASSERT_NE(memo, nullptr);
    // The TEXT column gets a multi-line editor that covers exactly the cell's rectangle.
    EXPECT_EQ(memo->geometry(), view->visualRect(idx(0, 1)));
    memo->setPlainText(QStringLiteral("first\nsecond"));
    // Tab leaves the multi-line editor and commits its text to the row, including the newline.
    QTest::keyClick(memo, Qt::Key_Tab);
    vaciar();

    // A date-time editor on a NULL cell that is left unchanged writes nothing.
    view->setCurrentIndex(idx(0, 2));
    view->edit(idx(0, 2));
    ASSERT_NE(qobject_cast<QDateTimeEdit *>(editorAbierto()), nullptr);
    // Return on an unchanged date-time editor over a NULL cell must not store the editor's default
    // date.
    QTest::keyClick(editorAbierto(), Qt::Key_Return);
    vaciar();
    td.post();
    // `typeof(d)` returning null shows the untouched date-time cell stayed NULL, while `m` got
    // both lines.
    EXPECT_EQ(db("SELECT m, typeof(d) FROM t ORDER BY rowid LIMIT 1"), QStringList{"first\nsecond|null"});
}

TEST_F(TableDataGrid, CheckBoxesToggleOnAClick) {
    abrir({"CREATE TABLE t(name TEXT, ok BOOLEAN)", "INSERT INTO t VALUES('a', 'False'), ('b', 'True')"});
    const QRect r = view->visualRect(idx(0, 1));
    // One click on the check box toggles 'False' to checked and puts the row into Editing. No
    // editor is opened.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    vaciar();
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(model.data(idx(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Clicking another row posts the toggled row, which is stored as the text 'True'.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(idx(1, 0)).center());
    vaciar();
    EXPECT_EQ(td.currentRow(), 1);
    EXPECT_EQ(db("SELECT ok FROM t ORDER BY rowid"), (QStringList{"True", "True"}));
}

TEST_F(TableDataGrid, InsertDownEscapeAndUntouchedNewRows) {
    abrir({"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES('a'), ('b')"});
    // Insert adds a new row at the current position, row 0, with '*' in its header. The two stored
    // rows shift down, giving 3 rows.
    tecla(Qt::Key_Insert);
    EXPECT_EQ(td.state(), TableData::State::Inserting);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    tecla(Qt::Key_Down); // an untouched new row disappears when the grid moves on
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    EXPECT_EQ(view->currentIndex().row(), td.currentRow());
    EXPECT_EQ(model.data(view->currentIndex()).toString(), QStringLiteral("a"));

    tecla(Qt::Key_Down); // to "b", the last row
    // Down on the last row appends a new row at index 2 instead of doing nothing.
    tecla(Qt::Key_Down); // past the last row: a new row is appended
    EXPECT_EQ(td.state(), TableData::State::Inserting);
    EXPECT_EQ(view->currentIndex().row(), 2);
    tecla(Qt::Key_Down); // on an untouched new row Down does nothing
    EXPECT_EQ(model.rowCount(), 3);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(model.rowCount(), 2);
    // Escape removes the appended row, and the current index goes back to 'b' at row 1.
    EXPECT_EQ(view->currentIndex().row(), 1);

    tecla(Qt::Key_Down);
    // Only a new row that has been changed is posted when the grid moves. 'c' becomes the third
    // stored row and the cursor goes back up to row 1.
    ASSERT_TRUE(model.setData(view->currentIndex(), QStringLiteral("c")));
    tecla(Qt::Key_Up); // a changed new row is posted
    EXPECT_EQ(db("SELECT v FROM t ORDER BY rowid"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(view->currentIndex().row(), 1);

    // Leaving the grid drops an untouched new row.
    tecla(Qt::Key_Insert);
    EXPECT_EQ(model.rowCount(), 4);
    other->setFocus();
    vaciar();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(td.state(), TableData::State::Browsing);
}

TEST_F(TableDataGrid, GridErrorsAreShownAndTheRowKeepsItsState) {
    // The CHECK refuses values of 10 or more. The trigger aborts any delete of the row where n = 2
    // with the message 'keep two'.
    abrir({"CREATE TABLE t(n INTEGER CHECK (n < 10))", "INSERT INTO t VALUES(1), (2)",
           "CREATE TRIGGER nd BEFORE DELETE ON t WHEN old.n = 2 BEGIN SELECT RAISE(ABORT, 'keep two'); END"});
    view->setCurrentIndex(idx(0, 0));
    ASSERT_TRUE(model.setData(idx(0, 0), QStringLiteral("50")));
    // Moving the current index tries to post the edited row. The refusal keeps the grid on row 0,
    // in Editing, with 50 still shown.
    view->setCurrentIndex(idx(1, 0));
    vaciar();
    EXPECT_EQ(prompts.mensajes(), QStringList{"CHECK constraint failed: n < 10"});
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(model.data(idx(0, 0)).toString(), QStringLiteral("50"));
    // Escape cancels the edit, so the cell reads back the stored 1.
    tecla(Qt::Key_Escape);
    EXPECT_EQ(model.data(idx(0, 0)).toString(), QStringLiteral("1"));

    // Ctrl+Delete asks; Cancel keeps the row, OK deletes it, a refusal is shown.
    prompts.limpiar();
    prompts.siOkCancelar(false);
    // The same question is asked each time. The first answer, Cancel, keeps 2 rows. The second,
    // OK, deletes the current row (n = 1). The third, OK on n = 2, is refused by the trigger and
    // its message is shown.
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(model.rowCount(), 2);
    prompts.siOkCancelar(true);
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(model.rowCount(), 1);
    prompts.siOkCancelar(true);
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.textos(), (QStringList{"Delete record?", "Delete record?", "Delete record?", "keep two"}));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(db("SELECT n FROM t"), QStringList{"2"});
}

TEST_F(TableDataGrid, NavigatorButtonsFollowTheState) {
    abrir({"CREATE TABLE t(n INTEGER CHECK (n < 10))", "INSERT INTO t VALUES(1), (2), (3)"});
    const char *tooltips[] = {"First record", "Prev record", "Next record", "Last record", "Insert record",
                              "Delete record", "Edit record", "Save changes", "Cancel changes", "Refresh data"};
    for (int b = 0; b < DBNavigator::NumBotones; ++b) {
        // Each button can also be found by the object name `nombreBoton` gives it, so code and
        // tests that look it up by name get the same widget.
        ASSERT_EQ(nav->findChild<QToolButton *>(DBNavigator::nombreBoton(DBNavigator::Boton(b))), boton(DBNavigator::Boton(b)));
        EXPECT_EQ(boton(DBNavigator::Boton(b))->toolTip(), QString::fromLatin1(tooltips[b]));
    }
    // One character per button in enum order, '1' when enabled. On the first row while browsing,
    // "0011111001" disables First and Prior, and also Post and Cancel, since nothing is being
    // changed.
    auto habilitados = [&] {
        QString s;
        for (int b = 0; b < DBNavigator::NumBotones; ++b)
            s += boton(DBNavigator::Boton(b))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    //                     F P N L I D E P C R
    EXPECT_EQ(habilitados(), QStringLiteral("0011111001"));
    // On the last row, Next and Last turn off and First and Prior turn on.
    boton(DBNavigator::Last)->click();
    EXPECT_EQ(habilitados(), QStringLiteral("1100111001"));
    EXPECT_EQ(view->currentIndex().row(), 2); // the grid follows the navigator
    // Edit turns off Insert and Edit and turns on Post and Cancel. The header of the edited row
    // shows "I", while an inserted row shows "*".
    boton(DBNavigator::Edit)->click();
    EXPECT_EQ(habilitados(), QStringLiteral("1100010111"));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("I"));

    // A failing post from the navigator shows SQLite's message and keeps the row editing.
    td.setFieldText(0, QStringLiteral("99"));
    boton(DBNavigator::Post)->click();
    boton(DBNavigator::First)->click();
    EXPECT_EQ(prompts.mensajes(), (QStringList{"CHECK constraint failed: n < 10", "CHECK constraint failed: n < 10"}));
    EXPECT_EQ(td.state(), TableData::State::Editing);
    EXPECT_EQ(td.currentRow(), 2);
    boton(DBNavigator::Cancel)->click();
    prompts.limpiar();

    prompts.siOkCancelar(false);
    // The navigator asks "Delete a record?", worded differently from the grid's Ctrl+Delete
    // question. Cancel keeps 3 records, and OK deletes the current row, n = 3.
    boton(DBNavigator::Delete)->click();
    EXPECT_EQ(td.recordCount(), 3);
    prompts.siOkCancelar(true);
    boton(DBNavigator::Delete)->click();
    EXPECT_EQ(prompts.textos(), (QStringList{"Delete a record?", "Delete a record?"}));
    EXPECT_EQ(db("SELECT n FROM t ORDER BY rowid"), (QStringList{"1", "2"}));

    boton(DBNavigator::Insert)->click();
    // While inserting, all four move buttons are enabled, and Delete, Post, Cancel and Refresh
    // too.
    EXPECT_EQ(habilitados(), QStringLiteral("1111010111"));
    // The posted row gets n = NULL, which `db` renders as "<null>". The reread then counts 3
    // records.
    boton(DBNavigator::Refresh)->click(); // posts the new row (the column's default), rereads
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    EXPECT_EQ(db("SELECT n FROM t ORDER BY rowid"), (QStringList{"1", "2", "<null>"}));
    EXPECT_EQ(td.recordCount(), 3);

    // A closed data set disables every button and leaves the model with no rows and no columns.
    td.close();
    EXPECT_EQ(habilitados(), QStringLiteral("0000000000"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(TableDataGrid, ReadOnlyTablesCannotBeChangedFromTheGrid) {
    // A WITHOUT ROWID table has no rowid to address rows by, so the data set opens read-only.
    abrir({"CREATE TABLE w(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID", "INSERT INTO w VALUES('x', 1)"}, "w");
    EXPECT_TRUE(td.readOnly());
    EXPECT_FALSE(model.flags(idx(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(idx(0, 1), QStringLiteral("5")));
    // Insert, Down past the only row and Ctrl+Delete all do nothing here. The state stays
    // Browsing, the row count stays 1 and no prompt is raised.
    tecla(Qt::Key_Insert);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Delete, Qt::ControlModifier); // no question either
    EXPECT_EQ(td.state(), TableData::State::Browsing);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(boton(DBNavigator::Insert)->isEnabled());
    EXPECT_FALSE(boton(DBNavigator::Edit)->isEnabled());
    EXPECT_FALSE(boton(DBNavigator::Delete)->isEnabled());
    EXPECT_TRUE(prompts.textos().isEmpty());
}
