// DataGrid, its painted headers and corner arrow, and the column chooser (see DataGrid.h).
#include "widgets/DataGrid.h"

#include "widgets/ColoresFijos.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kFijo(0xEB, 0xEB, 0xEB);       // fixed cells
const QColor kAlterno(235, 235, 235);       // every second row
const QColor kLinea(0xA0, 0xA0, 0xA0);      // borders of the fixed cells
// Height in pixels of every data row and of the title row. Cabecera also caps the painted title at
// this height, so a taller header keeps its title on top.
constexpr int kAltoFila = 17;
// Width of the indicator column. Both sectionSizeFromContents and the constructor use it, so the
// column is never sized from its contents.
constexpr int kAnchoIndicador = 12;

// The size is set in pixels, not points, so the titles fit the fixed 17 px title row; the style
// hint picks a sans-serif face when Verdana is absent.
QFont fuenteTitulos() {
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

// The layout's colours are for a light palette; ColorFijo keeps their contrast on a dark one.
QColor tintaFija(const QPalette &pal) { return ColorFijo(Qt::black, pal); }

// Draws only the right and bottom edges, so two neighbouring fixed cells share one line instead of
// doubling it.
void pintarFijo(QPainter *p, const QRect &r, const QPalette &pal) {
    p->fillRect(r, ColorFijo(kFijo, pal));
    p->setPen(ColorFijo(kLinea, pal));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
}

// Title row and indicator column, painted flat in the fixed-cell grey. The indicator
// column draws the grid's row marks instead of row numbers.
class Cabecera : public QHeaderView {
public:
    Cabecera(Qt::Orientation o, DataGrid *grid) : QHeaderView(o, grid), grid_(grid) {}

protected:
    // Paints each section flat instead of in the style's look. save() and restore() keep the pen,
    // brush, font and render hint set here out of the next section.
    void paintSection(QPainter *p, const QRect &r, int logical) const override {
        p->save();
        const QPalette &pal = palette();
        if (orientation() == Qt::Horizontal) {
            // The title keeps its row when a filter row sits below it.
            QRect rt = r;
            // With FilaFiltros the header is 37 px (17 + 20): the title gets the top 17 px, and
            // the rest is left to the filter edits.
            rt.setHeight(std::min(r.height(), kAltoFila));
            pintarFijo(p, rt, pal);
            const QString t = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
            // The 3 px side insets and the 1 px off the bottom keep the text clear of the border
            // lines pintarFijo draws.
            QRect tr = rt.adjusted(3, 0, -3, -1);
            p->setPen(tintaFija(pal));
            // The constructor turns the indicator off, so the arrow appears only where other code
            // shows it.
            if (isSortIndicatorShown() && sortIndicatorSection() == logical) {
                // The sort's arrow at the right end of the title: up ascending, down descending.
                const QPoint c(tr.right() - 3, rt.center().y());
                const bool sube = sortIndicatorOrder() == Qt::AscendingOrder;
                // Ascending puts the base at c.y()+2 and the apex at c.y()-2, a 6 px wide, 4 px
                // tall triangle pointing up; descending swaps them.
                const QPoint tri[3] = {QPoint(c.x() - 3, sube ? c.y() + 2 : c.y() - 2),
                                       QPoint(c.x() + 3, sube ? c.y() + 2 : c.y() - 2),
                                       QPoint(c.x(), sube ? c.y() - 2 : c.y() + 2)};
                p->setBrush(tintaFija(pal));
                p->drawPolygon(tri, 3);
                // The text area loses 10 px, so the elided title never runs under the arrow.
                tr.setRight(tr.right() - 10);
            }
            p->setFont(font());
            p->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(t, Qt::ElideRight, tr.width()));
        } else {
            pintarFijo(p, r, pal);
            // Vertical sections are rows. Without the marcaFila callback, only the row equal to
            // filaActual() is marked, and -1 matches no row.
            DataGrid::MarcaFila m = grid_->marcaFila ? grid_->marcaFila(logical)
                                    : (logical == grid_->filaActual() ? DataGrid::MarcaFila::Actual
                                                                      : DataGrid::MarcaFila::Ninguna);
            const QPoint c = r.center();
            p->setRenderHint(QPainter::Antialiasing, false);
            switch (m) {
            case DataGrid::MarcaFila::Ninguna:
                break;
            case DataGrid::MarcaFila::Actual: {
                // A right-pointing triangle, 4 px wide and 8 px tall, centred in the cell.
                const QPoint tri[3] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                       QPoint(c.x() - 2, c.y() + 4)};
                p->setPen(tintaFija(pal));
                p->setBrush(tintaFija(pal));
                p->drawPolygon(tri, 3);
                break;
            }
            // An I-beam: a vertical stroke with 4 px bars at its top and bottom.
            case DataGrid::MarcaFila::Editando:
                p->setPen(tintaFija(pal));
                p->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
                p->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
                p->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
                break;
            case DataGrid::MarcaFila::Insertando:
                p->setPen(tintaFija(pal));
                p->setFont(font());
                p->drawText(r, Qt::AlignCenter, QStringLiteral("*"));
                break;
            }
        }
        p->restore();
    }

    // Row sections report 12×17 without measuring anything, so the header never asks the model for
    // each row's header data.
    QSize sectionSizeFromContents(int logical) const override {
        if (orientation() == Qt::Vertical)
            return QSize(kAnchoIndicador, kAltoFila);
        return QHeaderView::sectionSizeFromContents(logical);
    }

