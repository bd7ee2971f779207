// Cell display per column kind and edits routed to the table data set (see
// TableDataModel.h).
#include "widgets/TableDataModel.h"

#include "common/ClaseValor.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/TableDataController.h"

#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

namespace {

// The symbol graphic cells show instead of their content (BLOB cells show the same
// symbol as in the SQL result grid).
QIcon simboloGrafico() {
    static const QIcon icon = [] {
        QPixmap pm(14, 14);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(70, 70, 90), 1));
        p.setBrush(QColor(215, 235, 250));
        p.drawRect(QRectF(0.5, 2.5, 13, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 180, 40));
        p.drawEllipse(QPointF(9.5, 5.5), 1.6, 1.6);
        p.setBrush(QColor(60, 140, 70));
        const QPointF monte[] = {{1.5, 11.5}, {5.5, 6}, {8.5, 9.5}, {10, 8}, {12.5, 11.5}};
        p.drawPolygon(monte, 5);
        return QIcon(pm);
    }();
    return icon;
}

QString textoFechaHora(const QDateTime &d) {
    return d.toString(d.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                           : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The text an editor starts from for a number: plain, with "." decimals.
QString textoNumeroEditable(const Cell &c, FieldKind kind) {
    bool ok = false;
    if (kind == FieldKind::Integer) {
        const qint64 v = readInteger(c, &ok);
        if (ok) return QString::number(v);
    } else {
        const double v = readNumber(c, &ok);
        if (ok) return numberText(v);
    }
    return c.toString();
}

} // namespace

// Registers for the data set's notifications, which drive every begin/end signal below. The
// indicator row is seeded here so the first cursorChanged repaints the correct old header row.
TableDataModel::TableDataModel(TableData &data, QObject *parent) : QAbstractTableModel(parent), data_(data) {
    data_.addListener(this);
    indicatorRow_ = data_.currentRow();
}

// Unregisters so the data set never calls back into a destroyed model.
TableDataModel::~TableDataModel() { data_.removeListener(this); }

int TableDataModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : data_.recordCount();
}

int TableDataModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : data_.fieldCount();
}

QString TableDataModel::textoCelda(int row, int field) const {
    return textoCelda(data_.cellAt(row, field), data_.field(field).kind);
}

// Static, so a cell can be formatted the same way without a model, from a cell and its column's
// kind alone.
QString TableDataModel::textoCelda(const Cell &c, FieldKind kind) {
    if (c.isNull())
        return QString();
    // Text shows its start only: a value of megabytes is never decoded whole to be shown.
    if (isTextKind(kind))
        return vistaPrevia(c);
    // An invalid QVariant here means the stored value does not read as the column's kind.
    const QVariant v = typedValueOf(c, kind);
    // A value that does not read as its column's kind shows as it is stored.
    if (!v.isValid())
        return isBinaryKind(kind) ? QString() : vistaPrevia(c);
    switch (kind) {
    case FieldKind::Integer: return QString::number(v.toLongLong());
    // FloatingPointShortest uses the fewest digits that read back to the same double, with the
    // locale's decimal separator. For example, 0.1 shows as 0.1, not 0.10000000000000001.
    case FieldKind::Float: return QLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldKind::Currency: return QLocale().toCurrencyString(v.toDouble());
    // Booleans show through CheckStateRole and binary kinds through DecorationRole, so they have
    // no text.
    case FieldKind::Boolean:
    case FieldKind::Blob:
    case FieldKind::Graphic: return QString();
    case FieldKind::Date: return dateText(v.toDate());
    case FieldKind::Time: return timeText(v.toTime());
    case FieldKind::DateTime:
    case FieldKind::Timestamp: return textoFechaHora(v.toDateTime());
    default: return vistaPrevia(c);
    }
}

