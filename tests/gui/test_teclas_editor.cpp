// The SQL editors inside dialogs (New View, New Trigger, the SQL Statement dialog in its
// review and show-only uses) leave no keyboard user stuck: Esc closes the dialog unless
// the editor has a list of its own open, Ctrl+Tab and Ctrl+Shift+Tab move the focus out,
// Ctrl+Return accepts, and the buttons answer to their mnemonics.
#include "gui/VentanaFixture.h"

#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevoTrigger.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/SqlEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Fixture for the key tests: each test gets a temporary database holding table t, a connection
// opened on it, and a query q that the New View and New Trigger dialogs run their statements
// through.
class TeclasEditor : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("k.db"));
        // The table is created before connecting, so the view and trigger the dialogs create over
        // t have a table to refer to.
        crearBase(path, {"CREATE TABLE t(a, b)"});
        conn.setDatabase(path);
        conn.connect();
    }
    // Each dialog with an SQL editor, ready to accept when asked to.
    struct Dialogo {
        const char *nombre;
        std::unique_ptr<QDialog> d;
        SqlEditor *editor;
        // Checks what accepting should have done: a view or trigger row in sqlite_master, or the
        // memo's Aceptado flag and edited SQL.
        std::function<void()> comprobarAceptado; // after Ctrl+Return
    };
    // Builds fresh dialogs on every call, so no test inherits a dialog another test closed. The
    // order is New View, New Trigger, review memo, show-only memo, and
    // TheButtonsAnswerToTheirMnemonics relies on it through ds[0] and ds[2].
    std::vector<Dialogo> dialogos() {
        std::vector<Dialogo> out;
        {
            auto v = std::make_unique<TFNuevoView>(q);
            v->EditNombre->setText(QStringLiteral("v1"));
            v->MemoSQL->setText(QStringLiteral("SELECT a FROM t"));
            SqlEditor *e = v->MemoSQL;
            out.push_back({"New View", std::move(v), e, [this] {
                               EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")),
                                         QStringList{"v1"});
                           }});
        }
        {
            auto t = std::make_unique<TFNuevoTrigger>(q);
            t->Tabla = QStringLiteral("t");
            t->EditNombre->setText(QStringLiteral("tr1"));
            t->CBBeforeAfter->setCurrentText(QStringLiteral("AFTER"));
            t->CBEvento->setCurrentText(QStringLiteral("INSERT"));
            t->MemoSQL->setText(QStringLiteral("BEGIN\nSELECT 1;\nEND"));
            SqlEditor *e = t->MemoSQL;
            out.push_back({"New Trigger", std::move(t), e, [this] {
                               EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")),
                                         QStringList{"tr1"});
                           }});
        }
        // false comes first, so the review memo lands at index 2 and the show-only one at index 3.
        for (bool soloMostrar : {false, true}) {
            auto m = std::make_unique<TFMemoSQL>();
            m->SQL = QStringLiteral("SELECT 1");
            if (soloMostrar)
                m->SoloMostrar();
            // The raw pointer is taken before m is moved into the vector. Moving a unique_ptr
            // leaves the object where it is, so the lambda's pointer stays valid while the Dialogo
            // lives.
            TFMemoSQL *memo = m.get();
            SqlEditor *e = m->MemoSQL;
            out.push_back({soloMostrar ? "SQL Statement, show only" : "SQL Statement, review", std::move(m), e, [memo] {
                               EXPECT_TRUE(memo->Aceptado);
                               // CtrlReturnAccepts appends " -- edited" before pressing
                               // Ctrl+Return, so even the show-only memo is expected to hand back
                               // the edited text.
                               EXPECT_EQ(memo->SQL, QStringLiteral("SELECT 1 -- edited"));
                           }});
        }
        return out;
    }
    // Shows the dialog with the focus in its editor (the text loaded as on a real show).
    static void mostrar(Dialogo &c) {
        c.d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.d.get()));
        // Activating the dialog explicitly lets setFocus take effect; processEvents delivers the
        // focus change before it is checked.
        QApplication::setActiveWindow(c.d.get());
        c.editor->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.editor);
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // Members are built in declaration order, so q is constructed over an already built conn and
    // destroyed before it.
    SqliteQuery q{conn};
    ScriptedPrompts p;
    PromptsScope scope{&p};
};

} // namespace

