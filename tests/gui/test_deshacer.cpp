// Undo and Redo on the " Table Data " tab and the "Statement Log" tab: the buttons and keys
// (never inside an open cell editor), the question when another program changed the row,
// a refused undo, the question before deleting a row too large to keep, what clears the
// history, and the log's lines.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteRegistro.h"
#include "app/ParteSQL.h"

#include "data/HistorialEdicion.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/ModeloRegistro.h"
#include "widgets/SqlEditor.h"
#include "widgets/TableDataController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

void vaciar() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class DeshacerGrid : public VentanaTest {
protected:
    TFPrincipal &abrirBase(std::initializer_list<const char *> sql) {
        path = base(QStringLiteral("datos.db"), sql);
        TFPrincipal &v = iniciar();
        v.AbrirArchivoBase(path);
        v.show();
        v.PageControl1->setCurrentWidget(v.datos().TabSheetDatos);
        v.AbrirDatosTabla(QStringLiteral("t"));
        vaciar();
        return v;
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    QModelIndex celda(int r, int c) { return w->datos().ModeloDatos.index(r, c); }
    // Types into a cell through the model and posts with the navigator.
    void editar(int r, int c, const char *texto) {
        w->datos().DBGDatos->setCurrentIndex(celda(r, c));
        ASSERT_TRUE(w->datos().ModeloDatos.setData(celda(r, c), QString::fromUtf8(texto)));
        w->datos().SMDBNavigator1->pulsar(DBNavigator::Post);
        vaciar();
    }
    void tecla(int key, Qt::KeyboardModifiers mods) {
        w->datos().DBGDatos->setFocus();
        QTest::keyClick(w->datos().DBGDatos, Qt::Key(key), mods);
        vaciar();
    }

    QString path;
};

const char *const kTabla = "CREATE TABLE t(id INTEGER PRIMARY KEY, s TEXT)";
const char *const kFilas = "INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c')";

} // namespace

TEST_F(DeshacerGrid, ButtonsAndKeysTakeStepsBackAndAgain) {
    TFPrincipal &v = abrirBase({kTabla, kFilas});
    ParteDatos &d = v.datos();
    EXPECT_FALSE(d.BDeshacer->isEnabled());
    EXPECT_FALSE(d.BRehacer->isEnabled());
    EXPECT_EQ(d.BDeshacer->toolTip(), QStringLiteral("Undo the last change (Ctrl+Z)"));
    EXPECT_EQ(d.BRehacer->toolTip(), QStringLiteral("Redo (Ctrl+Y)"));
    editar(0, 1, "x");
    editar(1, 1, "y");
    EXPECT_TRUE(d.BDeshacer->isEnabled());
    tecla(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(db("SELECT s FROM t ORDER BY id"), (QStringList{"x", "b", "c"}));
    d.BDeshacer->click();
    vaciar();
    EXPECT_EQ(db("SELECT s FROM t ORDER BY id"), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(d.BDeshacer->isEnabled());
    EXPECT_TRUE(d.BRehacer->isEnabled());
    tecla(Qt::Key_Y, Qt::ControlModifier);
    tecla(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(db("SELECT s FROM t ORDER BY id"), (QStringList{"x", "y", "c"}));
    EXPECT_FALSE(d.BRehacer->isEnabled());
    EXPECT_EQ(w->datos().ModeloDatos.index(1, 1).data().toString(), QStringLiteral("y"));
    EXPECT_TRUE(p.agotado());
}

// Ctrl+Z in an open cell editor is the editor's: the text typed goes, the table does not.
TEST_F(DeshacerGrid, CtrlZInAnOpenCellEditorIsTheEditors) {
    TFPrincipal &v = abrirBase({kTabla, kFilas});
    editar(0, 1, "x");
    DataGrid *g = v.datos().DBGDatos;
    g->setFocus();
    g->setCurrentIndex(celda(1, 1));
    g->edit(celda(1, 1));
    vaciar();
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, g);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    vaciar();
    EXPECT_EQ(db("SELECT s FROM t ORDER BY id"), (QStringList{"x", "b", "c"}));
    EXPECT_TRUE(v.LTable1.puedeDeshacer());
    EXPECT_TRUE(p.agotado());
}

// Another program changed the value being edited: Cancel keeps editing, Reload shows the
// stored row, Overwrite writes; an undo over another change is refused with its message.
TEST_F(DeshacerGrid, AChangeByAnotherProgramIsNeverOverwrittenUnasked) {
    TFPrincipal &v = abrirBase({kTabla, kFilas});
    const QString pregunta = MensajeFilaCambiadaAntes() + QStringLiteral("|Overwrite|Reload");
    crearBase(path, {"UPDATE t SET s = 'other' WHERE id = 1"});
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 1), QStringLiteral("mine")));
    p.siElegir(Prompts::Eleccion::Cancelar);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    vaciar();
    ASSERT_FALSE(p.registro().isEmpty());
    EXPECT_EQ(p.registro().last().text, pregunta);
    EXPECT_EQ(v.LTable1.state(), TableData::State::Editing);
    EXPECT_EQ(db("SELECT s FROM t WHERE id = 1"), QStringList{"other"});

    p.siElegir(Prompts::Eleccion::Segunda);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    vaciar();
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(celda(0, 1).data().toString(), QStringLiteral("other"));

    crearBase(path, {"UPDATE t SET s = 'again' WHERE id = 1"});
    ASSERT_TRUE(v.datos().ModeloDatos.setData(celda(0, 1), QStringLiteral("mine")));
    p.siElegir(Prompts::Eleccion::Primera);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    vaciar();
    EXPECT_EQ(db("SELECT s FROM t WHERE id = 1"), QStringList{"mine"});

    crearBase(path, {"UPDATE t SET s = 'later' WHERE id = 1"});
    v.datos().BDeshacer->click();
    vaciar();
    EXPECT_EQ(p.registro().last().text, MensajeDeshacerRechazado());
    EXPECT_EQ(db("SELECT s FROM t WHERE id = 1"), QStringList{"later"});
    EXPECT_FALSE(v.datos().BDeshacer->isEnabled());
    EXPECT_TRUE(p.agotado());
}

