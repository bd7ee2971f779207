// The "Import CSV" and "Export CSV" dialogs: their controls and defaults, the types
// proposed under the preview with their reasons, the switch to target columns matched
// by name when the table exists, the question before values change, a malformed file,
// Cancel during an import, the export's options and refusals, every control named and
// reachable by the keyboard, and the File menu and result grid items of the main window.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "common/ImportarCSV.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFExportarCSV.h"
#include "dialogs/UFImportarCSV.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlEditor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>

#include <sqlite3.h>

#include <set>

namespace {

// Fixture for the dialogs alone: each test gets a temporary t.db whose table clientes holds one
// row, a connection open on it, and "new customers.csv" with a header and 150 rows. Members are
// destroyed in reverse order, so scope stops routing prompts to p before p goes, and conn closes
// before tmp removes the directory.
class DialogosCSVTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = tmp.file(QStringLiteral("t.db"));
        crearBase(db, {"CREATE TABLE clientes(id INTEGER PRIMARY KEY, nombre TEXT, zip TEXT)",
                       "INSERT INTO clientes VALUES(1, 'old', '00000')"});
        conn.setDatabase(db);
        conn.connect();
        csv = tmp.file(QStringLiteral("new customers.csv"));
        // Each row is built from i. For i = 0 it is "\"Name, 0\",01000,100,0.5\r\n": a quoted name
        // holding a comma, a zip with a leading zero (01000 to 01149), an ID from 100 to 249 and a
        // price from 0.5 to 149.5. The tests below expect these ranges.
        QByteArray bytes = "Nombre,zip,ID,price\r\n";
        for (int i = 0; i < 150; ++i)
            bytes += "\"Name, " + QByteArray::number(i) + "\",0" + QByteArray::number(1000 + i) + "," +
                     QByteArray::number(100 + i) + "," + QByteArray::number(i) + ".5\r\n";
        escribirArchivo(csv, bytes);
    }
    // Current text of each combo, in the order given, so a whole row of type or target choices
    // compares as one list.
    QStringList textos(const std::vector<QComboBox *> &cbs) {
        QStringList out;
        for (QComboBox *cb : cbs) out << cb->currentText();
        return out;
    }
    // Text of each reason label under the preview, one per file column.
    QStringList motivos(const TFImportarCSV &d) {
        QStringList out;
        for (QLabel *l : d.LabelMotivos) out << l->text();
        return out;
    }

    TempDir tmp;
    QString db, csv;
    SqliteConnection conn;
    ScriptedPrompts p;
    PromptsScope scope{&p};
};

// Our controls a user can act on: each must have a name to be read out and be reached
// with Tab.
void controlesAlcanzables(QDialog &d) {
    // The dialog is shown and its pending events handled before its focus chain is walked.
    d.show();
    QCoreApplication::processEvents();
    std::set<QWidget *> cadena;
    QWidget *w = &d;
    // Follows nextInFocusChain from the dialog until it comes back to it. The 500-step cap ends
    // the loop even if the chain never returns.
    for (int i = 0; i < 500; ++i) {
        w = w->nextInFocusChain();
        if (w == &d) break;
        cadena.insert(w);
    }
    for (QWidget *c : d.findChildren<QWidget *>()) {
        // Only buttons, combo boxes, line edits and table widgets count as controls a user acts
        // on.
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c) ||
                             qobject_cast<QLineEdit *>(c) || qobject_cast<QTableWidget *>(c);
        // Unnamed widgets, Qt's internal "qt_" ones and children of a line edit or combo box are
        // skipped, so the editor inside an editable combo is not checked as a control of its own.
        if (!control || c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")) ||
            qobject_cast<QLineEdit *>(c->parentWidget()) || qobject_cast<QComboBox *>(c->parentWidget()))
            continue;
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
        EXPECT_NE(c->focusPolicy() & Qt::TabFocus, 0) << c->objectName().toStdString();
        EXPECT_TRUE(cadena.count(c)) << c->objectName().toStdString() << " is not in the Tab order";
    }
}

} // namespace

