// The tables list's right-click, the Fields tab's add/edit/drop and the whole-table
// operations, driven through the main window as a user would: the pop-up acts on the
// table the user highlighted, and every change keeps the rows.
#include "gui/VentanaFixture.h"

#include "app/ParteEstructura.h"
#include "app/ParteTablas.h"

#include "widgets/Comandos.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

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

// Fixture for the tables and views lists: by default the database holds three tables (only beta
// has rows, two of them) and two views. Its helpers deliver right-clicks to a list and look up
// pop-up actions by object name.
class MenuTablasTest : public VentanaTest {
protected:
    // Passing statements replaces the whole default script, so a test that passes its own list
    // gets none of alfa, beta, gamma, v1 or v2.
    TFPrincipal &abrir(std::initializer_list<const char *> sql = {"CREATE TABLE alfa(a)", "CREATE TABLE beta(b)",
                                                                  "CREATE TABLE gamma(c)",
                                                                  "INSERT INTO beta VALUES (1), (2)",
                                                                  "CREATE VIEW v1 AS SELECT 1",
                                                                  "CREATE VIEW v2 AS SELECT 2"}) {
        // The path is kept in db so tests can query the file directly with filas after the window
        // has changed it.
        db = base(QStringLiteral("m.db"), sql);
        return iniciar({db});
    }
    // Centre of an item of a list, in viewport coordinates.
    static QPoint centro(QListWidget *l, const QString &texto) {
        // An exact match is needed because a name like "T" would otherwise also match "copia de
        // T". A missing name gives the null point (0,0) instead of failing. An empty text finds
        // the table whose name is "".
        const auto items = l->findItems(texto, Qt::MatchExactly);
        // With several equal texts the first item is used, and the point is the centre of its
        // visual rectangle in viewport coordinates.
        return items.isEmpty() ? QPoint() : l->visualItemRect(items.first()).center();
    }
    // A point below the last item.
    static QPoint vacio(QListWidget *l) { return QPoint(5, l->viewport()->height() - 3); }
    // A right-click as the platform delivers it: the press (Qt's own selection), then
    // what the context-menu request does before the menu opens, then the release.
    void clicDerecho(QListWidget *l, const QPoint &pos, const std::function<void(const QPoint &)> &menu) {
        // The press goes first so that Qt's own selection change has already happened when the
        // context handler runs, as it does on the platform.
        QTest::mousePress(l->viewport(), Qt::RightButton, {}, pos);
        // The menu callback runs between press and release and never opens the menu. Tests later
        // trigger its actions directly and read their enabled state.
        menu(pos);
        QTest::mouseRelease(l->viewport(), Qt::RightButton, {}, pos);
    }
    void clicDerechoTablas(const QString &tabla) {
        // The context request comes first, then the pop-up's own update. The enabled checks made
        // afterwards depend on the second call having run after the first.
        clicDerecho(w->tablas().LBTablas, centro(w->tablas().LBTablas, tabla), [this](const QPoint &p) {
            w->tablas().LBTablasContextPopup(p);
            w->tablas().PopUpMenuTablasPopup();
        });
    }
    // The lookup is by objectName, so the strings passed must be the actions' object names, not
    // their visible captions.
    QAction *accion(QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); }
    // An empty selection gives a null QString. QString compares null and empty as equal, so a
    // selected table named "" gives the same result as no selection.
    QString seleccion(QListWidget *l) {
        const auto sel = l->selectedItems();
        return sel.isEmpty() ? QString() : sel.first()->text();
    }
    // Path of the database the current test opened. CamposTest overwrites it with its own file.
    QString db;
};

} // namespace

