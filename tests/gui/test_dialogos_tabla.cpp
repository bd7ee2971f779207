// The field dialog, the SQL Statement dialog and the New Table dialog, driven through
// their controls with scripted prompts: the type and flag rules, the row each caller
// gets, the edit-mode filling, the review and show-only uses, and every check of
// Create Table with its message, in order.
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "dialogs/UFNuevoCampo.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>
#include <Qsci/qscilexer.h>

namespace {

// Makes current the one list item whose text is exactly the given type. Because ASSERT_EQ sits in
// a void helper, a missing or duplicated item returns only from the helper: the calling test
// records the failure and goes on with the previous selection.
void elegirTipo(TFNuevoCampo &d, const char *tipo) {
    const QList<QListWidgetItem *> items = d.LBTipoCampo->findItems(QString::fromLatin1(tipo), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << tipo;
    d.LBTipoCampo->setCurrentItem(items.first());
}

// Joins the caption and the cells with '|'. A row "id" with cells INTEGER, "", Yes, Yes, Yes, No
// reads "id|INTEGER||Yes|Yes|Yes|No", so an empty cell shows as two bars side by side.
QString texto(const FilaCampo &f) { return (QStringList{f.caption} + f.cells).join(QLatin1Char('|')); }

// Builds a row from a caption and its cells in column order: type, default, null, primary key,
// autoincrement, unique. This is the order of the headers checked in StartsEmptyWithItsControls.
FilaCampo fila(const char *nombre, std::initializer_list<const char *> celdas) {
    FilaCampo f{QString::fromUtf8(nombre), {}};
    for (const char *c : celdas) f.cells << QString::fromUtf8(c);
    return f;
}

} // namespace

// ---- Field dialog -----------------------------------------------------------------

TEST(FieldDialog, StartsAsAnEmptyAddFieldForm) {
    // A default-built dialog is an add form aimed at the new-table list: Origen FNuevaTabla, Modo
    // alta and no row index.
    TFNuevoCampo d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Field"));
    EXPECT_EQ(d.size(), QSize(235, 369));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.Origen, QStringLiteral("FNuevaTabla"));
    EXPECT_EQ(d.Modo, QStringLiteral("alta"));
    EXPECT_EQ(d.IndiceCampo, -1);
    EXPECT_FALSE(d.Aceptado);
    QStringList tipos;
    for (int i = 0; i < d.LBTipoCampo->count(); ++i) tipos << d.LBTipoCampo->item(i)->text();
    // Nine types in this order. Later tests expect a count of 10 when edit mode adds an item for a
    // loaded type.
    EXPECT_EQ(tipos, QStringList({"TEXT", "CHAR", "VARCHAR", "CLOB", "INTEGER", "NUMERIC", "FLOAT", "BLOB", "NONE"}));
    EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QStringLiteral("TEXT"));
    EXPECT_TRUE(d.EditLargo->isHidden());
    EXPECT_TRUE(d.EditDecimales->isHidden());
    EXPECT_FALSE(d.EditDefault->isHidden());
    EXPECT_TRUE(d.CBNull->isChecked());
    // AutoIncrement starts disabled because TEXT is selected and there is no primary key.
    EXPECT_FALSE(d.CBAutoIncrement->isEnabled());
    EXPECT_EQ(d.BAceptar->text(), QStringLiteral("Add Field"));
    EXPECT_EQ(d.findChild<QWidget *>(QStringLiteral("Panel1"))->palette().color(QPalette::Window),
              QColor(0x8F, 0xA9, 0xBE));
}

TEST(FieldDialog, TypeRulesShowSizeDecimalsAndAutoIncrement) {
    struct Caso { const char *tipo; bool largo; bool decimales; bool autoinc; };
    const Caso casos[] = {
        {"TEXT", false, false, false}, {"CHAR", true, false, false},   {"VARCHAR", true, false, false},
        {"CLOB", false, false, false}, {"INTEGER", true, false, true}, {"NUMERIC", true, true, false},
        {"FLOAT", true, false, false}, {"BLOB", false, false, false},  {"NONE", false, false, false},
    };
    TFNuevoCampo d;
    // The key is checked before the loop, so AutoIncrement depends only on the type. Only INTEGER
    // enables it.
    d.CBPrimaryKey->click();
    for (const Caso &c : casos) {
        elegirTipo(d, c.tipo);
        EXPECT_EQ(!d.EditLargo->isHidden(), c.largo) << c.tipo;
        EXPECT_EQ(!d.LabelLargo->isHidden(), c.largo) << c.tipo;
        EXPECT_EQ(!d.EditDecimales->isHidden(), c.decimales) << c.tipo;
        EXPECT_EQ(d.CBAutoIncrement->isEnabled(), c.autoinc) << c.tipo;
        // Default stays visible for every type here because AutoIncrement is never checked in this
        // loop.
        EXPECT_FALSE(d.EditDefault->isHidden()) << c.tipo;
    }
    // Keys released in the list apply the rules too.
    elegirTipo(d, "CLOB");
    // From CLOB, Down moves to the next item, INTEGER. Its rules apply through keyboard navigation
    // as well as direct selection.
    QTest::keyClick(d.LBTipoCampo, Qt::Key_Down);
    EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QStringLiteral("INTEGER"));
    EXPECT_TRUE(d.CBAutoIncrement->isEnabled());
    // Without a primary key INTEGER keeps AutoIncrement disabled.
    d.CBPrimaryKey->click();
    EXPECT_FALSE(d.CBAutoIncrement->isEnabled());
}

