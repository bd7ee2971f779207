// The " Table Data " tab's filter row, "Filter all columns", the title's sort menu and
// arrow, the filtered count, and how long filters last (per table for the session,
// Shift+Refresh, closing the database).
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteTablas.h"

#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/FilaFiltros.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

namespace {

const char *const kDiezFilas = "INSERT INTO t(n, s) VALUES (10,'j'),(9,'i'),(8,'h'),(7,'g'),(6,'f'),"
                               "(5,'e'),(4,'d'),(3,'c'),(2,'b'),(1,'a')";

class FiltrosDatos : public VentanaTest {
protected:
    TFPrincipal &abrirBase(std::initializer_list<const char *> sql) {
        path = base(QStringLiteral("datos.db"), sql);
        TFPrincipal &v = iniciar();
        v.AbrirArchivoBase(path);
        v.show();
        v.activateWindow();
        (void)QTest::qWaitForWindowActive(&v);
        v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
        v.AbrirDatosTabla(QStringLiteral("t"));
        QApplication::processEvents();
        return v;
    }
    ParteDatos &datos() { return w->datos(); }
    QStringList columna(int c) {
        QStringList out;
        for (int r = 0; r < datos().ModeloDatos.rowCount(); ++r)
            out << datos().ModeloDatos.index(r, c).data().toString();
        return out;
    }
    QLineEdit *filtro(int c) { return datos().FiltrosDatos->edit(c); }
    // Types into an edit as the user does, then lets the pause run out.
    void escribir(QLineEdit *e, const QString &texto) {
        e->setFocus();
        QTest::keyClicks(e, texto);
        QTest::qWait(450);
    }
    // Waits for the count to reach the status bar.
    QString cuenta() {
        QElapsedTimer t;
        t.start();
        while (datos().textoEstadoDatos(3).contains(QStringLiteral("counting")) && t.elapsed() < 5000)
            QTest::qWait(20);
        return datos().textoEstadoDatos(3);
    }
    void clicTabla(const QString &tabla) {
        QListWidgetItem *item = w->tablas().LBTablas->findItems(tabla, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(w->tablas().LBTablas->viewport(), Qt::LeftButton, {},
                          w->tablas().LBTablas->visualItemRect(item).center());
        QApplication::processEvents();
    }

    QString path;
};

} // namespace

TEST_F(FiltrosDatos, TheFilterRowReadsAfterAPauseAndCounts) {
    abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    ASSERT_EQ(datos().FiltrosDatos->columnas(), 2);
    EXPECT_EQ(filtro(0)->accessibleName(), QStringLiteral("Filter n"));
    EXPECT_EQ(filtro(1)->accessibleName(), QStringLiteral("Filter s"));
    EXPECT_EQ(filtro(1)->placeholderText(), QStringLiteral("Filter"));
    // Under its title, as wide as its column.
    const QHeaderView *titulos = datos().DBGDatos->horizontalHeader();
    EXPECT_EQ(filtro(1)->width(), titulos->sectionSize(1));
    EXPECT_EQ(filtro(1)->mapTo(datos().DBGDatos, QPoint(0, 0)).x(),
              titulos->mapTo(datos().DBGDatos, QPoint(titulos->sectionViewportPosition(1), 0)).x());
    EXPECT_EQ(datos().textoEstadoDatos(3), QString());

    filtro(0)->setFocus();
    QTest::keyClicks(filtro(0), QStringLiteral("<=3"));
    QTest::qWait(100); // still typing: nothing read yet
    EXPECT_EQ(columna(0).size(), 10);
    QTest::qWait(350);
    EXPECT_EQ(columna(0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(datos().textoEstadoDatos(0), QStringLiteral(" Records: 1/3"));
    EXPECT_EQ(cuenta(), QStringLiteral(" Filtered: 3 of 10 records"));
    EXPECT_TRUE(filtro(0)->hasFocus()); // the read kept the edit and the cursor in it
    EXPECT_EQ(filtro(0)->text(), QStringLiteral("<=3"));

    // The row limit applies to what the filter lets through; the count does not.
    datos().EditMaxRecords->setText(QStringLiteral("2"));
    datos().BCambiarMaxRecords->click();
    EXPECT_EQ(columna(0), (QStringList{"3", "2"}));
    EXPECT_EQ(cuenta(), QStringLiteral(" Filtered: 3 of 10 records"));
    datos().EditMaxRecords->setText(QStringLiteral("0"));
    datos().BCambiarMaxRecords->click();

    // Two columns' filters must both hold; Enter reads at once.
    filtro(1)->setFocus();
    QTest::keyClicks(filtro(1), QStringLiteral("!b"));
    QTest::keyClick(filtro(1), Qt::Key_Return);
    EXPECT_EQ(columna(1), (QStringList{"c", "a"}));

    // Esc clears an edit and reads again.
    QTest::keyClick(filtro(0), Qt::Key_Escape);
    QTest::qWait(450);
    EXPECT_EQ(filtro(0)->text(), QString());
    EXPECT_EQ(columna(1).size(), 9);
    QTest::keyClick(filtro(1), Qt::Key_Escape);
    QTest::qWait(450);
    EXPECT_EQ(columna(0).size(), 10);
    EXPECT_EQ(datos().textoEstadoDatos(3), QString());
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(FiltrosDatos, AMalformedFilterTurnsRedAndReadsNothing) {
    abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    escribir(filtro(0), QStringLiteral(">8"));
    ASSERT_EQ(columna(0), (QStringList{"10", "9"}));
    filtro(1)->setFocus();
    QTest::keyClicks(filtro(1), QStringLiteral("/[/"));
    QTest::qWait(450);
    EXPECT_TRUE(datos().FiltrosDatos->conError(1));
    EXPECT_TRUE(filtro(1)->toolTip().startsWith(QStringLiteral("Invalid regular expression")));
    EXPECT_FALSE(datos().FiltrosDatos->conError(0));
    EXPECT_EQ(columna(0), (QStringList{"10", "9"})); // the rows stay as they were
    filtro(1)->selectAll();
    QTest::keyClicks(filtro(1), QStringLiteral("/i/"));
    QTest::qWait(450);
    EXPECT_FALSE(datos().FiltrosDatos->conError(1));
    EXPECT_TRUE(filtro(1)->toolTip().isEmpty());
    EXPECT_EQ(columna(1), (QStringList{"i"}));
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(FiltrosDatos, CtrlFFiltersAllColumnsAndTheTitleMenuSorts) {
    abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas, "INSERT INTO t VALUES (11, 'x1')"});
    datos().DBGDatos->setFocus();
    QTest::keyClick(datos().DBGDatos, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(datos().EditFiltroTodas->hasFocus());
    EXPECT_EQ(datos().EditFiltroTodas->accessibleName(), QStringLiteral("Filter all columns"));
    QTest::keyClicks(datos().EditFiltroTodas, QStringLiteral("1"));
    QTest::keyClick(datos().EditFiltroTodas, Qt::Key_Return);
    EXPECT_EQ(columna(0), (QStringList{"10", "1", "11"})); // 10, 1 and 11 (and 'x1')
    EXPECT_EQ(cuenta(), QStringLiteral(" Filtered: 3 of 11 records"));

    // The menu a right click on a title opens.
    QMenu menu;
    datos().agregarMenuOrden(&menu, 0);
    QStringList items;
    for (QAction *a : menu.actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Sort Ascending", "Sort Descending", "Table Order"}));
    menu.findChild<QAction *>(QStringLiteral("OrdenDescendente"))->trigger();
    EXPECT_EQ(columna(0), (QStringList{"11", "10", "1"}));
    const QHeaderView *titulos = datos().DBGDatos->horizontalHeader();
    EXPECT_TRUE(titulos->isSortIndicatorShown());
    EXPECT_EQ(titulos->sortIndicatorSection(), 0);
    EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(titulos->sectionsClickable()); // a left click still does nothing
    datos().OrdenarPor(0, OrdenFiltro::Tabla);
    EXPECT_EQ(columna(0), (QStringList{"10", "1", "11"}));
    EXPECT_FALSE(titulos->isSortIndicatorShown());
    // Esc in "Filter all columns" clears it.
    datos().EditFiltroTodas->setFocus();
    QTest::keyClick(datos().EditFiltroTodas, Qt::Key_Escape);
    QTest::qWait(450);
    EXPECT_EQ(columna(0).size(), 11);
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(FiltrosDatos, FiltersLastPerTableForTheSession) {
    abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas, "CREATE TABLE u(n INTEGER)",
               "INSERT INTO u VALUES (1), (2), (3)"});
    clicTabla(QStringLiteral("t"));
    escribir(filtro(0), QStringLiteral("=4"));
    datos().OrdenarPor(1, OrdenFiltro::Descendente);
    ASSERT_EQ(columna(1), QStringList{"d"});
    clicTabla(QStringLiteral("u"));
    EXPECT_EQ(columna(0).size(), 3);
    EXPECT_EQ(filtro(0)->text(), QString());
    EXPECT_FALSE(datos().DBGDatos->horizontalHeader()->isSortIndicatorShown());
    clicTabla(QStringLiteral("t"));
    EXPECT_EQ(filtro(0)->text(), QStringLiteral("=4"));
    EXPECT_EQ(columna(1), QStringList{"d"});
    EXPECT_TRUE(datos().DBGDatos->horizontalHeader()->isSortIndicatorShown());
    // A plain Refresh keeps them; Shift+Refresh clears them.
    QToolButton *refrescar = datos().SMDBNavigator1->boton(DBNavigator::Refresh);
    QTest::mouseClick(refrescar, Qt::LeftButton);
    EXPECT_EQ(columna(1), QStringList{"d"});
    QTest::mouseClick(refrescar, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(columna(0).size(), 10);
    EXPECT_EQ(filtro(0)->text(), QString());
    // Closing the database forgets every table's filters.
    escribir(filtro(0), QStringLiteral("=4"));
    ASSERT_EQ(columna(0).size(), 1);
    w->AbrirArchivoBase(path);
    clicTabla(QStringLiteral("t"));
    EXPECT_EQ(columna(0).size(), 10);
    EXPECT_EQ(filtro(0)->text(), QString());
    EXPECT_TRUE(p.textos().isEmpty());
}

TEST_F(FiltrosDatos, AChangedRowIsPostedBeforeTheFilterReads) {
    abrirBase({"CREATE TABLE t(n INTEGER, s VARCHAR(5))", kDiezFilas});
    ASSERT_TRUE(datos().ModeloDatos.setData(datos().ModeloDatos.index(0, 1), QStringLiteral("zz")));
    escribir(filtro(1), QStringLiteral("z"));
    EXPECT_EQ(columna(1), QStringList{"zz"});
    EXPECT_EQ(filas(path, QStringLiteral("SELECT s FROM t WHERE n = 10")), QStringList{"zz"});
}

// A filter that scans shows the rows it finds before the scan ends, and keys typed while it
// goes on stop it and stay in the edit: the next read is of what was typed.
TEST_F(FiltrosDatos, AScanShowsItsRowsAsFoundAndKeysTypedMeanwhileStay) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(n INTEGER, s TEXT)",
                                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 400000) "
                                "INSERT INTO t SELECT i, CASE WHEN i % 1000 = 0 THEN 'needle' ELSE 'hay' END FROM k"});
    const std::function<bool()> delPanel = v.LTable1.mientrasLee;
    v.LTable1.msAntesDeAtender = 0;
    std::vector<int> vistas; // rows in the grid at each turn of the read
    bool escrita = false;
    v.LTable1.mientrasLee = [&] {
        vistas.push_back(datos().ModeloDatos.rowCount());
        // Once rows are on view, one more key, as the user would type it.
        if (!escrita && vistas.back() > 0 && vistas.back() < 400) {
            escrita = true;
            QTest::keyClick(filtro(1), Qt::Key_E);
        }
        return delPanel();
    };
    escribir(filtro(1), QStringLiteral("needl"));
    EXPECT_TRUE(escrita) << "no rows were on view before the read ended";
    // The key stopped the read, stayed in the edit, and the read after its pause is of it.
    EXPECT_EQ(filtro(1)->text(), QStringLiteral("needle"));
    QTest::qWait(450);
    v.LTable1.mientrasLee = delPanel;
    QElapsedTimer t;
    t.start();
    while (datos().ModeloDatos.rowCount() != 400 && t.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(datos().ModeloDatos.rowCount(), 400);
    EXPECT_EQ(v.LTable1.filtros().columnas.at(QStringLiteral("s")), QStringLiteral("needle"));
    EXPECT_EQ(cuenta(), QStringLiteral(" Filtered: 400 of 400000 records"));
}