TEST_F(MenuTablasTest, RightClickOnATableLoadsItFirst) {
    TFPrincipal &v = abrir();
    v.show();
    w->tablas().LBTablas->setCurrentRow(0); // alfa, loaded as the keyboard does
    ASSERT_EQ(v.TablaActual, QStringLiteral("alfa"));

    // The press on beta selects it, and the context request must load it too, so the current table
    // and the Structure tab both switch from alfa.
    clicDerechoTablas(QStringLiteral("beta"));
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("beta"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("beta"));
    EXPECT_EQ(v.estructura().LabelTableName->text(), QStringLiteral("beta"));
    // qWaitFor polls for up to ten seconds. "2" is beta's two inserted rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("2"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    // beta's only column is b, so it must be row 0 of the field list.
    EXPECT_EQ(v.estructura().JvLVFields->fila(0).caption, QStringLiteral("b"));
    // With a table loaded, Delete Table is enabled.
    EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->isEnabled());
    // The whole right-click sequence shows no message.
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(MenuTablasTest, RightClickOnEmptySpaceLeavesTheSelectionAlone) {
    TFPrincipal &v = abrir();
    v.show();
    // gamma is highlighted and loaded first, so the empty-space click below has a selection to
    // keep.
    clicDerechoTablas(QStringLiteral("gamma"));
    ASSERT_EQ(v.TablaActual, QStringLiteral("gamma"));
    // A press on empty space must neither clear gamma's highlight nor change the current table.
    clicDerecho(v.tablas().LBTablas, vacio(v.tablas().LBTablas), [&](const QPoint &p) {
        v.tablas().LBTablasContextPopup(p);
        v.tablas().PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("gamma"));
    EXPECT_EQ(v.TablaActual, QStringLiteral("gamma"));
    // Empty Table stays enabled because gamma is still highlighted.
    EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->isEnabled());

    // With nothing selected, only the two items that need no table are enabled.
    v.tablas().RefrescarTablas();
    // After the refresh the list has nothing selected. An empty-space click now finds no table and
    // must not pick one.
    clicDerecho(v.tablas().LBTablas, vacio(v.tablas().LBTablas), [&](const QPoint &p) {
        v.tablas().LBTablasContextPopup(p);
        v.tablas().PopUpMenuTablasPopup();
    });
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QString());
    // These five actions act on a table, so each must be disabled when none is highlighted.
    for (const char *n : {"Vaciartabla1", "Borrartabla1", "RenameTable1", "DuplicateTable1", "ShowCreateTableSQL1"})
        EXPECT_FALSE(accion(v.tablas().PopUpMenuTablas, n)->isEnabled()) << n;
    // Adding a table and refreshing the list need no table, so both stay enabled.
    for (const char *n : {"Agregartabla1", "RefreshTableList1"})
        EXPECT_TRUE(accion(v.tablas().PopUpMenuTablas, n)->isEnabled()) << n;
}

TEST_F(MenuTablasTest, RightClickOnAViewSelectsItAndEmptySpaceKeepsIt) {
    TFPrincipal &v = abrir();
    v.show();
    // The same callback serves both clicks, giving the views list the same request-then-update
    // order as the tables list.
    auto menu = [&](const QPoint &p) {
        v.tablas().LBViewsContextPopup(p);
        v.tablas().PopupMenuViewsPopup();
    };
    clicDerecho(v.tablas().LBViews, centro(v.tablas().LBViews, QStringLiteral("v2")), menu);
    EXPECT_EQ(seleccion(v.tablas().LBViews), QStringLiteral("v2"));
    EXPECT_TRUE(accion(v.tablas().PopupMenuViews, "DropView1")->isEnabled());
    // As with tables, clicking empty space leaves v2 selected.
    clicDerecho(v.tablas().LBViews, vacio(v.tablas().LBViews), menu);
    EXPECT_EQ(seleccion(v.tablas().LBViews), QStringLiteral("v2"));
}

// ---- Field commands ---------------------------------------------------------------

