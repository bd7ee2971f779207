// ListaMarcable (see ListaMarcable.h).
#include "widgets/ListaMarcable.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Qt's item delegate toggles a check only for a click on the box itself; here the whole
// item is the box.
class DelegadoMarcable : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        const QEvent::Type t = event->type();
        const Qt::ItemFlags f = index.flags();
        if ((t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
            (f & Qt::ItemIsUserCheckable) && (f & Qt::ItemIsEnabled)) {
            const auto *me = static_cast<const QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())) {
                // A double click is two clicks: the second press arrives as the double click
                // and its release toggles again.
                if (t == QEvent::MouseButtonDblClick)
                    return true;
                const bool marcado = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                return model->setData(index, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

} // namespace

ListaMarcable::ListaMarcable(QWidget *parent) : QListWidget(parent) {
    setItemDelegate(new DelegadoMarcable(this));
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(this, &QListWidget::itemChanged, this,
            [](QListWidgetItem *item) { item->setSelected(item->checkState() == Qt::Checked); });
    // Setting the current item selects it whatever selectionCommand says: put the
    // highlight back to what the checks are.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &nuevos, const QItemSelection &quitados) {
                for (const QItemSelection &s : {nuevos, quitados})
                    for (const QModelIndex &i : s.indexes())
                        if (QListWidgetItem *it = itemFromIndex(i); it && it->isSelected() != (it->checkState() == Qt::Checked))
                            it->setSelected(it->checkState() == Qt::Checked);
            });
}

QListWidgetItem *ListaMarcable::agregar(const QString &texto) {
    auto *item = new QListWidgetItem(texto, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

QStringList ListaMarcable::marcados() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            out << item(i)->text();
    return out;
}

QItemSelectionModel::SelectionFlags ListaMarcable::selectionCommand(const QModelIndex &, const QEvent *) const {
    return QItemSelectionModel::NoUpdate;
}
