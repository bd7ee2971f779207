// The layout's fixed colours: kept under a light palette, derived under a dark one with
// the same contrast, and followed when the application's palette changes while the
// program runs.
#include "widgets/ColoresFijos.h"
#include "widgets/DataGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>
#include <memory>

namespace {

// The dark palette Qt's Fusion style is commonly given.
QPalette paletaOscura() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

// Contrast ratio of two colours as WCAG measures it (1 to 21).
double contraste(const QColor &a, const QColor &b) {
    auto lum = [](const QColor &c) {
        auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

class PaletaAplicacion {
public:
    explicit PaletaAplicacion(const QPalette &p) : antes_(QApplication::palette()) { QApplication::setPalette(p); }
    ~PaletaAplicacion() { QApplication::setPalette(antes_); }

private:
    QPalette antes_;
};

} // namespace

TEST(ColoresFijos, LightPaletteKeepsTheLayoutsColours) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette claro = fusion->standardPalette();
    ASSERT_FALSE(PaletaOscura(claro));
    for (const QColor &c : {QColor(235, 235, 235), QColor(239, 238, 240), QColor(Qt::white), QColor(Qt::black),
                            QColor(0, 0, 128), QColor(0x1f, 0x3f, 0x73)})
        EXPECT_EQ(ColorFijo(c, claro), c) << c.name().toStdString();
}

TEST(ColoresFijos, DarkPaletteKeepsTheContrast) {
    const QPalette o = paletaOscura();
    ASSERT_TRUE(PaletaOscura(o));
    const QColor base = o.color(QPalette::Base), texto = o.color(QPalette::Text);
    // White is the base, black the text: text on a grid row reads as it did.
    EXPECT_EQ(ColorFijo(Qt::white, o), base);
    EXPECT_EQ(ColorFijo(Qt::black, o), texto);
    // An alternate row is the base moved toward the text as far as 235 is from white.
    const QColor alterna = ColorFijo(QColor(235, 235, 235), o);
    EXPECT_GT(alterna.lightness(), base.lightness());
    EXPECT_NEAR(alterna.redF(), base.redF() + (texto.redF() - base.redF()) * (20.0 / 255.0), 0.01);
    EXPECT_GT(contraste(texto, alterna), 7.0);
    // The navigator's panel against the window's text.
    const QColor panel = ColorFijo(QColor(239, 238, 240), o, QPalette::Window, QPalette::WindowText);
    EXPECT_LT(std::abs(panel.lightness() - o.color(QPalette::Window).lightness()), 25);
    EXPECT_GT(contraste(o.color(QPalette::WindowText), panel), 7.0);
    // Coloured text keeps its hue and becomes light: "No Data" navy, the logo's blue.
    for (const QColor &c : {QColor(0, 0, 128), QColor(0x1f, 0x3f, 0x73)}) {
        const QColor d = ColorFijo(c, o, QPalette::Window, QPalette::WindowText);
        EXPECT_EQ(d.hslHue(), c.hslHue()) << c.name().toStdString();
        EXPECT_GT(contraste(d, o.color(QPalette::Window)), 4.5) << c.name().toStdString();
        EXPECT_LT(contraste(c, o.color(QPalette::Window)), 2.0) << c.name().toStdString();
    }
}

TEST(ColoresFijos, GridFollowsTheApplicationsPalette) {
    QWidget ventana;
    auto *grillaPtr = new DataGrid(&ventana);
    DataGrid &grilla = *grillaPtr;
    // What a running application sends its widgets when its palette changes (a test
    // runs no event loop, so Qt sends nothing itself).
    auto avisar = [&] {
        QEvent e(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(&grilla, &e);
    };
    EXPECT_EQ(grilla.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(grilla.palette().color(QPalette::AlternateBase), QColor(235, 235, 235));
    {
        PaletaAplicacion oscura(paletaOscura());
        avisar();
        EXPECT_EQ(grilla.palette().color(QPalette::Base), QColor(35, 35, 35));
        EXPECT_EQ(grilla.palette().color(QPalette::AlternateBase), ColorFijo(QColor(235, 235, 235), paletaOscura()));
        // A grid made under the dark palette starts with it.
        DataGrid nueva;
        EXPECT_EQ(nueva.palette().color(QPalette::Base), QColor(35, 35, 35));
    }
    avisar();
    EXPECT_EQ(grilla.palette().color(QPalette::Base), QColor(Qt::white));
}
