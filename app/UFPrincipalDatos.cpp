// The " Table Data " tab: the editable grid over the current table's rows, its navigator,
// the row limit ("Max Records:" and "Apply") and the tab's status bar.
//
// The grid, the model and the navigator all watch LTable1; the handlers below only keep
// the status bar and the long-text editors in step with it. Grid and navigator actions
// report their errors through the default error report; the row keeps the user's values.
// A changed row is posted before anything rereads or drops the rows (another table,
// "Apply", closing the database or the program).
#include "app/UFPrincipal.h"

#include "data/AppError.h"
#include "widgets/Comandos.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Unregisters the long-text editors from the grid and lets them go. One of them may still
// have an editor open over a cell: the grid closes that editor itself, so they go later.
void quitarEditoresMemo(DataGrid *grid, QMap<int, QAbstractItemDelegate *> &editores) {
    for (auto it = editores.cbegin(); it != editores.cend(); ++it) {
        if (grid->itemDelegateForColumn(it.key()) == it.value())
            grid->setItemDelegateForColumn(it.key(), nullptr);
        it.value()->deleteLater();
    }
    editores.clear();
}

} // namespace

void TFPrincipal::conectarPestanaDatos() {
    LTable1.afterOpen = [this] { LTable1AfterOpen(); };
    LTable1.beforeClose = [this] { LTable1BeforeClose(); };
    LTable1.afterScroll = [this] { LTable1AfterScroll(); };
    LTable1.beforeInsert = [this] { LTable1BeforeInsert(); };
    LTable1.beforeEdit = [this] { LTable1BeforeEdit(); };
    LTable1.beforeDelete = [this] { LTable1BeforeDelete(); };
    LTable1.beforeCancel = [this] { LTable1BeforeCancel(); };
    LTable1.afterInsert = [this] { LTable1AfterInsert(); };
    LTable1.afterEdit = [this] { LTable1AfterEdit(); };
    LTable1.afterPost = [this] { LTable1AfterPost(); };
    LTable1.afterRefresh = [this] { LTable1AfterRefresh(); };

    // An editable grid: the current cell, not the whole row, is what the user types into.
    DBGDatos->setSeleccionFilaCompleta(false);
    new TableDataController(DBGDatos, &ModeloDatos);
    DBGDatos->marcaFila = [this](int row) {
        if (row != LTable1.currentRow())
            return DataGrid::MarcaFila::Ninguna;
        switch (LTable1.state()) {
        case TableData::State::Editing: return DataGrid::MarcaFila::Editando;
        case TableData::State::Inserting: return DataGrid::MarcaFila::Insertando;
        default: return DataGrid::MarcaFila::Actual;
        }
    };
    SMDBNavigator1->setDataSet(&LTable1);
    // The navigator's buttons never take the focus, so a cell editor still open over the
    // grid would keep what was typed into it out of a Post (and the next move or table
    // click would lose it). Pressing a button first gives the focus back to the grid,
    // which makes the editor hand its text to the row.
    for (int b = 0; b < DBNavigator::NumBotones; ++b)
        connect(SMDBNavigator1->boton(DBNavigator::Boton(b)), &QToolButton::pressed, this,
                [this] { EntregarEditorCelda(); });

    connect(BCambiarMaxRecords, &QPushButton::clicked, this, comando([this] { BCambiarMaxRecordsClick(); }));
}

void TFPrincipal::AbrirDatosTabla(const QString &tabla) {
    CursorEspera espera;
    // A changed row is posted first; when that fails the error reaches the caller and
    // the table and the row stay as they were.
    LTable1.checkBrowseMode();
    TerminarLecturaSQL();
    LTable1.close();
    LTable1.setTableName(tabla);
    LTable1.open();
}

void TFPrincipal::CrearEditoresMemo() {
    quitarEditoresMemo(DBGDatos, editoresMemo_);
    for (int i = 0; i < LTable1.fieldCount(); ++i) {
        if (LTable1.field(i).kind != FieldKind::LongText)
            continue;
        auto *editor = new TableDataDelegate(DBGDatos);
        editor->setObjectName(QStringLiteral("EditorMemo%1").arg(i));
        DBGDatos->setItemDelegateForColumn(i, editor);
        editoresMemo_.insert(i, editor);
    }
}

void TFPrincipal::BCambiarMaxRecordsClick() {
    bool ok = false;
    const int limite = EditMaxRecords->text().toInt(&ok, 10);
    if (!ok)
        return;
    CursorEspera espera;
    // Rereading drops the rows held: a changed row is posted first, and when that fails
    // the limit stays as it was.
    LTable1.checkBrowseMode();
    LTable1.setMaxRecords(limite);
    if (LTable1.active()) {
        LTable1.close();
        LTable1.open();
    }
}

void TFPrincipal::EntregarEditorCelda() {
    QWidget *foco = QApplication::focusWidget();
    if (foco && foco != DBGDatos && DBGDatos->isAncestorOf(foco))
        DBGDatos->setFocus();
}

bool TFPrincipal::PublicarFilaPendiente() {
    // A menu command leaves the focus where it was: text still in a cell editor must
    // reach the row before it is posted.
    EntregarEditorCelda();
    try {
        CursorEspera espera;
        LTable1.checkBrowseMode();
    } catch (const AppError &e) {
        reportarError(e.texto());
        return false;
    }
    return true;
}

// ---- LTable1's events -----------------------------------------------------------------

void TFPrincipal::LTable1AfterOpen() {
    CrearEditoresMemo();
    AjustarAnchoColumnas(DBGDatos, 150);
    ponerEstadoDatos(2, LTable1.readOnlyNotice());
}

void TFPrincipal::LTable1BeforeClose() {
    quitarEditoresMemo(DBGDatos, editoresMemo_);
    // Closing drops a change being made without a cancel: " Editing " must not outlive it.
    ponerEstadoDatos(1, QString());
    ponerEstadoDatos(2, QString());
}

void TFPrincipal::LTable1AfterScroll() {
    ponerEstadoDatos(0, QStringLiteral(" Records: ") + QString::number(LTable1.recNo()) + QLatin1Char('/') +
                            QString::number(LTable1.recordCount()));
}

void TFPrincipal::LTable1BeforeInsert() { ponerEstadoDatos(1, QString()); }
void TFPrincipal::LTable1BeforeEdit() { ponerEstadoDatos(1, QString()); }
void TFPrincipal::LTable1BeforeDelete() { ponerEstadoDatos(1, QString()); }
void TFPrincipal::LTable1BeforeCancel() { ponerEstadoDatos(1, QString()); }
void TFPrincipal::LTable1AfterInsert() { ponerEstadoDatos(1, QStringLiteral(" Inserting ")); }
void TFPrincipal::LTable1AfterEdit() { ponerEstadoDatos(1, QStringLiteral(" Editing ")); }
void TFPrincipal::LTable1AfterPost() { ponerEstadoDatos(1, QString()); }
void TFPrincipal::LTable1AfterRefresh() { ponerEstadoDatos(1, QString()); }

QString TFPrincipal::textoEstadoDatos(int panel) const { return panelesDatos_[panel]->text(); }

void TFPrincipal::ponerEstadoDatos(int panel, const QString &text) {
    panelesDatos_[panel]->setText(text);
    panelesDatos_[panel]->setToolTip(text);
}
