// The warning shown before a field's definition is edited: editing rebuilds the table,
// which the user should do knowingly. It can be switched off for good with its check
// box, which takes effect only when the user closes it with its button.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class Configuracion;

class TFAdvertenciaEdicion : public QDialog {
    Q_OBJECT
public:
    // `config` receives Misc / ShowWarnMessage = "0" when the user asks not to see the
    // warning again.
    explicit TFAdvertenciaEdicion(Configuracion &config, QWidget *owner = nullptr);

    QLabel *Label2;
    QLabel *Label1;
    QCheckBox *CBNoVolverAMostrar;
    QPushButton *BClose;

private:
    void BCloseClick();

    Configuracion &config_;
};
