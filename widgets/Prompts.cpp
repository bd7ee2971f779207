// QtPrompts: the program's message boxes and file dialogs over Qt's own.
#include "widgets/Prompts.h"

#include "widgets/Mnemonicos.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
QtPrompts g_defaultPrompts;
// Starts on the Qt implementation; establecerPrompts swaps it, and passing null restores it.
Prompts *g_prompts = &g_defaultPrompts;

QWidget *padre(QWidget *hint) {
    // An open modal dialog comes first, so a prompt raised from inside a dialog sits above it;
    // then the active window; only then the stored parent, which may be null.
    if (QWidget *w = QApplication::activeModalWidget()) return w;
    if (QWidget *w = QApplication::activeWindow()) return w;
    return hint;
}

QString titulo() {
    QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Tarnwick") : t;
}
} // namespace

Prompts &prompts() { return *g_prompts; }

Prompts *establecerPrompts(Prompts *p) {
    Prompts *old = g_prompts;
    // Returns the previous implementation so a caller can put it back.
    g_prompts = p ? p : &g_defaultPrompts;
    return old;
}

QString QtPrompts::textoVisible(const QString &text) {
    QString s = text;
    // CRLF is replaced before a lone CR: "a\r\nb" becomes "a\nb", where the other order would give
    // two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void QtPrompts::mensaje(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, titulo(), textoVisible(text), QMessageBox::Ok, padre(parent_));
    // Plain text, so the message is shown as written and not read as rich text markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtPrompts::informacion(const QString &text) {
    QMessageBox box(QMessageBox::Information, titulo(), textoVisible(text), QMessageBox::Ok, padre(parent_));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPrompts::confirmar(const QString &text) {
    QMessageBox box(QMessageBox::Question, titulo(), textoVisible(text),
                    QMessageBox::Yes | QMessageBox::Cancel, padre(parent_));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::okCancelar(const QString &text) {
    QMessageBox box(QMessageBox::Question, titulo(), textoVisible(text),
                    QMessageBox::Ok | QMessageBox::Cancel, padre(parent_));
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Ok;
}

Prompts::Eleccion QtPrompts::elegir(const QString &text, const QString &primera, const QString &segunda) {
    QMessageBox box(QMessageBox::Question, titulo(), textoVisible(text), QMessageBox::NoButton, padre(parent_));
    box.setTextFormat(Qt::PlainText);
    QPushButton *b1 = box.addButton(primera, QMessageBox::AcceptRole);
    QPushButton *b2 = box.addButton(segunda, QMessageBox::DestructiveRole);
    // Cancel is both the default and the Escape button, and anything other than the two given
    // buttons returns Cancelar.
    QPushButton *cancelar = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancelar);
    box.setEscapeButton(cancelar);
    box.exec();
    if (box.clickedButton() == b1) return Eleccion::Primera;
    if (box.clickedButton() == b2) return Eleccion::Segunda;
    return Eleccion::Cancelar;
}

bool QtPrompts::mensajeConAccion(const QString &text, const QString &accion) {
    QMessageBox box(QMessageBox::Warning, titulo(), textoVisible(text), QMessageBox::Ok, padre(parent_));
    box.setTextFormat(Qt::PlainText);
    // True only when the action button is clicked; Ok is the default and the Escape button.
    QPushButton *b = box.addButton(accion, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == b;
}

QString QtPrompts::entrada(const QString &caption, const QString &prompt, const QString &def) {
    bool ok = false;
    QString s = QInputDialog::getText(padre(parent_), caption, prompt, QLineEdit::Normal, def, &ok);
    // A cancelled input returns a null string.
    return ok ? s : QString();
}

QString QtPrompts::filtroQt(const QString &filter) {
    if (filter.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts pair up as description and pattern list, and an unpaired last part is ignored:
    // "Text|*.txt;*.*" gives "Text (*.txt *.TXT *)", since each pattern is added as given, lower
    // and upper case without repeats, and *.* becomes *.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString pat = p.trimmed();
            if (pat == QLatin1String("*.*")) pat = QStringLiteral("*");
            for (const QString &v : {pat, pat.toLower(), pat.toUpper()})
                if (!patterns.contains(v)) patterns.append(v);
        }
        out.append(parts.at(i) + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return out.join(QLatin1String(";;"));
}

void QtPrompts::prepararDialogoArchivo(QFileDialog &dlg, const FileDialogOptions &opts, bool save) {
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The descriptions already name their patterns; the both-case pattern lists Qt
    // filters by stay out of sight.
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    const QString filter = filtroQt(opts.filter);
    if (!filter.isEmpty())
        dlg.setNameFilter(filter);
    if (!opts.defaultExt.isEmpty())
        dlg.setDefaultSuffix(opts.defaultExt);
    // Qt asks before overwriting by default; that is turned off only for a save whose options say
    // not to.
    if (save && !opts.overwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
}

static QString ejecutarDialogoArchivo(QWidget *parent, const FileDialogOptions &opts, bool save) {
    QFileDialog dlg(parent, opts.title, opts.fileName);
    QtPrompts::prepararDialogoArchivo(dlg, opts, save);
    // Rejection, or acceptance with no file selected, gives an empty string; otherwise the first
    // selected file.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString QtPrompts::abrirArchivo(const FileDialogOptions &opts) {
    return ejecutarDialogoArchivo(padre(parent_), opts, false);
}

QString QtPrompts::guardarArchivo(const FileDialogOptions &opts) {
    return ejecutarDialogoArchivo(padre(parent_), opts, true);
}

int QtPrompts::ejecutar(QDialog &dialog) {
    // Mnemonics are assigned just before the dialog runs, so every dialog shown through here gets
    // them.
    AsignarMnemonicos(&dialog);
    return dialog.exec();
}

bool QtPrompts::imprimir(QPrinter *printer, PrintDialogOptions &opts) {
    if (!printer)
        return false;
    printer->setCopyCount(opts.copies);
    printer->setPrintRange(QPrinter::AllPages);
    printer->setFromTo(opts.minPage, opts.minPage);
    QPrintDialog dlg(printer, padre(parent_));
    // The page-range choice is offered, bounded by minPage and maxPage.
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(opts.minPage, opts.maxPage);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // A chosen page range is copied back into opts; any other choice sets both ends to 0. The copy
    // count the user set is read back as well.
    if (printer->printRange() == QPrinter::PageRange) {
        opts.fromPage = printer->fromPage();
        opts.toPage = printer->toPage();
    } else {
        opts.fromPage = opts.toPage = 0;
    }
    opts.copies = printer->copyCount();
    return true;
}