TEST_F(DialogosCSVTest, ImportProposesTypesUnderThePreviewAndCreatesTheTable) {
    TFImportarCSV d(conn, nullptr, csv);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import CSV"));
    EXPECT_EQ(d.CBSeparador->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(d.LabelSeparador->text(), QStringLiteral("found: Comma"));
    EXPECT_EQ(d.LabelCodificacion->text(), QStringLiteral("read as UTF-8"));
    EXPECT_TRUE(d.CBCabecera->isChecked());
    EXPECT_FALSE(d.CBVaciosNull->isChecked());
    EXPECT_EQ(d.CBTabla->currentText(), QStringLiteral("new_customers"));
    // The first 100 rows, as stored under the proposed types.
    ASSERT_EQ(d.GridVista->rowCount(), 100) << d.LabelEstado->text().toStdString();
    ASSERT_EQ(d.GridVista->columnCount(), 4);
    ASSERT_NE(d.GridVista->horizontalHeaderItem(0), nullptr);
    ASSERT_NE(d.GridVista->item(0, 1), nullptr);
    ASSERT_EQ(d.LabelMotivos.size(), 4u);
    EXPECT_EQ(d.GridVista->horizontalHeaderItem(0)->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(d.GridVista->item(0, 1)->text(), QStringLiteral("01000"));
    EXPECT_EQ(textos(d.CBColumnas), (QStringList{"TEXT", "TEXT", "INTEGER", "REAL"}));
    // Every zip has a leading zero, so INTEGER would lose it. TEXT is proposed with the first
    // value as the example.
    EXPECT_EQ(motivos(d)[1], QStringLiteral("TEXT: '01000' would read back as '1000'"));
    EXPECT_EQ(d.LabelEstado->text(), QStringLiteral("150 rows, 4 columns, into a new table \"new_customers\"."));

    // A type that changes values says how many, in its line and in the preview, and asks
    // before the import.
    d.CBColumnas[1]->setCurrentText(QStringLiteral("INTEGER"));
    EXPECT_EQ(motivos(d)[1], QStringLiteral("INTEGER: 150 values change ('01000' is stored as '1000')"));
    EXPECT_EQ(d.GridVista->item(0, 1)->text(), QStringLiteral("1000"));
    // The scripted answer declines the confirmation, so the import stops before anything is
    // created. The sqlite_master query checks that no table exists.
    p.siConfirmar(false);
    ASSERT_TRUE(d.BImportar->isEnabled());
    pulsar(d, "BImportar");
    ASSERT_FALSE(p.textos().isEmpty());
    EXPECT_EQ(p.textos().last(), QStringLiteral("Some values will not be stored as the file writes them:\r\"zip\": 150\rImport anyway?"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'new_customers'")), QStringList());

    // Back on TEXT, no value changes, so no question is asked and the import runs. The first two
    // rows keep the quoted comma, the leading zero and the decimal.
    d.CBColumnas[1]->setCurrentText(QStringLiteral("TEXT"));
    pulsar(d, "BImportar");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.tablaImportada, QStringLiteral("new_customers"));
    EXPECT_EQ(d.filasImportadas, 150);
    EXPECT_TRUE(d.tablaNueva);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT * FROM new_customers LIMIT 2")),
              (QStringList{"Name, 0|01000|100|0.5", "Name, 1|01001|101|1.5"}));
}

TEST_F(DialogosCSVTest, AnExistingTableGetsTargetColumnsMatchedByName) {
    TFImportarCSV d(conn, nullptr, csv);
    // The table name is typed in upper case and still selects clientes.
    d.CBTabla->setCurrentText(QStringLiteral("CLIENTES"));
    ASSERT_EQ(d.CBColumnas.size(), 4u);
    // Columns are matched to the table by name regardless of case: Nombre to nombre, ID to id.
    // price has no match and is skipped.
    EXPECT_EQ(textos(d.CBColumnas), (QStringList{"nombre", "zip", "id", "(skip)"}));
    EXPECT_EQ(d.CBColumnas[0]->accessibleName(), QStringLiteral("Target of column Nombre"));
    EXPECT_EQ(motivos(d)[3], QStringLiteral("Not imported"));
    EXPECT_EQ(motivos(d)[2], QStringLiteral("INTEGER PRIMARY KEY: the rowid of each row"));
    // A skipped column shows the file's text, greyed.
    EXPECT_EQ(d.GridVista->item(0, 3)->text(), QStringLiteral("0.5"));
    // Two file columns to one table column are refused.
    d.CBColumnas[3]->setCurrentText(QStringLiteral("zip"));
    pulsar(d, "BImportar");
    ASSERT_FALSE(p.mensajes().isEmpty());
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("The column \"zip\" is the target of more than one column of the file."));
    // Index 0 takes the fourth column off zip again, after which the import is accepted.
    d.CBColumnas[3]->setCurrentIndex(0);
    pulsar(d, "BImportar");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.tablaNueva);
    // The one old row plus 150 new ones make 151. The file's IDs 100 to 249 do not collide with id
    // 1, and zip keeps its text form up to '01149'.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*), min(id), max(id), max(zip) FROM clientes")),
              QStringList{"151|1|249|01149"});
}