// Worked cases: NUMERIC with 10 and 2 gives NUMERIC(10,2). NUMERIC with no size drops the
// decimals. VARCHAR and TEXT ignore fields their type hides. The size text is not checked, so
// "abc" gives FLOAT(abc).
TEST(FieldDialog, TypeTextFromSizeAndDecimals) {
    struct Caso { const char *tipo; const char *largo; const char *decimales; const char *esperado; };
    const Caso casos[] = {
        {"INTEGER", "10", "", "INTEGER(10)"},     {"NUMERIC", "10", "2", "NUMERIC(10,2)"},
        {"NUMERIC", "", "2", "NUMERIC"},          {"VARCHAR", "30", "5", "VARCHAR(30)"},
        {"TEXT", "9", "9", "TEXT"},               {"FLOAT", "abc", "", "FLOAT(abc)"},
        {"CHAR", "", "", "CHAR"},
    };
    for (const Caso &c : casos) {
        // A fresh list and dialog per case, so each case writes exactly one row.
        ReportList lista;
        lista.setColumnas(columnasListaCampos());
        TFNuevoCampo d;
        d.ListaNuevaTabla = &lista;
        d.EditNombre->setText(QStringLiteral("c"));
        elegirTipo(d, c.tipo);
        d.EditLargo->setText(QString::fromLatin1(c.largo));
        d.EditDecimales->setText(QString::fromLatin1(c.decimales));
        pulsar(d, "BAceptar");
        ASSERT_EQ(lista.filas(), 1) << c.tipo;
        EXPECT_EQ(lista.fila(0).cell(CeldaTipo), QString::fromLatin1(c.esperado)) << c.tipo << c.largo;
    }
}

TEST(FieldDialog, ConfirmChecksAndKeepsBlanksInTheName) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    ReportList lista;
    lista.setColumnas(columnasListaCampos());
    TFNuevoCampo d;
    d.ListaNuevaTabla = &lista;
    // A name made only of blanks and a tab counts as empty.
    d.EditNombre->setText(QStringLiteral(" \t "));
    pulsar(d, "BAceptar");
    d.EditNombre->setText(QStringLiteral("  my col "));
    // With no type selected the second check fails. Together with the first attempt this gives the
    // two messages in order, with no row written and Aceptado still false.
    d.LBTipoCampo->clearSelection();
    pulsar(d, "BAceptar");
    EXPECT_EQ(p.mensajes(), QStringList({"Empty field name", "Select a field type"}));
    EXPECT_EQ(lista.filas(), 0);
    EXPECT_FALSE(d.Aceptado);

    elegirTipo(d, "VARCHAR");
    d.EditDefault->setText(QStringLiteral("x"));
    // Null starts checked, so this click unchecks it. The Unique click checks Unique.
    d.CBNull->click();
    d.CBUnique->click();
    pulsar(d, "BAceptar");
    EXPECT_TRUE(d.Aceptado);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(lista.filas(), 1);
    // The name keeps its leading and trailing blanks in the row. Null is No and Unique is Yes, as
    // clicked.
    EXPECT_EQ(texto(lista.fila(0)), QStringLiteral("  my col |VARCHAR|x|No|No|No|Yes"));
}

// A field dialog writing into `lista`: an INTEGER primary key "id" with default 7 and
// AutoIncrement checked, the starting point of the AutoIncrement cases.
static void claveAutoincremental(TFNuevoCampo &d, ReportList &lista) {
    // The order matters: AutoIncrement is enabled only once the type is INTEGER and the key is
    // checked. QAbstractButton::click does nothing on a disabled button, so clicking AutoIncrement
    // earlier would leave it unchecked.
    lista.setColumnas(columnasListaCampos());
    d.ListaNuevaTabla = &lista;
    d.EditNombre->setText(QStringLiteral("id"));
    d.EditDefault->setText(QStringLiteral("7"));
    elegirTipo(d, "INTEGER");
    d.CBPrimaryKey->click();
    d.CBAutoIncrement->click();
}

