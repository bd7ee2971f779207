// Per-kind cell editors of the table data grid (see TableDataDelegate.h).
#include "widgets/TableDataDelegate.h"

#include "data/TableData.h"
#include "widgets/AbrirValor.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/TableDataModel.h"
#include "widgets/VisorTexto.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QTimer>

namespace {

// Property name under which setEditorData keeps the value an editor first showed; setModelData
// compares against it so that an unchanged editor writes nothing.
const char *const kValorInicial = "valorInicial";

FieldKind kindOf(const QModelIndex &index) {
    return FieldKind(index.data(TableDataModel::KindRole).toInt());
}

// Keys a number may be typed with; whether the whole text is a number is decided when
// it is written, so "1-2" is refused with a message rather than silently.
QValidator *caracteresNumero(FieldKind kind, QObject *parent) {
    // The class starts with digits and both signs, with the minus escaped so it is not read as a
    // range inside the brackets.
    QString chars = QStringLiteral("0-9+\\-");
    // Integers take only digits and signs; other kinds also take an exponent, a space and the
    // locale's decimal point and group separator, escaped so they stay literal. For example, a
    // locale with '.' and ',' lets "1,234.5e3" through.
    if (kind != FieldKind::Integer) {
        const QLocale loc;
        chars += QStringLiteral(".eE ") + QRegularExpression::escape(loc.decimalPoint()) +
                 QRegularExpression::escape(loc.groupSeparator());
        if (kind == FieldKind::Currency)
            chars += QRegularExpression::escape(loc.currencySymbol());
    }
    // The validator tests the whole text against this class, and the star lets an empty text
    // through, so only keystrokes outside the class are held back.
    return new QRegularExpressionValidator(QRegularExpression(QLatin1Char('[') + chars + QStringLiteral("]*")), parent);
}

} // namespace

TableDataDelegate::TableDataDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *TableDataDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const {
    // Only a TableDataModel gets editors: it supplies the roles read below and starts the row's
    // edit.
    auto *model = qobject_cast<TableDataModel *>(const_cast<QAbstractItemModel *>(index.model()));
    const FieldKind kind = kindOf(index);
    // Booleans get no editor because editorEvent toggles them in place.
    if (!model || isBinaryKind(kind) || kind == FieldKind::Boolean)
        return nullptr;
    // Only the start of the value is at hand (an editor over it would write the start
    // back), or it is too large for an editor over the cell: its own window, once the
    // view has finished asking for an editor.
    bool ventana = index.data(TableDataModel::ParcialRole).toBool();
    // The size test applies only to text kinds, and only when the value is not already known to be
    // partial.
    if (!ventana && isTextKind(kind)) {
        const QByteArray v = index.data(TableDataModel::BytesRole).toByteArray();
        ventana = valorGrande(v.constData(), v.size());
    }
    if (ventana) {
        // The editor's parent is the view's viewport, so its parent widget is the view; the
        // persistent index keeps the deferred call on the same cell even if rows move first.
        auto *view = qobject_cast<QAbstractItemView *>(parent ? parent->parentWidget() : nullptr);
        const QPersistentModelIndex celda(index);
        QTimer::singleShot(0, parent, comando([view, celda] { abrirValorTabla(view, celda); }));
        return nullptr;
    }
    // Opening an editor starts editing the row (moving to it first).
    if (!model->comenzarEdicion(index))
        return nullptr;

    QWidget *editor = nullptr;
    switch (kind) {
    case FieldKind::LongText: {
        auto *e = new QPlainTextEdit(parent);
        // Tab leaves the cell, as it does from a line editor, instead of typing a tab.
        e->setTabChangesFocus(true);
        // Over a row-high cell a scroll bar would hide the text; arrows move through lines.
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setFrameShape(QFrame::NoFrame);
        editor = e;
        break;
    }
    case FieldKind::Date: {
        auto *e = new QDateEdit(parent);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        editor = e;
        break;
    }
    case FieldKind::DateTime:
    case FieldKind::Timestamp: {
        auto *e = new QDateTimeEdit(parent);
        // Milliseconds are shown, so a stored fraction of a second survives an edit.
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        e->setCalendarPopup(true);
        editor = e;
        break;
    }
    case FieldKind::Time: {
        auto *e = new QTimeEdit(parent);
        e->setDisplayFormat(QStringLiteral("hh:mm:ss"));
        editor = e;
        break;
    }
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Currency: {
        auto *e = new QLineEdit(parent);
        // The validator is parented to the editor and goes with it.
        e->setValidator(caracteresNumero(kind, e));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = e;
        break;
    }
    default:
        editor = new QLineEdit(parent);
        break;
    }
    editor->setObjectName(QStringLiteral("EditorCelda"));
    // Without a filled background, the cell's painted text would show through the editor.
    editor->setAutoFillBackground(true);
    return editor;
}

