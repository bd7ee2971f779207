// The shared control builders (see Controles.h).
#include "widgets/Controles.h"

#include "widgets/Glifos.h"
#include "widgets/Paneles.h"

#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QPushButton *boton(const QString &caption, const char *name, QWidget *parent, const QString &hint) {
    // The tooltip is set only for a non-empty hint; the caption doubles as the name assistive
    // tools read.
    auto *b = nombrar(new QPushButton(caption, parent), name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAccessibleName(caption);
    return b;
}

QToolButton *glifo(QStyle::StandardPixmap icon, const QString &hint, const char *name, QWidget *parent, int size) {
    // With no caption, the hint is the button's only text, so it serves as both the tooltip and
    // the accessible name. The button is fixed at size by size pixels (26 by 26 by default).
    auto *b = nombrar(new QToolButton(parent), name);
    b->setIcon(IconoEstandar(parent, icon));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setFixedSize(size, size);
    return b;
}

QLabel *negrita(const char *name, QWidget *parent) {
    // The label starts with no text. It copies its own font so that only the weight changes.
    auto *l = nombrar(new QLabel(parent), name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

CloseButton *cabeceraConCierre(QVBoxLayout *v, QWidget *parent, const QString &titulo, const QString &hint,
                               const char *name) {
    // The stretch between the title and the button keeps the button at the right edge however wide
    // the panel is. The caller connects the returned button.
    auto *cab = new QHBoxLayout;
    cab->addWidget(new QLabel(titulo, parent));
    cab->addStretch(1);
    auto *cerrar = nombrar(new CloseButton(hint, parent), name);
    cab->addWidget(cerrar);
    v->addLayout(cab);
    return cerrar;
}

QListWidget *listaSimple(QWidget *parent, const char *name, const QString &accessibleName) {
    auto *l = nombrar(new QListWidget(parent), name);
    l->setAccessibleName(accessibleName);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QFont fuenteVentana() {
    // The sans-serif hint lets font matching pick another sans face where Verdana is missing. The
    // size is in pixels, not points.
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

QIcon iconoCandado(const QPalette &pal) {
    const qreal escala = 2.0; // sharp on dense screens
    // A 32×32 pixmap with a device pixel ratio of 2 is painted in 16×16 units. The shackle is the
    // top half of an ellipse (Qt angles are in sixteenths of a degree), two short lines carry it
    // down into the body, and a rounded rectangle forms the body. The colour is taken once, so a
    // palette change needs a new call.
    QPixmap pm(int(16 * escala), int(16 * escala));
    pm.setDevicePixelRatio(escala);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinta = pal.color(QPalette::WindowText);
    p.setPen(QPen(tinta, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(tinta);
    p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1.2, 1.2);
    return QIcon(pm);
}
