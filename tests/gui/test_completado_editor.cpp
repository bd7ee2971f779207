// Completion as the user meets it in the SQL panel and the New View / New Trigger
// editors: the list opens by itself and on Ctrl+Space, Enter takes an item, Esc only
// closes the list, the "AutoComplete" setting, names of a table made in the panel, and no
// statement run while typing.
#include "gui/VentanaFixture.h"

#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"
#include "common/Configuracion.h"
#include "data/SqliteQuery.h"
#include "widgets/Comandos.h"
#include "widgets/SqlEditor.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

int contar(unsigned, void *ctx, void *, void *) {
    ++*static_cast<int *>(ctx);
    return 0;
}

class CompletadoEditorTest : public VentanaTest {
protected:
    TFPrincipal &abrirBase() {
        db = base(QStringLiteral("c.db"),
                  {"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, \"e mail\" TEXT)",
                   "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), total)"});
        return iniciar({db});
    }
    SqlEditor *editor() { return w->sql().MemoSQL; }
    // Types as the user does, then lets the editor finish the keys.
    static void teclear(SqlEditor *e, const QString &texto) {
        e->setFocus();
        QTest::keyClicks(e, texto);
        QApplication::processEvents();
    }
    static void tecla(SqlEditor *e, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(e, k, m);
        QApplication::processEvents();
    }
    QString db;
};

TEST_F(CompletadoEditorTest, ElPanelCompletaAliasSinSentenciasPorTecla) {
    TFPrincipal &v = abrirBase();
    v.show();
    SqlEditor *e = editor();
    int sentencias = 0;
    sqlite3_trace_v2(v.LConn.handle(), SQLITE_TRACE_STMT, &contar, &sentencias);

    teclear(e, QStringLiteral("SELECT * FROM orders o JOIN customers c ON "));
    ASSERT_TRUE(e->isListActive());
    EXPECT_EQ(e->itemsCompletado().value(0), QStringLiteral("o.customer_id = c.id"));
    tecla(e, Qt::Key_Return);
    EXPECT_FALSE(e->isListActive());
    EXPECT_EQ(e->text(), QStringLiteral("SELECT * FROM orders o JOIN customers c ON o.customer_id = c.id"));

    teclear(e, QStringLiteral(" WHERE c."));
    ASSERT_TRUE(e->isListActive());
    EXPECT_EQ(e->itemsCompletado().mid(0, 4), (QStringList{"id", "name", "\"e mail\"", "rowid"}));
    // Typing narrows the list; a name that needs quotes goes in quoted; Tab takes it too.
    teclear(e, QStringLiteral("e"));
    EXPECT_EQ(e->itemsCompletado(), QStringList{"\"e mail\""});
    tecla(e, Qt::Key_Tab);
    EXPECT_TRUE(e->text().endsWith(QStringLiteral("WHERE c.\"e mail\"")));
    // One character of a word waits, the second opens the list; a blank closes it.
    teclear(e, QStringLiteral(" AND t"));
    EXPECT_FALSE(e->isListActive());
    teclear(e, QStringLiteral("o"));
    ASSERT_TRUE(e->isListActive());
    EXPECT_EQ(e->itemsCompletado().value(0), QStringLiteral("total"));
    tecla(e, Qt::Key_Backspace); // back to "t": the list widens again
    EXPECT_TRUE(e->itemsCompletado().contains(QStringLiteral("table"))); // in the case typed
    teclear(e, QStringLiteral("o "));
    EXPECT_FALSE(e->isListActive());
    // Inside a literal nothing opens, not even on Ctrl+Space.
    teclear(e, QStringLiteral("= 'FROM "));
    EXPECT_FALSE(e->isListActive());
    tecla(e, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(e->isListActive());
    EXPECT_EQ(sentencias, 0);
    sqlite3_trace_v2(v.LConn.handle(), 0, nullptr, nullptr);
}

TEST_F(CompletadoEditorTest, EscCierraLaListaSinPararLaLectura) {
    TFPrincipal &v = abrirBase();
    v.show();
    SqlEditor *e = editor();
    e->setText(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 50000000) "
                              "SELECT x FROM n"));
    v.sql().BEjecutarSQL->click();
    ASSERT_TRUE(v.LQuerySQL.fetching());
    e->setFocus();
    e->setCursorPosition(0, 0);
    e->completar(); // what Ctrl+Space does (tested below without a read going on)
    ASSERT_TRUE(e->isListActive());
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->isListActive());
    EXPECT_TRUE(v.LQuerySQL.fetching());
    EXPECT_TRUE(v.sql().BPararSQL->isEnabled());
    // Without a list Esc stops the read, as before.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(v.LQuerySQL.fetching());
}

