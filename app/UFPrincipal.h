// The main window (placeholder until the window proper lands).
#pragma once

#include <QMainWindow>
#include <QStringList>

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(const QStringList &args, QWidget *parent = nullptr);
};