// QDateEdit and QTimeEdit derive from QDateTimeEdit, so they are tested first; otherwise a date
// editor would return a date-time.
QVariant TableDataDelegate::valorEditor(QWidget *editor) {
    if (auto *e = qobject_cast<QLineEdit *>(editor)) return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) return e->toPlainText();
    if (auto *e = qobject_cast<QTimeEdit *>(editor)) return e->time();
    if (auto *e = qobject_cast<QDateEdit *>(editor)) return e->date();
    if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) return e->dateTime();
    return QVariant();
}

void TableDataDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant v = index.data(Qt::EditRole);
    // A null value (invalid variant) starts date and time editors at the current moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        const QString text = v.toString();
        // The limit holds back typing only: a longer stored value is never cut.
        const int limit = index.data(TableDataModel::TypingLimitRole).toInt();
        // Example: with a limit of 10 and a stored value of 14 characters, the maximum becomes 14,
        // so nothing is cut, but the text cannot grow past 14.
        if (limit > 0)
            e->setMaxLength(std::max(limit, int(text.size())));
        e->setText(text);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        e->setPlainText(v.toString());
    } else if (auto *e = qobject_cast<QTimeEdit *>(editor)) {
        // The current time is rebuilt without milliseconds to match the hh:mm:ss display.
        e->setTime(v.isValid() ? v.toTime() : QTime(now.time().hour(), now.time().minute(), now.time().second()));
    } else if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        e->setDate(v.isValid() ? v.toDate() : now.date());
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        e->setDateTime(v.isValid() ? v.toDateTime() : now);
    }
    // Recorded after filling, so the comparison uses what the editor showed; a null date that
    // shows "now" and is closed untouched writes nothing.
    editor->setProperty(kValorInicial, valorEditor(editor));

    // Refused text comes back into the editor it was typed in.
    if (rechazado_.isValid() && rechazado_ == index) {
        // Cleared first, so only this one reopening gets the refused text.
        const QVariant r = valorRechazado_;
        rechazado_ = QPersistentModelIndex();
        valorRechazado_ = QVariant();
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // The maximum is raised so that refused text longer than the limit comes back whole.
            e->setMaxLength(std::max(e->maxLength(), int(r.toString().size())));
            // The refused text differs from the recorded initial value, so closing the editor
            // unchanged still tries to write it again.
            e->setText(r.toString());
        } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
            e->setPlainText(r.toString());
        }
    }
}

void TableDataDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    const QVariant v = valorEditor(editor);
    // Looking at a value is no change: it must go back as it was read.
    if (v == editor->property(kValorInicial))
        return;
    // Accepted: the model holds the value.
    if (model->setData(index, v, Qt::EditRole))
        return;
    auto *view = editor->parentWidget() ? qobject_cast<QAbstractItemView *>(editor->parentWidget()->parentWidget())
                                        : nullptr;
    if (!view || !index.isValid())
        return;
    // From here rechazoPendiente is true, and the controller then ignores row moves and focus loss
    // until this is cleared.
    rechazado_ = QPersistentModelIndex(index);
    valorRechazado_ = v;
    const QPersistentModelIndex target(index);
    // Deferred until the view has finished closing this editor; the view is the timer's context,
    // so the call is dropped if the view is gone.
    QTimer::singleShot(0, view, [this, view, target] {
        if (target.isValid()) {
            // The cell is made current again, because the action that committed the editor may
            // have moved away from it.
            view->setCurrentIndex(target);
            view->edit(target);
        }
        // When no editor could open, nothing waits any more.
        rechazado_ = QPersistentModelIndex();
        valorRechazado_ = QVariant();
    });
}

void TableDataDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const {
    // The editor covers exactly the cell's rectangle.
    editor->setGeometry(option.rect);
}

bool TableDataDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) {
    // Other cells, and boolean cells the model does not make checkable, get the default handling.
    if (kindOf(index) != FieldKind::Boolean || !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto toggle = [&] {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == int(Qt::Checked);
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A left release anywhere in the cell toggles, not only one on the check box.
        if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint()))
            return toggle();
        return false;
    }
    // Swallowed, so the view's double-click edit trigger does nothing on these cells.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Other keys return false, so they reach the view and navigation keeps working.
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return toggle();
        return false;
    }
    default:
        return false;
    }
}
