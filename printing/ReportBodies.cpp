// The report bodies of the report printer: lines of text with word wrapping, and tables
// (the rows of the table data behind a grid, the rows of a report-style list view).
// Each starts at CurrentY, breaks its own pages, repeats its title with "  (continued)"
// and its column titles on every following page, and leaves CurrentY below what it
// printed.
#include "printing/PrinterObj.h"

#include "widgets/TableDataModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <vector>
#include <climits>

namespace {

const QString kContinuado = QStringLiteral("  (continued)");

// A cell is one line; a value longer than any page is cut well past the page's edge,
// so a huge text is neither measured nor laid out whole.
constexpr int kMaxCaracteresCelda = 2000;

QString textoCelda(const QString &s) {
    QString t = s.size() > kMaxCaracteresCelda ? s.left(kMaxCaracteresCelda) : s;
    for (QChar &c : t)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return t;
}

bool esBlanco(const QColor &c) { return (c.rgb() & 0xFFFFFF) == 0xFFFFFF; }

int alineacion(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

// The pieces a long line wraps at: each a run of blanks followed by a word. A control
// character ends a piece and is dropped.
QStringList piezas(const QString &line) {
    QStringList out;
    QString cur;
    bool palabra = false;
    for (const QChar ch : line) {
        const ushort u = ch.unicode();
        if (u < 32) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
            palabra = false;
        } else if (u == 32) {
            if (palabra) {
                out << cur;
                cur.clear();
                palabra = false;
            }
            cur += ch;
        } else {
            cur += ch;
            palabra = true;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// The rows of the table data behind a grid, in the grid's column order. A cell prints
// as the grid shows it; what the grid shows as a symbol or a check box prints as text.
class FuenteDatos : public ReportTableSource {
public:
    FuenteDatos(const TableDataModel &model, const QTableView &grid) : model_(model), grid_(grid) {
        const QHeaderView *h = grid.horizontalHeader();
        for (int v = 0; v < model.columnCount(); ++v)
            orden_ << (h ? h->logicalIndex(v) : v);
    }
    QVector<Column> columns() const override {
        QVector<Column> out;
        for (int c : orden_) {
            Column col;
            col.title = model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            col.takesPart = !grid_.isColumnHidden(c) && grid_.columnWidth(c) >= 5;
            const QVariant a = model_.data(model_.index(0, c), Qt::TextAlignmentRole);
            col.alignment = a.isValid() ? alineacion(Qt::Alignment(a.toInt())) : 0;
            out << col;
        }
        return out;
    }
    int rowCount() const override { return model_.rowCount(); }
    void row(int r, QStringList &texts) const override {
        // One pass over the stored row for all its cells.
        const TableData &t = model_.tabla();
        celdas_.resize(size_t(t.fieldCount()));
        t.readRow(r, celdas_.data());
        texts.clear();
        for (int c : orden_) texts << texto(celdas_[size_t(c)], t.field(c).kind);
    }

private:
    static QString texto(const Cell &cell, FieldKind kind) {
        const QString s = TableDataModel::textoCelda(cell, kind);
        if (!s.isEmpty() || cell.isNull())
            return s;
        switch (kind) {
        case FieldKind::Boolean: {
            const QVariant v = typedValueOf(cell, kind);
            return v.isValid() ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : cell.toString();
        }
        case FieldKind::Blob: return QStringLiteral("(BLOB)");
        case FieldKind::Graphic: return QStringLiteral("(GRAPHIC)");
        default: return s;
        }
    }

    const TableDataModel &model_;
    const QTableView &grid_;
    QVector<int> orden_;
    mutable std::vector<Cell> celdas_;
};

// The rows of a report-style list view: column 0 is each row's caption.
class FuenteLista : public ReportTableSource {
public:
    explicit FuenteLista(const QTreeWidget &list) : list_(list) {}
    QVector<Column> columns() const override {
        QVector<Column> out;
        const QHeaderView *h = list_.header();
        const QTreeWidgetItem *titulos = list_.headerItem();
        for (int c = 0; c < list_.columnCount(); ++c) {
            Column col;
            col.title = titulos ? titulos->text(c) : QString();
            const bool automatica = h && (h->sectionResizeMode(c) == QHeaderView::ResizeToContents ||
                                          h->sectionResizeMode(c) == QHeaderView::Stretch);
            col.takesPart = !list_.isColumnHidden(c) && (automatica || list_.columnWidth(c) > 4);
            col.alignment = titulos ? alineacion(Qt::Alignment(titulos->textAlignment(c))) : 0;
            out << col;
        }
        return out;
    }
    int rowCount() const override { return list_.topLevelItemCount(); }
    void row(int r, QStringList &texts) const override {
        texts.clear();
        const QTreeWidgetItem *item = list_.topLevelItem(r);
        for (int c = 0; c < list_.columnCount(); ++c) texts << (item ? item->text(c) : QString());
    }

private:
    const QTreeWidget &list_;
};

} // namespace

int TPrinterObj::printBodyTitle(const QString &title, bool continued, int centre, int y) {
    if (title.isEmpty())
        return y;
    PrintTextAt(continued ? title + kContinuado : title, centre, 2, y);
    const int h = dev().textHeight(QStringLiteral("N"));
    return y + h + h / 5;
}

int TPrinterObj::roomNeeded(int keepTogether, int count) const {
    const int h = dev().textHeight(QStringLiteral("N"));
    int room = h + 2 * (h / 5);
    if (keepTogether > 0 && count % keepTogether == 0)
        room += (keepTogether - 1) * h;
    return room;
}

void TPrinterObj::PrintLines(const QString &title, const QStringList &lines, float left, float width, bool boxed,
                             int keepTogether) {
    const int h = dev().textHeight(QStringLiteral("N"));
    const int g = h / 5;
    const int n = dev().textWidth(QStringLiteral("N"));
    if (!(left > 0))
        left = 0;
    if (!(width > 0))
        width = PrintWidth() - left;
    const int L = xPosition(left), R = xPosition(left + width);
    const int textoIzq = boxed ? L + n : L, textoDer = boxed ? R - n : R;

    bool continuado = false;
    int y = 0, marcoArriba = 0, c = 0;
    auto titulo = [&] {
        y = printBodyTitle(title, continuado, (L + R) / 2, yPosition(CurrentY));
        if (!title.isEmpty())
            CurrentY = yFromPosition(y);
        marcoArriba = y;
        y += g;
    };
    auto cerrarMarco = [&] {
        if (boxed)
            DrawRect(QRect(QPoint(L, marcoArriba), QPoint(R, y + g)), false);
    };
    auto probarSalto = [&] {
        if (bottomLimit_ < y + roomNeeded(keepTogether, c)) {
            cerrarMarco();
            continuado = true;
            NewPage();
            titulo();
            c = 0;
        }
    };

    titulo();
    for (const QString &line : lines) {
        probarSalto();
        if (dev().textWidth(line) <= textoDer - textoIzq) {
            PrintCell(line, textoIzq, 0, textoDer - textoIzq, y);
            ++c;
        } else {
            int x = textoIzq;
            for (const QString &pieza : piezas(line)) {
                const int ancho = dev().textWidth(pieza);
                if (x + ancho > textoDer && x > textoIzq) {
                    y += h;
                    probarSalto();
                    x = textoIzq;
                }
                // A word wider than the whole line is cut at the right edge.
                PrintCell(pieza, x, 0, std::min(ancho, textoDer - x), y);
                x += ancho;
                ++c;
            }
        }
        y += h;
    }
    cerrarMarco();
    CurrentY = yFromPosition(boxed ? y + g : y);
}

void TPrinterObj::PrintDataSet(const QString &title, const TableDataModel &data, const QTableView &grid,
                               const QColor &headerBackground, const QColor &colorA, const QColor &colorB) {
    // Rows are read by position, so the data set's current row never moves and its
    // views never follow the printing.
    PrintTable(title, FuenteDatos(data, grid), headerBackground, colorA, colorB, -1);
}

void TPrinterObj::PrintListView(const QString &title, const QTreeWidget &list, const QColor &headerBackground,
                                const QColor &colorA, const QColor &colorB, int keepTogether) {
    PrintTable(title, FuenteLista(list), headerBackground, colorA, colorB, std::max(keepTogether, 0));
}

void TPrinterObj::PrintTable(const QString &title, const ReportTableSource &source, const QColor &headerBackground,
                             const QColor &colorA, const QColor &colorB, int keepTogether) {
    const bool apaisadoAntes = Landscape();
    const int h = dev().textHeight(QStringLiteral("N"));
    const int g = h / 5;
    const int n = dev().textWidth(QStringLiteral("N"));
    const bool lineasHorizontales = !esBlanco(colorA);
    const bool lineasVerticales = !esBlanco(colorB);

    // Column widths: the title's, grown to the widest value.
    const QVector<ReportTableSource::Column> cols = source.columns();
    const int nc = int(cols.size());
    std::vector<qint64> ancho(size_t(nc), 0);
    std::vector<int> pos(size_t(nc) + 1, 0);
    QStringList textos;
    for (int k = 0; k < nc; ++k)
        if (cols[k].takesPart)
            ancho[size_t(k)] = dev().textWidth(textoCelda(cols[k].title));
    const int filas = source.rowCount();
    // Measuring every row of a long table takes a while before the first page is done.
    for (int r = 0; r < filas; ++r) {
        if ((r & 255) == 255)
            attend(pageNr_);
        source.row(r, textos);
        for (int k = 0; k < nc && k < textos.size(); ++k)
            if (cols[k].takesPart)
                ancho[size_t(k)] = std::max<qint64>(ancho[size_t(k)], dev().textWidth(textoCelda(textos[k])));
    }
    auto posiciones = [&] {
        qint64 x = left_;
        for (int k = 0; k < nc; ++k) {
            pos[size_t(k)] = int(x);
            if (cols[k].takesPart)
                x += ancho[size_t(k)] + n;
        }
        pos[size_t(nc)] = int(std::min<qint64>(x, INT_MAX / 2));
    };
    posiciones();
    if (pos[size_t(nc)] > right_ && !Landscape()) {
        setLandscape(true);
        posiciones();
    }
    if (pos[size_t(nc)] > right_) {
        // Still too wide: every column shrinks in proportion, its cells clipped. The room
        // left for the columns is the area's width less the gap each column keeps, so the
        // shrunk table ends at the right edge.
        qint64 partes = 0, suma = 0;
        for (int k = 0; k < nc; ++k)
            if (cols[k].takesPart) {
                ++partes;
                suma += ancho[size_t(k)];
            }
        const qint64 espacio = std::max<qint64>(right_ - left_ - partes * n, 0);
        for (int k = 0; k < nc; ++k)
            if (cols[k].takesPart)
                ancho[size_t(k)] = ancho[size_t(k)] * espacio / std::max<qint64>(suma, 1);
        posiciones();
    }
    if (pos[size_t(nc)] < right_) {
        const int margen = (right_ - pos[size_t(nc)]) / 2;
        for (int &p : pos) p += margen;
    }
    const int izq = pos[0], der = pos[size_t(nc)];

    bool continuado = false;
    int y = 0, arriba = 0, c = 0;
    auto cabeza = [&] {
        y = printBodyTitle(title, continuado, (izq + der) / 2, yPosition(CurrentY));
        arriba = y;
        background_ = headerBackground;
        DrawRect(QRect(QPoint(izq, y), QPoint(der, y + h + 2 * g)), true);
        for (int k = 0; k < nc; ++k)
            if (cols[k].takesPart)
                PrintCell(textoCelda(cols[k].title), pos[size_t(k)] + n / 2, cols[k].alignment, int(ancho[size_t(k)]),
                          y + g);
        y = arriba + h + 3 * g;
        background_ = ReportBackgroundColor;
    };
    auto cerrar = [&] {
        y += g;
        if (lineasVerticales)
            for (int k = 0; k + 1 < nc; ++k)
                if (cols[k].takesPart)
                    DrawLine(pos[size_t(k) + 1], arriba, pos[size_t(k) + 1], y, colorA);
        DrawRect(QRect(QPoint(izq, arriba), QPoint(der, y)), false);
    };
    auto saltar = [&] {
        cerrar();
        continuado = true;
        NewPage();
        cabeza();
        c = 0;
    };

    try {
        cabeza();
        for (int r = 0; r < filas; ++r) {
            if (keepTogether >= 0 && bottomLimit_ < y + roomNeeded(keepTogether, c))
                saltar();
            source.row(r, textos);
            for (int k = 0; k < nc && k < textos.size(); ++k)
                if (cols[k].takesPart)
                    PrintCell(textoCelda(textos[k]), pos[size_t(k)] + n / 2, cols[k].alignment, int(ancho[size_t(k)]),
                              y);
            y += h;
            ++c;
            if (r + 1 < filas) {
                if (lineasHorizontales) {
                    DrawLine(izq, y, der, y, colorB);
                    y += g;
                }
                if (bottomLimit_ < y + h + 2 * g)
                    saltar();
            }
        }
        cerrar();
    } catch (...) {
        // The report is abandoned by its caller; the next one starts in the orientation
        // it asks for.
        CurrentY = yFromPosition(y);
        background_ = ReportBackgroundColor;
        throw;
    }
    CurrentY = yFromPosition(y);
    if (Landscape() != apaisadoAntes)
        setLandscape(apaisadoAntes);
    background_ = ReportBackgroundColor;
}
