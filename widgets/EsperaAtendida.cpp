// The event filter and cursor of a wait the user can still stop (see EsperaAtendida.h).
#include "widgets/EsperaAtendida.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace {

// Shared by every EsperaAtendida: true while any atender() is inside processEvents, which makes
// every nested call return at once.
bool atendiendo_ = false;

// The input events the filter judges; paints, resizes, timers and other events pass untouched.
bool esEntrada(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    // Close is counted as input, so no window can be closed in the middle of a wait.
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool esEsc(QEvent *e) {
    if (e->type() == QEvent::Shortcut)
        return static_cast<QShortcutEvent *>(e)->key() == QKeySequence(Qt::Key_Escape);
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride)
        return static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape;
    return false;
}

class Filtro : public QObject {
public:
    explicit Filtro(const QList<QPointer<QWidget>> &paradas) : paradas_(paradas) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (!esEntrada(e->type()) || esEsc(e))
            return false;
        // Shortcuts go to actions and shortcut objects: only Esc's may fire.
        if (e->type() == QEvent::Shortcut)
            return true;
        // Events reach a window before its widgets: they are judged at the widget.
        if (!o->isWidgetType())
            return false;
        if (e->type() == QEvent::Close) {
            // Ignored, not swallowed: a swallowed close counts as accepted.
            e->ignore();
            return true;
        }
        auto *w = static_cast<QWidget *>(o);
        for (const QPointer<QWidget> &p : paradas_)
            if (p && (w == p || p->isAncestorOf(w)))
                return false;
        return true;
    }

private:
    // Refers to the owner's list; the filter exists only inside atender(), while its owner lives.
    const QList<QPointer<QWidget>> &paradas_;
};

} // namespace

void EsperaAtendida::atender() {
    if (atendiendo_ || !qApp)
        return;
    if (!cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
    }
    Filtro filtro(paradas_);
    qApp->installEventFilter(&filtro);
    atendiendo_ = true;
    // Handles waiting events for at most 20 ms, then returns to the statement.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    atendiendo_ = false;
    qApp->removeEventFilter(&filtro);
}

void EsperaAtendida::terminar() {
    // The cursor is restored only when this wait set it, so the override-cursor stack stays
    // balanced.
    if (cursor_) {
        QApplication::restoreOverrideCursor();
        cursor_ = false;
    }
}

bool EsperaAtendida::atendiendo() { return atendiendo_; }
