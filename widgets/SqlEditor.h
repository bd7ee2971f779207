// The SQL editor every window uses (the SQL panel, the SQL Statement dialog, the trigger
// and view dialogs): QScintilla with SQL highlighting, Courier New 13 px (the system's
// fixed font where that is missing), a line-number gutter, auto indent, tabs turned into
// spaces, no right-margin line, and the pop-up menu Undo / Cut / Copy / Paste / Select All.
//
// Tab indents, so Ctrl+Tab and Ctrl+Shift+Tab move the focus out (Qt's convention for
// editors). In a dialog (usarEnDialogo) Esc reaches the dialog unless the editor has a
// completion list or call tip of its own to close, and Ctrl+Return presses the dialog's
// accepting button: no key leaves a keyboard user stuck in the editor.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QMenu;

class SqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit SqlEditor(QWidget *parent = nullptr);

    // The editor's lines, without their line breaks; an empty editor has no lines, a
    // text ending in a line break has an empty last line.
    QStringList lineas() const;
    // The lines joined with CR LF, no line break after the last one: the text as the
    // trigger and view statements take it.
    QString textoCRLF() const { return lineas().join(QLatin1String("\r\n")); }
    // Replaces the text and forgets the undo history.
    void reemplazarTodo(const QString &text);
    void vaciarDeshacer();

    // The editor sits in a dialog whose accepting button is `aceptar`.
    void usarEnDialogo(QAbstractButton *aceptar);

    QMenu *menu() const { return menu_; }
    // The monospaced font used for the text (13 px) and the gutter (11 px), in points.
    static QFont fuenteSQL(int pixels);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QMenu *menu_;
    bool enDialogo_ = false;
    QPointer<QAbstractButton> aceptar_;
};
