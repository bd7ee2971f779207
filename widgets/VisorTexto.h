// Showing a text value of any size, and the window a huge value opens in.
//
// Qt's text editors lay out a whole paragraph before they show any of it, so a value of
// megabytes on one line takes them minutes and several copies of its memory. VisorTexto
// shows the text read-only from its UTF-8 bytes as they are held (no copy is made when
// the bytes are given as raw data): it wraps lines at a fixed number of characters of a
// fixed-width font, so finding where each screen line starts is one pass over the bytes,
// and it decodes and draws only the lines on screen.
//
// VentanaValor is the window a cell opens when its value is too large to edit in place
// (valorGrande): the value shown whole, saved to a file as it is, or replaced by the
// contents of a UTF-8 file. Given only the start of a value and a way to read the rest,
// it shows the start at once and reads the rest between repaints.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// True when a text value is too large to be laid out by an in-place editor: more than
// 1 MiB, or a line longer than 16 KiB.
bool valorGrande(const char *utf8, qsizetype size);

class VisorTexto : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VisorTexto(QWidget *parent = nullptr);

    // The text as UTF-8 bytes; the view keeps the array (one made with
    // QByteArray::fromRawData must stay valid while it is shown).
    void setTexto(const QByteArray &utf8);
    // The same text grown at its end (`utf8` starts with the text shown): only the last
    // screen line and what follows it are indexed again, and the place shown stays.
    void ampliarTexto(const QByteArray &utf8);
    const QByteArray &texto() const { return texto_; }

    // Screen lines of the text at the current width, and the first one shown.
    int lineas();
    int primeraLinea() const;
    // The text of screen line `i` as it is drawn.
    QString linea(int i);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void indexar();
    // Screen line starts from byte `a` (a line start) to the end of the text.
    void indexarDesde(qint64 a);
    void ajustarBarra();
    int lineasVisibles() const;

    QByteArray texto_;
    // Byte offset where each screen line starts.
    std::vector<qint64> inicios_;
    int columnas_ = 0;
};

class VentanaValor : public QDialog {
    Q_OBJECT
public:
    // Reads a value from its start: appends up to `maximo` further bytes to `destino` and
    // returns true while bytes remain; throws AppError when the value cannot be read.
    using LeerResto = std::function<bool(QByteArray &destino, qint64 maximo)>;

    // `utf8` stays valid while the window is open. `alCargar`, when set, offers "Load from
    // File..." and receives the file's text (valid UTF-8) to put in the cell; it returns
    // false when the cell refused it. With `resto`, `utf8` is only the start of a value of
    // `total` bytes: the window shows it at once and reads the whole value through
    // `resto` a few megabytes at a time while it is open; saving and loading wait until
    // the value is whole.
    VentanaValor(const QString &titulo, const QByteArray &utf8,
                 std::function<bool(const QByteArray &)> alCargar = nullptr, QWidget *parent = nullptr,
                 LeerResto resto = nullptr, qint64 total = -1);

    VisorTexto *visor() const { return visor_; }
    // True while the value is still being read.
    bool leyendo() const { return bool(resto_); }

private:
    void guardar();
    void cargar();
    void rotular();
    void leerTrozo();

    VisorTexto *visor_;
    QLabel *tamano_;
    QPushButton *guardar_;
    QPushButton *cargar_ = nullptr;
    QByteArray cargado_; // the text loaded from a file, once there is one
    std::function<bool(const QByteArray &)> alCargar_;
    LeerResto resto_;        // set while the value is being read
    QByteArray leido_;       // what has been read of it
    qint64 total_ = -1;
    bool incompleto_ = false; // the read failed: what is shown is not the whole value
};
