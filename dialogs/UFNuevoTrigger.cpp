// The New Trigger dialog (see UFNuevoTrigger.h).
#include "dialogs/UFNuevoTrigger.h"

#include "common/ObjetosSQL.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/ListaMarcable.h"
#include "widgets/SqlEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The combo item and both comparisons in CBEventoChange and BAceptarClick use this one string, so
// the columns list is enabled and read only when the event text matches it exactly.
const QLatin1String kUpdateOf("UPDATE OF");
} // namespace

// Builds and lays out the controls, then FormCreate puts the columns list into its starting state.
// The signals are connected last, so the setup above runs no handlers.
TFNuevoTrigger::TFNuevoTrigger(SqliteQuery &consulta, QWidget *owner) : QDialog(owner), consulta_(consulta) {
    PrepararDialogo(this, "FNuevoTrigger", QStringLiteral("New Trigger"));
    EditNombre = ConEtiqueta(Label1, "Label1", QStringLiteral("Trigger Name"), new QLineEdit(this), "EditNombre");
    CBBeforeAfter =
        ConEtiqueta(Label2, "Label2", QStringLiteral("Database Event"), new QComboBox(this), "CBBeforeAfter");
    CBBeforeAfter->setAccessibleName(QStringLiteral("Database Event: timing"));
    // The empty first item lets the user go back to no timing word after choosing one.
    CBBeforeAfter->addItems({QString(), QStringLiteral("BEFORE"), QStringLiteral("AFTER")});
    CBEvento = NombrarControl(new QComboBox(this), "CBEvento", QStringLiteral("Database Event"));
    CBEvento->addItems({QString(), QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                        kUpdateOf});
    for (QComboBox *c : {CBBeforeAfter, CBEvento}) {
        // Both combos start with nothing chosen. This runs before the currentIndexChanged
        // connection, so it does not call CBEventoChange; FormCreate disables the columns list
        // instead.
        c->setCurrentIndex(-1);
        c->setMinimumWidth(110);
    }
    CBLBColumnas = ConEtiqueta(Label4, "Label4", QStringLiteral("Columns"), new ListaMarcable(this), "CBLBColumnas");
    CBLBColumnas->setFixedHeight(72);
    // Two columns: items flow left to right and wrap at half the list's width.
    CBLBColumnas->setFlow(QListView::LeftToRight);
    CBLBColumnas->setWrapping(true);
    CBLBColumnas->setResizeMode(QListView::Adjust);
    // Every resize of the viewport reaches eventFilter, which recomputes the grid cell width and
    // keeps the list at two columns.
    CBLBColumnas->viewport()->installEventFilter(this);
    MemoSQL = ConEtiqueta(Label3, "Label3", QStringLiteral("Trigger Statement"), new SqlEditor(this), "MemoSQL");
    // The body starts as an empty BEGIN/END block for the user to fill in.
    MemoSQL->reemplazarTodo(QStringLiteral("BEGIN\n\nEND"));
    CBTemporal = NombrarControl(new QCheckBox(QStringLiteral("Temporary Trigger"), this), "CBTemporal",
                                QStringLiteral("Temporary Trigger"));
    BAceptar = NombrarControl(new QPushButton(QStringLiteral("&Accept")), "BAceptar", QStringLiteral("Accept"));
    BCancelar = NombrarControl(new QPushButton(QStringLiteral("&Cancel")), "BCancelar", QStringLiteral("Cancel"));
    MemoSQL->usarEnDialogo(BAceptar);
    QWidget *panel = CrearPanelBotones(this, "Panel1", {BAceptar, BCancelar});

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->addWidget(Label1, 0, 0);
    g->addWidget(EditNombre, 0, 1, 1, 2);
    g->addWidget(Label2, 1, 0);
    g->addWidget(CBBeforeAfter, 1, 1);
    g->addWidget(CBEvento, 1, 2);
    g->addWidget(Label4, 2, 0, 1, 3);
    g->addWidget(CBLBColumnas, 3, 0, 1, 3);
    g->addWidget(Label3, 4, 0, 1, 3);
    g->addWidget(MemoSQL, 5, 0, 1, 3);
    g->addWidget(CBTemporal, 6, 0, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
    MontarDialogo(this, g, panel);
    setMinimumSize(300, 330);
    resize(460, 420);

    // Runs after CBLBColumnas exists, because it configures that list.
    FormCreate();
    connect(CBEvento, &QComboBox::currentIndexChanged, this, [this] { CBEventoChange(); });
    connect(BAceptar, &QPushButton::clicked, this, comando([this] { BAceptarClick(); }));
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFNuevoTrigger::FormCreate() {
    CBLBColumnas->setSelectionMode(QAbstractItemView::MultiSelection);
    CBLBColumnas->setEnabled(false);
}

bool TFNuevoTrigger::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::Resize && o == CBLBColumnas->viewport()) {
        // The list lays its rows out as if a vertical scroll bar might be needed, so two
        // cells share what is left of the width after one.
        const int ancho = CBLBColumnas->viewport()->width() -
                          CBLBColumnas->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, CBLBColumnas);
        // Example: with a viewport 300 pixels wide and a scroll bar extent of 16, ancho is 284 and
        // each cell is 141 wide, so two cells (282) fit on one row. The floor of 40 keeps cells
        // usable in a very narrow list, and the row height adds 6 pixels to the font height.
        CBLBColumnas->setGridSize(QSize(qMax(ancho / 2 - 1, 40), CBLBColumnas->fontMetrics().height() + 6));
    }
    // The event is always passed on to QDialog and is never consumed here.
    return QDialog::eventFilter(o, e);
}

void TFNuevoTrigger::AgregarColumna(const QString &nombre) {
    CBLBColumnas->agregar(nombre);
}

QStringList TFNuevoTrigger::ColumnasMarcadas() const {
    // The columns come from the list's check marks, not from its selection.
    return CBLBColumnas->marcados();
}

void TFNuevoTrigger::CBEventoChange() {
    // Check marks stay when another event is chosen; they are only read for UPDATE OF.
    CBLBColumnas->setEnabled(CBEvento->currentText() == kUpdateOf);
}

void TFNuevoTrigger::BAceptarClick() {
    const QString momento = CBBeforeAfter->currentText();
    const QString evento = CBEvento->currentText();
    const bool temporal = CBTemporal->isChecked();
    const QString cuerpo = MemoSQL->textoCRLF();
    // Columns are sent only for UPDATE OF. Any other event gets an empty list, even if boxes are
    // still checked.
    const QStringList columnas = evento == kUpdateOf ? ColumnasMarcadas() : QStringList();
    // All inputs are read before the call, so the builder lambda works from these values. The
    // dialog closes only when the creation reports success; otherwise it stays open with its input
    // unchanged.
    if (CrearObjetoConNombre(
            consulta_, EditNombre->text(), QStringLiteral("Please insert a trigger name."), temporal,
            QStringLiteral("You are creating temporary trigger.\rIt will be droped when you close the connection."),
            [&](const QString &nombre) {
                // Tabla is whatever the opener set. The name comes from CrearObjetoConNombre
                // rather than straight from the edit.
                return ArmarCreateTrigger(Tabla, nombre, columnas, temporal, cuerpo, evento, momento);
            }))
        accept();
}
