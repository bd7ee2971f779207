// A read-only table model over the rows a query holds, for the SQL result grid.
//
// Cells are read from the query's row store when the view asks for them; nothing is
// copied per cell or per row, so a result of a million rows is shown as soon as the
// query has it. Column titles are the query's field names. NULL shows as an empty cell
// and a BLOB as a small symbol, never as its bytes.
//
// The model follows the query through its events: it resets when the query opens and
// closes, and reports moves of the query's current row (see enlazarGrilla). It keeps
// whatever handlers the owner set on those events before creating the model and runs
// them after its own; an owner that sets them later must call reiniciar() itself.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

class SqliteQuery;
class DataGrid;

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(SqliteQuery *query, QObject *parent = nullptr);

    SqliteQuery *query() const { return query_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Tells the views that the query's rows and fields changed as a whole.
    void reiniciar();

    // The symbol a BLOB cell shows.
    static QIcon iconoBlob();

signals:
    // The query's current row moved (0-based), for a grid that follows it.
    void filaActualMovida(int row);

private:
    SqliteQuery *query_;
    bool reseteando_ = false;
};

// Shows `model` in `grid` and keeps the grid's current row and the query's current row
// together in both directions, the way a data-aware grid follows its data set.
void enlazarGrilla(DataGrid *grid, QueryModel *model);