namespace {

// Opens a database whose clientes table has three rows and an index on nombre, then loads clientes
// into the Structure tab. Helpers fill the field dialog, answer the warning dialog and read the
// field captions.
class CamposTest : public MenuTablasTest {
protected:
    TFPrincipal &abrirClientes(std::initializer_list<const char *> extra = {}) {
        QStringList sql = {"CREATE TABLE clientes(id INTEGER PRIMARY KEY, nombre TEXT, saldo INTEGER DEFAULT 0)",
                           "INSERT INTO clientes VALUES (1, 'ana', 10), (2, 'ana', 20), (3, 'bob', 30)",
                           "CREATE INDEX ix_nombre ON clientes(nombre)", "CREATE TABLE otra(x)"};
        // Extra statements run after the defaults, so they may reference otra, as chk's REFERENCES
        // otra(x) does.
        for (const char *s : extra) sql << QString::fromUtf8(s);
        db = prog.file(QStringLiteral("c.db"));
        crearBase(db, sql);
        TFPrincipal &v = iniciar({db});
        v.show();
        // Loading clientes here means each test starts with id, nombre and saldo in the field
        // list, in that order.
        clicDerechoTablas(QStringLiteral("clientes"));
        return v;
    }
    // The field dialog, filled and confirmed.
    void dialogoCampo(const QString &nombre, bool null = true, bool unico = false) {
        // By default the field allows NULL and is not UNIQUE. The handler is set before the click
        // that opens the dialog.
        p.siDialogo([=](QDialog &d) {
            hijo<QLineEdit>(d, "EditNombre")->setText(nombre);
            hijo<QCheckBox>(d, "CBNull")->setChecked(null);
            hijo<QCheckBox>(d, "CBUnique")->setChecked(unico);
            pulsar(d, "BAceptar");
        });
    }
    // The expected title has a leading space. BClose is the path that stores the don't-show-again
    // choice, whereas closing by reject stores nothing.
    void aviso(bool noMostrarMas = false) {
        p.siDialogo([=](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral(" Warning"));
            hijo<QCheckBox>(d, "CBNoVolverAMostrar")->setChecked(noMostrarMas);
            pulsar(d, "BClose");
        });
    }
    QStringList captions() {
        QStringList out;
        // Reads the captions in list order, so comparisons check both the names and their
        // positions.
        for (int i = 0; i < w->estructura().JvLVFields->filas(); ++i) out << w->estructura().JvLVFields->fila(i).caption;
        return out;
    }
};

} // namespace

TEST_F(CamposTest, AddAFieldShowsItsStatementAndKeepsEveryRow) {
    TFPrincipal &v = abrirClientes();
    // null = false makes alta NOT NULL. The existing rows then need a value, which the statement
    // gives as DEFAULT ''.
    dialogoCampo(QStringLiteral("alta"), false);
    v.estructura().BNuevoCampo->click();
    ASSERT_EQ(p.mensajes().size(), 1);
    // Adding the field rebuilds the table through a temporary copy. The single message is the
    // statement that was run.
    EXPECT_TRUE(p.mensajes().at(0).startsWith(QStringLiteral("CREATE TEMPORARY TABLE [")));
    EXPECT_TRUE(p.mensajes().at(0).contains(QStringLiteral("alta TEXT DEFAULT '' NOT NULL")));
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo", "alta"}));
    // Each old row gets '' in alta, which filas prints as the empty text after the last bar.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT id, nombre, saldo, alta FROM clientes")),
              (QStringList{"1|ana|10|", "2|ana|20|", "3|bob|30|"}));
    EXPECT_EQ(v.LTable1.fieldCount(), 4);
    EXPECT_EQ(v.LTable1.recordCount(), 3);
    EXPECT_EQ(v.estructura().JvLVFields->fila(2).cell(CeldaDefault), QStringLiteral("0")); // the pragma's text
    // The rebuild recreates the index with its original statement text.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_nombre'")),
              QStringList{"CREATE INDEX ix_nombre ON clientes(nombre)"});
}

TEST_F(CamposTest, AddNeedsAHighlightedTableAndCancelRunsNothing) {
    TFPrincipal &v = abrirClientes();
    // The refresh clears the highlight, so adding a field reports that no table is selected.
    v.tablas().RefrescarTablas();
    v.estructura().BNuevoCampo->click();
    EXPECT_EQ(p.mensajes(), QStringList{"No table selected"});

    clicDerechoTablas(QStringLiteral("clientes"));
    p.limpiar();
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    // Triggered from the Fields pop-up and cancelled: nothing runs, no message appears, and the
    // three fields stay.
    v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("AddNewField1"))->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty());
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo"}));
}

