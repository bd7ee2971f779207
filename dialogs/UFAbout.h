// The About box: the product logo and name, what it is for, where to find it and write
// to, its date and the running version. Fixed size; created for one use.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget *owner = nullptr);

    // Shows the box modally through prompts().
    int Ejecutar();

    QLabel *Image1;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label2;
    QLabel *Label1;
    QLabel *LabelVersion;
    QPushButton *Button1;

private:
    void FormCreate();
};
