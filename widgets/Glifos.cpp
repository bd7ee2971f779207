// Glyphs drawn when the icon theme has none (see Glifos.h).
#include "widgets/Glifos.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A printer drawn on a square of `lado` pixels: the sheet going in at the top, the body,
// and the printed sheet coming out at the front.
QPixmap impresora(int lado) {
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = lado / 16.0;
    p.scale(u, u);
    QPen borde(QColor(0x40, 0x40, 0x40));
    borde.setCosmetic(true); // one device pixel whatever the size
    borde.setWidthF(1.0);
    p.setPen(borde);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));          // sheet going in
    p.setBrush(QColor(0x9a, 0xa4, 0xae));
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6.5), 1.2, 1.2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));          // printed sheet
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    p.drawLine(QPointF(6, 13), QPointF(9, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xb3, 0x4a));
    p.drawEllipse(QPointF(12.5, 7.5), 0.8, 0.8); // the power light
    return pm;
}

} // namespace

QIcon GlifoImprimir() {
    const QIcon tema = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!tema.isNull() && !tema.availableSizes().isEmpty())
        return tema;
    QIcon icono;
    for (int lado : {16, 24, 32})
        icono.addPixmap(impresora(lado));
    return icono;
}
