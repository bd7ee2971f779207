// File > "Export" through the "Export to SQL Script File" dialog: its controls and
// defaults, the table list in three columns, the destination checks, the file written
// in list order, and a destination that cannot be written.
#include "gui/VentanaFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Fixture for the export dialog: each test opens a database, then drives the dialog through the
// scripted prompts `p` and checks what the dialog showed and what file it left.
class ExportTest : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        // Three tables whose names differ in case (b, Alpha, a) show the list's order. The name
        // 'O''Brien' stores a quote, so the exported INSERT must double it again.
        db = base(QStringLiteral("e.db"), {"CREATE TABLE b(x)", "CREATE TABLE Alpha(y TEXT)", "CREATE TABLE a(z INTEGER)",
                                           "INSERT INTO b VALUES ('O''Brien')", "INSERT INTO a VALUES (3)"});
        return iniciar({db});
    }
    // Runs the dialog with `script` and returns its result.
    int exportar(const std::function<void(QDialog &)> &script) {
        // Starts at -1, which is neither Accepted nor Rejected, so a dialog that never appeared
        // cannot pass for either result.
        int resultado = -1;
        // The handler has to be registered before the action is triggered. It runs the test's
        // script inside the open dialog and reads the result before the dialog goes away.
        p.siDialogo([&](QDialog &d) {
            script(d);
            resultado = d.result();
        });
        w->Export1->trigger();
        return resultado;
    }
    static void marcar(QDialog &d, const QString &tabla) {
        // An exact match must find one item. ASSERT_EQ in this void helper leaves only marcar, so
        // the calling test goes on after a failure.
        const auto items = hijo<QListWidget>(d, "CLBTablas")->findItems(tabla, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(Qt::Checked);
    }
    QString db;
};

} // namespace

