// CloseButton, PanelSplitter and SoloNumeros (see Paneles.h).
#include "widgets/Paneles.h"

#include "widgets/ColoresFijos.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionToolButton>
#include <QStylePainter>

CloseButton::CloseButton(const QString &hint, QWidget *parent) : QToolButton(parent) {
    setAutoRaise(true);
    // Fixed at 16 by 16 pixels, the square the cross in paintEvent is inset from; with no focus, a
    // click leaves the keyboard focus where it was.
    setFixedSize(16, 16);
    setToolTip(hint);
    setAccessibleName(hint);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CloseButton::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Text and icon are cleared so the style draws only the button's frame and hover panel, and
    // the cross goes over it.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    QPen pen(ColorFijo(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xa0, 0xa0, 0xa0), palette(), QPalette::Button,
                       QPalette::ButtonText));
    pen.setWidthF(1.6);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset 4.5 on each side: on the 16-pixel button the cross spans 4.5 to 11.5.
    const QRectF r = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

PanelSplitter::PanelSplitter(Qt::Orientation barra, QWidget *destino, bool destinoAntes, int minimo,
                             int minimoResto, QWidget *parent)
    : QWidget(parent), barra_(barra), destino_(destino), antes_(destinoAntes), minimo_(minimo),
      minimoResto_(minimoResto) {
    if (barra_ == Qt::Vertical) {
        setFixedWidth(4);
        setCursor(Qt::SplitHCursor);
    } else {
        setFixedHeight(4);
        setCursor(Qt::SplitVCursor);
    }
}

void PanelSplitter::mousePressEvent(QMouseEvent *e) {
    const QPoint g = e->globalPosition().toPoint();
    // Global coordinates, so the bar moving under the cursor during the drag does not shift the
    // reference point.
    inicioRaton_ = barra_ == Qt::Vertical ? g.x() : g.y();
    inicioTamano_ = barra_ == Qt::Vertical ? destino_->width() : destino_->height();
}

void PanelSplitter::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint g = e->globalPosition().toPoint();
    const int delta = (barra_ == Qt::Vertical ? g.x() : g.y()) - inicioRaton_;
    // A panel before the bar grows as the bar moves away from it: dragging right by 30 widens a
    // left panel by 30 and narrows a right one by 30.
    int nuevo = antes_ ? inicioTamano_ + delta : inicioTamano_ - delta;
    const QWidget *padre = parentWidget();
    const int total = padre ? (barra_ == Qt::Vertical ? padre->width() : padre->height()) : nuevo;
    // The upper bound leaves minimoResto plus the bar's own thickness, so a parent 800 wide with
    // minimoResto 200 allows at most 596; the lower bound comes last, so minimo wins when both
    // cannot hold.
    nuevo = qMin(nuevo, total - minimoResto_ - (barra_ == Qt::Vertical ? width() : height()));
    nuevo = qMax(nuevo, minimo_);
    if (barra_ == Qt::Vertical)
        destino_->setFixedWidth(nuevo);
    else
        destino_->setFixedHeight(nuevo);
}

void PanelSplitter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}

void SoloNumeros(QLineEdit *edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}