TEST(FieldDialog, AutoIncrementFollowsTypeAndPrimaryKey) {
    // INTEGER key with AutoIncrement: recorded, default hidden and not recorded.
    {
        ReportList lista;
        TFNuevoCampo d;
        claveAutoincremental(d, lista);
        EXPECT_TRUE(d.EditDefault->isHidden());
        EXPECT_TRUE(d.LabelDefault->isHidden());
        pulsar(d, "BAceptar");
        // The default 7 typed into the hidden field is not written; the Default cell is empty.
        EXPECT_EQ(texto(lista.fila(0)), QStringLiteral("id|INTEGER||Yes|Yes|Yes|No"));
    }
    // Switching to TEXT afterwards disables AutoIncrement and shows the default again.
    {
        ReportList lista;
        TFNuevoCampo d;
        claveAutoincremental(d, lista);
        elegirTipo(d, "TEXT");
        EXPECT_FALSE(d.CBAutoIncrement->isEnabled());
        // The box stays checked while disabled. The row still records No for AutoIncrement and
        // writes the default 7 again, so the disabled state decides what is recorded.
        EXPECT_TRUE(d.CBAutoIncrement->isChecked());
        EXPECT_FALSE(d.EditDefault->isHidden());
        pulsar(d, "BAceptar");
        EXPECT_EQ(texto(lista.fila(0)), QStringLiteral("id|TEXT|7|Yes|Yes|No|No"));
    }
    // Unchecking the key disables AutoIncrement but leaves the default hidden.
    {
        ReportList lista;
        TFNuevoCampo d;
        claveAutoincremental(d, lista);
        // Unchecking the key disables AutoIncrement and records No, yet the default stays hidden
        // and its cell stays empty.
        d.CBPrimaryKey->click();
        EXPECT_FALSE(d.CBAutoIncrement->isEnabled());
        EXPECT_TRUE(d.EditDefault->isHidden());
        pulsar(d, "BAceptar");
        EXPECT_EQ(texto(lista.fila(0)), QStringLiteral("id|INTEGER||Yes|No|No|No"));
    }
}

// Reading the table: FNuevaTabla always appends to the new-table list. FPrincipal with alta
// appends to the main list. FPrincipal with any other Modo and index 0 replaces row 0, and with
// index -1 writes nothing. An unknown Origen writes nowhere. Aceptado is true in every case, even
// when nothing is written.
TEST(FieldDialog, TheRowGoesWhereOrigenAndModoSay) {
    struct Caso { const char *origen; const char *modo; int indice; const char *nueva; const char *principal; };
    // Each list starts with one row "a"; the dialog confirms a field "b".
    const Caso casos[] = {
        {"FNuevaTabla", "alta", -1, "a,b", "a"},
        {"FNuevaTabla", "modificacion", 0, "a,b", "a"},
        {"FPrincipal", "alta", -1, "a", "a,b"},
        {"FPrincipal", "modificacion", 0, "a", "b"},
        {"FPrincipal", "modificacion", -1, "a", "a"},
        {"FPrincipal", "otro", 0, "a", "b"},
        {"FOtro", "alta", -1, "a", "a"},
    };
    for (const Caso &c : casos) {
        ReportList nueva, principal;
        nueva.setColumnas(columnasListaCampos());
        principal.setColumnas(columnasListaCampos());
        nueva.agregarFila(fila("a", {"TEXT", "", "Yes", "No", "No", "No"}));
        principal.agregarFila(fila("a", {"TEXT", "", "Yes", "No", "No", "No"}));
        TFNuevoCampo d;
        d.ListaNuevaTabla = &nueva;
        d.ListaPrincipal = &principal;
        d.Origen = QString::fromLatin1(c.origen);
        d.Modo = QString::fromLatin1(c.modo);
        d.IndiceCampo = c.indice;
        d.EditNombre->setText(QStringLiteral("b"));
        pulsar(d, "BAceptar");
        // Lists the captions of a list, comma-joined, to compare whole lists at once.
        auto nombres = [](const ReportList &l) {
            QStringList out;
            for (int i = 0; i < l.filas(); ++i) out << l.fila(i).caption;
            return out.join(QLatin1Char(','));
        };
        EXPECT_EQ(nombres(nueva), QString::fromLatin1(c.nueva)) << c.origen << " " << c.modo;
        EXPECT_EQ(nombres(principal), QString::fromLatin1(c.principal)) << c.origen << " " << c.modo;
        EXPECT_TRUE(d.Aceptado);
    }
}

TEST(FieldDialog, CancelAndCloseWriteNothing) {
    ReportList lista;
    lista.setColumnas(columnasListaCampos());
    TFNuevoCampo d;
    d.ListaNuevaTabla = &lista;
    d.EditNombre->setText(QStringLiteral("x"));
    // Cancel gives Rejected. Then closing the shown window must not count as acceptance either.
    pulsar(d, "BCancelar");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.show();
    d.close();
    EXPECT_FALSE(d.Aceptado);
    EXPECT_EQ(lista.filas(), 0);
}

// Worked cases: lowercase "numeric(10,2)" comes back with base NUMERIC. "VARCHAR (30)" keeps the
// blank in its base. "DECIMAL(10" has no closing parenthesis and stays whole. "A)B(C" keeps only
// "A)B". "NUMERIC(10,2,3)" splits at the first comma, giving decimals "2,3".
TEST(FieldDialog, TypeSplitForEditing) {
    struct Caso { const char *tipo; const char *base; const char *largo; const char *decimales; };
    const Caso casos[] = {
        {"VARCHAR(30)", "VARCHAR", "30", ""}, {"numeric(10,2)", "NUMERIC", "10", "2"},
        {"INT", "INT", "", ""},               {"VARCHAR (30)", "VARCHAR ", "30", ""},
        {"", "", "", ""},                     {"DECIMAL(10", "DECIMAL(10", "", ""},
        {"A)B(C", "A)B", "", ""},             {"NUMERIC(10,2,3)", "NUMERIC", "10", "2,3"},
    };
    for (const Caso &c : casos) {
        const TFNuevoCampo::TipoSeparado t = TFNuevoCampo::SepararTipo(QString::fromLatin1(c.tipo));
        EXPECT_EQ(t.base, QString::fromLatin1(c.base)) << c.tipo;
        EXPECT_EQ(t.largo, QString::fromLatin1(c.largo)) << c.tipo;
        EXPECT_EQ(t.decimales, QString::fromLatin1(c.decimales)) << c.tipo;
    }
}

