// The tables list's right-click, the Fields tab's add/edit/drop and the whole-table
// operations, driven through the main window as a user would: the pop-up acts on the
// table the user highlighted, and every change keeps the rows.
#include "gui/VentanaFixture.h"

#include "app/ParteEstructura.h"
#include "app/ParteTablas.h"

#include "widgets/Comandos.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>

namespace {

class MenuTablasTest : public VentanaTest {
protected:
    TFPrincipal &abrir(std::initializer_list<const char *> sql = {"CREATE TABLE alfa(a)", "CREATE TABLE beta(b)",
                                                                  "CREATE TABLE gamma(c)",
                                                                  "INSERT INTO beta VALUES (1), (2)",
                                                                  "CREATE VIEW v1 AS SELECT 1",
                                                                  "CREATE VIEW v2 AS SELECT 2"}) {
        db = base(QStringLiteral("m.db"), sql);
        return iniciar({db});
    }
    // Centre of an item of a list, in viewport coordinates.
    static QPoint centro(QListWidget *l, const QString &texto) {
        const auto items = l->findItems(texto, Qt::MatchExactly);
        return items.isEmpty() ? QPoint() : l->visualItemRect(items.first()).center();
    }
    // A point below the last item.
    static QPoint vacio(QListWidget *l) { return QPoint(5, l->viewport()->height() - 3); }
    // A right-click as the platform delivers it: the press (Qt's own selection), then
    // what the context-menu request does before the menu opens, then the release.
    void clicDerecho(QListWidget *l, const QPoint &pos, const std::function<void(const QPoint &)> &menu) {
        QTest::mousePress(l->viewport(), Qt::RightButton, {}, pos);
        menu(pos);
        QTest::mouseRelease(l->viewport(), Qt::RightButton, {}, pos);
    }
    void clicDerechoTablas(const QString &tabla) {
        clicDerecho(w->tablas().LBTablas, centro(w->tablas().LBTablas, tabla), [this](const QPoint &p) {
            w->tablas().LBTablasContextPopup(p);
            w->tablas().PopUpMenuTablasPopup();
        });
    }
    QAction *accion(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    QString seleccion(QListWidget *l) {
        const auto sel = l->selectedItems();
        return sel.isEmpty() ? QString() : sel.first()->text();
    }
    QString db;
};

} // namespace

TEST_F(MenuTablasTest, RightClickOnATableLoadsItFirst) {
    TFPrincipal &v = abrir();
    v.show();
    w->tablas().LBTablas->setCurrentRow(0); // alfa, loaded as the keyboard does
    ASSERT_EQ(v.TablaActual, QStringLiteral("alfa"));

    clicDerechoTablas(QStringLiteral("beta"));
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("beta"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("beta"));
    EXPECT_EQ(v.estructura().LabelTableName->text(), QStringLiteral("beta"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("2"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    EXPECT_EQ(v.estructura().JvLVFields->fila(0).caption, QStringLiteral("b"));
    EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->isEnabled());
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(MenuTablasTest, RightClickOnEmptySpaceLeavesTheSelectionAlone) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("gamma"));
    ASSERT_EQ(v.TablaActual, QStringLiteral("gamma"));
    clicDerecho(v.tablas().LBTablas, vacio(v.tablas().LBTablas), [&](const QPoint &p) {
        v.tablas().LBTablasContextPopup(p);
        v.tablas().PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("gamma"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("gamma"));
    EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->isEnabled());

    // With nothing selected, only the two items that need no table are enabled.
    v.tablas().RefrescarTablas();
    clicDerecho(v.tablas().LBTablas, vacio(v.tablas().LBTablas), [&](const QPoint &p) {
        v.tablas().LBTablasContextPopup(p);
        v.tablas().PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QString());
    for (const char *n : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        EXPECT_FALSE(accion(v.tablas().PopUpMenuTablas, n)->isEnabled()) << n;
    for (const char *n : {"Agregartabla1", "RefreshTableList1"})
        EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, n)->isEnabled()) << n;
}

TEST_F(MenuTablasTest, RightClickOnAViewSelectsItAndEmptySpaceKeepsIt) {
    TFPrincipal &v = abrir();
    v.show();
    auto menu = [&](const QPoint &p) {
        v.tablas().LBViewsContextPopup(p);
        v.tablas().PopupMenuViewsPopup();
    };
    clicDerecho(v.tablas().LBViews, centro(v.tablas().LBViews, QStringLiteral("v2")), menu);
    EXPECT_EQ(seleccion(v.tablas().LBViews), QStringLiteral("v2"));
    EXPECT_TRUE(accion(v.tablas().PopupMenuViews, "DropView1")->isEnabled());
    clicDerecho(v.tablas().LBViews, vacio(v.tablas().LBViews), menu);
    EXPECT_EQ(seleccion(v.tablas().LBViews), QStringLiteral("v2"));
}

// ---- Field commands ---------------------------------------------------------------

namespace {

class CamposTest : public MenuTablasTest {
protected:
    TFPrincipal &abrirClientes(std::initializer_list<const char *> extra = {}) {
        QStringList sql = {"CREATE TABLE clientes(id INTEGER PRIMARY KEY, nombre TEXT, saldo INTEGER DEFAULT 0)",
                           "INSERT INTO clientes VALUES (1, 'ana', 10), (2, 'ana', 20), (3, 'bob', 30)",
                           "CREATE INDEX ix_nombre ON clientes(nombre)", "CREATE TABLE otra(x)"};
        for (const char *s : extra) sql << QString::fromUtf8(s);
        db = prog.file(QStringLiteral("c.db"));
        crearBase(db, sql);
        TFPrincipal &v = iniciar({db});
        v.show();
        clicDerechoTablas(QStringLiteral("clientes"));
        return v;
    }
    // The field dialog, filled and confirmed.
    void dialogoCampo(const QString &nombre, bool null = true, bool unico = false) {
        p.siDialogo([=](QDialog &d) {
            hijo<QLineEdit>(d, "EditNombre")->setText(nombre);
            hijo<QCheckBox>(d, "CBNull")->setChecked(null);
            hijo<QCheckBox>(d, "CBUnique")->setChecked(unico);
            pulsar(d, "BAceptar");
        });
    }
    void aviso(bool noMostrarMas = false) {
        p.siDialogo([=](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral(" Warning"));
            hijo<QCheckBox>(d, "CBNoVolverAMostrar")->setChecked(noMostrarMas);
            pulsar(d, "BClose");
        });
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < w->estructura().JvLVFields->filas(); ++i) out << w->estructura().JvLVFields->fila(i).caption;
        return out;
    }
};

} // namespace

TEST_F(CamposTest, AddAFieldShowsItsStatementAndKeepsEveryRow) {
    TFPrincipal &v = abrirClientes();
    dialogoCampo(QStringLiteral("alta"), false);
    v.estructura().BNuevoCampo->click();
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_TRUE(p.mensajes().at(0).startsWith(QStringLiteral("CREATE TEMPORARY TABLE [")));
    EXPECT_TRUE(p.mensajes().at(0).contains(QStringLiteral("alta TEXT DEFAULT '' NOT NULL")));
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo", "alta"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT id, nombre, saldo, alta FROM clientes")),
              (QStringList{"1|ana|10|", "2|ana|20|", "3|bob|30|"}));
    EXPECT_EQ(v.LTable1.fieldCount(), 4);
    EXPECT_EQ(v.LTable1.recordCount(), 3);
    EXPECT_EQ(v.estructura().JvLVFields->fila(2).cell(CeldaDefault), QStringLiteral("0")); // the pragma's text
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_nombre'")),
              QStringList{"CREATE INDEX ix_nombre ON clientes(nombre)"});
}

