// ReportList (see ReportList.h).
#include "widgets/ReportList.h"

#include <QHeaderView>
#include <QPalette>

namespace {
// Item data roles: how many cells the row was given, and the default loaded from the
// database (absent for rows that were not loaded from a table).
constexpr int kRolCeldas = Qt::UserRole + 1;
constexpr int kRolDefaultCargado = Qt::UserRole + 2;
} // namespace

// Builds a fixed list: headers cannot be clicked, moved or sorted, and rows are read-only with
// whole-row single selection.
ReportList::ReportList(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Keep the selection as visible as when the list has focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void ReportList::setColumnas(const QVector<ColumnaLista> &columnas) {
    QStringList titles;
    for (const ColumnaLista &c : columnas) titles << QString::fromUtf8(c.caption);
    setColumnCount(titles.size());
    setHeaderLabels(titles);
    // Every column can be resized by the user and starts at the width its ColumnaLista gives.
    for (int i = 0; i < columnas.size(); ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        setColumnWidth(i, columnas.at(i).width);
    }
}

void ReportList::escribir(QTreeWidgetItem *item, const FilaCampo &f) {
    // Every column is emptied first, so a row replaced with fewer cells keeps no text from the row
    // it held before.
    for (int c = 0; c < columnCount(); ++c) item->setText(c, QString());
    item->setText(0, f.caption);
    // Cells go in from column 1, after the caption. Cells beyond the last column are not shown,
    // but kRolCeldas still stores the full count.
    for (int i = 0; i < f.cells.size() && i + 1 < columnCount(); ++i)
        item->setText(i + 1, f.cells.at(i));
    item->setData(0, kRolCeldas, int(f.cells.size()));
    // An invalid QVariant marks a row with no loaded default, so fila can tell it from one whose
    // loaded default is empty.
    item->setData(0, kRolDefaultCargado, f.conDefaultCargado ? QVariant(f.defaultCargado) : QVariant());
}

FilaCampo ReportList::fila(int i) const {
    FilaCampo f;
    const QTreeWidgetItem *item = topLevelItem(i);
    // A row index out of range gives an empty FilaCampo.
    if (!item) return f;
    f.caption = item->text(0);
    const int n = item->data(0, kRolCeldas).toInt();
    for (int c = 0; c < n; ++c) f.cells << item->text(c + 1);
    const QVariant cargado = item->data(0, kRolDefaultCargado);
    if (cargado.isValid())
        f.cargarDefault(cargado.toString());
    return f;
}

void ReportList::agregarFila(const FilaCampo &f) {
    auto *item = new QTreeWidgetItem(this);
    escribir(item, f);
}

void ReportList::reemplazarFila(int i, const FilaCampo &f) {
    if (QTreeWidgetItem *item = topLevelItem(i)) escribir(item, f);
}

// For a bad index takeTopLevelItem returns null, and deleting null does nothing.
void ReportList::eliminarFila(int i) { delete takeTopLevelItem(i); }

ListaCampos ReportList::campos() const {
    ListaCampos out;
    out.reserve(filas());
    for (int i = 0; i < filas(); ++i) out.append(fila(i));
    return out;
}

void ReportList::setCampos(const ListaCampos &campos) {
    // clear deletes every old item before the new rows are added in list order.
    clear();
    for (const FilaCampo &f : campos) agregarFila(f);
}

int ReportList::filaSeleccionada() const {
    const QList<QTreeWidgetItem *> sel = selectedItems();
    // With single selection at most one item is selected; the first is taken as the selected row.
    return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.first());
}

void ReportList::seleccionarFila(int i) {
    clearSelection();
    // The item is also made current, so the keyboard goes on from it. An index out of range just
    // leaves nothing selected.
    if (QTreeWidgetItem *item = topLevelItem(i)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}