// Null cells of No and YES and a Unique cell of "yes" are here to show the cells are read without
// letter case.
TEST(FieldDialog, EditModeFillsTheControlsAndReplacesTheRow) {
    ReportList lista;
    lista.setColumnas(columnasListaCampos());
    lista.agregarFila(fila("id", {"INTEGER", "", "No", "Yes", "Yes", "No"}));
    lista.agregarFila(fila("nombre", {"VARCHAR(30)", "'x'", "Yes", "No", "No", "yes"}));
    lista.agregarFila(fila("n", {"INT", "5", "Yes", "No", "No", "No"}));
    lista.agregarFila(fila("p", {"NUMERIC(10,2)", "0", "YES", "No", "No", "No"}));
    const ListaCampos antes = lista.campos();

    {   // An INTEGER AutoIncrement key: AutoIncrement enabled and checked, default hidden.
        TFNuevoCampo d;
        // PrepararEdicion switches the dialog to edit mode on the main list, at the given row. The
        // title, button text, Origen, Modo and IndiceCampo all follow from it.
        d.PrepararEdicion(&lista, 0);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Field"));
        EXPECT_EQ(d.BAceptar->text(), QStringLiteral("Edit Field"));
        EXPECT_EQ(d.Origen, QStringLiteral("FPrincipal"));
        EXPECT_EQ(d.Modo, QStringLiteral("modificacion"));
        EXPECT_EQ(d.IndiceCampo, 0);
        EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QStringLiteral("INTEGER"));
        EXPECT_FALSE(d.CBNull->isChecked());
        EXPECT_TRUE(d.CBPrimaryKey->isChecked());
        EXPECT_TRUE(d.CBAutoIncrement->isEnabled());
        EXPECT_TRUE(d.CBAutoIncrement->isChecked());
        EXPECT_TRUE(d.EditDefault->isHidden());
        pulsar(d, "BAceptar");
        // Confirming an unchanged INTEGER AutoIncrement key writes back an identical row.
        EXPECT_EQ(texto(lista.fila(0)), texto(antes.at(0)));
    }
    {   // VARCHAR(30): the base type selected, the size shown.
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 1);
        EXPECT_EQ(d.EditNombre->text(), QStringLiteral("nombre"));
        EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QStringLiteral("VARCHAR"));
        EXPECT_FALSE(d.EditLargo->isHidden());
        EXPECT_EQ(d.EditLargo->text(), QStringLiteral("30"));
        EXPECT_EQ(d.EditDefault->text(), QStringLiteral("'x'"));
        EXPECT_TRUE(d.CBUnique->isChecked());
        d.EditNombre->setText(QStringLiteral("nombre2"));
        pulsar(d, "BAceptar");
        // The lowercase "yes" in Unique was read as checked and is written back as "Yes". The size
        // 30 rebuilds VARCHAR(30).
        EXPECT_EQ(texto(lista.fila(1)), QStringLiteral("nombre2|VARCHAR(30)|'x'|Yes|No|No|Yes"));
    }
    {   // INT is not in the list: it gets an item of its own, and confirming keeps it.
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 2);
        EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QStringLiteral("INT"));
        // INT is not one of the nine types, so a tenth item is added and selected. It has no size
        // field.
        EXPECT_EQ(d.LBTipoCampo->count(), 10);
        EXPECT_TRUE(d.EditLargo->isHidden());
        pulsar(d, "BAceptar");
        EXPECT_EQ(texto(lista.fila(2)), QStringLiteral("n|INT|5|Yes|No|No|No"));
    }
    {   // NUMERIC(10,2): size and decimals shown; the Null cell is read without letter case.
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 3);
        EXPECT_EQ(d.EditLargo->text(), QStringLiteral("10"));
        EXPECT_EQ(d.EditDecimales->text(), QStringLiteral("2"));
        EXPECT_FALSE(d.EditDecimales->isHidden());
        EXPECT_TRUE(d.CBNull->isChecked());
        pulsar(d, "BCancelar");
        EXPECT_FALSE(d.Aceptado);
        // Cancel in edit mode leaves the row exactly as loaded.
        EXPECT_EQ(texto(lista.fila(3)), texto(antes.at(3)));
    }
}

