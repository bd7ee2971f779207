// QueryModel (see QueryModel.h).
#include "widgets/QueryModel.h"

#include "data/SqliteQuery.h"
#include "widgets/DataGrid.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

QueryModel::QueryModel(SqliteQuery *query, QObject *parent) : QAbstractTableModel(parent), query_(query) {
    // The query outlives no one in particular: handlers check that the model still exists.
    QPointer<QueryModel> self(this);
    auto prevOpen = query_->afterOpen;
    query_->afterOpen = [self, prevOpen] {
        if (self) self->reiniciar();
        if (prevOpen) prevOpen();
    };
    auto prevBeforeClose = query_->beforeClose;
    query_->beforeClose = [self, prevBeforeClose] {
        if (prevBeforeClose) prevBeforeClose();
        if (self && !self->reseteando_) {
            self->reseteando_ = true;
            self->beginResetModel();
        }
    };
    auto prevAfterClose = query_->afterClose;
    query_->afterClose = [self, prevAfterClose] {
        if (self && self->reseteando_) {
            self->reseteando_ = false;
            self->endResetModel();
        }
        if (prevAfterClose) prevAfterClose();
    };
    auto prevScroll = query_->afterScroll;
    query_->afterScroll = [self, prevScroll] {
        if (self) emit self->filaActualMovida(self->query_->currentRow());
        if (prevScroll) prevScroll();
    };
}

void QueryModel::reiniciar() {
    if (reseteando_)
        return;
    beginResetModel();
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !query_->active())
        return 0;
    return query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !query_->active())
        return 0;
    return query_->fieldCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !query_->active() || index.row() >= query_->recordCount() ||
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
        case CellType::Text: return QString::fromUtf8(c.data, c.size);
        }
        return QVariant();
    case Qt::DecorationRole:
        if (c.type == CellType::Blob)
            return iconoBlob();
        return QVariant();
    case Qt::ToolTipRole:
        if (c.type == CellType::Blob)
            return QStringLiteral("BLOB, %1 bytes").arg(c.size);
        return QVariant();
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

void enlazarGrilla(DataGrid *grid, QueryModel *model) {
    grid->setModel(model);
    SqliteQuery *q = model->query();
    QObject::connect(model, &QueryModel::filaActualMovida, grid, &DataGrid::irAFila);
    QObject::connect(grid, &DataGrid::filaActualCambiada, model, [q](int row) {
        if (row >= 0 && q->active())
            q->moveTo(row);
    });
    if (q->active() && q->recordCount() > 0)
        grid->irAFila(q->currentRow());
}