TEST_F(ExportTest, DialogListsEveryTableUncheckedWithAllOptionsOn) {
    abrir();
    exportar([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export to SQL Script File"));
        EXPECT_TRUE(hijo<QLineEdit>(d, "EditNombreArchivo")->text().isEmpty());
        for (const char *cb : {"CBEstructura", "CBData", "CBIncluirTransaccion"})
            EXPECT_TRUE(hijo<QCheckBox>(d, cb)->isChecked()) << cb;
        EXPECT_EQ(hijo<QCheckBox>(d, "CBIncluirTransaccion")->text(), QStringLiteral("Include Transaccion"));
        auto *lista = hijo<QListWidget>(d, "CLBTablas");
        QStringList nombres;
        for (int i = 0; i < lista->count(); ++i) {
            nombres << lista->item(i)->text();
            EXPECT_EQ(lista->item(i)->checkState(), Qt::Unchecked);
        }
        // The expected order puts "Alpha" before "a" and "b", so capitals come first.
        EXPECT_EQ(nombres, (QStringList{"Alpha", "a", "b"}));
        // Button1 cancels the dialog, so its result is Rejected.
        pulsar(d, "Button1");
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
}

TEST_F(ExportTest, TablesFillThreeColumnsTopToBottom) {
    QStringList sql;
    // Zero-padded names (t00 to t59) make the text order the same as the numeric order, so item i
    // is table i.
    for (int i = 0; i < 60; ++i) sql << QStringLiteral("CREATE TABLE t%1(x)").arg(i, 2, 10, QLatin1Char('0'));
    crearBase(prog.file(QStringLiteral("many.db")), sql);
    iniciar({prog.file(QStringLiteral("many.db"))});
    exportar([](QDialog &d) {
        // At 400 pixels high, 60 rows cannot fit in one column. Showing the dialog and processing
        // events lays the list out, so the item rectangles are real.
        d.resize(480, 400);
        d.show();
        QCoreApplication::processEvents();
        auto *lista = hijo<QListWidget>(d, "CLBTablas");
        // Each column is a third of the viewport: a 462-pixel viewport gives columns 154 wide.
        const int ancho = lista->viewport()->width() / 3;
        EXPECT_EQ(lista->visualItemRect(lista->item(0)).x(), 0);
        EXPECT_EQ(lista->visualItemRect(lista->item(0)).width(), ancho);
        // The first column ends where the list's height does; the next starts a third
        // of the width further on.
        int primeraDeLaSegunda = 1;
        // The first item whose x is not 0 starts the second column. Its index is the number of
        // rows per column: with 20 per column it is 20, and item 40 opens the third column at 2 *
        // ancho.
        while (primeraDeLaSegunda < lista->count() && lista->visualItemRect(lista->item(primeraDeLaSegunda)).x() == 0)
            ++primeraDeLaSegunda;
        // If every item were in one column, the index would equal count, and the lookups below
        // would fall outside the list.
        ASSERT_LT(primeraDeLaSegunda, lista->count());
        EXPECT_EQ(lista->visualItemRect(lista->item(primeraDeLaSegunda)).x(), ancho);
        EXPECT_EQ(lista->visualItemRect(lista->item(2 * primeraDeLaSegunda)).x(), 2 * ancho);
        d.hide();
    });
}

TEST_F(ExportTest, AnEmptyDestinationIsRefusedAndTheDialogStays) {
    abrir();
    exportar([&](QDialog &d) {
        // A name of only spaces and a tab counts as no destination.
        hijo<QLineEdit>(d, "EditNombreArchivo")->setText(QStringLiteral(" \t "));
        pulsar(d, "Button2");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(p.mensajes(), QStringList{"Please select a destination file"});
    });
    // Nothing ending in .sql appeared in the program's folder.
    EXPECT_EQ(QDir(prog.path()).entryList(QDir::Files).filter(QStringLiteral(".sql")), QStringList());
}

TEST_F(ExportTest, ChoosingTheFileUsesTheSaveDialogWithoutOverwriteQuestion) {
    abrir();
    exportar([&](QDialog &d) {
        auto *edit = hijo<QLineEdit>(d, "EditNombreArchivo");
        edit->setText(QStringLiteral("typed.sql"));
        // An empty answer is a cancelled save dialog.
        p.siGuardar(QString()); // cancelled: the typed name stays
        pulsar(d, "BElegirArchivo");
        EXPECT_EQ(edit->text(), QStringLiteral("typed.sql"));
        p.siGuardar(prog.file(QStringLiteral("chosen")));
        pulsar(d, "BElegirArchivo");
        // The chosen name had no extension, so the default "sql" extension was added.
        EXPECT_EQ(edit->text(), prog.file(QStringLiteral("chosen.sql")));
    });
    // Only the save prompts are checked. Any other recorded prompt is skipped.
    for (const ScriptedPrompts::Entry &e : p.registro()) {
        if (e.kind != QLatin1String("guardar")) continue;
        EXPECT_EQ(e.file.defaultExt, QStringLiteral("sql"));
        EXPECT_FALSE(e.file.overwritePrompt);
        EXPECT_TRUE(e.file.filter.isEmpty());
    }
}

TEST_F(ExportTest, StartExportWritesCheckedTablesInListOrderAndCloses) {
    abrir();
    const QString out = prog.file(QStringLiteral("out.sql"));
    const int r = exportar([&](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombreArchivo")->setText(out);
        marcar(d, QStringLiteral("b")); // checked first, written last
        marcar(d, QStringLiteral("a"));
        pulsar(d, "Button2");
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_TRUE(p.mensajes().isEmpty());
    // Tables come in list order (a, then b) with CRLF line ends, inside one transaction, and the
    // quote in O'Brien is doubled.
    EXPECT_EQ(leerArchivo(out), QByteArray("BEGIN TRANSACTION;\r\n"
                                           "CREATE TABLE a(z INTEGER);\r\n"
                                           "INSERT INTO \"a\" (z) VALUES(3);\r\n"
                                           "CREATE TABLE b(x);\r\n"
                                           "INSERT INTO \"b\" (x) VALUES('O''Brien');\r\n"
                                           "COMMIT;\r\n"));
}

// A destination that cannot take the script: the error is reported, the dialog stays
// open for another try, and nothing is written or replaced.
TEST_F(ExportTest, AnUnwritableDestinationReportsTheErrorAndLeavesNothing) {
    abrir();
    // A snapshot of the database file proves that picking it as the destination leaves its bytes
    // untouched.
    const QByteArray baseAntes = leerArchivo(db);
    struct Caso { QString destino, error; };
    // Three destinations: one in a missing folder, the open database itself, and a folder.
    const Caso casos[] = {
        {prog.file(QStringLiteral("no/such/dir/out.sql")),
         QStringLiteral("Cannot write \"") + prog.file(QStringLiteral("no/such/dir/out.sql")) +
             QStringLiteral("\": No such file or directory")},
        {db, QStringLiteral("The destination file is the open database: ") + db},
        {prog.path(), QStringLiteral("Cannot write \"") + prog.path() + QStringLiteral("\": Is a directory")},
    };
    for (const Caso &k : casos) {
        p.limpiar();
        exportar([&](QDialog &d) {
            hijo<QLineEdit>(d, "EditNombreArchivo")->setText(k.destino);
            marcar(d, QStringLiteral("a"));
            pulsar(d, "Button2");
            // Rejected while the script is still running means the dialog is still open, not that
            // it was cancelled.
            EXPECT_EQ(d.result(), QDialog::Rejected); // still open
            EXPECT_EQ(p.mensajes(), QStringList{k.error});
            EXPECT_TRUE(hijo<QPushButton>(d, "Button2")->isEnabled());
        });
    }
    // The missing folders were not created on the way.
    EXPECT_FALSE(QFileInfo::exists(prog.file(QStringLiteral("no"))));
    EXPECT_EQ(leerArchivo(db), baseAntes);
    // Hidden files count too, so a temporary .sql left beside the destination would fail the test.
    EXPECT_EQ(QDir(prog.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".sql")), QStringList());
}

// Nothing checked: the dialog says so and stays open; no script of nothing is written.
TEST_F(ExportTest, NoCheckedTableIsSaidAndNothingIsWritten) {
    abrir();
    const QString out = prog.file(QStringLiteral("vacio.sql"));
    const int r = exportar([&](QDialog &d) {
        hijo<QLineEdit>(d, "EditNombreArchivo")->setText(out);
        pulsar(d, "Button2");
    });
    // Either -1 or Rejected passes. The point is that the export was not accepted.
    EXPECT_NE(r, QDialog::Accepted);
    EXPECT_EQ(p.mensajes(), QStringList{"No table is checked."});
    EXPECT_FALSE(QFileInfo::exists(out));
}

// The script is no copy of the database: after the export the dialog says what it left
// out, and long table names lose their middle in the list, not their end.
TEST_F(ExportTest, AfterTheExportTheDialogSaysWhatTheScriptLeavesOut) {
    // AUTOINCREMENT makes SQLite create sqlite_sequence. Two indexes, one trigger and one view are
    // the counts the message must report.
    db = base(QStringLiteral("x.db"), {"CREATE TABLE clientes_2023_enero(id INTEGER PRIMARY KEY AUTOINCREMENT, n)",
                                       "CREATE TABLE clientes_2023_febrero(id)",
                                       "CREATE INDEX ix_n ON clientes_2023_enero(n)",
                                       "CREATE INDEX ix_n2 ON clientes_2023_enero(n, id)",
                                       "CREATE TRIGGER tr AFTER DELETE ON clientes_2023_enero BEGIN SELECT 1; END",
                                       "CREATE VIEW v AS SELECT n FROM clientes_2023_enero",
                                       "INSERT INTO clientes_2023_enero(n) VALUES ('a')"});
    iniciar({db});
    const QString out = prog.file(QStringLiteral("x.sql"));
    const int r = exportar([&](QDialog &d) {
        EXPECT_EQ(hijo<QListWidget>(d, "CLBTablas")->textElideMode(), Qt::ElideMiddle);
        hijo<QLineEdit>(d, "EditNombreArchivo")->setText(out);
        marcar(d, QStringLiteral("clientes_2023_enero"));
        // sqlite_sequence is listed and can be checked. One inserted row leaves its seq at 1,
        // which the INSERT below carries.
        marcar(d, QStringLiteral("sqlite_sequence"));
        pulsar(d, "Button2");
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(p.mensajes(),
              QStringList{"The script holds tables only: 2 indexes, 1 trigger and 1 view were not exported."});
    EXPECT_TRUE(leerArchivo(out).contains("INSERT INTO sqlite_sequence (name,seq) VALUES('clientes_2023_enero',1);"));
}

TEST_F(ExportTest, ExportDoesNothingWithoutAnOpenDatabase) {
    // With no database open, the action shows no dialog and no message, so the prompt log stays
    // empty.
    TFPrincipal &v = iniciar();
    v.Export1->trigger();
    EXPECT_TRUE(p.registro().isEmpty());
}
