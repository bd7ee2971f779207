// The SQL Statement dialog: one SQL text in the SQL editor, either for the user to
// review and edit before it runs (Accept / Cancel) or only to be looked at (a single
// Accept button at the right). Created for one use and destroyed afterwards.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;
class QWidget;
class SqlEditor;

class TFMemoSQL : public QDialog {
    Q_OBJECT
public:
    explicit TFMemoSQL(QWidget *owner = nullptr);

    // Set by the caller before Ejecutar(); replaced by the editor's text on Accept.
    QString SQL;
    // True after Accept; Cancel or the close box leave it false.
    bool Aceptado = false;

    // Prints the editor's lines; the main window hands in its report printer here.
    std::function<void(const QStringList &lineas)> Imprimir;
    // What Print does in a dialog given no Imprimir of its own: the main window sets it
    // once, so every SQL Statement dialog prints with the program's report printer.
    static std::function<void(const QStringList &lineas)> ImprimirPorOmision;

    // Puts SQL into the editor and shows the dialog modally through prompts().
    int Ejecutar();
    // Show-only use: Cancel hidden, Accept takes its place at the right.
    void SoloMostrar();

    // Shows a stored text in show-only use (nothing is read back).
    static void MostrarSQL(const QString &sql, const std::function<void(const QStringList &)> &imprimir = {});

    SqlEditor *MemoSQL;
    QPushButton *BitBtn1;
    QPushButton *BAccept;
    QPushButton *BCancel;

private:
    void BAcceptClick();
    void BCancelClick();
    void BitBtn1Click();
    void showEvent(QShowEvent *event) override;

    bool tamanoExteriorAjustado_ = false;
    bool textoCargado_ = false;
};
