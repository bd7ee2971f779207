// The coloured button strip at the bottom of the program's dialogs.
#pragma once

#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <initializer_list>

// A colour given as the platform's BGR integer (red in the low byte).
inline QColor ColorBGR(quint32 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The dialogs' bottom panel colour, 12495247 (RGB #8FA9BE).
inline QColor ColorPanelInferior() { return ColorBGR(12495247u); }

// A plain panel filled with the bottom panel colour.
inline QWidget *CrearPanelInferior(QWidget *parent, const char *objectName) {
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ColorPanelInferior());
    panel->setPalette(pal);
    return panel;
}

// A bottom panel 41 pixels high holding `botones` at its right edge, in order.
inline QWidget *CrearPanelBotones(QWidget *parent, const char *objectName,
                                  std::initializer_list<QPushButton *> botones) {
    QWidget *panel = CrearPanelInferior(parent, objectName);
    panel->setFixedHeight(41);
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(8, 8, 8, 8);
    h->addStretch(1);
    for (QPushButton *b : botones) {
        b->setParent(panel);
        b->setMinimumWidth(80);
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    return panel;
}
