// bench_startup's text floor: a plain Qt window of the main window's size whose first
// frame shows the texts of the program's first frame without a database, in the same
// fonts: the menu bar's titles (empty menus), the start box's logo texts, button captions
// and labels (painted by one widget: no buttons, no layouts), and the status bar's panels.
// No settings, no resources, nothing of the program's own. What is left between it and
// the bare window is what any Qt program pays to show that text: the font database and
// fontconfig, the font engines, shaping and glyphs. Prints its peak memory once the
// window is first painted and ends (bench/PrimeraPintura.h).
#include "bench/PrimeraPintura.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

namespace {

// The program's window font.
QFont fuenteVentana() {
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

// The start box, where and as big as the program draws it, painted in one go.
class Inicio : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRect caja((width() - 449) / 2, 48, 449, 257);
        p.fillRect(caja, Qt::white);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(caja.adjusted(0, 0, -1, -1));

        // The logo's two lines: 30 px bold and 12 px of the window font.
        const int x = caja.x() + 13, y = caja.y() + 13, ancho = caja.width() - 26;
        QFont f = font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1f, 0x3f, 0x73));
        p.drawText(QRect(x + 92, y + 4, ancho - 92, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));
        QFont s = font();
        s.setPixelSize(12);
        p.setFont(s);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(QRect(x + 94, y + 42, ancho - 94, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("SQLite 3 database manager"));

        // Three buttons (the last one disabled at a first start) and their labels.
        p.setFont(font());
        const struct {
            const char *boton, *etiqueta;
        } filas[] = {{"Create", "Create New Database..."}, {"Open", "Open an existing database..."}, {"Reopen Last", ""}};
        int fy = y + 72 + 6 + 8;
        for (const auto &fila : filas) {
            const QRect b(x + 24, fy, 100, 26);
            const bool activo = *fila.etiqueta != 0;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(b.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(activo ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
            p.drawText(b, Qt::AlignCenter, QString::fromLatin1(fila.boton));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(b.right() + 15, fy, ancho - 24 - 100 - 14, 26), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(fila.etiqueta));
            fy += 26 + 10;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::fases().main = bench::msDesdeInicio();
    QApplication app(argc, argv);
    bench::fases().aplicacion = bench::msDesdeInicio();
    QApplication::setFont(fuenteVentana());
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Tarnwick"));
    w.resize(669, 566);
    for (const char *titulo : {"&File", "&View", "&Help"})
        w.menuBar()->addMenu(QString::fromLatin1(titulo));
    w.setCentralWidget(new Inicio(&w));
    QStatusBar *sb = w.statusBar();
    sb->setSizeGripEnabled(true);
    const int anchos[3] = {125, 350, 50};
    const char *textos[3] = {"", "Disconected", ""};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromLatin1(textos[i]), sb);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        if (i < 2)
            l->setFixedWidth(anchos[i]);
        else
            l->setMinimumWidth(anchos[i]);
        sb->addWidget(l, i == 2 ? 1 : 0);
    }
    bench::fases().ventana = bench::msDesdeInicio();
    bench::AlPrimerPintado fin(&w);
    w.show();
    return app.exec();
}
