// The grid behaviour of the table data browser, attachable to any QTableView showing a
// TableDataModel (the main window's data grid uses it):
//
// - the view's current row and the data set's current row follow each other; moving to
//   another row posts a changed row and cancels an unchanged one (an untouched new row
//   disappears); a post that fails shows SQLite's message and the view stays on the row;
// - Insert inserts a row before the current one, Down on the last row appends one,
//   Esc cancels the row's change, Ctrl+Delete asks "Delete record?" and deletes;
// - leaving the grid drops a new row the user has not touched;
// - cells are edited in place with the per-kind editors of TableDataDelegate;
// - the pop-up menu's "Open Value...", Shift+Enter and a double click on a BLOB's symbol
//   open the value window on the current cell (AbrirValor.h).
//
// Errors of these grid actions are shown by informarErrorFila.
#pragma once

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

class QMenu;
class QTableView;
class TableData;

// Reports an error of a grid action. A write that found its row deleted or changed by
// another program (FilaNoEscrita) shows its message with "Refresh": the row keeps the
// user's values unless the user takes Refresh, which drops the change and reads the table
// again once the current event is done (`contexto`, which must not outlive `ds`, carries
// that turn). Any other error goes to the default error report.
// A write refused because another program changed the row (FilaNoEscrita::Cambiada) asks
// instead: "The row was changed by another program after it was read." with Overwrite
// (the edit or the delete goes over the other change), Reload (the change is dropped and
// the table read again) and Cancel (the row keeps the user's values).
void informarErrorFila(QObject *contexto, TableData &ds, const std::exception &e);
QString MensajeFilaCambiadaAntes();
// Asked after the delete question when the current row holds more than one Undo step can
// keep: "This row holds a value too large to keep for Undo. Delete it anyway?". True when
// the delete may go on.
bool confirmarBorradoSinDeshacer(const TableData &ds);
QString MensajeValorSinDeshacer();
class TableDataModel;
class TableDataDelegate;
class QModelIndex;

class TableDataController : public QObject {
    Q_OBJECT
public:
    // Sets the model on the view when it is not there yet, installs the delegate and the
    // edit triggers, and listens to the view. Lives as long as the view (its parent).
    // Attach it after the view has its final model: a later setModel() replaces the
    // selection model it listens to.
    TableDataController(QTableView *view, TableDataModel *model);

    TableDataDelegate *delegado() const { return delegate_; }
    // The grid's pop-up menu ("PopupMenuDatos").
    QMenu *menu() const { return menu_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filaDeVistaCambiada(const QModelIndex &current, const QModelIndex &previous);
    void seguirCursor();
    void conectarSeleccion();
    // Runs a grid action; an error is reported by informarErrorFila.
    void accion(const std::function<void()> &f);

    QTableView *view_;
    TableDataModel *model_;
    TableDataDelegate *delegate_;
    QMenu *menu_;
    bool sincronizando_ = false;
};