TEST(FieldDialog, EditModeKeepsTheLoadedTypeUnlessAnotherIsPicked) {
    struct Caso {
        const char *tipo;   // as loaded
        const char *item;   // the item selected in edit mode
        bool propio;        // an item of its own, added after the nine
    };
    const Caso casos[] = {
        {"REAL", "REAL", true},
        {"INT", "INT", true},
        {"DATETIME", "DATETIME", true},
        {"", "(no type)", true},
        {"VARCHAR (30)", "VARCHAR (30)", true},
        {"TEXT(5)", "TEXT(5)", true},
        {"NUMERIC(10, 2)", "NUMERIC", false},
        {"varchar(30)", "VARCHAR", false},
        {"integer", "INTEGER", false},
        {"TEXT COLLATE NOCASE", "TEXT COLLATE NOCASE", true},
    };
    // Whatever item ends up selected, confirming without picking a type writes the loaded text
    // back unchanged. For example "NUMERIC(10, 2)" keeps its inner blank even though the plain
    // NUMERIC item is selected.
    for (const Caso &c : casos) {
        ReportList lista;
        lista.setColumnas(columnasListaCampos());
        lista.agregarFila(fila("a", {c.tipo, "", "Yes", "No", "No", "No"}));
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 0);
        EXPECT_EQ(d.LBTipoCampo->currentItem()->text(), QString::fromUtf8(c.item)) << c.tipo;
        // Only loaded types that split to a listed base with a size the list can rebuild reuse an
        // item. "TEXT(5)" and "VARCHAR (30)" get items of their own instead.
        EXPECT_EQ(d.LBTipoCampo->count(), c.propio ? 10 : 9) << c.tipo;
        d.EditNombre->setText(QStringLiteral("b"));
        pulsar(d, "BAceptar");
        EXPECT_EQ(lista.fila(0).cell(CeldaTipo), QString::fromUtf8(c.tipo)) << c.tipo;
    }

    // Picking another type gives that type; the loaded one can be picked back.
    ReportList lista;
    lista.setColumnas(columnasListaCampos());
    lista.agregarFila(fila("a", {"DATETIME", "", "Yes", "No", "No", "No"}));
    lista.agregarFila(fila("b", {"", "", "Yes", "Yes", "No", "No"}));
    {
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 0);
        // Picking another type replaces the loaded one. VARCHAR with size 8 writes VARCHAR(8)
        // instead of DATETIME.
        elegirTipo(d, "VARCHAR");
        d.EditLargo->setText(QStringLiteral("8"));
        pulsar(d, "BAceptar");
        EXPECT_EQ(lista.fila(0).cell(CeldaTipo), QStringLiteral("VARCHAR(8)"));
    }
    {
        TFNuevoCampo d;
        d.PrepararEdicion(&lista, 1);
        // Row b has its key set, so INTEGER enables AutoIncrement. Going back to the "(no type)"
        // item disables it again and hides the size.
        elegirTipo(d, "INTEGER");
        EXPECT_TRUE(d.CBAutoIncrement->isEnabled());
        elegirTipo(d, "(no type)");
        EXPECT_FALSE(d.CBAutoIncrement->isEnabled());
        EXPECT_TRUE(d.EditLargo->isHidden());
        pulsar(d, "BAceptar");
        EXPECT_TRUE(d.Aceptado); // an empty type is a type, not a missing selection
        EXPECT_EQ(texto(lista.fila(1)), QStringLiteral("b|||Yes|Yes|No|No"));
    }
}

// ---- SQL Statement dialog ---------------------------------------------------------

TEST(SqlStatementDialog, ReviewAcceptTakesTheEditedText) {
    // The handler given to siDialogo drives the dialog that Ejecutar opens, and the scope routes
    // prompts to p for this test.
    ScriptedPrompts p;
    PromptsScope scope(&p);
    TFMemoSQL d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("SQL Statement"));
    EXPECT_EQ(d.size(), QSize(604, 252));
    EXPECT_NE(d.minimumSize(), d.maximumSize()); // sizeable
    EXPECT_TRUE(d.SQL.isEmpty());
    EXPECT_FALSE(d.Aceptado);
    // Line breaks are carriage returns, and the trailing blank is part of the text. Both must
    // reach the editor unchanged.
    d.SQL = QStringLiteral("CREATE TABLE [t] (\ra TEXT\r) ");
    p.siDialogo([](QDialog &dlg) {
        auto *memo = hijo<SqlEditor>(dlg, "MemoSQL");
        EXPECT_EQ(memo->text(), QStringLiteral("CREATE TABLE [t] (\ra TEXT\r) "));
        memo->setText(QStringLiteral("CREATE TABLE u(b)"));
        pulsar(dlg, "BAccept");
    });
    // Accepting copies the editor's edited text back into SQL and sets Aceptado.
    EXPECT_EQ(d.Ejecutar(), QDialog::Accepted);
    EXPECT_TRUE(d.Aceptado);
    EXPECT_EQ(d.SQL, QStringLiteral("CREATE TABLE u(b)"));
}

TEST(SqlStatementDialog, CancelAndCloseBoxKeepTheText) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    // Both the Cancel button and the window's close box must reject and leave SQL as it was,
    // though the editor text changed.
    for (const char *como : {"cancel", "close"}) {
        TFMemoSQL d;
        d.SQL = QStringLiteral("SELECT 1");
        const bool cancelar = QByteArray(como) == "cancel";
        p.siDialogo([cancelar](QDialog &dlg) {
            // Showing the dialog first lets close() act on a visible window, as the close box
            // would.
            dlg.show();
            hijo<SqlEditor>(dlg, "MemoSQL")->setText(QStringLiteral("changed"));
            if (cancelar)
                pulsar(dlg, "BCancel");
            else
                dlg.close();
        });
        EXPECT_EQ(d.Ejecutar(), QDialog::Rejected) << como;
        EXPECT_FALSE(d.Aceptado) << como;
        EXPECT_EQ(d.SQL, QStringLiteral("SELECT 1")) << como;
    }
}

