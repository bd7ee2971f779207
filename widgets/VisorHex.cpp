// The hex view of a value (see VisorHex.h).
#include "widgets/VisorHex.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
// Draws a byte array as a hex dump in a scroll area, building text only for the lines in view.
// setDatos replaces the bytes, sets the offset width and scrolls to the top; ampliarDatos swaps in
// a longer array of the same value without moving the view. ajustarBarra keeps the vertical range
// in lines and the horizontal range in pixels of one full line, and runs after every change of
// data or size. paintEvent calls linea for each visible line and then alPintar.
constexpr int kMargen = 4;
const char kHex[] = "0123456789ABCDEF";
} // namespace

VisorHex::VisorHex(QWidget *parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
}

void VisorHex::setDatos(const QByteArray &bytes, qint64 total) {
    datos_ = bytes;
    total_ = total;
    // Offsets take as many digits as the largest one needs, at least eight.
    const qint64 mayor = std::max<qint64>(total_, datos_.size());
    // Example: mayor 0x123456789 has nine hex digits; with 8, mayor >> 32 is 1, so it becomes 9,
    // and mayor >> 36 is 0, so the loop stops; sixteen digits are the most.
    digitosOffset_ = 8;
    while (digitosOffset_ < 16 && (mayor >> (4 * digitosOffset_)) > 0)
        ++digitosOffset_;
    verticalScrollBar()->setValue(0);
    ajustarBarra();
    viewport()->update();
}

void VisorHex::ampliarDatos(const QByteArray &bytes) {
    const qint64 antes = lineas();
    datos_ = bytes;
    // The range is set before the check below so it already covers any new lines; a repaint is
    // needed when the count grew or the view reaches the old last line, which may have been
    // partial.
    ajustarBarra();
    // Only lines that were not complete, or not there, change.
    if (lineas() != antes || primeraLinea() + lineasVisibles() >= antes - 1)
        viewport()->update();
}

// Rounds up: 17 bytes give 2 lines, 0 bytes give none.
qint64 VisorHex::lineas() const { return (datos_.size() + kBytesPorLinea - 1) / kBytesPorLinea; }

qint64 VisorHex::primeraLinea() const { return verticalScrollBar()->value(); }

int VisorHex::lineasVisibles() const {
    // At least 1, so the page step and the scroll range never use zero lines.
    return std::max(1, (viewport()->height() - kMargen) / std::max(1, fontMetrics().lineSpacing()));
}

void VisorHex::ajustarBarra() {
    QScrollBar *sb = verticalScrollBar();
    // The range ends where the last line sits at the bottom: 100 lines with 30 visible give a
    // maximum of 70.
    const int visibles = lineasVisibles();
    // SQLite values are at most 2 GiB, 134 million lines: within a scroll bar's range.
    sb->setRange(0, int(std::max<qint64>(0, lineas() - visibles)));
    sb->setPageStep(visibles);
    sb->setSingleStep(1);
    // Characters in one full line: offset, two spaces, three per byte, the middle space, " |", the
    // ASCII column and the closing '|'; with 8 digits that is 78, plus both margins.
    const int ancho = fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digitosOffset_ + 2 + 3 * kBytesPorLinea + 1 + 2 + kBytesPorLinea + 1) + 2 * kMargen;
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, ancho - viewport()->width()));
    h->setPageStep(viewport()->width());
}

QString VisorHex::linea(qint64 i) const {
    if (i < 0 || i >= lineas())
        return QString();
    const qint64 desde = i * kBytesPorLinea;
    const int n = int(std::min<qint64>(kBytesPorLinea, datos_.size() - desde));
    const auto *p = reinterpret_cast<const unsigned char *>(datos_.constData() + desde);
    QString s;
    s.reserve(digitosOffset_ + 2 + 3 * kBytesPorLinea + 4 + kBytesPorLinea);
    for (int d = digitosOffset_ - 1; d >= 0; --d)
        s += QLatin1Char(kHex[(desde >> (4 * d)) & 0xF]);
    s += QLatin1String("  ");
    for (int k = 0; k < kBytesPorLinea; ++k) {
        // An extra space before the ninth byte splits the line into two halves of eight.
        if (k == kBytesPorLinea / 2)
            s += QLatin1Char(' ');
        if (k < n) {
            s += QLatin1Char(kHex[p[k] >> 4]);
            s += QLatin1Char(kHex[p[k] & 0xF]);
            s += QLatin1Char(' ');
        } else {
            // Bytes missing from a short last line are padded with three spaces each so the ASCII
            // column lines up with the lines above.
            s += QLatin1String("   ");
        }
    }
    s += QLatin1String(" |");
    // Bytes outside the printable range 0x20 to 0x7E show as '.'.
    for (int k = 0; k < n; ++k)
        s += p[k] >= 0x20 && p[k] < 0x7F ? QLatin1Char(char(p[k])) : QLatin1Char('.');
    s += QLatin1Char('|');
    return s;
}

void VisorHex::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm = fontMetrics();
    const int alto = fm.lineSpacing();
    const qint64 primera = primeraLinea();
    // One more than fits, so a partly visible line at the bottom is still drawn.
    const int visibles = lineasVisibles() + 1;
    // Horizontal scrolling moves every line left by the scroll bar's value in pixels.
    const int x = kMargen - horizontalScrollBar()->value();
    for (int k = 0; k < visibles && primera + k < lineas(); ++k)
        p.drawText(x, kMargen / 2 + k * alto + fm.ascent(), linea(primera + k));
    // With no bytes, "Reading..." is shown when a total says more is coming, otherwise "(0
    // bytes)".
    if (datos_.isEmpty())
        p.drawText(x, kMargen / 2 + fm.ascent(), total_ > 0 ? QStringLiteral("Reading...") : QStringLiteral("(0 bytes)"));
    if (alPintar)
        alPintar();
}

void VisorHex::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    ajustarBarra();
}

void VisorHex::keyPressEvent(QKeyEvent *e) {
    QScrollBar *sb = verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_Up: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: sb->setValue(sb->minimum()); break;
    case Qt::Key_End: sb->setValue(sb->maximum()); break;
    case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    // Other keys go to the base class and return before accept, so they stay unhandled here.
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}
