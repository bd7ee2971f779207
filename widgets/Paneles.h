// Small pieces of the main window's frame: the flat close button that draws a cross,
// the splitter bar that resizes one neighbouring panel, and the digits-only entry rule.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

// A small flat button drawing a cross; closes (hides) a panel.
class CloseButton : public QToolButton {
    Q_OBJECT
public:
    explicit CloseButton(const QString &hint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

// A bar that, dragged, changes the width (vertical bar) or height (horizontal bar) of
// one panel beside it. `destino` lies before the bar (left/top) or after it
// (right/bottom); the panel keeps at least `minimo` and leaves `minimoResto` to the rest.
class PanelSplitter : public QWidget {
    Q_OBJECT
public:
    PanelSplitter(Qt::Orientation barra, QWidget *destino, bool destinoAntes, int minimo, int minimoResto,
                  QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    Qt::Orientation barra_;
    QWidget *destino_;
    bool antes_;
    int minimo_;
    int minimoResto_;
    int inicioRaton_ = 0;
    int inicioTamano_ = 0;
};

// Makes an entry accept digits only.
void SoloNumeros(QLineEdit *edit);
