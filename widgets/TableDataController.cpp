// Row moves, keys and focus rules of the table data grid (see TableDataController.h).
#include "widgets/TableDataController.h"

#include "data/TableData.h"
#include "widgets/AbrirValor.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/TableDataDelegate.h"
#include "widgets/TableDataModel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>

TableDataController::TableDataController(QTableView *view, TableDataModel *model)
    : QObject(view), view_(view), model_(model), delegate_(new TableDataDelegate(this)) {
    if (view_->model() != model_)
        view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->installEventFilter(this);
    conectarSeleccion();
    connect(model_, &TableDataModel::cursorCambiado, this, &TableDataController::seguirCursor);
    connect(model_, &QAbstractItemModel::modelReset, this, &TableDataController::seguirCursor);
    seguirCursor();

    menu_ = new QMenu(view_);
    menu_->setObjectName(QStringLiteral("PopupMenuDatos"));
    QPointer<QTableView> vista(view_);
    accionAbrirValor(view_, menu_, [vista] {
        if (vista)
            abrirValorTabla(vista, vista->currentIndex());
    });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click has made the cell under it current already; the Menu key keeps the
    // current cell.
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { menu_->exec(view_->viewport()->mapToGlobal(pos)); });
    // A BLOB's symbol has no editor: a double click opens its value instead. (Long text
    // opens the same window from the delegate, in place of an editor.)
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && isBinaryKind(FieldKind(i.data(TableDataModel::KindRole).toInt())))
            ejecutarComando([&] { abrirValorTabla(view_, i); });
    });
}

void TableDataController::conectarSeleccion() {
    // Connected after the view's own slot, so an open editor has been committed (and
    // possibly refused) before the data set moves.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TableDataController::filaDeVistaCambiada);
}

QString MensajeFilaCambiadaAntes() {
    return QStringLiteral("The row was changed by another program after it was read.");
}

QString MensajeValorSinDeshacer() {
    return QStringLiteral("This row holds a value too large to keep for Undo. Delete it anyway?");
}

bool confirmarBorradoSinDeshacer(const TableData &ds) {
    if (ds.cabeEnDeshacer(ds.currentRow()))
        return true;
    return prompts().confirmar(MensajeValorSinDeshacer());
}

namespace {

// Not from inside the handler that failed (a change of the view's current row, an editor
// being opened): the reread resets the model under the grid.
void releerDespues(QObject *contexto, TableData &ds) {
    QTimer::singleShot(0, contexto, [&ds] {
        ejecutarComando([&ds] {
            if (!ds.active())
                return;
            CursorEspera espera;
            ds.cancel();
            ds.refresh();
        });
    });
}

} // namespace

void informarErrorFila(QObject *contexto, TableData &ds, const std::exception &e) {
    const auto *noEscrita = dynamic_cast<const FilaNoEscrita *>(&e);
    if (!noEscrita) {
        reportarError(textoError(e));
        return;
    }
    if (noEscrita->motivo() == FilaNoEscrita::Motivo::Cambiada) {
        // The row is there, with values the grid did not read: the user decides whether
        // the edit (or the delete) goes over them.
        const bool borrado = !ds.editing();
        switch (prompts().elegir(MensajeFilaCambiadaAntes(), QStringLiteral("Overwrite"), QStringLiteral("Reload"))) {
        case Prompts::Eleccion::Primera:
            QTimer::singleShot(0, contexto, [&ds, borrado] {
                ejecutarComando([&ds, borrado] {
                    if (!ds.active())
                        return;
                    CursorEspera espera;
                    if (borrado)
                        ds.deleteRow(true);
                    else if (ds.editing())
                        ds.post(true);
                });
            });
            return;
        case Prompts::Eleccion::Segunda: releerDespues(contexto, ds); return;
        case Prompts::Eleccion::Cancelar: return;
        }
        return;
    }
    if (!prompts().mensajeConAccion(noEscrita->texto(), QStringLiteral("Refresh")))
        return;
    releerDespues(contexto, ds);
}

void TableDataController::accion(const std::function<void()> &f) {
    try {
        // A move may post, and a locked database makes the write wait.
        CursorEspera espera;
        f();
    } catch (const std::exception &e) {
        informarErrorFila(this, model_->tabla(), e);
    }
}

void TableDataController::filaDeVistaCambiada(const QModelIndex &current, const QModelIndex &) {
    if (sincronizando_ || delegate_->rechazoPendiente() || !current.isValid())
        return;
    TableData &ds = model_->tabla();
    if (current.row() == ds.currentRow())
        return;
    accion([&] { ds.moveTo(current.row()); });
    // A failed post keeps the data set on its row, and a dropped new row shifts the
    // rows below it: the view follows the data set either way.
    seguirCursor();
}

void TableDataController::seguirCursor() {
    const int row = model_->tabla().currentRow();
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    int column = cur.isValid() ? cur.column() : 0;
    if (!cur.isValid())
        while (column < model_->columnCount() - 1 && view_->isColumnHidden(column))
            ++column;
    sincronizando_ = true;
    view_->setCurrentIndex(model_->index(row, column));
    sincronizando_ = false;
}

bool TableDataController::eventFilter(QObject *watched, QEvent *event) {
    if (watched != view_)
        return QObject::eventFilter(watched, event);
    TableData &ds = model_->tabla();

    if (event->type() == QEvent::KeyPress && ds.active()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        switch (ke->key()) {
        case Qt::Key_Insert:
            if (mods != Qt::NoModifier)
                break;
            if (!ds.readOnly())
                accion([&] { ds.insert(); });
            return true;
        case Qt::Key_Down: {
            if (mods != Qt::NoModifier || ds.readOnly())
                break;
            const QModelIndex cur = view_->currentIndex();
            const bool onLast = model_->rowCount() == 0 || (cur.isValid() && cur.row() == model_->rowCount() - 1);
            if (!onLast)
                break;
            // Down past the last row appends one, unless the last row is a new one
            // still untouched.
            if (!(ds.state() == TableData::State::Inserting && !ds.modified()))
                accion([&] { ds.append(); });
            return true;
        }
        case Qt::Key_Escape:
            if (ds.editing()) {
                accion([&] { ds.cancel(); });
                return true;
            }
            break;
        case Qt::Key_Delete:
            if (!(mods & Qt::ControlModifier))
                break;
            if (!ds.readOnly() && ds.recordCount() > 0 && prompts().okCancelar(QStringLiteral("Delete record?")) &&
                confirmarBorradoSinDeshacer(ds))
                accion([&] { ds.deleteRow(); });
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the grid drops a new row nobody typed into. Decided once focus has
        // settled, so a cell editor or a popup of the grid does not count as leaving.
        QPointer<QTableView> view(view_);
        QTimer::singleShot(0, this, [this, view] {
            if (!view || QApplication::activePopupWidget() || delegate_->rechazoPendiente())
                return;
            QWidget *f = QApplication::focusWidget();
            if (f && (f == view || view->isAncestorOf(f)))
                return;
            TableData &d = model_->tabla();
            if (d.state() == TableData::State::Inserting && !d.modified())
                accion([&d] { d.cancel(); });
        });
    }
    return QObject::eventFilter(watched, event);
}
