#include "app/UFPrincipal.h"

TFPrincipal::TFPrincipal(const QStringList &, QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tarnwick"));
    resize(669, 566);
}