TEST_F(CamposTest, EditRenamesKeepingValuesAndTheWarningCanBeSwitchedOff) {
    TFPrincipal &v = abrirClientes();
    // Row 2 is saldo, whose default 0 the dialog must preload.
    v.estructura().JvLVFields->seleccionarFila(2);
    // The warning comes before the field dialog, so its answer is set up first. Ticking the box
    // and pressing BClose switches the warning off.
    aviso(true);
    p.siDialogo([](QDialog &d) {
        EXPECT_EQ(hijo<QLineEdit>(d, "EditDefault")->text(), QStringLiteral("0"));
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("balance"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BEditarCampo->click();
    ASSERT_TRUE(p.agotado());
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    // After the rename, the values keep INTEGER storage: 10, 20 and 30 are not turned into text.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT balance, typeof(balance) FROM clientes")),
              (QStringList{"10|integer", "20|integer", "30|integer"}));
    // The untouched default stays a number.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT dflt_value FROM pragma_table_info('clientes') WHERE name = 'balance'")),
              QStringList{"0"});
    // The ticked box is stored as "0" under Misc/ShowWarnMessage.
    EXPECT_EQ(v.configuracion().leerTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")),
              QStringLiteral("0"));

    // With ShowWarnMessage "0" the field dialog comes first.
    v.estructura().JvLVFields->seleccionarFila(1);
    // With the warning off, the first dialog must already be Edit Field. Cancel leaves nombre
    // untouched.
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
        // reject() is the window's close box. Even with the box ticked, no setting may be created.
        d.reject();
    });
    p.siDialogo([](QDialog &d) { pulsar(d, "BCancelar"); });
    v.estructura().BEditarCampo->click();
    EXPECT_FALSE(v.configuracion().existe(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")));
}

TEST_F(CamposTest, AFailedEditRollsBackAndTheListShowsTheUnappliedEdit) {
    TFPrincipal &v = abrirClientes();
    // Turning the warning off up front lets the field dialog be the first and only dialog.
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    // Snapshot of the whole schema, so the rollback can be checked object by object.
    const QStringList antes = filas(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    v.estructura().JvLVFields->seleccionarFila(1);
    // Making nombre UNIQUE must fail, because rows 1 and 2 both hold 'ana'.
    dialogoCampo(QStringLiteral("nombre"), true, true);
    v.estructura().BEditarCampo->click();
    ASSERT_EQ(p.mensajes().size(), 1);
    // SQLite's own error is shown as it is.
    EXPECT_TRUE(p.mensajes().at(0).startsWith(QStringLiteral("UNIQUE constraint failed"))) << p.mensajes().at(0).toStdString();
    // The failed rebuild leaves every table, index and statement text as it was, and all three
    // rows stay.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")), antes);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM clientes")), QStringList{"3"});
    // The field list still shows the unapplied UNIQUE "Yes", the edit as it was entered rather
    // than what the table now holds.
    EXPECT_EQ(v.estructura().JvLVFields->fila(1).cell(CeldaUnique), QStringLiteral("Yes"));
}

TEST_F(CamposTest, DropAsksWithItsBlankAndTheOnlyFieldStays) {
    TFPrincipal &v = abrirClientes();
    v.estructura().JvLVFields->seleccionarFila(1);
    // The first drop is answered No. The question quotes the field and has a space before "?".
    p.siConfirmar(false);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to drop field \"nombre\" ?"));
    EXPECT_EQ(captions(), (QStringList{"id", "nombre", "saldo"}));

    p.siConfirmar(true);
    // Answered Yes through the Fields pop-up: nombre goes and the remaining values keep their
    // rows.
    v.estructura().PopupMenuFields->findChild<QAction *>(QStringLiteral("DropField1"))->trigger();
    EXPECT_EQ(captions(), (QStringList{"id", "saldo"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM clientes")), (QStringList{"1|10", "2|20", "3|30"}));
    // The index on the dropped column is named.
    EXPECT_EQ(p.mensajes(), QStringList{"Table \"clientes\" was changed, but these could not be kept:\r"
                                        "Index ix_nombre: names the dropped column nombre"});

    // otra has the single column x, so dropping it is refused before any question is asked.
    clicDerechoTablas(QStringLiteral("otra"));
    p.limpiar();
    v.estructura().JvLVFields->seleccionarFila(0);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(p.mensajes(), QStringList{"You cannot leave a table without any field"});
}

TEST_F(CamposTest, ATableWithACheckAsksFirstAndCancelChangesNothing) {
    // chk has a CHECK and a REFERENCES clause. These make the rebuild ask before changing
    // anything.
    TFPrincipal &v = abrirClientes({"CREATE TABLE chk(a INTEGER CHECK (a > 0), b TEXT REFERENCES otra(x))",
                                    "INSERT INTO chk VALUES (1, 'x')"});
    clicDerechoTablas(QStringLiteral("chk"));
    // The table's statement text is kept so the check after the refusal can compare it exactly.
    const QString antes = filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString());
    dialogoCampo(QStringLiteral("c"));
    p.siConfirmar(false);
    v.estructura().BNuevoCampo->click();
    EXPECT_EQ(p.registro().last().kind, QStringLiteral("confirmar"));
    // The question names both kinds of clause the rebuild may not keep.
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("CHECK constraints")));
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("foreign keys")));
    EXPECT_EQ(captions(), (QStringList{"a", "b"}));
    // Answering No leaves the stored statement identical.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString()), antes);

    v.estructura().JvLVFields->seleccionarFila(0);
    // Dropping a asks twice here. A Yes to the first and a No to the second still drops nothing,
    // and row 0 stays selected.
    p.siConfirmar(true);
    p.siConfirmar(false);
    v.estructura().BBorrarCampo->click();
    EXPECT_EQ(captions(), (QStringList{"a", "b"}));
    EXPECT_EQ(v.estructura().JvLVFields->filaSeleccionada(), 0);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'chk'")).join(QString()), antes);
}