TEST_F(DialogosCSVTest, AMalformedFileIsShownAndRefused) {
    escribirArchivo(csv, "a,b\n1,2\n3,4,5\n");
    TFImportarCSV d(conn, nullptr, csv);
    EXPECT_EQ(d.LabelEstado->text(), QStringLiteral("Line 3: expected 2 fields, found 3. Nothing can be imported from this file."));
    EXPECT_FALSE(d.BImportar->isEnabled());
    EXPECT_EQ(d.GridVista->rowCount(), 0);
}

TEST_F(DialogosCSVTest, CancelDuringTheImportWritesNothingAndKeepsTheDialog) {
    QByteArray bytes = "a,b\n";
    // 5000 rows give the import enough work that it handles window events partway through.
    for (int i = 0; i < 5000; ++i) bytes += QByteArray::number(i) + ",x\n";
    escribirArchivo(csv, bytes);
    TFImportarCSV d(conn, nullptr, csv);
    // The click arrives while the import attends the window's events.
    QTimer::singleShot(0, &d, [&] { pulsar(d, "BCancelar"); });
    pulsar(d, "BImportar");
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.LabelEstado->text().endsWith(QLatin1String("Cancelled: nothing was imported.")));
    EXPECT_TRUE(d.BImportar->isEnabled());
    // sqlite_master still lists only clientes, so no new table was left behind, and no transaction
    // stays open.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList{"1"});
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(DialogosCSVTest, ExportWritesWithTheChosenOptions) {
    // A one-row result whose first value contains a semicolon and whose second is NULL. It is used
    // as the "(last SQL result)" source.
    SqliteQuery resultado(conn);
    resultado.setSQL(QStringLiteral("SELECT 'a;b' AS x, NULL AS y"));
    resultado.open();
    TFExportarCSV d(conn, &resultado, nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export CSV"));
    QStringList origenes;
    for (int i = 0; i < d.CBOrigen->count(); ++i) origenes << d.CBOrigen->itemText(i);
    EXPECT_EQ(origenes, (QStringList{"clientes", "(last SQL result)"}));
    EXPECT_TRUE(d.CBCabecera->isChecked());
    EXPECT_EQ(d.CBFinLinea->currentText(), QStringLiteral("CR LF"));
    EXPECT_EQ(d.CBCodificacion->itemText(1), QStringLiteral("UTF-8 with byte-order mark (for spreadsheets)"));

    // No destination file is set yet, so Export is refused with a message.
    pulsar(d, "BExportar");
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("Please select a destination file"));
    const QString out = tmp.file(QStringLiteral("out.csv"));
    d.EditArchivo->setText(out);
    d.CBOrigen->setCurrentText(QStringLiteral("(last SQL result)"));
    d.CBSeparador->setCurrentText(QStringLiteral("Semicolon"));
    d.CBFinLinea->setCurrentText(QStringLiteral("LF"));
    d.CBNull->setCurrentText(QStringLiteral("the text NULL"));
    pulsar(d, "BExportar");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // With a semicolon separator "a;b" must be quoted. NULL is written as the word NULL and lines
    // end in LF alone.
    EXPECT_EQ(leerArchivo(out), QByteArray("x;y\n\"a;b\";NULL\n"));
}

