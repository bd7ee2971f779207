// Indexes, triggers and views: their dialogs driven through their controls, and the
// main window's commands that open them, drop objects and show or run what is stored.
#include "gui/VentanaFixture.h"

#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFNuevoIndice.h"
#include "widgets/Comandos.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QStringList textos(const QListWidget *l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

QStringList captions(const ReportList *l) {
    QStringList out;
    for (int i = 0; i < l->filas(); ++i) out << l->fila(i).caption;
    return out;
}

// Every control a user can act on carries a name assistive tools can read.
void nombresAccesibles(QWidget &w) {
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c) &&
            !qobject_cast<QAbstractItemView *>(c))
            continue;
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
            continue; // Qt's own inner parts
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
}

// A database with a table t(a, b, c) holding rows, and a connection to it.
class DialogoObjetos : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("o.db"));
        crearBase(path, {"CREATE TABLE t(a, b, c)", "INSERT INTO t VALUES (1, 1, 1), (2, 1, 2)"});
        conn.setDatabase(path);
        conn.connect();
    }
    QStringList objetos() {
        return filas(path, QStringLiteral("SELECT type || ':' || name FROM sqlite_master WHERE name <> 't'"));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    SqliteQuery q{conn};
    ScriptedPrompts p;
    PromptsScope scope{&p};
};

