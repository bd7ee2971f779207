// The grid both data tabs use: the SQL result grid and the table data grid.
//
// A QTableView with the program's look: grey fixed cells and every second row grey,
// rows and titles 17 px high, grid lines, Verdana 11 px titles, a narrow indicator
// column at the left that marks the current row, titles that sort nothing when
// clicked, columns the user can resize. The arrow in the top-left corner opens the
// column chooser, which hides and shows columns. The grid knows nothing of the model
// behind it, so the editable table grid brings its own model, delegates and row marks.
#pragma once

#include <QDialog>
#include <QTableView>
#include <QVector>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Model role giving a column's field name, for titles that may differ from it.
// Models that do not answer it have titles equal to their field names.
constexpr int RolNombreCampo = Qt::UserRole + 1;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    // What the indicator column shows for a row.
    enum class MarcaFila { Ninguna, Actual, Editando, Insertando };

    explicit DataGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Whole-row selection (on by default) or single cells.
    void setSeleccionFilaCompleta(bool on);
    bool seleccionFilaCompleta() const { return selectionBehavior() == SelectRows; }

    // The current row, -1 when none.
    int filaActual() const;

    // The mark of a row; by default the current row gets Actual. A grid over an
    // editable data set sets this to show its editing and inserting states.
    std::function<MarcaFila(int row)> marcaFila;

    // The corner arrow that opens the column chooser.
    QAbstractButton *botonColumnas() const { return botonColumnas_; }

public slots:
    // Makes `row` current (keeping the column) and scrolls to it; ignores rows out of range.
    void irAFila(int row);
    // The column chooser: shows it through prompts() and applies the choice on OK.
    void SeleccionarColumnas();

signals:
    // The user or the program moved the current row.
    void filaActualCambiada(int row);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QAbstractButton *botonColumnas_ = nullptr;
};

// Sets every column of the grid to `width` pixels when it has at least one column.
void AjustarAnchoColumnas(QTableView *grid, int width);

// The column chooser: the grid's columns by title with a check box each.
class SelectorColumnas : public QDialog {
    Q_OBJECT
public:
    // `nombres` holds each column's field name (the title when it has none).
    SelectorColumnas(const QStringList &titulos, const QStringList &nombres, const QVector<bool> &visibles,
                     QWidget *parent = nullptr);

    QVector<bool> visibles() const;

private:
    void rotular();
    void cambiado(QListWidgetItem *item);

    QStringList titulos_;
    QStringList nombres_;
    QListWidget *lista_;
    QCheckBox *nombreReal_;
    QPushButton *aceptar_;
};
