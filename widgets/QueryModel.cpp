// QueryModel (see QueryModel.h).
#include "widgets/QueryModel.h"

#include "common/ClaseValor.h"
#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"

#include <QPainter>
#include <QPixmap>

namespace {
// The shortest time between two announcements of new rows.
constexpr int kIntervaloAnuncioMs = 250;
} // namespace

// Registers as a listener at once, so the query's open, close and fetch events all reach the model
// from the start. The timer is single-shot: each pending announcement fires once, and filasLeidas
// starts it again only when none is waiting.
QueryModel::QueryModel(SqliteQuery *query, QObject *parent) : QAbstractTableModel(parent), query_(query) {
    query_->addListener(this);
    anuncio_.setSingleShot(true);
    connect(&anuncio_, &QTimer::timeout, this, [this] {
        // The timer can still fire after queryDestroyed has set query_ to null; this check keeps
        // the callback from touching the query then.
        if (query_)
            anunciarFilas();
    });
}

QueryModel::~QueryModel() {
    // After queryDestroyed the query is gone and query_ is null, so there is no listener left to
    // remove.
    if (query_)
        query_->removeListener(this);
}

void QueryModel::queryScrolled() { emit filaActualMovida(query_->currentRow()); }

void QueryModel::queryClosing() {
    // A pending announcement is stopped because rows must not be inserted while a reset is open.
    // The flag makes a second closing event begin no second reset, so the reset that queryClosed
    // ends stays paired with this one.
    anuncio_.stop();
    if (!reseteando_) {
        reseteando_ = true;
        beginResetModel();
    }
}

void QueryModel::queryClosed() {
    // Ends only a reset that queryClosing began, keeping beginResetModel and endResetModel paired.
    // filas_ goes to 0 so the next announcement counts rows from the start.
    if (reseteando_) {
        filas_ = 0;
        reseteando_ = false;
        endResetModel();
    }
}

void QueryModel::reiniciar() {
    // While a close is in progress a nested reset must not begin; queryClosed will end the one
    // already open.
    if (reseteando_)
        return;
    beginResetModel();
    filas_ = query_->active() ? query_->recordCount() : 0;
    // Restarting the clock makes the first slice after an open wait the interval instead of being
    // announced at once, unless no rows were known yet.
    ultimoAnuncio_.start();
    endResetModel();
}

void QueryModel::filasLeidas() {
    // An invalid clock counts as a full interval, so it announces at once. Example: the last
    // announcement was 100 ms ago, so the timer starts for 150 ms. A timer already running is left
    // alone, so rows wait at most 250 ms after the first slice that is not yet shown.
    const qint64 desde = ultimoAnuncio_.isValid() ? ultimoAnuncio_.elapsed() : kIntervaloAnuncioMs;
    if (filas_ == 0 || desde >= kIntervaloAnuncioMs)
        anunciarFilas();
    else if (!anuncio_.isActive())
        anuncio_.start(int(kIntervaloAnuncioMs - desde));
}

void QueryModel::anunciarFilas() {
    anuncio_.stop();
    const int n = query_->active() ? query_->recordCount() : 0;
    if (reseteando_ || n <= filas_)
        return;
    // Inserts only the new tail. Example: 500 rows known and 1,200 read gives rows 500 to 1199,
    // and filas_ becomes 1,200.
    beginInsertRows(QModelIndex(), filas_, n - 1);
    filas_ = n;
    endInsertRows();
    ultimoAnuncio_.start();
}

int QueryModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !query_->active())
        return 0;
    // Views see filas_, the announced rows, not recordCount, so rows read but not yet announced
    // stay out of sight until anunciarFilas.
    return filas_;
}

int QueryModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !query_->active())
        return 0;
    return query_->fieldCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const {
    // Rows at filas_ or beyond are refused even when the query already holds them, which keeps
    // data consistent with rowCount.
    if (!index.isValid() || !query_->active() || index.row() >= filas_ ||
        index.column() >= query_->fieldCount())
        return QVariant();
    const Cell c = query_->cellAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (c.type) {
        case CellType::Null:
        case CellType::Blob: return QVariant();
        case CellType::Integer: return QString::number(c.integer);
        case CellType::Real: return textoReal(c.real);
        case CellType::Text: return vistaPrevia(c);
        }
        return QVariant();
    case Qt::DecorationRole:
        if (c.type == CellType::Blob)
            return iconoBlob();
        return QVariant();
    case Qt::ToolTipRole:
        // What the symbol stands for; NULL, which an empty cell does not tell from ''.
        if (c.type == CellType::Blob || c.type == CellType::Null)
            return descripcionValor(c.type, QByteArrayView(c.data, c.size), c.size);
        return QVariant();
    case RolBytes:
        if (c.type == CellType::Text || c.type == CellType::Blob)
            return QByteArray::fromRawData(c.data, c.size);
        if (c.type == CellType::Integer || c.type == CellType::Real)
            return c.toUtf8();
        return QVariant();
    case RolTipo:
        return int(c.type);
    case Qt::TextAlignmentRole:
        if (c.type == CellType::Integer || c.type == CellType::Real)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !query_->active() || section < 0 || section >= query_->fieldCount())
        return QVariant();
    if (role == Qt::DisplayRole || role == RolNombreCampo)
        return query_->fieldNames().at(section);
    return QVariant();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QIcon QueryModel::iconoBlob() {
    // Built once on the first call and shared by every cell after that. The pixmap is 12 by 12
    // with a pale page outline and three blue lines at y 3, 5 and 7.
    static const QIcon icon = [] {
        // A tiny document with lines of "data" on it.
        QPixmap pm(12, 12);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(1, 0, 9, 11);
        p.setPen(QColor(0x00, 0x24, 0xCE));
        for (int y = 3; y <= 8; y += 2)
            p.drawLine(3, y, 8, y);
        return QIcon(pm);
    }();
    return icon;
}

QString vistaPrevia(const Cell &c) {
    // Numbers and NULL skip the cutting and use the cell's own text form.
    if (c.type != CellType::Text && c.type != CellType::Blob)
        return c.toString();
    // Every character takes at least one byte: a value this short is shown whole.
    if (c.size <= kCaracteresVistaPrevia)
        return QString::fromUtf8(c.data, c.size);
    // Enough bytes for the characters shown (at most 4 bytes each), cut where a
    // character starts so the last one is not mangled.
    qsizetype n = std::min<qsizetype>(c.size, qsizetype(kCaracteresVistaPrevia) * 4 + 4);
    // Walks back over UTF-8 continuation bytes (bit pattern 10xxxxxx) so the cut falls on the
    // first byte of a character. With 2,000 characters the window is at most 8,004 bytes.
    if (n < c.size)
        while (n > 0 && (static_cast<unsigned char>(c.data[n]) & 0xC0) == 0x80)
            --n;
    QString s = QString::fromUtf8(c.data, n);
    // An ellipsis follows either when more than 2,000 characters were decoded or when bytes were
    // left undecoded, so a value that goes on never looks complete.
    if (s.size() > kCaracteresVistaPrevia || n < c.size) {
        s.truncate(kCaracteresVistaPrevia);
        s += QChar(0x2026);
    }
    return s;
}

void enlazarGrilla(DataGrid *grid, QueryModel *model) {
    grid->setModel(model);
    SqliteQuery *q = model->query();
    QObject::connect(model, &QueryModel::filaActualMovida, grid, &DataGrid::irAFila);
    // The lambda captures the query, not the model. A negative row (no current row) and an
    // inactive query are ignored.
    QObject::connect(grid, &DataGrid::filaActualCambiada, model, [q](int row) {
        if (row >= 0 && q->active())
            q->moveTo(row);
    });
    // The grid is placed on the query's current row only when rows are shown, because with none
    // there is no row to go to.
    if (q->active() && model->rowCount() > 0)
        grid->irAFila(q->currentRow());
}
