// The Modify Pragma dialog: shows one pragma with its current value and lets the user
// pick a new value from a fixed list. "Update Value" shows the statement, runs it
// through the caller and has the caller read the database information again. Created
// for one use and destroyed afterwards.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class TFCambiarPragma : public QDialog {
    Q_OBJECT
public:
    explicit TFCambiarPragma(QWidget *owner = nullptr);

    // "textual": the new value is written as a string literal.
    QString TipoValor;
    // Runs a statement (the main window's EjecutarSentencia); errors reach the caller
    // of "Update Value", and the dialog then stays open.
    std::function<void(const QString &sql)> Ejecutar;
    // Reads the database information again after a change.
    std::function<void()> Refrescar;

    QLabel *Label1;
    QLabel *LabelSelectedPragma;
    QLabel *Label2;
    QLabel *LabelActualPragmaValue;
    QLabel *Label3;
    QListWidget *LBPragmasValues;
    QPushButton *Button2; // "Update Value"
    QPushButton *Button1; // "Cancel"

    void Button2Click();
    void Button1Click();
};
