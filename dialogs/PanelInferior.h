// The coloured button strip at the bottom of the program's dialogs.
#pragma once

#include <QColor>
#include <QWidget>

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