TEST_F(CamposTest, EditFieldKeepsEveryDeclaredTypeAndTheStoredValues) {
    // Declared types of many shapes, including the quoted one-word type "TEXT COLLATE NOCASE",
    // which is a type name and not a collation.
    TFPrincipal &v = abrirClientes(
        {"CREATE TABLE tipos(r REAL, i INT, d DATETIME, n, v VARCHAR (30), h \"TEXT COLLATE NOCASE\", x integer, "
         "m NUMERIC(10,2))",
         "INSERT INTO tipos VALUES (2.5, 10, '2020-01-01', 7, 'abc', 'Q', 3, 1.5), (10, '11', 20200101, x'00', 5, 'q', "
         "'4', '2')"});
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    clicDerechoTablas(QStringLiteral("tipos"));
    const QString xinfo = QStringLiteral("SELECT name, type FROM pragma_table_xinfo('tipos')");
    const QString tipos = QStringLiteral("SELECT typeof(r), typeof(i), typeof(d), typeof(n), typeof(v), typeof(h), "
                                         "typeof(x), typeof(m), r, i, d, h FROM tipos");
    const QStringList columnas = filas(db, xinfo);
    const QStringList valores = filas(db, tipos);
    // These show SQLite's column affinity. In row two, 10 under REAL is stored as 10.0, '11' under
    // INT becomes integer 11, and '2' under NUMERIC becomes integer while 1.5 in row one stays
    // real.
    ASSERT_EQ(valores, (QStringList{"real|integer|text|integer|text|text|integer|real|2.5|10|2020-01-01|Q",
                                    "real|integer|integer|blob|text|text|integer|integer|10.0|11|20200101|q"}));

    // Each field confirmed as loaded: the table is rebuilt and every type stays.
    for (int i = 0; i < columnas.size(); ++i) {
        // Each of the eight fields is opened and accepted unchanged. Afterwards the names,
        // declared types, storage classes and values must all be exactly as before.
        v.estructura().JvLVFields->seleccionarFila(i);
        p.siDialogo([](QDialog &d) { pulsar(d, "BAceptar"); });
        v.estructura().BEditarCampo->click();
        ASSERT_TRUE(p.agotado()) << i;
    }
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filas(db, xinfo), columnas);
    EXPECT_EQ(filas(db, tipos), valores);
    // The type's text stayed a type: 'q' and 'Q' are still two values, no UNIQUE or NOCASE.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM tipos WHERE h = 'q'")), QStringList{"1"});

    // Renamed and made NOT NULL (a rebuild): the type and the values still stay.
    v.estructura().JvLVFields->seleccionarFila(0);
    p.siDialogo([](QDialog &d) {
        // The dialog preselects r's declared type REAL in the type list.
        EXPECT_EQ(hijo<QListWidget>(d, "LBTipoCampo")->currentItem()->text(), QStringLiteral("REAL"));
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("precio"));
        hijo<QCheckBox>(d, "CBNull")->setChecked(false);
        pulsar(d, "BAceptar");
    });
    v.estructura().BEditarCampo->click();
    // The renamed column keeps the type REAL and now has notnull = 1.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT type, \"notnull\" FROM pragma_table_info('tipos') WHERE name = 'precio'")),
              QStringList{"REAL|1"});
    // Both values remain real: 2.5 and 10.0.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT typeof(precio), precio FROM tipos")), (QStringList{"real|2.5", "real|10.0"}));
}