TEST_F(CamposTest, AddNeedsAHighlightedTableAndCancelRunsNothing) {
    TFPrincipal &v = abrirClientes();
    v.tablas().RefrescarTablas();
    v.estructura().BNuevoCampo->click();
    EXPECT_EQ(p.mensajes(), QStringList{"No table selected"});

    clicDerechoTablas(QStringLiteral("clientes"));
    p.limpiar();
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("AddNewField1"))->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty());
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo"}));
}

TEST_F(CamposTest, EditRenamesKeepingValuesAndTheWarningCanBeSwitchedOff) {
    TFPrincipal &v = abrirClientes();
    v.estructura().JvLVFields->seleccionarFila(2);
    aviso(true);
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(hijo<QLineEdit>(d, "EditDefault")->text(), QStringLiteral("0"));
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("balance"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BEditarCampo->click();
    ASSERT_TRUE(p.agotado());
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT balance, typeof(balance) FROM clientes")),
              (QStringList{"10|integer", "20|integer", "30|integer"}));
    // The untouched default stays a number.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT dflt_value FROM pragma_table_info('clientes') WHERE name = 'balance'")),
              QStringList{"0"});
    EXPECT_EQ(v.configuracion().leerTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")),
              QStringLiteral("0"));

    // With ShowWarnMessage "0" the field dialog comes first.
    v.estructura().JvLVFields->seleccionarFila(1);
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Field"));
        pulsar(d, "BCancelar");
    });
    v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("EditField1"))->trigger();
    EXPECT_TRUE(p.agotado());
}