// A row too large to keep is deleted only after a second question; Cancel keeps it.
TEST_F(DeshacerGrid, DeletingARowTooLargeToKeepAsksFirst) {
    TFPrincipal &v = abrirBase({"CREATE TABLE t(id INTEGER PRIMARY KEY, v BLOB)",
                                "INSERT INTO t VALUES (1, zeroblob(20000000)), (2, x'00')"});
    p.siOkCancelar(true);
    p.siConfirmar(false);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Delete);
    vaciar();
    EXPECT_EQ(p.registro().last().text, MensajeValorSinDeshacer());
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"2"});
    p.siOkCancelar(true);
    p.siConfirmar(true);
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Delete);
    vaciar();
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"1"});
    EXPECT_FALSE(v.datos().BDeshacer->isEnabled());
    EXPECT_TRUE(p.agotado());
}

// A schema change from the SQL panel and closing the database end the history.
TEST_F(DeshacerGrid, ASchemaChangeOrACloseClearsTheHistory) {
    TFPrincipal &v = abrirBase({kTabla, kFilas});
    editar(0, 1, "x");
    EXPECT_TRUE(v.datos().BDeshacer->isEnabled());
    v.sql().MemoSQL->setText(QStringLiteral("CREATE INDEX i ON t(s)"));
    v.sql().BEjecutarSQL->click();
    vaciar();
    EXPECT_FALSE(v.datos().BDeshacer->isEnabled());
    editar(1, 1, "y");
    EXPECT_TRUE(v.datos().BDeshacer->isEnabled());
    v.AbrirArchivoBase(path);
    vaciar();
    v.AbrirDatosTabla(QStringLiteral("t"));
    vaciar();
    EXPECT_FALSE(v.datos().BDeshacer->isEnabled());
}

// The log lists the grid's writes with their values, the undo, the refused undo, and the
// user's own statement marked as such; Ctrl+C copies the selected lines.
TEST_F(DeshacerGrid, TheStatementLogListsWhatRan) {
    TFPrincipal &v = abrirBase({kTabla, kFilas});
    ModeloRegistro &m = *v.registro().Modelo;
    const int antes = m.rowCount();
    editar(0, 1, "x");
    v.datos().BDeshacer->click();
    vaciar();
    editar(1, 1, "y");
    crearBase(path, {"UPDATE t SET s = 'z' WHERE id = 2"});
    v.datos().BDeshacer->click();
    vaciar();
    v.sql().MemoSQL->setText(QStringLiteral("SELECT * FROM t"));
    v.sql().BEjecutarSQL->click();
    vaciar();
    QStringList lineas;
    for (int r = antes; r < m.rowCount(); ++r)
        lineas << m.index(r, ModeloRegistro::Sentencia).data().toString() + QStringLiteral(" => ") +
                      m.index(r, ModeloRegistro::Resultado).data().toString();
    EXPECT_EQ(lineas, (QStringList{
                          R"(UPDATE "t" SET "s" = 'x' WHERE rowid = 1 AND ("s" COLLATE BINARY) IS ('a') => 1 row)",
                          R"(UPDATE "t" SET "s" = 'a' WHERE rowid = 1 AND ("s" COLLATE BINARY) IS ('x') => 1 row)",
                          R"(UPDATE "t" SET "s" = 'y' WHERE rowid = 2 AND ("s" COLLATE BINARY) IS ('b') => 1 row)",
                          R"(UPDATE "t" SET "s" = 'b' WHERE rowid = 2 AND ("s" COLLATE BINARY) IS ('y') => 0 rows)",
                          R"([user] SELECT * FROM t => )",
                      }));
    v.PageControl1->setCurrentWidget(v.registro().TabSheetLog);
    QTableView *lista = v.registro().ListaRegistro;
    lista->selectRow(antes);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\tUPDATE \"t\" SET \"s\" = 'x'")));
    EXPECT_EQ(v.PageControl1->tabText(v.PageControl1->indexOf(v.registro().TabSheetLog)), QStringLiteral("Statement Log"));
    // A picture of the window at this point, to look at (TARNWICK_CAPTURA=file.png).
    const QString captura = qEnvironmentVariable("TARNWICK_CAPTURA");
    if (!captura.isEmpty()) {
        v.resize(1100, 700);
        vaciar();
        v.grab().save(captura);
    }
}