TEST(SqlStatementDialog, ShowOnlyHasOneButtonAtTheRightEdge) {
    TFMemoSQL revision;
    revision.show();
    // The review layout is the reference: Accept sits left of a visible Cancel.
    const QRect cancelEnRevision = revision.BCancel->geometry();
    ASSERT_FALSE(revision.BCancel->isHidden());
    EXPECT_LT(revision.BAccept->geometry().right(), cancelEnRevision.left());

    TFMemoSQL d;
    d.SQL = QStringLiteral("SELECT 1");
    // SoloMostrar hides Cancel and moves Accept into Cancel's place. The text still reaches the
    // editor on a plain show().
    d.SoloMostrar();
    d.show(); // shown without Ejecutar(): the text still arrives
    EXPECT_EQ(d.MemoSQL->text(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(d.BCancel->isHidden());
    EXPECT_EQ(d.BAccept->geometry().left(), cancelEnRevision.left());
    // QRect::right() is left plus width minus one, so this difference is the pixel gap to the
    // parent's right edge: 8.
    EXPECT_EQ(d.BAccept->parentWidget()->width() - d.BAccept->geometry().right() - 1, 8);
    EXPECT_LT(d.BitBtn1->geometry().right(), d.width() / 2); // Print stays at the left
    pulsar(d, "BAccept");
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// QScintilla reads only a font's point size; a pixel-sized font drew the text unreadably small.
TEST(SqlStatementDialog, EditorFontReachesQScintillaWithItsSize) {
    TFMemoSQL d;
    const QFont f = d.MemoSQL->lexer()->font(0);
    // 13 px × 72 / 96 dpi = 9.75 pt, the size the lexer must carry.
    EXPECT_NEAR(f.pointSizeF(), 9.75, 0.01); // 13 px at 96 dpi
    // A line height above 10 px confirms the font draws at a readable size.
    EXPECT_GT(QFontMetrics(f).height(), 10);
}

TEST(SqlStatementDialog, PrintHandsTheEditorLinesToTheHook) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    QStringList impresas;
    TFMemoSQL d;
    // The Print button hands the hook the editor text split at each carriage return. Here that is
    // three lines, and the last keeps its trailing blank.
    d.SQL = QStringLiteral("CREATE TABLE t (\ra\r) ");
    d.Imprimir = [&impresas](const QStringList &l) { impresas = l; };
    p.siDialogo([](QDialog &dlg) { pulsar(dlg, "BitBtn1"); });
    d.Ejecutar();
    EXPECT_EQ(impresas, QStringList({"CREATE TABLE t (", "a", ") "}));
    EXPECT_EQ(d.BitBtn1->text(), QStringLiteral("&Print"));
    // The editor's popup menu carries seven actions.
    EXPECT_EQ(d.findChild<QMenu *>(QStringLiteral("PopupMenuMemoSQL"))->actions().size(), 7);
}

TEST(SqlStatementDialog, ShowOnlyHelperShowsTheText) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    p.siDialogo([](QDialog &dlg) {
        EXPECT_TRUE(hijo<QPushButton>(dlg, "BCancel")->isHidden());
        EXPECT_EQ(hijo<SqlEditor>(dlg, "MemoSQL")->text(), QStringLiteral("CREATE TABLE x(a)"));
        pulsar(dlg, "BAccept");
    });
    // MostrarSQL opens a show-only dialog: no Cancel, the given text loaded. The only prompt it
    // records is that dialog's title.
    TFMemoSQL::MostrarSQL(QStringLiteral("CREATE TABLE x(a)"));
    EXPECT_EQ(p.textos(), QStringList{"SQL Statement"});
}

// ---- New Table dialog -------------------------------------------------------------

namespace {

// Each test gets a fresh database file holding one table, one view, one index and one trigger.
// These are the objects the name checks must collide with, in any letter case.
class NuevaTabla : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("n.db"));
        crearBase(path, {"CREATE TABLE clientes(a)", "CREATE VIEW Vista1 AS SELECT 1",
                         "CREATE INDEX Idx_Nombre ON clientes(a)",
                         "CREATE TRIGGER Trg AFTER INSERT ON clientes BEGIN SELECT 1; END"});
        conn.setDatabase(path);
        conn.connect();
    }

    // Reads every object name straight from the file, to prove that a failed or cancelled create
    // left the database unchanged.
    QStringList objetos() { return filas(path, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")); }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    // Members are built in declaration order, so conn exists before q binds to it, and p before
    // scope points at it.
    SqliteQuery q{conn};
    ScriptedPrompts p;
    PromptsScope scope{&p};
};

// kTexto is a plain nullable TEXT field. kAuto is an INTEGER AutoIncrement primary key.
const FilaCampo kTexto = fila("nombre", {"TEXT", "", "Yes", "No", "No", "No"});
const FilaCampo kAuto = fila("id", {"INTEGER", "", "Yes", "Yes", "Yes", "No"});

} // namespace

