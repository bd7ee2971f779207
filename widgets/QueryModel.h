// A read-only table model over the rows a query holds, for the SQL result grid.
//
// Cells are read from the query's row store when the view asks for them; nothing is
// copied per cell or per row, so a result of a million rows is shown as soon as the
// query has it. Column titles are the query's field names. NULL shows as an empty cell
// and a BLOB as a small symbol, never as its bytes; a long text shows its start (see
// vistaPrevia), so no view ever lays out or measures a value of megabytes.
//
// The model follows the query through its events as one of its listeners: it resets when
// the query opens and closes, and reports moves of the query's current row (see
// enlazarGrilla). The owner's own handlers of those events run after the model's.
//
// While the query reads its rows in slices, the model shows the rows read so far and
// tells the views of new ones in batches (the first rows at once, then from a timer at
// most four times a second, and the rest when the reading ends): each announcement costs
// a view a repaint and work in proportion to all its rows, so announcing every slice of a
// ten-million-row read would cost more than the reading. Rows read by a slice are
// announced within a quarter of a second even when no slice follows (a paused read).
// Whoever shows a count of the rows keeps step by listening to rowsInserted.
#pragma once

#include "data/RowStore.h"
#include "data/SqliteQuery.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

class DataGrid;

class QueryModel : public QAbstractTableModel, private SqliteQueryListener {
    Q_OBJECT
public:
    explicit QueryModel(SqliteQuery *query, QObject *parent = nullptr);
    ~QueryModel() override;

    SqliteQuery *query() const { return query_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Tells the views that the query's rows and fields changed as a whole.
    void reiniciar();
    // Tells the views of every row the query has read and they have not been told of.
    void anunciarFilas();

    // The stored bytes of a text or BLOB value, not copied (a number's text): valid while
    // the query holds its rows.
    static constexpr int RolBytes = Qt::UserRole + 2;
    // int(CellType): the value's storage class.
    static constexpr int RolTipo = Qt::UserRole + 3;

    // The symbol a BLOB cell shows.
    static QIcon iconoBlob();

signals:
    // The query's current row moved (0-based), for a grid that follows it.
    void filaActualMovida(int row);

private:
    void filasLeidas();
    // The query's events.
    void queryOpened() override { reiniciar(); }
    void queryScrolled() override;
    void queryClosing() override;
    void queryClosed() override;
    void rowsFetched(int, int) override { filasLeidas(); }
    void fetchEnded() override { anunciarFilas(); }
    void queryDestroyed() override { query_ = nullptr; }

    SqliteQuery *query_;
    bool reseteando_ = false;
    // Rows the views know of, and when they were last told.
    int filas_ = 0;
    QElapsedTimer ultimoAnuncio_;
    // The next announcement of rows already read.
    QTimer anuncio_;
};

// At most this many characters of a text value are shown in a grid cell.
constexpr int kCaracteresVistaPrevia = 2000;
// What a grid cell shows of a value: numbers in SQLite's text form, text and blob bytes
// decoded as UTF-8 up to kCaracteresVistaPrevia characters and "…" after a value that
// goes on. Only the start of a long value is decoded, so a cell holding megabytes costs
// no more to show than one holding a line.
QString vistaPrevia(const Cell &c);

// Shows `model` in `grid` and keeps the grid's current row and the query's current row
// together in both directions, the way a data-aware grid follows its data set.
void enlazarGrilla(DataGrid *grid, QueryModel *model);
