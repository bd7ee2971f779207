// The layout's fixed colours under any palette (see ColoresFijos.h).
#include "widgets/ColoresFijos.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Below this HSL saturation (of 255) a colour counts as a grey: 239,238,240 is one.
constexpr int kSaturacionGris = 24;

// Contrast ratio of two colours as WCAG measures it, from 1 (none) to 21.
double contraste(const QColor &a, const QColor &b) {
    auto luminancia = [](const QColor &c) {
        auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double x = luminancia(a), y = luminancia(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor mezcla(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF()));
}

// Calls its function on every change of the application's palette.
class Seguidor : public QObject {
public:
    Seguidor(QWidget *w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::ApplicationPaletteChange)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

bool PaletaOscura(const QPalette &p) {
    return p.color(QPalette::Window).lightnessF() < p.color(QPalette::WindowText).lightnessF();
}

QColor ColorFijo(const QColor &fijo, const QPalette &p, QPalette::ColorRole fondo, QPalette::ColorRole tinta) {
    if (!PaletaOscura(p))
        return fijo;
    if (fijo.hslSaturation() < kSaturacionGris)
        return mezcla(p.color(fondo), p.color(tinta), 1.0 - fijo.lightnessF());
    // A colour is ink on the layout's light ground: it keeps its hue and saturation and
    // takes the mirrored lightness, lighter still when that does not stand out from the
    // dark ground as much as the colour stood out from white (blue is dim at any
    // lightness), as far as the ground allows.
    const QColor suelo = p.color(fondo);
    const double objetivo = std::min(contraste(fijo, Qt::white), contraste(Qt::white, suelo));
    const float h = fijo.hslHueF(), s = fijo.hslSaturationF(), a = fijo.alphaF();
    float bajo = 1.0f - fijo.lightnessF(), alto = 1.0f;
    if (contraste(QColor::fromHslF(h, s, bajo), suelo) >= objetivo)
        return QColor::fromHslF(h, s, bajo, a);
    for (int i = 0; i < 16; ++i) {
        const float medio = (bajo + alto) / 2;
        (contraste(QColor::fromHslF(h, s, medio), suelo) >= objetivo ? alto : bajo) = medio;
    }
    return QColor::fromHslF(h, s, alto, a);
}

void SeguirPaleta(QWidget *w, std::function<void()> aplicar) {
    aplicar();
    new Seguidor(w, std::move(aplicar));
}
