// The one way windows talk to the user outside their own controls: message boxes,
// confirmations, input boxes, file dialogs and running a modal dialog of our own.
//
// Windows never create a QMessageBox or QFileDialog themselves; they call prompts().
// The program installs QtPrompts (real boxes); tests install a scripted implementation
// that records every text and answers from a queue, and drives our own dialogs through
// their controls before accepting or rejecting them.
#pragma once

#include <QString>

class QDialog;
class QFileDialog;
class QPrinter;
class QWidget;

struct FileDialogOptions {
    QString title;
    QString fileName;         // initial name, usually empty
    QString filter;           // "Description|pattern;pattern|Description|pattern" or empty
    QString defaultExt;       // without the dot, e.g. "db"; appended to a name without one
    bool overwritePrompt = true; // save dialogs only
};

// What the print dialog starts from and what the user chose in it.
struct PrintDialogOptions {
    int minPage = 1, maxPage = 1000; // the pages a range may name
    int fromPage = 0, toPage = 0;    // the chosen range; 0 and 0 mean every page
    int copies = 1;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // A plain message box with one OK button. "\r" in the text shows as a line break.
    virtual void mensaje(const QString &text) = 0;
    // An information box (OK only) for notices that are not errors.
    virtual void informacion(const QString &text) { mensaje(text); }
    // A confirmation: question icon, buttons Yes and Cancel; true only for Yes.
    virtual bool confirmar(const QString &text) = 0;
    // A question with OK and Cancel; true only for OK.
    virtual bool okCancelar(const QString &text) = 0;
    // A question with two ways to go on and Cancel (question icon), e.g. "Commit",
    // "Roll Back", "Cancel". Closing the box counts as Cancel.
    enum class Eleccion { Primera, Segunda, Cancelar };
    virtual Eleccion elegir(const QString &text, const QString &primera, const QString &segunda) = 0;
    // A warning with OK and one more button for what the user may do about it (e.g.
    // "Refresh"); true only when that button was pressed.
    virtual bool mensajeConAccion(const QString &text, const QString &accion) = 0;
    // An input box; cancelling gives the empty text.
    virtual QString entrada(const QString &caption, const QString &prompt, const QString &def) = 0;
    // File dialogs; the empty text when cancelled.
    virtual QString abrirArchivo(const FileDialogOptions &opts) = 0;
    virtual QString guardarArchivo(const FileDialogOptions &opts) = 0;
    // Shows one of our dialogs modally and returns its result (QDialog::Accepted or
    // Rejected). The dialog reports what happened through its own members.
    virtual int ejecutar(QDialog &dialog) = 0;
    // The system print dialog over `printer` (which takes the chosen printer, file,
    // paper and orientation); true when the user confirmed. A null printer means there
    // is nothing to choose from: the dialog is not shown.
    virtual bool imprimir(QPrinter *printer, PrintDialogOptions &opts) = 0;
};

// The prompts in use; never null once the program or a test has started.
Prompts &prompts();
// Installs `p` (not owned) and returns the one it replaces.
Prompts *establecerPrompts(Prompts *p);

// The real implementation over Qt's standard dialogs.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget *parentHint = nullptr) : parent_(parentHint) {}
    void setParent(QWidget *w) { parent_ = w; }

    void mensaje(const QString &text) override;
    void informacion(const QString &text) override;
    bool confirmar(const QString &text) override;
    bool okCancelar(const QString &text) override;
    Eleccion elegir(const QString &text, const QString &primera, const QString &segunda) override;
    bool mensajeConAccion(const QString &text, const QString &accion) override;
    QString entrada(const QString &caption, const QString &prompt, const QString &def) override;
    QString abrirArchivo(const FileDialogOptions &opts) override;
    QString guardarArchivo(const FileDialogOptions &opts) override;
    int ejecutar(QDialog &dialog) override;
    bool imprimir(QPrinter *printer, PrintDialogOptions &opts) override;

    // Converts "Desc|*.a;*.b|…" into Qt's "Desc (*.a *.b);;…". Patterns are offered in
    // both letter cases, because file names are case-sensitive here.
    static QString filtroQt(const QString &filter);
    // Sets up a file dialog from the options: mode, filter (shown by its description
    // only), default extension, overwrite question.
    static void prepararDialogoArchivo(QFileDialog &dlg, const FileDialogOptions &opts, bool save);
    // A "\r" or "\r\n" in a message becomes a line break on screen.
    static QString textoVisible(const QString &text);

private:
    QWidget *parent_;
};