TEST_F(NuevaTabla, StartsEmptyWithItsControls) {
    TFNuevaTabla d(q);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Table"));
    EXPECT_EQ(d.size(), QSize(647, 343));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.CBTablaTemporal->isChecked());
    EXPECT_FALSE(d.CBViewEditSQL->isChecked());
    EXPECT_EQ(d.CBViewEditSQL->text(), QStringLiteral("View / Edit SQL Statement before execution"));
    QStringList titulos;
    for (int c = 0; c < d.JvListaCampos->columnCount(); ++c)
        titulos << d.JvListaCampos->headerItem()->text(c) + QLatin1Char(':') +
                       QString::number(d.JvListaCampos->columnWidth(c));
    // Each entry pairs a column title with its width in pixels.
    EXPECT_EQ(titulos, QStringList({"FieldName:100", "Type:85", "Default:100", "Null:50", "Primary Key:85",
                                    "Autoincrement:100", "Unique:55"}));
    QStringList menu;
    for (QAction *a : d.PopupMenu1->actions()) menu << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(menu, QStringList({"Agregarcampo1=Add New Field", "Borrarcampo1=Drop Field"}));
}

// The sqlite_ prefix is matched without letter case. "sqlite" has six characters, one short of the
// seven-character prefix, so it passes that check and fails on its empty field list instead. Name
// clashes ignore letter case and surrounding blanks and cover views, indexes and triggers as well
// as tables. A second AutoIncrement cell of "YES" also counts.
TEST_F(NuevaTabla, EachCheckShowsItsMessageAndKeepsTheDialogOpen) {
    struct Caso { const char *nombre; QVector<FilaCampo> campos; const char *mensaje; };
    const Caso casos[] = {
        {"", {kTexto}, "Please insert a table name."},
        {" \t\r ", {kTexto}, "Please insert a table name."},
        {"Sqlite_x", {kTexto}, "Table name cannot start with `sqlite_`"},
        {"SQLITE_STAT", {kTexto}, "Table name cannot start with `sqlite_`"},
        {"sqlite_", {kTexto}, "Table name cannot start with `sqlite_`"},
        {"sqlite", {}, "The table has no fields."}, // six characters cannot trip the check
        {"CLIENTES", {kTexto}, "Selected table name alredy exists."},
        {" vista1 ", {kTexto}, "Selected table name alredy exists."},
        {"IDX_NOMBRE", {kTexto}, "Selected table name alredy exists."},
        {"trg", {kTexto}, "Selected table name alredy exists."},
        {"nueva", {}, "The table has no fields."},
        {"nueva", {kAuto, fila("otro", {"INTEGER", "", "Yes", "No", "YES", "No"})},
         "Only one AutoIncrement column per table"},
    };
    const QStringList antes = objetos();
    for (const Caso &c : casos) {
        p.limpiar();
        TFNuevaTabla d(q);
        d.EditNombre->setText(QString::fromUtf8(c.nombre));
        d.JvListaCampos->setCampos(c.campos);
        // Review is checked, yet no SQL dialog may appear: each check stops before review, so the
        // record holds only the one message.
        d.CBViewEditSQL->setChecked(true); // no review is reached
        pulsar(d, "BCrear");
        EXPECT_EQ(p.textos(), QStringList{QString::fromUtf8(c.mensaje)}) << c.nombre;
        EXPECT_NE(d.result(), QDialog::Accepted) << c.nombre;
        // A failed check keeps the dialog open with its field list intact.
        EXPECT_EQ(d.JvListaCampos->filas(), c.campos.size());
    }
    // No case created any object.
    EXPECT_EQ(objetos(), antes);
}

TEST_F(NuevaTabla, CreatesTheTableAndCloses) {
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("  my table "));
    d.JvListaCampos->setCampos({kAuto, kTexto});
    pulsar(d, "BCrear");
    EXPECT_TRUE(p.textos().isEmpty());
    // On success nothing is shown and the dialog is accepted. The name is trimmed to "my table"
    // and bracketed, and the AutoIncrement key becomes INTEGER PRIMARY KEY AUTOINCREMENT.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(filas(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'my table'")),
              QStringList{"CREATE TABLE [my table] (\rid INTEGER PRIMARY KEY AUTOINCREMENT,\rnombre TEXT\r)"});
}

// A name holding a quote and a LIKE wildcard passes the existence check without matching
// "clientes" or any other object. The table is created under that exact name.
TEST_F(NuevaTabla, NameIsComparedNotPastedIntoSql) {
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("x' OR name LIKE '%"));
    d.JvListaCampos->setCampos({kTexto});
    pulsar(d, "BCrear");
    EXPECT_TRUE(p.textos().isEmpty());
    EXPECT_TRUE(objetos().contains(QStringLiteral("x' OR name LIKE '%")));
}

// The field dialog's own checks allow INTEGER(10) with AutoIncrement. SQLite rejects it, and its
// error text is the only message, with no table left behind.
TEST_F(NuevaTabla, SqliteErrorIsShownAloneAndTheDialogStaysOpen) {
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("t"));
    d.JvListaCampos->setCampos({fila("id", {"INTEGER(10)", "", "Yes", "Yes", "Yes", "No"})});
    pulsar(d, "BCrear");
    EXPECT_EQ(p.textos(), QStringList{"AUTOINCREMENT is only allowed on an INTEGER PRIMARY KEY"});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(objetos().contains(QStringLiteral("t")));
}