class NuevoIndice : public DialogoObjetos {
protected:
    // The dialog as it opens on t, with the index columns moved over in this order.
    std::unique_ptr<TFNuevoIndice> abrir(QStringList indice = {}) {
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

TEST_F(NuevoIndice, OpensWithTheTablesColumnsAndNothingChosen) {
    auto d = abrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New Index"));
    EXPECT_TRUE(d->EditNombreIndice->text().isEmpty());
    EXPECT_FALSE(d->CBUnique->isChecked());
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
    EXPECT_TRUE(d->BQuitar->toolTip().isEmpty());
    EXPECT_EQ(d->BQuitar->accessibleName(), QStringLiteral("Extract Column from Index"));
    for (QPushButton *b : {d->BAgregar, d->BQuitar, d->BSube, d->BBaja, d->BCrear, d->BCerrar})
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    nombresAccesibles(*d);
}

TEST_F(NuevoIndice, ArrowsFollowWhatTheListsHoldNotTheSelection) {
    auto d = abrir();
    // Nothing selected: nothing moves, the arrows stay as the contents say.
    d->LBColumns->clearSelection();
    d->BAgregar->click();
    EXPECT_EQ(textos(d->LBColumns), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(d->BAgregar->isEnabled());

    for (const char *c : {"b", "a", "c"}) {
        d->LBColumns->setCurrentItem(d->LBColumns->findItems(QString::fromLatin1(c), Qt::MatchExactly).first());
        d->BAgregar->click();
        EXPECT_TRUE(d->BQuitar->isEnabled());
    }
    EXPECT_EQ(textos(d->LBIndexColumns), QStringList({"b", "a", "c"}));
    EXPECT_TRUE(textos(d->LBColumns).isEmpty());
    EXPECT_FALSE(d->BAgregar->isEnabled());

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
    d->LBIndexColumns->setCurrentRow(2);
    d->BSube->click();
    d->BSube->click();
    EXPECT_EQ(textos(d->LBIndexColumns), QStringList({"c", "a", "b"}));
}

TEST_F(NuevoIndice, CreateChecksNameThenColumnsAndKeepsTheDialog) {
    struct Caso { const char *nombre; QStringList columnas; const char *mensaje; };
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
        EXPECT_EQ(textos(d->LBIndexColumns), c.columnas);
    }
    EXPECT_TRUE(objetos().isEmpty());
}

TEST_F(NuevoIndice, AConflictChoiceShowsTheStatementThenSqlitesErrorAndKeepsEverything) {
    auto d = abrir({"a", "b"});
    d->EditNombreIndice->setText(QStringLiteral(" idx_ab "));
    d->CBUnique->setChecked(true);
    d->CBConflict->setCurrentIndex(5);
    d->BCrear->click();
    ASSERT_EQ(p.textos().size(), 2);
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
    EXPECT_EQ(p.textos(), QStringList{"CREATE INDEX idx_ab ON t (a ASC, b ASC) "});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(objetos(), QStringList{"index:idx_ab"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT name FROM pragma_index_info('idx_ab')")), QStringList({"a", "b"}));
}

TEST_F(NuevoIndice, ExistingRowsThatBreakUniqueAreReportedBySqlite) {
    auto d = abrir({"b"});
    d->EditNombreIndice->setText(QStringLiteral("u_b"));
    d->CBUnique->setChecked(true);
    d->BCrear->click();
    EXPECT_EQ(p.textos(), QStringList({"CREATE UNIQUE INDEX u_b ON t (b ASC) ", "UNIQUE constraint failed: t.b"}));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(NuevoIndice, OddNamesMakeExactlyThatIndex) {
    crearBase(path, {"CREATE TABLE [my t]([a b], \"select\")"});
    TFNuevoIndice d(conn, q);
    d.Tabla = QStringLiteral("my t");
    d.FormShow();
    EXPECT_EQ(textos(d.LBColumns), QStringList({"a b", "select"}));
    for (int i = 0; i < 2; ++i) {
        d.LBColumns->setCurrentRow(0);
        d.BAgregar->click();
    }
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
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_TRUE(objetos().isEmpty());
}

// ---- Main window commands ---------------------------------------------------------------

namespace {

class ObjetosVentana : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        db = base(QStringLiteral("v.db"),
                  {"CREATE TABLE t(a, b UNIQUE, c)", "INSERT INTO t VALUES (1, 1, 1), (2, 2, 2)",
                   "CREATE INDEX ix_c ON t(c)", "CREATE TABLE otra(x)"});
        return iniciar({db});
    }
    void clic(const QString &tabla) {
        const auto items = w->LBTablas->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(w->LBTablas);
            w->LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([this] { w->LBTablasClick(); });
    }
    QAction *item(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    QString db;
};

} // namespace

TEST_F(ObjetosVentana, NewIndexNeedsASelectedTable) {
    TFPrincipal &v = abrir();
    v.BNuevoIndice->click();
    item(v.PopupMenuIndices, "AddIndex1")->trigger();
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
    v.BNuevoIndice->click();
    const int fila = captions(v.JvLVIndices).indexOf(QStringLiteral("ix_ab"));
    ASSERT_GE(fila, 0);
    EXPECT_EQ(v.JvLVIndices->filas(), 3);
    EXPECT_EQ(v.JvLVIndices->fila(fila).cells, QStringList{"a"});

    // Closed without creating: an index made behind the program's back shows all the same.
    crearBase(db, {"CREATE INDEX behind ON t(c)"});
    p.limpiar();
    p.siDialogo([](QDialog &d) { pulsar(d, "BCerrar"); });
    item(v.PopupMenuIndices, "AddIndex1")->trigger();
    EXPECT_TRUE(captions(v.JvLVIndices).contains(QStringLiteral("behind")));
    EXPECT_EQ(p.textos(), QStringList{"New Index"});
}

TEST_F(ObjetosVentana, DropIndexAsksDropsAndReloads) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    v.BBorrarIndice->click(); // nothing selected: nothing happens
    EXPECT_TRUE(p.textos().isEmpty());

    const int fila = captions(v.JvLVIndices).indexOf(QStringLiteral("ix_c"));
    ASSERT_GE(fila, 0);
    v.JvLVIndices->seleccionarFila(fila);
    p.siConfirmar(false);
    v.BBorrarIndice->click();
    EXPECT_EQ(p.textos(), QStringList{"Are you sure you want to drop index \"ix_c\" ?"});
    EXPECT_TRUE(captions(v.JvLVIndices).contains(QStringLiteral("ix_c")));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ix_c'")), QStringList{"1"});

    p.siConfirmar(true);
    item(v.PopupMenuIndices, "DropIndex1")->trigger();
    EXPECT_FALSE(captions(v.JvLVIndices).contains(QStringLiteral("ix_c")));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ix_c'")), QStringList{"0"});
    EXPECT_TRUE(p.agotado());
}

TEST_F(ObjetosVentana, AnAutomaticIndexCannotBeDroppedAndStaysListed) {
    TFPrincipal &v = abrir();
    clic(QStringLiteral("t"));
    const QString automatico = QStringLiteral("sqlite_autoindex_t_1");
    const int fila = captions(v.JvLVIndices).indexOf(automatico);
    ASSERT_GE(fila, 0);
    v.JvLVIndices->seleccionarFila(fila);
    p.siConfirmar(true);
    v.BBorrarIndice->click();
    EXPECT_EQ(p.textos(), QStringList({"Are you sure you want to drop index \"" + automatico + "\" ?",
                                       "Cannot drop the index"}));
    EXPECT_TRUE(captions(v.JvLVIndices).contains(automatico));
    EXPECT_EQ(v.JvLVIndices->filaSeleccionada(), fila); // not reloaded
}

TEST_F(ObjetosVentana, IndexMenuItemsAreAlwaysEnabled) {
    TFPrincipal &v = abrir();
    for (QAction *a : v.PopupMenuIndices->actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}