TEST_F(CamposTest, RenamingAFieldKeepsItsTriggersViewsAndConstraints) {
    // items has a CHECK on precio, a view that filters on it and a trigger on its updates. All
    // three must follow the rename.
    TFPrincipal &v = abrirClientes({"CREATE TABLE items(id INTEGER PRIMARY KEY, precio REAL CHECK (precio >= 0), nombre TEXT)",
                                    "CREATE TABLE log(x)", "INSERT INTO items VALUES (1, 2.5, 'a'), (2, 10, 'b')",
                                    "CREATE VIEW v_caros AS SELECT nombre FROM items WHERE precio > 5",
                                    "CREATE TRIGGER tr AFTER UPDATE OF precio ON items BEGIN INSERT INTO log VALUES "
                                    "(new.precio); END"});
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    clicDerechoTablas(QStringLiteral("items"));
    v.estructura().JvLVFields->seleccionarFila(1);
    p.siDialogo([](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("price"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BEditarCampo->click();
    // Nothing asked (the CHECK is kept), nothing lost.
    ASSERT_TRUE(p.agotado());
    // Only the field dialog was shown. No question is asked because the CHECK is kept.
    ASSERT_EQ(p.registro().size(), 1);
    EXPECT_EQ(p.registro().first().kind, QStringLiteral("dialogo"));
    EXPECT_EQ(captions(), (QStringList{"id", "price", "nombre"}));
    // The new name replaces precio both in the column and inside the CHECK.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'items'")),
              QStringList{"CREATE TABLE items(id INTEGER PRIMARY KEY, price REAL CHECK (price >= 0), nombre TEXT)"});
    // The view still works: only b has a price above 5.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM v_caros")), QStringList{"b"});
    // The trigger is still listed for the table.
    EXPECT_EQ(v.estructura().JvLVTriggers->filas(), 1);
    EXPECT_EQ(v.LTable1.fieldCount(), 3);

    // Renaming the table afterwards works (a view left broken would make SQLite refuse).
    p.siEntrada(QStringLiteral("articulos"));
    // Renaming the table afterwards succeeds, which SQLite would refuse if a view or trigger still
    // named precio.
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    // The update fires the trigger. REAL affinity stores 7 as 7.0, which is what ends up in log.
    crearBase(db, {"UPDATE articulos SET price = 7 WHERE id = 1"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT x FROM log")), QStringList{"7.0"});
    // a now costs 7, so both rows pass the view's price > 5.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM v_caros")), (QStringList{"a", "b"}));
}

// ---- Table operations -------------------------------------------------------------

TEST_F(MenuTablasTest, EmptyAndDeleteActOnTheHighlightedTable) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("beta"));
    p.siConfirmar(true);
    // Empty Table acts on the right-clicked beta, and the question names it.
    accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to empty table \"beta\"?"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM beta")), QStringList{"0"});
    // The record count label is refreshed after emptying and falls to 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("0"); }, 10000))
        << v.estructura().LabelTotalRecords->text().toStdString(); // counted on a worker
    EXPECT_EQ(v.LTable1.recordCount(), 0);

    // The keyboard moved the highlight without a load: Delete still takes the highlighted one.
    {
        // The blocker stops the list's signals, so moving to gamma loads nothing and beta stays
        // the current table.
        QSignalBlocker quieto(v.tablas().LBTablas);
        v.tablas().LBTablas->setCurrentRow(2); // gamma
    }
    p.siConfirmar(true);
    // Delete still drops gamma: it follows the highlighted row, not the last loaded table.
    accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, QStringLiteral("Are you sure you want to drop table \"gamma\"?"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
              (QStringList{"alfa", "beta"}));
    // The list is reloaded with two tables and nothing highlighted.
    EXPECT_EQ(v.tablas().LBTablas->count(), 2);
    EXPECT_TRUE(v.tablas().LBTablas->selectedItems().isEmpty());
}

TEST_F(MenuTablasTest, RenameToATakenNameShowsSQLitesMessageAndDoesNotReload) {
    TFPrincipal &v = abrir();
    v.show();
    clicDerechoTablas(QStringLiteral("alfa"));
    // Surrounding spaces are trimmed, so SQLite reports the name beta as taken.
    p.siEntrada(QStringLiteral("  beta "));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"there is already another table or index with this name: beta"});
    // After the failure, alfa is still highlighted, showing the list was not reloaded.
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QStringLiteral("alfa")); // not reloaded

    p.limpiar();
    // An input of only spaces counts as no name: nothing is run and no question follows.
    p.siEntrada(QStringLiteral("   "));
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(p.registro().size(), 1); // only the input box

    // A name containing a space is accepted, and the list shows three tables again.
    p.siEntrada(QStringLiteral("my table"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
              (QStringList{"beta", "gamma", "my table"}));
    EXPECT_EQ(v.tablas().LBTablas->count(), 3);
}

