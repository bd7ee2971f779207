// A trigger may carry the name of its table. Every read of the table's CREATE text asks
// for the table itself: the rebuild's question about what a field list cannot express,
// Show Create Table SQL and Duplicate Table must not see the trigger instead.
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "widgets/Comandos.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Fixture whose database holds a table and a trigger that are both named t2. It opens the window
// with t2 already loaded as the current table.
class NombreCompartidoTest : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        // The table's CHECK and REFERENCES clauses only appear in its CREATE text. The trigger's
        // text has neither, so a read that picked the trigger's row would not mention them.
        db = base(QStringLiteral("c.db"),
                  {"CREATE TABLE otra(x PRIMARY KEY)",
                   "CREATE TABLE t2(a INTEGER CHECK (a > 0), b TEXT REFERENCES otra(x))",
                   "INSERT INTO t2 VALUES (1, 'x')",
                   "CREATE TRIGGER t2 AFTER INSERT ON t2 BEGIN SELECT 1; END"});
        TFPrincipal &v = iniciar({db});
        v.show();
        // The list must hold an exact t2 entry. first() is taken without a size check.
        const auto items = v.tablas().LBTablas->findItems(QStringLiteral("t2"), Qt::MatchExactly);
        {
            // While the blocker lives, setting the current item emits no list signals. The table
            // is then loaded only once, by the explicit LBTablasClick below.
            QSignalBlocker quieto(v.tablas().LBTablas);
            v.tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([&v] { v.tablas().LBTablasClick(); });
        return v;
    }
    // Filtering on type = 'table' skips the trigger row that shares the name. join turns a missing
    // table into an empty string. The name is pasted between single quotes as is, so it must
    // contain no quote.
    QString createDe(const QString &nombre) {
        return filas(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '") + nombre +
                             QLatin1Char('\''))
            .join(QString());
    }
    QString db;
};

} // namespace

TEST_F(NombreCompartidoTest, AddingAFieldAsksBeforeLosingTheTablesConstraints) {
    TFPrincipal &v = abrir();
    const QString antes = createDe(QStringLiteral("t2"));
    p.siDialogo([](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("c"));
        pulsar(d, "BAceptar");
    });
    // The rebuild's confirmation is answered no, so the table must keep its CREATE text unchanged.
    p.siConfirmar(false);
    v.estructura().BNuevoCampo->click();
    // The last prompt has to be that confirmation. Its text names both CHECK constraints and
    // foreign keys, and those only the table's own CREATE text could have supplied.
    ASSERT_EQ(p.registro().last().kind, QStringLiteral("confirmar"));
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("CHECK constraints")));
    EXPECT_TRUE(p.registro().last().text.contains(QStringLiteral("foreign keys")));
    EXPECT_EQ(createDe(QStringLiteral("t2")), antes);
    EXPECT_TRUE(p.agotado());
}

TEST_F(NombreCompartidoTest, ShowCreateAndDuplicateUseTheTable) {
    TFPrincipal &v = abrir();
    QString mostrado;
    p.siDialogo([&](QDialog &d) { mostrado = hijo<SqlEditor>(d, "MemoSQL")->text(); });
    v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("ShowCreateTableSQL1"))->trigger();
    // The dialog must show the table's CREATE text, not the trigger's statement stored under the
    // same name.
    EXPECT_EQ(mostrado, createDe(QStringLiteral("t2")));

    p.siEntrada(QStringLiteral("t3"));
    p.siConfirmar(true);
    v.tablas().PopUpMenuTablas->findChild<QAction *>(QStringLiteral("DuplicateTable1"))->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('\n')).toStdString();
    // The copy keeps the CHECK and REFERENCES clauses under the new name, which proves its CREATE
    // text came from the table row.
    EXPECT_EQ(createDe(QStringLiteral("t3")),
              QStringLiteral("CREATE TABLE t3(a INTEGER CHECK (a > 0), b TEXT REFERENCES otra(x))"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM t3")), QStringList{"1|x"});
}
