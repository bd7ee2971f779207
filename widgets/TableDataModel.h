// The editable item model over the table data set: what each cell shows for its column's
// kind, and how an edit in a view reaches the data set.
//
// Cells are read straight from the data set (its rows, or the edit buffer of the row
// being edited); nothing is copied per cell. NULL shows as an empty cell, BLOB and
// graphic columns as a symbol and never their content, booleans as a check box a click
// toggles, dates, times and numbers in a readable form. Setting a cell starts editing
// its row (moving there first); text that does not fit the column is refused with a
// message naming the value and the column, and the row keeps its values.
#pragma once

#include "data/TableData.h"

#include <QAbstractTableModel>

class TableDataModel : public QAbstractTableModel, public TableDataListener {
    Q_OBJECT
public:
    // Extra roles for delegates and the grid controller.
    enum Roles {
        KindRole = Qt::UserRole + 1, // int(FieldKind) of the column
        TypingLimitRole,             // characters the user may type (0: no limit)
        // The stored bytes of a text or blob value, not copied: valid until the row or
        // the data set changes, so read them and let them go.
        BytesRole,
        // True when the rows hold only the start of this value (TableData::esParcial):
        // it is never edited in place, only in the window that reads it whole.
        ParcialRole,
        TipoRole, // int(CellType): the value's storage class
    };

    // The data set must outlive the model.
    explicit TableDataModel(TableData &data, QObject *parent = nullptr);
    ~TableDataModel() override;

    TableData &tabla() const { return data_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // True where the value window may change the value (load a file, set NULL, apply
    // text): the rows can be written and the column is not generated. BLOB columns
    // count, although nothing is typed into them.
    bool valorEditable(const QModelIndex &index) const;
    // A value from the value window, set like any edit of the cell (the row starts
    // editing and the grid's post writes it): an invalid QVariant sets NULL, a
    // QByteArray a BLOB, a QString text converted for the column. Errors are shown;
    // false when the value was not taken.
    bool ponerValor(const QModelIndex &index, const QVariant &value);
    // Horizontal: the column names. Vertical: the row indicator of the current row
    // ("►" browsing, "I" editing, "*" inserting) and nothing for the others.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows (empty for NULL, BLOBs and readable booleans).
    QString textoCelda(int row, int field) const;
    // The same for a value of a column of this kind.
    static QString textoCelda(const Cell &c, FieldKind kind);
    // Makes the index's row current and puts it in editing (a new row stays inserting).
    // Errors are shown; false when the row cannot be edited.
    bool comenzarEdicion(const QModelIndex &index);

signals:
    // The data set's current row or state changed.
    void cursorCambiado();

private:
    void tableResetting() override;
    void tableReset() override;
    void rowInserting(int row) override;
    void rowInserted(int row) override;
    void rowRemoving(int row) override;
    void rowRemoved(int row) override;
    void rowsAppending(int first, int last) override;
    void rowsAppended() override;
    void rowChanged(int row) override;
    void cursorChanged() override;

    TableData &data_;
    int indicatorRow_ = -1;
};
