// The "Database" tab driven through its buttons: the values read on connect, the on/off
// flips, the restriction to databases without tables, the Modify Pragma dialog, the
// integrity check on a healthy and a damaged file, and VACUUM (which rereads the grid).
#include "gui/VentanaFixture.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteTablas.h"

#include "dialogs/UFCambiarPragma.h"
#include "widgets/Comandos.h"
#include "widgets/DBNavigator.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

QStringList elementos(const QListWidget *l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Picks `valor` in the Modify Pragma dialog and presses "Update Value".
void elegir(QDialog &d, const QString &valor) {
    auto *lista = hijo<QListWidget>(d, "LBPragmasValues");
    const auto items = lista->findItems(valor, Qt::MatchExactly);
    // The value must be offered exactly once; otherwise nothing is selected or pressed.
    ASSERT_EQ(items.size(), 1);
    lista->setCurrentItem(items.first());
    pulsar(d, "Button2");
}

// Both refusing handlers show this same text, compared word for word.
const char *const kSoloSinTablas = "This option can only be changed before any tables have been created in the database";

} // namespace

TEST_F(VentanaTest, DatabaseTabShowsTheValuesReadOnConnect) {
    // A new file with one table and user_version set; the labels below are what SQLite reports for
    // such a file, such as page size 4096, synchronous 2 and cache_size -2000, a size in KiB.
    TFPrincipal &v = iniciar({base(QStringLiteral("d.db"), {"CREATE TABLE t(a)", "PRAGMA user_version = 7"})});
    EXPECT_EQ(v.base().LabelTotalTables->text(), QStringLiteral("1"));
    EXPECT_EQ(v.base().LabelUserVersion->text(), QStringLiteral("7"));
    // The one CREATE TABLE raises the schema version once; setting user_version does not.
    EXPECT_EQ(v.base().LabelSchemaVersion->text(), QStringLiteral("1"));
    EXPECT_EQ(v.base().LabelPageSize->text(), QStringLiteral("4096"));
    EXPECT_EQ(v.base().LabelSynchronous->text(), QStringLiteral("2"));
    EXPECT_EQ(v.base().LabelCountChanges->text(), QStringLiteral("0"));
    EXPECT_EQ(v.base().LabelFullColumnNames->text(), QStringLiteral("0"));
    EXPECT_EQ(v.base().LabelShortColumnNames->text(), QStringLiteral("1"));
    EXPECT_EQ(v.base().LabelCacheSize->text(), QStringLiteral("-2000"));
    EXPECT_EQ(v.base().LabelAutoVacuum->text(), QStringLiteral("0"));

    // "Refresh information" reads them again.
    v.base().LabelPageSize->clear();
    v.base().BRefreshDatabaseInfo->click();
    EXPECT_EQ(v.base().LabelPageSize->text(), QStringLiteral("4096"));
}