TEST_F(DialogosCSVTest, ExportRefusalsAreShownAndTheFileStays) {
    sqlite3_stmt *st = nullptr;
    // The row is added straight through conn's own handle, so the dialog reads it on the same
    // connection.
    sqlite3_prepare_v2(conn.handle(), "INSERT INTO clientes VALUES(2, 'Łódź', '1')", -1, &st, nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    const QString out = tmp.file(QStringLiteral("out.csv"));
    escribirArchivo(out, "before");
    TFExportarCSV d(conn, nullptr, nullptr);
    d.EditArchivo->setText(out);
    d.CBCodificacion->setCurrentText(QStringLiteral("Latin-1"));
    pulsar(d, "BExportar");
    // Ł is outside Latin-1, so the export stops at row 2, column "nombre", and the existing file
    // keeps its "before" contents.
    EXPECT_EQ(p.mensajes().last(),
              QStringLiteral("The value 'Łódź' (row 2, column \"nombre\") cannot be written in Latin-1.\rNothing was written."));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(leerArchivo(out), QByteArray("before"));
    // The open database is never the destination.
    d.EditArchivo->setText(db);
    d.CBCodificacion->setCurrentText(QStringLiteral("UTF-8"));
    pulsar(d, "BExportar");
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("The destination file is the open database: ") + db +
                                       QStringLiteral("\rNothing was written."));
    // Nor a file SQLite keeps beside it, which holds committed changes.
    d.EditArchivo->setText(db + QStringLiteral("-wal"));
    pulsar(d, "BExportar");
    EXPECT_EQ(p.mensajes().last(), QStringLiteral("The destination file is the open database's -wal file: ") + db +
                                       QStringLiteral("-wal\rNothing was written."));
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
}

TEST_F(DialogosCSVTest, EveryControlIsNamedAndReachedByTheKeyboard) {
    TFImportarCSV importar(conn, nullptr, csv);
    controlesAlcanzables(importar);
    // One target or type combo per CSV column, four for this file.
    EXPECT_EQ(importar.CBColumnas.size(), 4u);
    TFExportarCSV exportar(conn, nullptr, nullptr);
    controlesAlcanzables(exportar);
    // Buttons carry mnemonics.
    EXPECT_EQ(importar.BImportar->text(), QStringLiteral("&Import"));
    EXPECT_EQ(exportar.BExportar->text(), QStringLiteral("&Export"));
}

// ---- Through the main window ------------------------------------------------------------

namespace {
// The main-window fixture with nothing added: it starts the window on a database and scripts its
// prompts.
class VentanaCSVTest : public VentanaTest {};
} // namespace