QVariant TableDataModel::data(const QModelIndex &index, int role) const {
    // Rejects indexes that fall outside the current row and column counts.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int row = index.row(), field = index.column();
    const FieldInfo &f = data_.field(field);
    switch (role) {
    case Qt::DisplayRole:
        return textoCelda(row, field);
    case Qt::EditRole: {
        const Cell c = data_.cellAt(row, field);
        // NULL text and number cells give the editor an empty string to start from; other kinds
        // give an invalid value.
        if (c.isNull())
            return isTextKind(f.kind) || isNumberKind(f.kind) ? QVariant(QString()) : QVariant();
        if (isNumberKind(f.kind))
            return textoNumeroEditable(c, f.kind);
        if (isDateKind(f.kind) || f.kind == FieldKind::Boolean || isBinaryKind(f.kind))
            return data_.typedValue(row, field);
        return c.toString();
    }
    case Qt::CheckStateRole:
        if (f.kind == FieldKind::Boolean) {
            const QVariant v = data_.typedValue(row, field);
            // NULL or unreadable values show unchecked.
            return v.isValid() && v.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::DecorationRole:
        if (isBinaryKind(f.kind) && !data_.cellAt(row, field).isNull())
            return f.kind == FieldKind::Graphic ? simboloGrafico() : QueryModel::iconoBlob();
        return QVariant();
    case Qt::ToolTipRole: {
        // What a symbol stands for, read from the start the rows hold; NULL, which an
        // empty cell does not tell from empty text.
        const Cell c = data_.cellAt(row, field);
        if (c.isNull())
            return QStringLiteral("NULL");
        if (!isBinaryKind(f.kind))
            return QVariant();
        // The description is read from the stored start, with the whole size supplied separately
        // by tamanoValor.
        return descripcionValor(c.type, QByteArrayView(c.data, c.size), data_.tamanoValor(row, field));
    }
    case Qt::TextAlignmentRole:
        if (isNumberKind(f.kind))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case KindRole:
        return int(f.kind);
    case TypingLimitRole:
        return f.typingLimit;
    case BytesRole: {
        const Cell c = data_.cellAt(row, field);
        // Numbers hold no byte buffer, so their text is converted into a new UTF-8 array.
        if (c.type == CellType::Integer || c.type == CellType::Real)
            return c.toUtf8();
        if (c.type != CellType::Text && c.type != CellType::Blob)
            return QVariant();
        // Wraps the cell's own buffer without a copy; the result is only as long-lived as that
        // storage.
        return QByteArray::fromRawData(c.data, c.size);
    }
    case TipoRole:
        return int(data_.cellAt(row, field).type);
    case ParcialRole:
        return data_.esParcial(row, field);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TableDataModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Read-only data, an out-of-range column, or a generated column leave the cell selectable but
    // not editable.
    if (data_.readOnly() || index.column() >= columnCount() || data_.field(index.column()).generated)
        return fl;
    const FieldKind kind = data_.field(index.column()).kind;
    // Booleans change by check box, not typing. Binary columns get neither flag, so they change
    // only through ponerValor.
    if (kind == FieldKind::Boolean)
        fl |= Qt::ItemIsUserCheckable;
    else if (!isBinaryKind(kind))
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant TableDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? QVariant(data_.field(section).name) : QVariant();
    // Only the current row carries an indicator; every other row gets an empty string.
    if (section != data_.currentRow())
        return QString();
    switch (data_.state()) {
    case TableData::State::Editing: return QStringLiteral("I");
    case TableData::State::Inserting: return QStringLiteral("*");
    // Browsing, and any other state, shows the arrow.
    default: return QStringLiteral("\u25BA");
    }
}

bool TableDataModel::valorEditable(const QModelIndex &index) const {
    return index.isValid() && index.row() < rowCount() && index.column() < columnCount() && !data_.readOnly() &&
           !data_.field(index.column()).generated;
}

bool TableDataModel::ponerValor(const QModelIndex &index, const QVariant &value) {
    // valorEditable admits binary columns, which flags() refuses. This lets the value window set
    // BLOBs and NULL where the grid cannot.
    if (!valorEditable(index) || !comenzarEdicion(index))
        return false;
    try {
        data_.setFieldValue(index.column(), value);
        return true;
    } catch (const std::exception &e) {
        prompts().mensaje(textoError(e));
        return false;
    }
}

bool TableDataModel::comenzarEdicion(const QModelIndex &index) {
    if (!index.isValid() || data_.readOnly())
        return false;
    try {
        // moveTo can return without reaching the row, so the current row is checked again before
        // editing starts.
        if (index.row() != data_.currentRow())
            data_.moveTo(index.row());
        if (index.row() != data_.currentRow())
            return false;
        // A row already in editing or inserting is left in that state rather than restarted.
        if (!data_.editing())
            data_.edit();
        return true;
    } catch (const std::exception &e) {
        informarErrorFila(this, data_, e);
        return false;
    }
}

bool TableDataModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // The flags check refuses read-only data, generated columns and binary columns before any role
    // is looked at.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const FieldInfo &f = data_.field(index.column());
    if (role == Qt::CheckStateRole) {
        if (f.kind != FieldKind::Boolean)
            return false;
    } else if (role != Qt::EditRole) {
        return false;
    }
    if (!comenzarEdicion(index))
        return false;
    try {
        if (role == Qt::CheckStateRole) {
            // Views may send a bool or a Qt::CheckState number. An int of 2 (Checked) gives true;
            // 0 or 1 (Partially) gives false.
            const bool checked = value.typeId() == QMetaType::Bool
                                     ? value.toBool()
                                     : value.toInt() == int(Qt::Checked);
            data_.setFieldValue(index.column(), checked);
        } else {
            // The data set converts the value for the column and throws when it does not fit. The
            // catch below turns that into a message.
            data_.setFieldValue(index.column(), value);
        }
        return true;
    } catch (const std::exception &e) {
        // Typed text that does not fit the column: the user reads why and the row keeps
        // its values.
        prompts().mensaje(textoError(e));
        return false;
    }
}

// --- the data set's notifications --------------------------------------------------------

void TableDataModel::tableResetting() { beginResetModel(); }

void TableDataModel::tableReset() {
    // The indicator row is refreshed before endResetModel, so views rebuilding after the reset
    // read the new current row.
    indicatorRow_ = data_.currentRow();
    endResetModel();
}

// Each begin call here is closed by the matching end call in the next notification, so the data
// set must send them in pairs.
void TableDataModel::rowInserting(int row) { beginInsertRows(QModelIndex(), row, row); }
void TableDataModel::rowInserted(int) { endInsertRows(); }
void TableDataModel::rowRemoving(int row) { beginRemoveRows(QModelIndex(), row, row); }
void TableDataModel::rowRemoved(int) { endRemoveRows(); }
void TableDataModel::rowsAppending(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
void TableDataModel::rowsAppended() { endInsertRows(); }

void TableDataModel::rowChanged(int row) {
    // The whole row is marked changed, because a post or cancel can alter any of its cells.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableDataModel::cursorChanged() {
    // Only the old and the new indicator rows change.
    const int old = indicatorRow_;
    indicatorRow_ = data_.currentRow();
    const int n = rowCount();
    // The old row may no longer exist after a removal or reset, so each row is range-checked
    // before its header is refreshed.
    if (old >= 0 && old < n)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (indicatorRow_ >= 0 && indicatorRow_ < n)
        emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
    // Sent even when the row did not move, because a change of state alone also changes the
    // indicator's symbol.
    emit cursorCambiado();
}