TEST_F(TeclasEditor, EscClosesTheDialogUnlessTheEditorHasAListOpen) {
    // The vector returned by dialogos() lives until the loop ends, and each dialog is destroyed
    // with it.
    for (Dialogo &c : dialogos()) {
        SCOPED_TRACE(c.nombre);
        mostrar(c);
        // The first Esc must be taken by the editor's own list and only close it; the second
        // reaches the dialog, which rejects.
        c.editor->showUserList(1, {QStringLiteral("alpha"), QStringLiteral("beta")});
        ASSERT_TRUE(c.editor->isListActive());
        QTest::keyClick(c.editor, Qt::Key_Escape);
        EXPECT_FALSE(c.editor->isListActive());
        EXPECT_TRUE(c.d->isVisible());
        QTest::keyClick(c.editor, Qt::Key_Escape);
        EXPECT_FALSE(c.d->isVisible());
        EXPECT_EQ(c.d->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(TeclasEditor, CtrlTabMovesTheFocusOutAndTabStillIndents) {
    for (Dialogo &c : dialogos()) {
        SCOPED_TRACE(c.nombre);
        mostrar(c);
        const QString antes = c.editor->text();
        // Plain Tab must stay in the editor and indent, while Ctrl+Tab leaves it.
        QTest::keyClick(c.editor, Qt::Key_Tab);
        EXPECT_NE(c.editor->text(), antes); // indented
        EXPECT_EQ(QApplication::focusWidget(), c.editor);
        QTest::keyClick(c.editor, Qt::Key_Tab, Qt::ControlModifier);
        QWidget *siguiente = QApplication::focusWidget();
        EXPECT_NE(siguiente, c.editor);
        EXPECT_TRUE(c.d->isAncestorOf(siguiente));
        // The focus goes back into the editor so both moves start from it. anterior differing from
        // siguiente shows the two keys go opposite ways.
        c.editor->setFocus();
        // Qt reports Shift+Tab as Key_Backtab with Shift held.
        QTest::keyClick(c.editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget *anterior = QApplication::focusWidget();
        EXPECT_NE(anterior, c.editor);
        EXPECT_NE(anterior, siguiente);
        EXPECT_TRUE(c.d->isAncestorOf(anterior));
        EXPECT_TRUE(c.d->isVisible());
        c.d->hide();
    }
}

TEST_F(TeclasEditor, CtrlReturnAccepts) {
    for (Dialogo &c : dialogos()) {
        SCOPED_TRACE(c.nombre);
        mostrar(c);
        // The caret is moved to the end so the typed comment is appended. "SELECT 1" becomes
        // "SELECT 1 -- edited", and the view and trigger texts stay valid SQL.
        c.editor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        QTest::keyClicks(c.editor, QStringLiteral(" -- edited"));
        QTest::keyClick(c.editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(c.d->isVisible());
        EXPECT_EQ(c.d->result(), QDialog::Accepted);
        c.comprobarAceptado();
    }
    EXPECT_TRUE(p.textos().isEmpty()) << p.textos().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TeclasEditor, TheButtonsAnswerToTheirMnemonics) {
    std::vector<Dialogo> ds = dialogos();
    // Alt+C cancels the New View; Alt+A accepts the SQL Statement review. A mnemonic
    // presses its button the way a click does, after a short press.
    mostrar(ds[0]);
    QTest::keyClick(ds[0].editor, Qt::Key_C, Qt::AltModifier);
    // The mnemonic's click arrives after a delay, so the test polls with qWaitFor instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ds[0].d->isVisible(); }));
    EXPECT_EQ(ds[0].d->result(), QDialog::Rejected);
    mostrar(ds[2]);
    QTest::keyClick(ds[2].editor, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ds[2].d->isVisible(); }));
    // The cast holds because index 2 is always the review TFMemoSQL.
    EXPECT_TRUE(static_cast<TFMemoSQL *>(ds[2].d.get())->Aceptado);
}