TEST_F(VentanaTest, OnOffPragmasFlipAndFlippingTwiceRestores) {
    TFPrincipal &v = iniciar({base(QStringLiteral("f.db"))});
    struct Caso { QToolButton *boton; QLabel *label; const char *pragma; };
    for (const Caso &c : {Caso{v.base().BCambiarCountChanges, v.base().LabelCountChanges, "count_changes"},
                          Caso{v.base().BCambiarFullColumnNames, v.base().LabelFullColumnNames, "full_column_names"},
                          Caso{v.base().BCambiarShortColumnNames, v.base().LabelShortColumnNames, "short_column_names"}}) {
        const QString antes = c.label->text();
        c.boton->click();
        const QString despues = c.label->text();
        // The expected label is the other of "0" and "1": anything but "1" before must become "1".
        EXPECT_EQ(despues, antes == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1")) << c.pragma;
        // The label must match what the connection reads back, not only flip.
        EXPECT_EQ(v.LConn.integerPragma(QString::fromLatin1(c.pragma)), despues.toInt()) << c.pragma;
        c.boton->click();
        EXPECT_EQ(c.label->text(), antes) << c.pragma;
    }
    // None of the flips shows a message.
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(VentanaTest, AutoVacuumTwoFlipsToOneOnADatabaseWithoutTables) {
    // The mode is set before any table exists, so the label reads 2 on connect; the click turns 2
    // into 1, seen in the label and read back from the connection.
    TFPrincipal &v = iniciar({base(QStringLiteral("av.db"), {"PRAGMA auto_vacuum = 2"})});
    ASSERT_EQ(v.base().LabelAutoVacuum->text(), QStringLiteral("2"));
    ASSERT_FALSE(v.base().BCambiarAutoVacuum->isHidden());
    v.base().BCambiarAutoVacuum->click();
    EXPECT_EQ(v.base().LabelAutoVacuum->text(), QStringLiteral("1"));
    EXPECT_EQ(v.LConn.integerPragma(QStringLiteral("auto_vacuum")), 1);
}

TEST_F(VentanaTest, AutoVacuumShowsWhatTookEffectOnAFileThatOnceHadTables) {
    // A table made and dropped: none is listed, so the button works, yet the label shows the mode
    // that took effect, still 0.
    TFPrincipal &v = iniciar({base(QStringLiteral("dropped.db"), {"CREATE TABLE t(a)", "DROP TABLE t"})});
    ASSERT_EQ(v.tablas().LBTablas->count(), 0);
    v.base().BCambiarAutoVacuum->click();
    EXPECT_EQ(v.base().LabelAutoVacuum->text(), QStringLiteral("0")); // SQLite keeps the mode until a VACUUM
}

TEST_F(VentanaTest, AutoVacuumAndPageSizeRefuseOnceATableExists) {
    TFPrincipal &v = iniciar({base(QStringLiteral("r.db"))});
    // base() with no statements is expected to give a file that holds a table, so both buttons
    // start hidden.
    EXPECT_TRUE(v.base().BCambiarAutoVacuum->isHidden());
    EXPECT_TRUE(v.base().BCambiarPageSize->isHidden());
    // Hidden buttons, but the handlers hold the rule themselves.
    ejecutarComando([&] { v.base().BCambiarAutoVacuumClick(); });
    ejecutarComando([&] { v.base().BCambiarPageSizeClick(); });
    EXPECT_EQ(p.mensajes(), (QStringList{kSoloSinTablas, kSoloSinTablas}));
    EXPECT_EQ(v.base().LabelAutoVacuum->text(), QStringLiteral("0"));
    EXPECT_EQ(v.LConn.integerPragma(QStringLiteral("auto_vacuum")), 0);
}

TEST_F(VentanaTest, SynchronousDialogShowsTheFreshValueAndNeedsASelection) {
    TFPrincipal &v = iniciar({base(QStringLiteral("s.db"))});
    // A wrong label value: the dialog must show 2 read from the database, not this text.
    v.base().LabelSynchronous->setText(QStringLiteral("stale"));
    p.siDialogo([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modify Pragma"));
        EXPECT_EQ(hijo<QLabel>(d, "LabelSelectedPragma")->text(), QStringLiteral("synchronous"));
        EXPECT_EQ(hijo<QLabel>(d, "LabelActualPragmaValue")->text(), QStringLiteral("2"));
        auto *lista = hijo<QListWidget>(d, "LBPragmasValues");
        EXPECT_EQ(elementos(lista), (QStringList{"0", "1", "2"}));
        // Nothing is preselected, so pressing Update Value at once is refused.
        EXPECT_TRUE(lista->selectedItems().isEmpty());
        pulsar(d, "Button2"); // nothing selected: the dialog stays
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(p.mensajes(), QStringList{"To change the value you have to select one from the list"});
        elegir(d, QStringLiteral("1"));
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    v.base().BCambiarSynchronous->click();
    // The executed statement is echoed as a message, trailing space included, after the earlier
    // refusal.
    EXPECT_EQ(p.mensajes(),
              (QStringList{"To change the value you have to select one from the list", "PRAGMA synchronous = 1 "}));
    EXPECT_EQ(v.base().LabelSynchronous->text(), QStringLiteral("1"));
    EXPECT_TRUE(p.agotado());
}

TEST_F(VentanaTest, PageSizeIsChosenFromTheListOnANewDatabase) {
    // No database at start; CrearBase saves to the scripted path, and the new file without tables
    // lets the page size be chosen from five sizes.
    TFPrincipal &v = iniciar();
    p.siGuardar(prog.file(QStringLiteral("nueva.db")));
    v.CrearBase();
    p.siDialogo([&](QDialog &d) {
        EXPECT_EQ(elementos(hijo<QListWidget>(d, "LBPragmasValues")),
                  (QStringList{"512", "1024", "2048", "4096", "8192"}));
        elegir(d, QStringLiteral("1024"));
    });
    v.base().BCambiarPageSize->click();
    EXPECT_EQ(p.mensajes(), QStringList{"PRAGMA page_size = 1024 "});
    // A file not yet written takes the new size, so the label reads 1024.
    EXPECT_EQ(v.base().LabelPageSize->text(), QStringLiteral("1024"));
}

// The two buttons come back for every database without tables, also after one with
// tables in the same run; a page size SQLite keeps is said, not passed over.
TEST_F(VentanaTest, AutoVacuumAndPageSizeComeBackForADatabaseWithoutTables) {
    TFPrincipal &v = iniciar({base(QStringLiteral("con.db"))});
    ASSERT_TRUE(v.base().BCambiarPageSize->isHidden());
    // The New Database action takes the same scripted save path; the buttons hidden for con.db
    // show again.
    p.siGuardar(prog.file(QStringLiteral("nueva.db")));
    v.NewDatabase1->trigger();
    EXPECT_FALSE(v.base().BCambiarPageSize->isHidden());
    EXPECT_FALSE(v.base().BCambiarAutoVacuum->isHidden());
    p.siDialogo([&](QDialog &d) { elegir(d, QStringLiteral("8192")); });
    v.base().BCambiarPageSize->click();
    EXPECT_EQ(p.mensajes(), QStringList{"PRAGMA page_size = 8192 "});
    EXPECT_EQ(v.base().LabelPageSize->text(), QStringLiteral("8192"));

    // A file whose first page is written keeps its page size.
    p.limpiar();
    p.siAbrir(base(QStringLiteral("vaciada.db"), {"CREATE TABLE t(a)", "DROP TABLE t"}));
    // The scripted open answers with a file whose table was dropped: it has no tables, so the
    // button shows, but its first page is already written.
    v.Open1->trigger();
    ASSERT_FALSE(v.base().BCambiarPageSize->isHidden());
    p.siDialogo([&](QDialog &d) { elegir(d, QStringLiteral("1024")); });
    v.base().BCambiarPageSize->click();
    // The statement still runs, and a second message says the size stayed; the label shows the
    // 4096 that took effect.
    EXPECT_EQ(p.mensajes(), (QStringList{"PRAGMA page_size = 1024 ",
                                         "The page size stays 4096: SQLite changes it only before the database file "
                                         "is first written, or at the next Vacuum (not in WAL mode)."}));
    EXPECT_EQ(v.base().LabelPageSize->text(), QStringLiteral("4096"));
}

TEST_F(VentanaTest, CancelInTheModifyPragmaDialogChangesNothing) {
    TFPrincipal &v = iniciar({base(QStringLiteral("c.db"))});
    p.siDialogo([&](QDialog &d) {
        hijo<QListWidget>(d, "LBPragmasValues")->setCurrentRow(0);
        // Button1 cancels even with a value selected: no message appears and synchronous is still
        // 2.
        pulsar(d, "Button1");
    });
    v.base().BCambiarSynchronous->click();
    EXPECT_TRUE(p.mensajes().isEmpty());
    EXPECT_EQ(v.LConn.integerPragma(QStringLiteral("synchronous")), 2);
}

TEST_F(VentanaTest, CacheSizeDefaultCacheSizeAndUserVersionButtonsDoNothing) {
    TFPrincipal &v = iniciar({base(QStringLiteral("n.db"))});
    // The three labels are joined before and after the clicks and must match, and p.registro()
    // stays empty, as it does after a silent VACUUM.
    const QString antes = v.base().LabelCacheSize->text() + v.base().LabelDefaultCacheSize->text() + v.base().LabelUserVersion->text();
    for (QToolButton *b : {v.base().BCambiarCacheSize, v.base().BCambiarDefaultCacheSize, v.base().BCambiarUserVersion})
        b->click();
    EXPECT_EQ(v.base().LabelCacheSize->text() + v.base().LabelDefaultCacheSize->text() + v.base().LabelUserVersion->text(), antes);
    EXPECT_TRUE(p.registro().isEmpty());
}

TEST_F(VentanaTest, IntegrityCheckOnAHealthyAndOnADamagedFile) {
    // 2000 rows with an index make the file span many pages, so page 10 exists to be damaged.
    const QString db = base(QStringLiteral("i.db"),
                            {"CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)", "CREATE INDEX ib ON t(b)",
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                             "INSERT INTO t SELECT i, 'row number ' || i FROM n"});
    TFPrincipal &v = iniciar({db});
    v.base().BIntegrityCheck->click();
    EXPECT_EQ(p.mensajes(), QStringList{"Integrity Check OK"});

    // Closed before the file is damaged on disk, and opened again afterwards.
    v.CerrarBase();
    danarPagina(db, 10);
    v.AbrirArchivoBase(db);
    // Clears the earlier OK so only the second check's message is compared.
    p.limpiar();
    v.base().BIntegrityCheck->click();
    // A header and SQLite's detail are joined with \r; the detail's own lines end with \n.
    EXPECT_EQ(p.mensajes(), QStringList{"Integrity Check Problem.\rDatabase error detail:\r*** in database main ***\n"
                                        "Page 10: btreeInitPage() returns error code 11"});
}

TEST_F(VentanaTest, VacuumIsSilentOnSuccessAndReportsAnOpenTransaction) {
    const QString db = base(QStringLiteral("v.db"), {"CREATE TABLE t(a)", "INSERT INTO t VALUES (1)"});
    TFPrincipal &v = iniciar({db});
    v.base().BVacuum->click();
    // Success shows nothing at all.
    EXPECT_TRUE(p.registro().isEmpty());

    // An open transaction makes VACUUM fail; SQLite's error text follows the header after \r.
    v.EjecutarSentencia(QStringLiteral("BEGIN TRANSACTION"));
    v.base().BVacuum->click();
    EXPECT_EQ(p.mensajes(),
              QStringList{"An error ocurred executing VACUUM command.\rcannot VACUUM from within a transaction"});
    v.EjecutarSentencia(QStringLiteral("ROLLBACK"));
    // The rollback leaves the row as it was.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT a FROM t")), QStringList{"1"});
}

// VACUUM numbers anew the rows of a table without an INTEGER PRIMARY KEY (1, 3, 4, 5
// become 1, 2, 3, 4). An edit still being made goes in first, by the key it was read
// with, and the grid reads its rows again: the next edits, of "c" and of the last row,
// land on the rows shown.
TEST_F(VentanaTest, VacuumPostsTheRowBeingEditedAndRereadsTheGrid) {
    // Rowids go 1 to 5 for a to e; deleting b leaves 1, 3, 4, 5, and without an INTEGER PRIMARY
    // KEY VACUUM renumbers them.
    const QString db = base(QStringLiteral("v.db"), {"CREATE TABLE t(name TEXT, qty INTEGER)",
                                                     "INSERT INTO t VALUES('a', 1), ('b', 1), ('c', 1), ('d', 1), ('e', 1)",
                                                     "DELETE FROM t WHERE name = 'b'"});
    TFPrincipal &v = iniciar({db});
    v.AbrirDatosTabla(QStringLiteral("t"));
    // Grid row 1 is c, rowid 3 before VACUUM; the edit stays in the model without a post.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(1, 1), QStringLiteral("5"))); // "c", not posted yet
    v.base().BVacuum->click();
    EXPECT_TRUE(p.registro().isEmpty());
    // The edit went in under its old key 3 before renumbering: c is now rowid 2 with qty 5, and e
    // moved from 5 to 4.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT rowid, name, qty FROM t")), (QStringList{"1|a|1", "2|c|5", "3|d|1", "4|e|1"}));
    // After the reread the table is browsing again, the current row is still 1, and the keys are
    // the new ones: row 3 holds rowid 4.
    EXPECT_EQ(v.LTable1.state(), TableData::State::Browsing);
    EXPECT_EQ(v.LTable1.currentRow(), 1);
    EXPECT_EQ(v.LTable1.keyAt(3), 4);

    // These posts use the renumbered keys, so "c" and "e" change on the rows shown and nothing
    // else does.
    ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(1, 0), QStringLiteral("C")));
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    ASSERT_TRUE(v.datos().ModeloDatos.setData(v.datos().ModeloDatos.index(3, 0), QStringLiteral("E")));
    v.datos().SMDBNavigator1->pulsar(DBNavigator::Post);
    EXPECT_EQ(filas(db, QStringLiteral("SELECT name, qty FROM t")), (QStringList{"a|1", "C|5", "d|1", "E|1"}));
    // No prompt appeared throughout.
    EXPECT_TRUE(p.registro().isEmpty());
}