TEST_F(CamposTest, TheWarningsCloseBoxWritesNothing) {
    TFPrincipal &v = abrirClientes();
    v.estructura().JvLVFields->seleccionarFila(1);
    p.siDialogo([](QDialog &d) {
        hijo<QCheckBox>(d, "CBNoVolverAMostrar")->setChecked(true);
        d.reject();
    });
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.estructura().BEditarCampo->click();
    EXPECT_FALSE(v.configuracion().existe(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")));
}

TEST_F(CamposTest, AFailedEditRollsBackAndTheListShowsTheUnappliedEdit) {
    TFPrincipal &v = abrirClientes();
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    const QStringList antes = filas(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    v.estructura().JvLVFields->seleccionarFila(1);
    dialogoCampo(QStringLiteral("nombre"), true, true);
    v.estructura().BEditarCampo->click();
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_TRUE(p.mensajes().at(0).startsWith(QStringLiteral("UNIQUE constraint failed"))) << p.mensajes().at(0).toStdString();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")), antes);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM clientes")), QStringList{"3"});
    EXPECT_EQ(v.estructura().JvLVFields->fila(1).cell(CeldaUnique), QStringLiteral("Yes"));
}

TEST_F(CamposTest, DropAsksWithItsBlankAndTheOnlyFieldStays) {
    TFPrincipal &v = abrirClientes();
    v.estructura().JvLVFields->seleccionarFila(1);
    p.siConfirmar(false);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to drop field \"nombre\" ?"));
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo"}));

    p.siConfirmar(true);
    v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("DropField1"))->trigger();
    EXPECT_EQ(captions(), (QStringList{"id", "saldo"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM clientes")), (QStringList{"1|10", "2|20", "3|30"}));
    // The index on the dropped column is named.
    EXPECT_EQ(p.mensajes(), QStringList{"Table \"clientes\" was changed, but these could not be kept:\r"
                                        "Index ix_nombre: names the dropped column nombre"});

    clicDerechoTablas(QStringLiteral("otra"));
    p.limpiar();
    v.estructura().JvLVFields->seleccionarFila(0);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(p.mensajes(), QStringList{"You cannot leave a table without any field"});
}

TEST_F(CamposTest, ATableWithACheckAsksFirstAndCancelChangesNothing) {
    TFPrincipal &v = abrirClientes({"CREATE TABLE chk(a INTEGER CHECK (a > 0), b TEXT REFERENCES otra(x))",
                                    "INSERT INTO chk VALUES (1, 'x')"});
    clicDerechoTablas(QStringLiteral("chk"));
    const QString antes = filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString());
    dialogoCampo(QStringLiteral("c"));
    p.siConfirmar(false);
    v.estructura().BNuevoCampo->click();
    EXPECT_EQ(p.registro().last().kind, QStringLiteral("confirmar"));
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("CHECK constraints")));
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("foreign keys")));
    EXPECT_EQ(captions(), (QStringList{"a", "b"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString()), antes);

    v.estructura().JvLVFields->seleccionarFila(0);
    p.siConfirmar(true);
    p.siConfirmar(false);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(captions(), (QStringList{"a", "b"}));
    EXPECT_EQ(v.estructura().JvLVFields->filaSeleccionada(), 0);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString()), antes);
}

// ---- Table operations -------------------------------------------------------------

TEST_F(MenuTablasTest, EmptyAndDeleteActOnTheHighlightedTable) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("beta"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to empty table \"beta\"?"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM beta")), QStringList{"0"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("0"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    EXPECT_EQ(v.LTable1.recordCount(), 0);

    // The keyboard moved the highlight without a load: Delete still takes the highlighted one.
    {
        QSignalBlocker quieto(v.tablas().LBTablas);
        v.tablas().LBTablas->setCurrentRow(2); // gamma
    }
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to drop table \"gamma\"?"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
              (QStringList{"alfa", "beta"}));
    EXPECT_EQ(v.tablas().LBTablas->count(), 2);
    EXPECT_TRUE(v.tablas().LBTablas->selectedItems().isEmpty());
}

TEST_F(MenuTablasTest, RenameToATakenNameShowsSQLitesMessageAndDoesNotReload) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("alfa"));
    p.siEntrada(QStringLiteral("  beta "));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"there is already another table or index with this name: beta"});
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("alfa")); // not reloaded

    p.limpiar();
    p.siEntrada(QStringLiteral("   "));
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(p.registro().size(), 1); // only the input box

    p.siEntrada(QStringLiteral("my table"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
              (QStringList{"beta", "gamma", "my table"}));
    EXPECT_EQ(v.tablas().LBTablas->count(), 3);
}

TEST_F(MenuTablasTest, DuplicateCopiesEveryRowAlsoForATableNamedT) {
    TFPrincipal &v = abrir({"CREATE TABLE T(a INTEGER, b TEXT DEFAULT 'T')", "INSERT INTO T VALUES (1, 'x'), (2, 'y')"});
    v.show();
    clicDerechoTablas(QStringLiteral("T"));
    p.siEntrada(QStringLiteral("copia de T"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "DuplicateTable1")->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'copia de T'")),
              QStringList{"CREATE TABLE \"copia de T\"(a INTEGER, b TEXT DEFAULT 'T')"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM [copia de T]")), (QStringList{"1|x", "2|y"}));
    EXPECT_EQ(v.tablas().LBTablas->count(), 2);
}
