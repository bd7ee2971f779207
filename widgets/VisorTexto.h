// Showing a text value of any size.
//
// Qt's text editors lay out a whole paragraph before they show any of it, so a value of
// megabytes on one line takes them minutes and several copies of its memory. VisorTexto
// shows the text read-only from its UTF-8 bytes as they are held (no copy is made when
// the bytes are given as raw data): it wraps lines at a fixed number of characters of a
// fixed-width font, so finding where each screen line starts is one pass over the bytes,
// and it decodes and draws only the lines on screen.
//
// The value window (VentanaValor.h) shows text values through it when they are too large
// for an editor (valorGrande) or still being read.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <vector>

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
