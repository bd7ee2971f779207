// The right-click rule for lists (see ClicDerecho.h).
#include "widgets/ClicDerecho.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace {

class FiltroClicDerecho : public QObject {
public:
    explicit FiltroClicDerecho(QAbstractItemView *vista) : QObject(vista), vista_(vista) {}

    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto *m = static_cast<QMouseEvent *>(e);
        // Swallowing the press keeps the selection; the context menu still follows it.
        return m->button() == Qt::RightButton && !vista_->indexAt(m->position().toPoint()).isValid();
    }

private:
    QAbstractItemView *vista_;
};

} // namespace

void ConservarSeleccionAlClicDerecho(QAbstractItemView *vista) {
    vista->viewport()->installEventFilter(new FiltroClicDerecho(vista));
}
