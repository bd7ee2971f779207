// The "Associate file extensions" window: the user keeps a list of file extensions and,
// with "Proceed", makes the program the desktop's handler for files of each of them.
//
// The list comes from the settings ("Misc"/"Extensions", the entries joined by ",") when
// the window opens and goes back there when it closes, however it closes; "Proceed"
// itself stores nothing. Created for one use and destroyed afterwards.
#pragma once

#include "common/Asociacion.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class Configuracion;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class TFAsosciarExtensiones : public QDialog {
    Q_OBJECT
public:
    explicit TFAsosciarExtensiones(Configuracion &config, QWidget *owner = nullptr);

    // Loads the list, shows the window modally through prompts(), stores the list.
    int Ejecutar();

    // Where "Proceed" records the associations; the desktop's own store unless a caller
    // puts another here.
    std::function<std::unique_ptr<RegistroAsociaciones>()> CrearRegistro;

    // The entries as they stand in the list.
    QStringList extensiones() const;

    void FormShow();
    void FormClose();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button2Click();

    QLabel *Label1;
    QLabel *Label2;
    QToolButton *BitBtn1;
    QToolButton *BitBtn2;
    QListWidget *LBExtensiones;
    QPushButton *Button2;
    QPushButton *Button1;

private:
    Configuracion &config_;
};
