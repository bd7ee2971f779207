// The in-place editors of the table data grid, one kind per column kind: a line with the
// column's typing limit for text, a multi-line editor over the cell for long text, digit
// lines for numbers, date, date-time and time editors, and check boxes toggled by any
// click in the cell. BLOB and graphic cells get no editor.
//
// A text value too large to edit over its cell (valorGrande, widgets/VisorTexto.h), and
// any value the rows hold only the start of (TableData::esParcial), opens in the value
// window instead (abrirValorTabla, widgets/AbrirValor.h).
//
// An editor closed without a change writes nothing, so a value the user only looked at
// goes back to the database as it was read. When the model refuses typed text (it does
// not fit the column) the editor opens again on the same cell with the rejected text.
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class TableDataDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TableDataDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // True while refused text waits to be shown again in its cell's editor.
    bool rechazoPendiente() const { return rechazado_.isValid(); }

private:
    // The value an editor holds, in the form the model takes.
    static QVariant valorEditor(QWidget *editor);

    mutable QPersistentModelIndex rechazado_;
    mutable QVariant valorRechazado_;
};
