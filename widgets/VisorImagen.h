// The picture a BLOB holds, decoded away from the window's thread and scaled to fit.
//
// Decoding a large picture takes long enough to freeze a window, so it runs on a thread
// of its own over the value's bytes (not copied); the view shows "Reading the image..."
// meanwhile and the window keeps answering. A picture's size is read from its header
// first: one over kMaximoPixeles is declined with a message, never decoded. Below the
// picture a line gives its format, pixel size and byte size, or why it is not shown.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class LienzoImagen;

class VisorImagen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaximoPixeles = 100'000'000;
    enum class Estado { Vacio, Decodificando, Imagen, Error };

    explicit VisorImagen(QWidget *parent = nullptr);
    ~VisorImagen() override;

    // Decodes `bytes`, which must stay valid until the decode ends or the view is given
    // something else. `alTerminar` is called on the window's thread with whether a
    // picture came out.
    void mostrar(const QByteArray &bytes, std::function<void(bool)> alTerminar = nullptr);
    // A text in place of a picture.
    void mostrarTexto(const QString &texto);

    Estado estado() const { return estado_; }
    // The line under the picture: "PNG, 640 × 480 pixels, 42 KB", or the message.
    QString texto() const;
    const QImage &imagen() const { return imagen_; }
    // Stops a decode still running and waits for its thread.
    void cancelar();

    // Called after each paint of a picture (for measuring the time to a picture shown).
    std::function<void()> alPintar;

private:
    struct Trabajo;
    void terminado(const std::shared_ptr<Trabajo> &t);

    LienzoImagen *lienzo_;
    QLabel *info_;
    Estado estado_ = Estado::Vacio;
    QImage imagen_;
    std::shared_ptr<Trabajo> trabajo_;
    std::thread hilo_;
    std::function<void(bool)> alTerminar_;
};
