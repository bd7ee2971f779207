// A hex view of a value of any size: offset, sixteen bytes and their ASCII per line.
//
// The view pages from the bytes it is given: it draws only the lines on screen, straight
// from the value, so a 50 MB BLOB costs no more to show or to scroll to its end than a
// short one, and no text of the whole value is ever made. While a value is still being
// read the view shows what has arrived and grows with it.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <functional>

class VisorHex : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPorLinea = 16;

    explicit VisorHex(QWidget *parent = nullptr);

    // The bytes shown; the view keeps the array (one made with QByteArray::fromRawData
    // must stay valid while it is shown). `total` is the value's whole size when only
    // its start has arrived (-1: the bytes are the whole value).
    void setDatos(const QByteArray &bytes, qint64 total = -1);
    // The same value with more of it read (`bytes` starts with what is shown).
    void ampliarDatos(const QByteArray &bytes);
    const QByteArray &datos() const { return datos_; }

    qint64 lineas() const;
    qint64 primeraLinea() const;
    // Line `i` as it is drawn: "00000010  41 42 …  |AB…|".
    QString linea(qint64 i) const;

    // Called after each paint (for measuring the time to a screen shown).
    std::function<void()> alPintar;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ajustarBarra();
    int lineasVisibles() const;

    QByteArray datos_;
    qint64 total_ = -1;
    int digitosOffset_ = 8;
};