TEST_F(MenuTablasTest, DuplicateCopiesEveryRowAlsoForATableNamedT) {
    // The table and its default are both T, to check that copying rewrites only the table's name.
    TFPrincipal &v = abrir({"CREATE TABLE T(a INTEGER, b TEXT DEFAULT 'T')", "INSERT INTO T VALUES (1, 'x'), (2, 'y')"});
    v.show();
    clicDerechoTablas(QStringLiteral("T"));
    p.siEntrada(QStringLiteral("copia de T"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "DuplicateTable1")->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    // The new name is quoted in the copied statement, and DEFAULT 'T' is left as it was.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'copia de T'")),
              QStringList{"CREATE TABLE \"copia de T\"(a INTEGER, b TEXT DEFAULT 'T')"});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM [copia de T]")), (QStringList{"1|x", "2|y"}));
    // The list holds T and its copy.
    EXPECT_EQ(v.tablas().LBTablas->count(), 2);
}

// ---- The table whose name is the empty text ---------------------------------------

TEST_F(MenuTablasTest, TheTableNamedEmptyIsLoadedAndActedOnLikeAnyOther) {
    // A table whose name is the empty text, plus z, to check that every action reaches "" and only
    // "".
    TFPrincipal &v = abrir({"CREATE TABLE \"\"(a INTEGER, b TEXT)", "INSERT INTO \"\" VALUES (1, 'x'), (2, 'y')",
                            "CREATE TABLE z(c)"});
    v.show();
    // Before any click the current table's name is empty too: Show Create Table SQL
    // still refuses, and a right-click on "" loads it.
    accion(v.tablas().PopUpMenuTablas, "ShowCreateTableSQL1")->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"Please first select a table"});
    p.limpiar();
    // The empty text finds the item named "" by exact match, and clicking it loads that table.
    clicDerechoTablas(QString());
    // This comparison cannot tell "" from no selection. The loaded fields and the record count
    // show the load.
    EXPECT_EQ(seleccion(v.tablas().LBTablas), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.estructura().LabelTotalRecords->text() == QStringLiteral("2"); }, 10000)); // counted on a worker
    ASSERT_EQ(v.estructura().JvLVFields->filas(), 2);
    EXPECT_EQ(v.LTable1.recordCount(), 2);
    p.siDialogo([](QDialog &d) {
        // The dialog shows the table's statement with the empty name quoted.
        EXPECT_EQ(hijo<SqlEditor>(d, "MemoSQL")->text(), QStringLiteral("CREATE TABLE \"\"(a INTEGER, b TEXT)"));
        pulsar(d, "BAccept");
    });
    accion(v.tablas().PopUpMenuTablas, "ShowCreateTableSQL1")->trigger();
    EXPECT_TRUE(p.agotado());

    // A field added, and one renamed, in "" and nowhere else.
    p.siDialogo([](QDialog &d) {
        // Adding nuevo must change "" and leave z's single column c alone.
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("nuevo"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BNuevoCampo->click();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM pragma_table_info('')")), (QStringList{"a", "b", "nuevo"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM pragma_table_info('z')")), QStringList{"c"});
    // Turning the warning off makes the field dialog the first one for the edit.
    v.configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    // Row 1 is b, which gets renamed to texto while keeping its values.
    v.estructura().JvLVFields->seleccionarFila(1);
    p.siDialogo([](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("texto"));
        pulsar(d, "BAceptar");
    });
    v.estructura().BEditarCampo->click();
    // The values are kept, and the added nuevo is NULL in both rows.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM \"\"")), (QStringList{"1|x|<null>", "2|y|<null>"}));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM pragma_table_info('')")), (QStringList{"a", "texto", "nuevo"}));

    // Duplicate, empty and rename act on it too.
    p.limpiar();
    // Duplicate acts on "", the table still loaded, and copies both rows into copia.
    p.siEntrada(QStringLiteral("copia"));
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "DuplicateTable1")->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM copia")), QStringList{"2"});
    // "" is highlighted again, so Empty acts on it and not on copia.
    clicDerechoTablas(QString());
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM \"\"")), QStringList{"0"});
    // Emptying "" leaves the copy's two rows alone.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM copia")), QStringList{"2"});
    p.siEntrada(QStringLiteral("con nombre"));
    p.siConfirmar(true);
    // Renaming "" gives it a real name, so only con nombre, copia and z remain.
    accion(v.tablas().PopUpMenuTablas, "RenameTable1")->trigger();
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
              (QStringList{"con nombre", "copia", "z"}));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MenuTablasTest, ATableOfTheSameNameInTheNextDatabaseIsLoadedOnItsFirstClick) {
    TFPrincipal &v = abrir({"CREATE TABLE t(a, b)"});
    v.show();
    clicDerechoTablas(QStringLiteral("t"));
    ASSERT_EQ(v.estructura().JvLVFields->filas(), 2);
    const QString otra = base(QStringLiteral("otra.db"), {"CREATE TABLE t(x, y, z)", "INSERT INTO t VALUES (1, 2, 3)"});
    // A second database whose table has the same name t but three columns and one row.
    ASSERT_TRUE(v.AbrirArchivoBase(otra));
    // A click on t must load it anew even though the name matches the table shown before.
    clicDerechoTablas(QStringLiteral("t"));
    EXPECT_EQ(w->estructura().JvLVFields->filas(), 3);
    p.siDialogo([](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("w"));
        pulsar(d, "BAceptar");
    });
    w->estructura().BNuevoCampo->click();
    // The field is added to the new file's t, and its one row gets NULL in w.
    EXPECT_EQ(filas(otra, QStringLiteral("SELECT * FROM t")), QStringList{"1|2|3|<null>"});
}

