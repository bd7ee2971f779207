// Glyphs drawn when the icon theme has none (see Glifos.h).
#include "widgets/Glifos.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

#include <memory>

namespace {

// A printer drawn on a square of `lado` pixels: the sheet going in at the top, the body,
// and the printed sheet coming out at the front.
QPixmap impresora(int lado) {
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid scaled to the size: with lado 24, u is 1.5, and the body from 1.5 to
    // 14.5 units spans 2.25 to 21.75 pixels.
    const qreal u = lado / 16.0;
    p.scale(u, u);
    QPen borde(QColor(0x40, 0x40, 0x40));
    borde.setCosmetic(true); // one device pixel whatever the size
    borde.setWidthF(1.0);
    p.setPen(borde);
    p.setBrush(Qt::white);
    // The sheet going in is drawn before the body so the body covers its lower part; the printed
    // sheet, drawn after, lies over the body.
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

// The engine of IconoAlPintar: every call goes to the icon made at the first one.
class MotorAlPintar : public QIconEngine {
public:
    // Shared by an engine and every clone of it, so whichever copy paints first makes the icon for
    // all of them.
    struct Estado {
        std::function<QIcon()> hacer;
        QIcon icono;
    };
    explicit MotorAlPintar(std::shared_ptr<Estado> e) : e_(std::move(e)) {}

    void paint(QPainter *p, const QRect &r, QIcon::Mode m, QIcon::State s) override {
        icono().paint(p, r, Qt::AlignCenter, m, s);
    }
    QSize actualSize(const QSize &size, QIcon::Mode m, QIcon::State s) override { return icono().actualSize(size, m, s); }
    QPixmap pixmap(const QSize &size, QIcon::Mode m, QIcon::State s) override { return icono().pixmap(size, m, s); }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode m, QIcon::State s, qreal escala) override {
        return icono().pixmap(size, escala, m, s);
    }
    QList<QSize> availableSizes(QIcon::Mode m, QIcon::State s) override { return icono().availableSizes(m, s); }
    QString iconName() override { return icono().name(); }
    // Asked when a button sizes itself: answered without making the icon.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TarnwickAlPintar"); }
    QIconEngine *clone() const override { return new MotorAlPintar(e_); }

private:
    // The function is taken out and cleared before it runs, so a call that reaches this engine
    // again while hacer is running gets the still-empty icon instead of running hacer a second
    // time.
    const QIcon &icono() {
        if (e_->hacer) {
            const std::function<QIcon()> hacer = std::move(e_->hacer);
            e_->hacer = nullptr;
            e_->icono = hacer();
        }
        return e_->icono;
    }
    std::shared_ptr<Estado> e_;
};

} // namespace

QIcon IconoAlPintar(std::function<QIcon()> hacer) {
    auto e = std::make_shared<MotorAlPintar::Estado>();
    e->hacer = std::move(hacer);
    return QIcon(new MotorAlPintar(std::move(e)));
}

QIcon IconoEstandar(const QWidget *w, QStyle::StandardPixmap sp) {
    // The widget is held by QPointer: if it is destroyed before the first paint, the application's
    // style is asked, with no widget.
    return IconoAlPintar([w = QPointer<const QWidget>(w), sp] {
        const QStyle *estilo = w ? w->style() : QApplication::style();
        return estilo->standardIcon(sp, nullptr, w.data());
    });
}

namespace {

class EstiloAlPintar : public QProxyStyle {
public:
    explicit EstiloAlPintar(QStyle *base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap sp, const QStyleOption *opcion, const QWidget *w) const override {
        // Only the two overflow arrows asked for without an option are made lazily; every other
        // icon, and any request carrying an option, goes straight to the base style.
        if (opcion || (sp != SP_ToolBarHorizontalExtensionButton && sp != SP_ToolBarVerticalExtensionButton))
            return QProxyStyle::standardIcon(sp, opcion, w);
        // The base style is asked rather than this proxy, so the icon made is the base's picture
        // and not another lazy icon; if the base is gone, the application's style answers.
        return IconoAlPintar([estilo = QPointer<const QStyle>(baseStyle()), w = QPointer<const QWidget>(w), sp] {
            const QStyle *s = estilo ? estilo.data() : QApplication::style();
            return s->standardIcon(sp, nullptr, w.data());
        });
    }
};

} // namespace

QStyle *EstiloConIconosAlPintar(QStyle *base) { return new EstiloAlPintar(base); }

QImage ImagenPng(const QString &ruta) {
    QImageReader lector(ruta, "png");
    // With the format fixed and detection off, a file that is not a PNG fails to read and gives a
    // null image.
    lector.setAutoDetectImageFormat(false);
    return lector.read();
}

QIcon GlifoImprimir() {
    return IconoAlPintar([] {
        const QIcon tema = QIcon::fromTheme(QStringLiteral("document-print"));
        // The theme's icon is used only when it is non-null and has at least one size; otherwise
        // drawings at 16, 24 and 32 pixels are added and QIcon picks among them by the size asked
        // for.
        if (!tema.isNull() && !tema.availableSizes().isEmpty())
            return tema;
        QIcon icono;
        for (int lado : {16, 24, 32})
            icono.addPixmap(impresora(lado));
        return icono;
    });
}