TEST_F(CompletadoEditorTest, UnaTablaCreadaEnElPanelSeOfreceEnseguida) {
    TFPrincipal &v = abrirBase();
    v.show();
    SqlEditor *e = editor();
    e->setText(QStringLiteral("CREATE TABLE invoices(number, due)"));
    v.sql().BEjecutarSQL->click();
    e->setText(QString());
    teclear(e, QStringLiteral("SELECT * FROM inv"));
    ASSERT_TRUE(e->isListActive());
    EXPECT_EQ(e->itemsCompletado(), QStringList{"invoices"});
    tecla(e, Qt::Key_Return);
    teclear(e, QStringLiteral(" i WHERE i."));
    EXPECT_EQ(e->itemsCompletado().mid(0, 2), (QStringList{"number", "due"}));
}

TEST_F(CompletadoEditorTest, ConAutoCompleteEnCeroSoloCtrlEspacio) {
    abrirBase();
    ASSERT_TRUE(cerrar());
    {
        Configuracion c;
        c.cargar(ini());
        EXPECT_TRUE(c.leerBool(QStringLiteral("Misc"), QStringLiteral("AutoComplete"), false)); // written, on
        c.escribirBool(QStringLiteral("Misc"), QStringLiteral("AutoComplete"), false);
        c.guardar();
    }
    TFPrincipal &v = iniciar({db});
    v.show();
    SqlEditor *e = editor();
    teclear(e, QStringLiteral("SELECT * FROM orders o WHERE o."));
    EXPECT_FALSE(e->isListActive());
    tecla(e, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(e->isListActive());
    EXPECT_EQ(e->itemsCompletado().value(0), QStringLiteral("id"));
    // Once open, the list follows what is typed.
    teclear(e, QStringLiteral("cu"));
    EXPECT_EQ(e->itemsCompletado(), QStringList{"customer_id"});
}

TEST_F(CompletadoEditorTest, EditoresDeVistaYTrigger) {
    TFPrincipal &v = abrirBase();
    v.show();
    QStringList vista, trigger;
    p.siDialogo([&](QDialog &d) {
        auto *e = d.findChild<SqlEditor *>(QStringLiteral("MemoSQL"));
        ASSERT_NE(e, nullptr);
        teclear(e, QStringLiteral("SELECT o.id FROM orders o JOIN cu"));
        vista = e->itemsCompletado();
    });
    ejecutarComando([&] { v.tablas().BNuevoViewClick(); });
    EXPECT_EQ(vista, QStringList{"customers"});

    const auto items = v.tablas().LBTablas->findItems(QStringLiteral("orders"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    {
        QSignalBlocker quiet(v.tablas().LBTablas);
        v.tablas().LBTablas->setCurrentItem(items.first());
    }
    ejecutarComando([&] { v.tablas().LBTablasClick(); });
    p.siDialogo([&](QDialog &d) {
        auto *e = d.findChild<SqlEditor *>(QStringLiteral("MemoSQL"));
        ASSERT_NE(e, nullptr);
        teclear(e, QStringLiteral("UPDATE customers SET name = NEW."));
        trigger = e->itemsCompletado();
    });
    ejecutarComando([&] { v.estructura().BNuevoTriggerClick(); });
    EXPECT_EQ(trigger.mid(0, 3), (QStringList{"id", "customer_id", "total"}));
}

} // namespace
