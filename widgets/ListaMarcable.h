// A check list: a list of items that each carry a check box, where what counts is the
// check. A click anywhere on an item (its text as well as its box) and Space on the
// current item toggle its check, and the items shown highlighted are exactly the checked
// ones, so a highlight never looks like a choice that was not made.
#pragma once

#include <QListWidget>

class ListaMarcable : public QListWidget {
    Q_OBJECT
public:
    explicit ListaMarcable(QWidget *parent = nullptr);

    // Appends an unchecked item.
    QListWidgetItem *agregar(const QString &texto);
    // The texts of the checked items, in list order.
    QStringList marcados() const;

protected:
    // Clicks and keys never change the highlight themselves: it follows the checks.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};
