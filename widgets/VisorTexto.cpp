// A read-only view of a text of any size (see VisorTexto.h).
#include "widgets/VisorTexto.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cassert>
#include <cstring>

namespace {

constexpr qsizetype kGrandeBytes = qsizetype(1) << 20;
constexpr qsizetype kLineaLargaBytes = 16 * 1024;
constexpr int kMargen = 4;

} // namespace

bool valorGrande(const char *utf8, qsizetype size) {
    if (size > kGrandeBytes)
        return true;
    if (size <= kLineaLargaBytes)
        return false;
    const char *p = utf8, *end = utf8 + size;
    while (p < end) {
        const void *nl = std::memchr(p, '\n', size_t(end - p));
        const char *fin = nl ? static_cast<const char *>(nl) : end;
        if (fin - p > kLineaLargaBytes)
            return true;
        p = fin + 1;
    }
    return false;
}

// ---- VisorTexto -----------------------------------------------------------------------

VisorTexto::VisorTexto(QWidget *parent) : QAbstractScrollArea(parent) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(f);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

void VisorTexto::setTexto(const QByteArray &utf8) {
    texto_ = utf8;
    // Indexed again for the new text, once the view has its width.
    inicios_.clear();
    columnas_ = 0;
    if (isVisible())
        indexar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int VisorTexto::lineasVisibles() const {
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

int VisorTexto::primeraLinea() const { return verticalScrollBar()->value(); }

int VisorTexto::lineas() {
    if (inicios_.empty())
        indexar();
    return int(inicios_.size());
}

void VisorTexto::indexar() {
    const int ancho = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
    const int columnas = std::max(8, (viewport()->width() - 2 * kMargen) / ancho);
    if (columnas != columnas_ || inicios_.empty()) {
        columnas_ = columnas;
        inicios_.clear();
        indexarDesde(0);
    }
    ajustarBarra();
}

void VisorTexto::indexarDesde(qint64 a) {
    // A screen line ends at a line break or after `columnas_` characters (bytes that do
    // not continue a UTF-8 sequence). Lines of plain ASCII, the usual case, are cut by
    // arithmetic; only lines holding other characters are walked byte by byte. Started
    // at a screen line start inside a line, the cuts fall where a walk from the line's
    // start puts them.
    const int columnas = columnas_;
    inicios_.push_back(a);
    const char *base = texto_.constData();
    const qint64 n = texto_.size();
    while (a < n) {
        const void *nl = std::memchr(base + a, '\n', size_t(n - a));
        const qint64 b = nl ? static_cast<const char *>(nl) - base : n;
        const auto *p = reinterpret_cast<const unsigned char *>(base);
        unsigned char alto = 0;
        for (qint64 i = a; i < b; ++i)
            alto |= p[i];
        if (alto < 0x80) {
            for (qint64 i = a + columnas; i < b; i += columnas)
                inicios_.push_back(i);
        } else {
            int caracteres = 0;
            for (qint64 i = a; i < b; ++i) {
                if ((p[i] & 0xC0) == 0x80)
                    continue;
                if (caracteres == columnas) {
                    inicios_.push_back(i);
                    caracteres = 0;
                }
                ++caracteres;
            }
        }
        if (b < n)
            inicios_.push_back(b + 1);
        a = b + 1;
    }
}

void VisorTexto::ajustarBarra() {
    QScrollBar *sb = verticalScrollBar();
    const int visibles = lineasVisibles();
    sb->setRange(0, std::max(0, int(inicios_.size()) - visibles));
    sb->setPageStep(visibles);
    sb->setSingleStep(1);
}

void VisorTexto::ampliarTexto(const QByteArray &utf8) {
    assert(utf8.size() >= texto_.size());
    texto_ = utf8;
    if (inicios_.empty() || columnas_ == 0)
        return; // indexed whole once the view has its width
    const qint64 desde = inicios_.back();
    inicios_.pop_back();
    indexarDesde(desde);
    ajustarBarra();
    viewport()->update();
}

QString VisorTexto::linea(int i) {
    if (i < 0 || i >= lineas())
        return QString();
    const qint64 desde = inicios_[size_t(i)];
    qint64 hasta = i + 1 < lineas() ? inicios_[size_t(i) + 1] : texto_.size();
    if (hasta > desde && texto_.at(hasta - 1) == '\n')
        --hasta;
    QString s = QString::fromUtf8(texto_.constData() + desde, hasta - desde);
    // Control characters would move the pen or draw nothing: their pictures instead.
    for (QChar &c : s) {
        if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
    }
    return s;
}

void VisorTexto::paintEvent(QPaintEvent *) {
    if (inicios_.empty())
        indexar();
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm = fontMetrics();
    const int alto = fm.lineSpacing();
    const int primera = primeraLinea();
    const int visibles = lineasVisibles() + 1;
    for (int k = 0; k < visibles && primera + k < lineas(); ++k)
        p.drawText(kMargen, kMargen / 2 + k * alto + fm.ascent(), linea(primera + k));
}

void VisorTexto::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    // The line shown first stays first (by its place in the text) across a new width.
    const qint64 byte = inicios_.empty() ? 0 : inicios_[size_t(std::min<int>(primeraLinea(), int(inicios_.size()) - 1))];
    indexar();
    const auto it = std::upper_bound(inicios_.begin(), inicios_.end(), byte);
    verticalScrollBar()->setValue(int(it - inicios_.begin()) - 1);
}

void VisorTexto::keyPressEvent(QKeyEvent *e) {
    QScrollBar *sb = verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_Up: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: sb->setValue(sb->minimum()); break;
    case Qt::Key_End: sb->setValue(sb->maximum()); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}