TEST_F(VentanaCSVTest, FileMenuImportReloadsTheListAndTheOpenGrid) {
    const QString db = base(QStringLiteral("w.db"), {"CREATE TABLE t(a TEXT, b INTEGER)", "INSERT INTO t VALUES('x', 1)"});
    TFPrincipal &v = iniciar({db});
    auto *file = v.menuBar()->findChild<QMenu *>(QStringLiteral("File1"));
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction *a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Items of the File menu from "&Export" to the end, with separators shown as "-".
    EXPECT_EQ(items.mid(items.indexOf(QStringLiteral("&Export"))),
              (QStringList{"&Export", "&Import CSV...", "Export CS&V...", "-", "E&xit"}));

    // Selecting the first listed table makes t the current table and fills the data grid with its
    // one row.
    v.tablas().LBTablas->setCurrentRow(0);
    ASSERT_EQ(v.TablaActual, QStringLiteral("t"));
    EXPECT_EQ(v.datos().DBGDatos->model()->rowCount(), 1);
    const QString csv = prog.file(QStringLiteral("more.csv"));
    // The file's columns come in the order B, A. Matching by name still puts 2 and 3 into b and y
    // and z into a.
    escribirArchivo(csv, "B,A\n2,y\n3,z\n");
    p.siDialogo([&](QDialog &d) {
        auto &imp = static_cast<TFImportarCSV &>(d);
        imp.EditArchivo->setText(csv);
        imp.Analizar();
        imp.CBTabla->setCurrentText(QStringLiteral("t"));
        EXPECT_EQ(imp.CBColumnas[0]->currentText(), QStringLiteral("b"));
        pulsar(d, "BImportar");
    });
    v.ImportCSV1->trigger();
    // After the import the open grid shows the new rows without being reopened.
    EXPECT_EQ(v.datos().DBGDatos->model()->rowCount(), 3);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a, b FROM t ORDER BY b")), (QStringList{"x|1", "y|2", "z|3"}));

    // A new table appears in the list.
    p.siDialogo([&](QDialog &d) {
        auto &imp = static_cast<TFImportarCSV &>(d);
        imp.EditArchivo->setText(csv);
        imp.Analizar();
        // A file not matching an existing table proposes a new table named after the file, "more".
        EXPECT_EQ(imp.CBTabla->currentText(), QStringLiteral("more"));
        pulsar(d, "BImportar");
    });
    v.ImportCSV1->trigger();
    EXPECT_EQ(v.tablas().LBTablas->findItems(QStringLiteral("more"), Qt::MatchExactly).size(), 1);
    // Both scripted dialogs were consumed.
    EXPECT_TRUE(p.agotado());
}

TEST_F(VentanaCSVTest, TheResultGridSavesAsCSV) {
    TFPrincipal &v = iniciar({base(QStringLiteral("w.db"))});
    auto *popup = v.sql().PopupMenuGrillaSQL;
    QStringList items;
    for (QAction *a : popup->actions()) items << a->text();
    // The first four items of the result grid's context menu.
    EXPECT_EQ(items.mid(0, 4), (QStringList{"Save as XML", "Save as HTML", "Save as Text", "Save as CSV"}));
    v.sql().MemoSQL->setText(QStringLiteral("SELECT 1 AS one, 'a,b' AS two"));
    v.sql().BEjecutarSQL->click();
    const QString out = prog.file(QStringLiteral("r.csv"));
    p.siDialogo([&](QDialog &d) {
        auto &exp = static_cast<TFExportarCSV &>(d);
        EXPECT_EQ(exp.CBOrigen->currentText(), QStringLiteral("(last SQL result)"));
        exp.EditArchivo->setText(out);
        pulsar(d, "BExportar");
    });
    popup->findChild<QAction *>(QStringLiteral("SaveasCSV1"))->trigger();
    // The export uses the defaults: comma separator, CR LF line ends, a header, and quotes around
    // "a,b".
    EXPECT_EQ(leerArchivo(out), QByteArray("one,two\r\n1,\"a,b\"\r\n"));
    // A failed RETURNING statement leaves no result open; running it again to save it
    // would write: it is not offered, and "Save as CSV" says why.
    v.sql().MemoSQL->setText(QStringLiteral("CREATE TABLE u(x UNIQUE)"));
    v.sql().BEjecutarSQL->click();
    // The second row breaks UNIQUE, so this RETURNING statement fails and leaves no result.
    v.sql().MemoSQL->setText(QStringLiteral("INSERT INTO u VALUES (1), (1) RETURNING x"));
    v.sql().BEjecutarSQL->click();
    // Earlier messages are cleared so that only the one from the save attempt is compared.
    p.limpiar();
    popup->findChild<QAction *>(QStringLiteral("SaveasCSV1"))->trigger();
    EXPECT_EQ(p.mensajes(), QStringList{"There is no result to save: the last statement changes data, and it is not "
                                        "run again to save one."});
    p.siDialogo([&](QDialog &d) {
        QStringList origenes;
        auto *cb = static_cast<TFExportarCSV &>(d).CBOrigen;
        for (int i = 0; i < cb->count(); ++i) origenes << cb->itemText(i);
        // With no result to offer, the dialog lists only the tables t and u as sources, and reject
        // closes it without writing.
        EXPECT_EQ(origenes, (QStringList{"t", "u"}));
        d.reject();
    });
    v.ExportCSV1->trigger();
}