// Delete Table on a parent whose child cascades: the question names the child rows that
// would go, counted before the answer; Cancel keeps every row. Empty Table with foreign
// keys off says the child keeps rows that point at nothing.
TEST_F(MenuTablasTest, DeletingOrEmptyingAParentNamesWhatHappensToTheChildRows) {
    // child has pid 1, 1, 2 and NULL. Only the three non-NULL rows point at parent rows.
    TFPrincipal &v = abrir({"CREATE TABLE parent(id INTEGER PRIMARY KEY)", "INSERT INTO parent VALUES(1), (2)",
                            "CREATE TABLE child(pid INTEGER REFERENCES parent ON DELETE CASCADE)",
                            "INSERT INTO child VALUES(1), (1), (2), (NULL)"});
    v.show();
    clicDerechoTablas(QStringLiteral("parent"));
    p.siConfirmar(true);
    // With foreign keys off, emptying parent leaves those 3 child rows pointing at missing ids.
    // The NULL row is not counted.
    accion(v.tablas().PopUpMenuTablas, "Vaciartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text,
              QStringLiteral("Emptying table \"parent\" leaves 3 rows of \"child\" pointing at rows that no longer exist "
                             "(foreign keys are off).\r\rAre you sure you want to empty table \"parent\"?"));
    // Emptying parent never touches child, which keeps all four rows.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM child")), QStringList{"4"});

    // The parents are put back so the cascade has rows to delete.
    crearBase(db, {"INSERT INTO parent VALUES(1), (2)"});
    v.EjecutarSentencia(QStringLiteral("PRAGMA foreign_keys = ON"));
    const QString pregunta = QStringLiteral(
        "Deleting table \"parent\" will also delete 3 rows of \"child\" (ON DELETE CASCADE).\r"
        "Afterwards no row can be added to \"child\" while foreign keys are on: its foreign key names a table that no "
        "longer exists.\r\rAre you sure you want to drop table \"parent\"?");
    // The count of 3 is taken before the answer, so even a No must show it while deleting nothing.
    p.siConfirmar(false);
    accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, pregunta);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM child")), QStringList{"4"});
    clicDerechoTablas(QStringLiteral("parent")); // the list was reloaded
    p.siConfirmar(true);
    accion(v.tablas().PopUpMenuTablas, "Borrartabla1")->trigger();
    EXPECT_EQ(p.registro().last().text, pregunta);
    // The cascade removes the three rows for ids 1 and 2. Only the NULL row stays.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM child")), QStringList{"1"});
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
}