// For a temporary table the information message comes first, then the review dialog. Review opens
// with Cancel visible and the generated TEMPORARY statement.
TEST_F(NuevaTabla, TemporaryMessageComesBeforeTheReview) {
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("tmp1"));
    d.JvListaCampos->setCampos({kTexto});
    d.CBTablaTemporal->setChecked(true);
    d.CBViewEditSQL->setChecked(true);
    p.siDialogo([](QDialog &dlg) {
        EXPECT_EQ(hijo<SqlEditor>(dlg, "MemoSQL")->text(),
                  QStringLiteral("CREATE TEMPORARY TABLE [tmp1] (\rnombre TEXT\r) "));
        EXPECT_FALSE(hijo<QPushButton>(dlg, "BCancel")->isHidden());
        pulsar(dlg, "BAccept");
    });
    pulsar(d, "BCrear");
    ASSERT_EQ(p.registro().size(), 2);
    EXPECT_EQ(p.registro().at(0).kind, QStringLiteral("informacion"));
    EXPECT_EQ(p.registro().at(0).text,
              QStringLiteral("You are creating temporary table.\r It will be droped when you close the connection."));
    EXPECT_EQ(p.registro().at(1).kind, QStringLiteral("dialogo"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // A temporary table is visible only on the connection that made it. It is looked up through q,
    // since a separate read of the file would not see it.
    q.setSQL(QStringLiteral("SELECT name FROM sqlite_temp_master"));
    q.open();
    EXPECT_EQ(q.asString(QStringLiteral("name")), QStringLiteral("tmp1"));
    q.close();
}

// Cancelling review shows "Execution canceled" and keeps the dialog and its fields. The next
// Create asks again.
TEST_F(NuevaTabla, CancelledReviewKeepsTheDialogAndAskesAgain) {
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("nueva"));
    d.JvListaCampos->setCampos({kTexto});
    d.CBViewEditSQL->setChecked(true);
    p.siDialogo([](QDialog &dlg) { pulsar(dlg, "BCancel"); });
    pulsar(d, "BCrear");
    EXPECT_EQ(p.textos(), QStringList({"SQL Statement", "Execution canceled"}));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.JvListaCampos->filas(), 1);

    // The second time the user's edited text is what runs.
    p.limpiar();
    p.siDialogo([](QDialog &dlg) {
        hijo<SqlEditor>(dlg, "MemoSQL")->setText(QStringLiteral("CREATE TABLE editada(x)"));
        pulsar(dlg, "BAccept");
    });
    pulsar(d, "BCrear");
    // The second time the edited statement runs in place of the generated one: "editada" exists
    // and "nueva" does not.
    EXPECT_EQ(p.textos(), QStringList{"SQL Statement"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(objetos().contains(QStringLiteral("editada")));
    EXPECT_FALSE(objetos().contains(QStringLiteral("nueva")));
}

TEST_F(NuevaTabla, FieldsAreAddedThroughTheFieldDialogAndDropped) {
    TFNuevaTabla d(q);
    // Each handler captures the literal pointers, which stay valid because string literals live
    // for the whole program.
    auto campo = [](const char *nombre, const char *tipo) {
        return [nombre, tipo](QDialog &dlg) {
            hijo<QLineEdit>(dlg, "EditNombre")->setText(QString::fromLatin1(nombre));
            auto *tipos = hijo<QListWidget>(dlg, "LBTipoCampo");
            tipos->setCurrentItem(tipos->findItems(QString::fromLatin1(tipo), Qt::MatchExactly).first());
            pulsar(dlg, "BAceptar");
        };
    };
    // The three handlers are used in order by three openings of the field dialog: the button, the
    // menu action, then the button again. The third cancels and adds nothing.
    p.siDialogo(campo("a", "INTEGER"));
    p.siDialogo(campo("b", "BLOB"));
    p.siDialogo([](QDialog &dlg) { pulsar(dlg, "BCancelar"); });
    pulsar(d, "BAgregarCampo");
    d.Agregarcampo1->trigger();
    pulsar(d, "BAgregarCampo");
    EXPECT_EQ(p.textos(), QStringList({"Add Field", "Add Field", "Add Field"}));
    ASSERT_EQ(d.JvListaCampos->filas(), 2);
    EXPECT_EQ(texto(d.JvListaCampos->fila(1)), QStringLiteral("b|BLOB||Yes|No|No|No"));

    // Drop Field with no row selected leaves both rows. With row 0 selected it removes "a" and
    // leaves "b".
    d.Borrarcampo1->trigger(); // nothing selected: nothing happens
    EXPECT_EQ(d.JvListaCampos->filas(), 2);
    d.JvListaCampos->seleccionarFila(0);
    d.Borrarcampo1->trigger();
    ASSERT_EQ(d.JvListaCampos->filas(), 1);
    EXPECT_EQ(d.JvListaCampos->fila(0).caption, QStringLiteral("b"));
}

// Cancel rejects without running any SQL, so the object list stays the same.
TEST_F(NuevaTabla, CancelClosesWithoutRunningAnything) {
    const QStringList antes = objetos();
    TFNuevaTabla d(q);
    d.EditNombre->setText(QStringLiteral("nueva"));
    d.JvListaCampos->setCampos({kTexto});
    pulsar(d, "BCancelar");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(objetos(), antes);
}
