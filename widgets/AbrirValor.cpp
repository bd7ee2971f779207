// The value window over the grids' cells (see AbrirValor.h).
#include "widgets/AbrirValor.h"

#include "data/AppError.h"
#include "data/LecturaValor.h"
#include "data/TableData.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/TableDataModel.h"
#include "widgets/VentanaValor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>

namespace {

// Reads a cell's type and bytes through the role numbers it is given, so one helper serves both
// grid models; the type comes back as an int and is cast to CellType.
VentanaValor::Contenido contenidoDe(const QModelIndex &celda, int rolTipo, int rolBytes) {
    VentanaValor::Contenido c;
    c.tipo = CellType(celda.data(rolTipo).toInt());
    c.bytes = celda.data(rolBytes).toByteArray();
    return c;
}

} // namespace

void abrirValorTabla(QAbstractItemView *view, const QPersistentModelIndex &celda) {
    // The persistent index hands out its model as const, and the cast drops that so ponerValor and
    // tabla() can be called. An invalid cell, or a cell of any other model, opens nothing.
    auto *model = qobject_cast<TableDataModel *>(const_cast<QAbstractItemModel *>(celda.model()));
    if (!celda.isValid() || !model)
        return;
    VentanaValor::Valor v;
    v.titulo = model->headerData(celda.column(), Qt::Horizontal).toString();
    v.contenido = contenidoDe(celda, TableDataModel::TipoRole, TableDataModel::BytesRole);
    v.columnaBinaria = isBinaryKind(FieldKind(celda.data(TableDataModel::KindRole).toInt()));
    if (model->valorEditable(celda))
        v.cambiar = [model, celda](const QVariant &nuevo, VentanaValor::Contenido &actual) {
            if (!celda.isValid() || !model->ponerValor(celda, nuevo))
                return false;
            actual = contenidoDe(celda, TableDataModel::TipoRole, TableDataModel::BytesRole);
            return true;
        };
    // A value the rows hold only the start of is read whole by the window, piece by
    // piece once it is on screen.
    if (celda.data(TableDataModel::ParcialRole).toBool()) {
        std::shared_ptr<LecturaValor> lector;
        try {
            lector = model->tabla().leerValor(celda.row(), celda.column());
        } catch (const AppError &e) {
            // Only an AppError gets this prefix; any other exception leaves unchanged.
            throw AppError(QStringLiteral("The value could not be read: ") + e.texto());
        }
        v.total = lector->total();
        // The function holds the reader by shared pointer, so the reader lives as long as the
        // window keeps the function.
        v.resto = [lector](QByteArray &destino, qint64 maximo) { return lector->leer(destino, maximo); };
    }
    VentanaValor ventana(std::move(v), view);
    prompts().ejecutar(ventana);
    // The window has ended by now. The cell is repainted in case its value changed, unless the
    // view or the row is gone.
    if (view && celda.isValid())
        view->update(celda);
}

void abrirValorConsulta(QWidget *parent, const QModelIndex &celda) {
    if (!celda.isValid())
        return;
    VentanaValor::Valor v;
    v.titulo = celda.model()->headerData(celda.column(), Qt::Horizontal).toString();
    v.contenido = contenidoDe(celda, QueryModel::RolTipo, QueryModel::RolBytes);
    VentanaValor ventana(std::move(v), parent);
    prompts().ejecutar(ventana);
}

// The action goes into the menu through accionComando, so it runs guarded. Adding it to the grid
// as well is what lets Shift+Return and keypad Shift+Enter reach it.
QAction *accionAbrirValor(QAbstractItemView *grid, QMenu *menu, std::function<void()> abrir) {
    QAction *a = accionComando(menu, QStringLiteral("Open Value..."), "OpenValue1", std::move(abrir));
    a->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)});
    // Only while the grid itself has the focus: in a cell editor Shift+Enter is the editor's.
    a->setShortcutContext(Qt::WidgetShortcut);
    grid->addAction(a);
    return a;
}
