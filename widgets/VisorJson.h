// The JSON view of the value window: the text laid out one member per line, coloured,
// folded by level, and editable where the cell is.
//
// A text that is not valid JSON is shown as it is with the fault's place and reason
// above it (and the caret there); one too large to be shown on one line of an editor is
// left to the Text view. The layout only moves white space (common/Json.h), so what is
// applied is what the user sees.
#pragma once

#include <QByteArray>
#include <QWidget>

class QComboBox;
class QLabel;
class QsciScintilla;

class VisorJson : public QWidget {
    Q_OBJECT
public:
    explicit VisorJson(QWidget *parent = nullptr);

    // Shows `texto` (UTF-8). `editable`: the user may change it.
    void setTexto(const QByteArray &texto, bool editable);
    // A notice in place of any text (a value still being read, a NULL).
    void setAviso(const QString &aviso);

    bool valido() const { return valido_; }
    // The line above the text: "Valid JSON, 3 levels deep" or the fault.
    QString estado() const;
    // The text in the editor, as UTF-8.
    QByteArray texto() const;
    bool modificado() const;
    void setModificado(bool m);
    QsciScintilla *editor() const { return editor_; }
    // Folds every container nested `nivel` levels or more below the outermost one;
    // 0 unfolds everything.
    void plegarDesde(int nivel);
    // Puts the caret at a byte of the text and shows it.
    void irAByte(qint64 byte);

signals:
    void modificacionCambiada(bool modificado);

private:
    QLabel *estado_;
    QLabel *rotuloNivel_;
    QComboBox *nivel_;
    QsciScintilla *editor_;
    bool valido_ = false;
};