private:
    DataGrid *grid_;
};

// The top-left corner cell with its small arrow.
class BotonEsquina : public QAbstractButton {
public:
    // NoFocus keeps a click on the arrow from taking the focus off the grid's cell.
    explicit BotonEsquina(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("Select columns"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        pintarFijo(&p, rect(), palette());
        const QPoint c = rect().center();
        const QPoint tri[3] = {QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1), QPoint(c.x(), c.y() + 2)};
        // The arrow turns blue while pressed; ColorFijo adapts both colours to the palette like
        // the other fixed colours.
        p.setPen(ColorFijo(isDown() ? QColor(0x00, 0x24, 0xCE) : QColor(Qt::black), palette()));
        p.setBrush(p.pen().color());
        p.drawPolygon(tri, 3);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent) {
    // Both headers are replaced first, so all the header settings below apply to Cabecera objects.
    setHorizontalHeader(new Cabecera(Qt::Horizontal, this));
    setVerticalHeader(new Cabecera(Qt::Vertical, this));

    // White rows with every second one grey, or their like on a dark palette.
    SeguirPaleta(this, [this] {
        const QPalette app = QApplication::palette(this);
        // Only Base and AlternateBase are set, derived from the application palette rather than
        // the grid's own, so one palette set here never feeds into the next.
        QPalette pal;
        pal.setColor(QPalette::Base, ColorFijo(Qt::white, app));
        pal.setColor(QPalette::AlternateBase, ColorFijo(kAlterno, app));
        setPalette(pal);
    });
    setAlternatingRowColors(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    // Sorting stays off and the titles are not clickable, so clicking a title sorts nothing.
    setSortingEnabled(false);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    // The grid opens no editor on its own; editing starts only where other code calls edit() or
    // changes the triggers.
    setEditTriggers(NoEditTriggers);
    // The corner's select-all button is disabled; updateGeometries places botonColumnas_ over that
    // cell instead.
    setCornerButtonEnabled(false);

    QHeaderView *h = horizontalHeader();
    h->setFont(fuenteTitulos());
    h->setSectionsClickable(false);
    h->setSortIndicatorShown(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(8);
    h->setDefaultSectionSize(150);
    h->setFixedHeight(kAltoFila);

    // Every row is one height, never measured nor dragged taller: the indicator column
    // costs the same for ten million rows as for ten.
    QHeaderView *v = verticalHeader();
    v->setSectionsClickable(false);
    v->setHighlightSections(false);
    v->setMinimumSectionSize(6);
    v->setDefaultSectionSize(kAltoFila);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setFixedWidth(kAnchoIndicador);

    botonColumnas_ = new BotonEsquina(this);
    botonColumnas_->setObjectName(QStringLiteral("BotonColumnas"));
    botonColumnas_->setToolTip(QStringLiteral("Select columns"));
    botonColumnas_->setAccessibleName(QStringLiteral("Select columns"));
    connect(botonColumnas_, &QAbstractButton::clicked, this, comando([this] { SeleccionarColumnas(); }));
}

void DataGrid::setModel(QAbstractItemModel *m) {
    QTableView::setModel(m);
    // Reapplied after every setModel, so the rows of each new model come up 17 px high.
    verticalHeader()->setDefaultSectionSize(kAltoFila);
}

// irAFila reads this setting back through seleccionFilaCompleta() to choose its selection flags.
void DataGrid::setSeleccionFilaCompleta(bool on) { setSelectionBehavior(on ? SelectRows : SelectItems); }

int DataGrid::filaActual() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::irAFila(int row) {
    QAbstractItemModel *m = model();
    // No model, a row out of range or the row already current does nothing, so no selection change
    // or signal happens. With 10 rows, row 10 is ignored.
    if (!m || row < 0 || row >= m->rowCount() || row == filaActual())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // The current column is kept. If there is none or it is hidden, the first visible column is
    // used; with every column hidden the row cannot become current.
    if (col < 0 || isColumnHidden(col)) {
        col = 0;
        while (col < m->columnCount() && isColumnHidden(col)) ++col;
        if (col >= m->columnCount())
            return;
    }
    const QModelIndex idx = m->index(row, col);
    // With Rows the whole row is selected; without it only the cell at idx.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (seleccionFilaCompleta())
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(idx, flags);
    scrollTo(idx);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // The indicator marks are derived from the current index, and nothing else makes the vertical
    // header repaint when the index moves.
    verticalHeader()->viewport()->update();
    // The signal fires only when the row changes: a move to another column of the same row, or to
    // no index at all, sends nothing.
    if (current.row() != previous.row() && current.isValid())
        emit filaActualCambiada(current.row());
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (!botonColumnas_) // while the constructor is still setting the headers up
        return;
    const QHeaderView *h = horizontalHeader();
    const QHeaderView *v = verticalHeader();
    // Covers the corner cell: the indicator column's x and width and the title row's y and height.
    botonColumnas_->setGeometry(v->x(), h->y(), v->width(), h->height());
    // With either header hidden there is no corner cell, so the arrow hides as well.
    botonColumnas_->setVisible(!h->isHidden() && !v->isHidden());
    // Raised so the headers, which are laid out around the corner, never paint over the button.
    botonColumnas_->raise();
}

void DataGrid::SeleccionarColumnas() {
    QAbstractItemModel *m = model();
    if (!m || m->columnCount() == 0)
        return;
    QStringList titulos, nombres;
    QVector<bool> visibles;
    for (int i = 0; i < m->columnCount(); ++i) {
        const QString t = m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant n = m->headerData(i, Qt::Horizontal, RolNombreCampo);
        titulos << t;
        // Without a RolNombreCampo answer, the field name is the title, and the chooser then hides
        // its field-name check box for that column.
        nombres << (n.isValid() ? n.toString() : t);
        visibles << !isColumnHidden(i);
    }
    SelectorColumnas dlg(titulos, nombres, visibles, this);
    // The dialog opens with its top-left corner at the arrow's bottom-left corner.
    dlg.move(botonColumnas_->mapToGlobal(QPoint(0, botonColumnas_->height())));
    // Any result other than Accepted leaves the columns as they were.
    if (prompts().ejecutar(dlg) != QDialog::Accepted)
        return;
    const QVector<bool> elegidas = dlg.visibles();
    // Only columns that are present both in the choice and in the model are changed.
    for (int i = 0; i < elegidas.size() && i < m->columnCount(); ++i)
        setColumnHidden(i, !elegidas.at(i));
}

void AjustarAnchoColumnas(QTableView *grid, int width) {
    if (!grid || !grid->model())
        return;
    const int n = grid->model()->columnCount();
    for (int i = 0; i < n; ++i)
        grid->setColumnWidth(i, width);
}

// ---- Column chooser ---------------------------------------------------------------

SelectorColumnas::SelectorColumnas(const QStringList &titulos, const QStringList &nombres,
                                   const QVector<bool> &visibles, QWidget *parent)
    : QDialog(parent), titulos_(titulos), nombres_(nombres) {
    setObjectName(QStringLiteral("FSeleccionColumnas"));
    setWindowTitle(QStringLiteral("Select columns"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("ListaColumnas"));
    lista_->setUniformItemSizes(true);
    for (int i = 0; i < titulos_.size(); ++i) {
        auto *item = new QListWidgetItem(lista_);
        // A visibles list shorter than titulos leaves the extra columns checked, through the
        // default of value().
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(visibles.value(i, true) ? Qt::Checked : Qt::Unchecked);
    }
    nombreReal_ = new QCheckBox(QStringLiteral("[With the real field name]"), this);
    nombreReal_->setObjectName(QStringLiteral("CBNombreReal"));
    bool difieren = false;
    for (int i = 0; i < titulos_.size(); ++i)
        difieren = difieren || titulos_.at(i) != nombres_.value(i, titulos_.at(i));
    nombreReal_->setVisible(difieren);
    aceptar_ = new QPushButton(QStringLiteral("&OK"), this);
    aceptar_->setObjectName(QStringLiteral("BAceptar"));
    aceptar_->setDefault(true);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar_);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(lista_);
    lay->addWidget(nombreReal_);
    lay->addLayout(botones);

    // The items are created without text; rotular gives them their titles.
    rotular();
    if (lista_->count() > 0)
        lista_->setCurrentRow(0);

    // Connected only after the initial check states and texts are set, so setting them did not run
    // cambiado.
    connect(lista_, &QListWidget::itemChanged, this, &SelectorColumnas::cambiado);
    connect(nombreReal_, &QCheckBox::toggled, this, &SelectorColumnas::rotular);
    connect(aceptar_, &QPushButton::clicked, this, &QDialog::accept);

    // The list grows with the columns until the dialog is 400 px high.
    lay->activate();
    // Height of everything but the list: the check box, the button row and the margins.
    const int otros = sizeHint().height() - lista_->sizeHint().height();
    const int fila = lista_->count() > 0 ? lista_->sizeHintForRow(0) : 16;
    const int necesario = fila * int(lista_->count()) + 2 * lista_->frameWidth() + 2;
    // With 16 px rows and a 1 px frame, 3 columns need 16·3+2+2 = 52 px. For 30 columns, 484 px is
    // capped at 400 − otros. The floor is one row, 18 px.
    lista_->setFixedHeight(qMax(fila + 2 * lista_->frameWidth(), qMin(necesario, 400 - otros)));
    resize(qMax(220, sizeHint().width()), sizeHint().height());
}

void SelectorColumnas::rotular() {
    const bool conNombre = nombreReal_->isChecked();
    for (int i = 0; i < lista_->count(); ++i) {
        QString t = titulos_.at(i);
        const QString n = nombres_.value(i, t);
        // A title "Name" with field "nombre" reads "Name [nombre]" while the box is checked.
        if (conNombre && n != t)
            t += QStringLiteral(" [") + n + QLatin1Char(']');
        lista_->item(i)->setText(t);
    }
}

// Only an uncheck is examined. If no checked item remains, the item is checked again, so the
// dialog never returns every column hidden. The recheck re-enters here and returns at the first
// test.
void SelectorColumnas::cambiado(QListWidgetItem *item) {
    if (item->checkState() != Qt::Unchecked)
        return;
    for (int i = 0; i < lista_->count(); ++i)
        if (lista_->item(i)->checkState() == Qt::Checked)
            return;
    prompts().mensaje(QStringLiteral("At least one column must be visible!"));
    item->setCheckState(Qt::Checked);
}

QVector<bool> SelectorColumnas::visibles() const {
    QVector<bool> out;
    // One entry per item, in the order of the model's columns, as SeleccionarColumnas applies
    // them.
    for (int i = 0; i < lista_->count(); ++i)
        out << (lista_->item(i)->checkState() == Qt::Checked);
    return out;
}
