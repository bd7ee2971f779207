// The picture view of the value window (see VisorImagen.h).
#include "widgets/VisorImagen.h"

#include "common/ClaseValor.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <atomic>

// Where the picture is painted, scaled down to fit and centred; the scaled copy is kept
// until the size changes.
class LienzoImagen : public QWidget {
public:
    explicit LienzoImagen(VisorImagen *visor) : QWidget(visor), visor_(visor) {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        setMinimumSize(80, 60);
    }
    void ponerImagen(const QImage *img) {
        img_ = img;
        escalada_ = QImage();
        update();
    }
    void ponerTexto(const QString &t) {
        img_ = nullptr;
        escalada_ = QImage();
        texto_ = t;
        update();
    }
    // Percentage the picture is shown at.
    int escala() const { return escala_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!img_ || img_->isNull()) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, texto_);
            return;
        }
        QSize s = img_->size();
        if (s.width() > width() || s.height() > height())
            s.scale(size(), Qt::KeepAspectRatio);
        s = s.expandedTo(QSize(1, 1));
        if (escalada_.size() != s)
            escalada_ = s == img_->size() ? *img_ : img_->scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        escala_ = int(qRound(100.0 * s.width() / std::max(1, img_->width())));
        p.drawImage(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), escalada_);
        if (visor_->alPintar)
            visor_->alPintar();
    }

private:
    VisorImagen *visor_;
    const QImage *img_ = nullptr;
    QImage escalada_;
    QString texto_;
    int escala_ = 100;
};

namespace {

// The value's bytes as a device that stops answering once the decode is cancelled, so a
// decoder in the middle of a large picture gives up at its next read.
class BufferCancelable : public QBuffer {
public:
    BufferCancelable(const std::atomic<bool> &cancelado) : cancelado_(cancelado) {}

protected:
    qint64 readData(char *data, qint64 maxlen) override {
        if (cancelado_.load(std::memory_order_relaxed))
            return -1;
        return QBuffer::readData(data, maxlen);
    }

private:
    const std::atomic<bool> &cancelado_;
};

} // namespace

struct VisorImagen::Trabajo {
    QByteArray bytes;
    std::atomic<bool> cancelado{false};
    // Results, read on the window's thread once the thread has ended.
    QImage imagen;
    QString error;
    QByteArray formato;
};

VisorImagen::VisorImagen(QWidget *parent) : QWidget(parent) {
    lienzo_ = new LienzoImagen(this);
    lienzo_->setObjectName(QStringLiteral("LienzoImagen"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("LabelImagen"));
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(lienzo_, 1);
    lay->addWidget(info_);
    setFocusPolicy(Qt::StrongFocus);
}

VisorImagen::~VisorImagen() { cancelar(); }

void VisorImagen::cancelar() {
    if (trabajo_)
        trabajo_->cancelado = true;
    if (hilo_.joinable())
        hilo_.join();
    if (estado_ == Estado::Decodificando)
        estado_ = Estado::Vacio;
    trabajo_.reset();
}

void VisorImagen::mostrarTexto(const QString &texto) {
    cancelar();
    imagen_ = QImage();
    estado_ = Estado::Error;
    lienzo_->ponerTexto(texto);
    info_->setText(texto);
}

void VisorImagen::mostrar(const QByteArray &bytes, std::function<void(bool)> alTerminar) {
    cancelar();
    imagen_ = QImage();
    alTerminar_ = std::move(alTerminar);
    estado_ = Estado::Decodificando;
    lienzo_->ponerTexto(QStringLiteral("Reading the image..."));
    info_->setText(QString());
    auto t = std::make_shared<Trabajo>();
    t->bytes = bytes;
    t->formato = formatoImagenPorFirma(bytes);
    trabajo_ = t;
    // The view waits for the thread before it goes (cancelar), so it outlives the thread.
    VisorImagen *visor = this;
    hilo_ = std::thread([t, visor] {
        BufferCancelable dispositivo(t->cancelado);
        dispositivo.setData(t->bytes);
        dispositivo.open(QIODevice::ReadOnly);
        QImageReader lector(&dispositivo, t->formato);
        lector.setDecideFormatFromContent(true);
        // Qt refuses pictures over 256 MB of pixels by default; the limit here is the
        // pixel count checked below (4 bytes a pixel, and a margin).
        lector.setAllocationLimit(int(kMaximoPixeles * 4 / (1024 * 1024)) + 64);
        const QSize s = lector.size();
        if (s.isValid() && qint64(s.width()) * s.height() > kMaximoPixeles) {
            t->error = QStringLiteral("The image is %1 \u00D7 %2 pixels (%3 megapixels); images over %4 megapixels "
                                      "are not shown.")
                           .arg(s.width())
                           .arg(s.height())
                           .arg(qint64(s.width()) * s.height() / 1000000)
                           .arg(kMaximoPixeles / 1000000);
        } else if (!lector.read(&t->imagen) || t->imagen.isNull()) {
            t->imagen = QImage();
            t->error = QStringLiteral("The image could not be read: ") + lector.errorString();
        }
        // Queued to the window's thread.
        if (!t->cancelado)
            QMetaObject::invokeMethod(visor, [visor, t] { visor->terminado(t); }, Qt::QueuedConnection);
    });
}

void VisorImagen::terminado(const std::shared_ptr<Trabajo> &t) {
    if (t != trabajo_)
        return; // an older decode, replaced meanwhile
    if (hilo_.joinable())
        hilo_.join();
    trabajo_.reset();
    const bool ok = !t->imagen.isNull();
    if (ok) {
        imagen_ = std::move(t->imagen);
        estado_ = Estado::Imagen;
        const QString formato = nombreFormatoImagen(t->formato.isEmpty() ? QByteArray("image") : t->formato);
        info_->setText(QStringLiteral("%1, %2 \u00D7 %3 pixels, %4")
                           .arg(formato)
                           .arg(imagen_.width())
                           .arg(imagen_.height())
                           .arg(textoTamano(t->bytes.size())));
        lienzo_->ponerImagen(&imagen_);
    } else {
        estado_ = Estado::Error;
        lienzo_->ponerTexto(t->error);
        info_->setText(t->error);
    }
    if (alTerminar_) {
        auto f = alTerminar_;
        f(ok);
    }
}

QString VisorImagen::texto() const { return info_->text(); }
