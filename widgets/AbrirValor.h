// Opening the value window (VentanaValor) on a cell of either grid, and the grids'
// "Open Value..." command (Shift+Enter and the pop-up menus).
#pragma once

#include <QPersistentModelIndex>
#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;
class QModelIndex;
class QWidget;

// The table data grid: the value read whole when the rows hold only its start; changed
// through the model, like any edit of the cell, where the cell can be changed.
void abrirValorTabla(QAbstractItemView *view, const QPersistentModelIndex &celda);
// The SQL result grid: read-only, over the bytes the result holds.
void abrirValorConsulta(QWidget *parent, const QModelIndex &celda);

// "Open Value..." for a grid: an item for its pop-up menu (added to `menu`) that is also
// Shift+Enter while the grid has the focus; it runs `abrir` as a command.
QAction *accionAbrirValor(QAbstractItemView *grid, QMenu *menu, std::function<void()> abrir);
