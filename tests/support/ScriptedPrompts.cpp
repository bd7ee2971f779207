/*
 * Each prompt method first appends an Entry to registro_ (kind, text, and the file options for
 * file dialogs), then the ones that need an answer dequeue it from that kind's queue. An empty
 * queue reports a non-fatal gtest failure and returns a refusing answer: false, Cancelar, an empty
 * string or Rejected. The log and the queues are independent, so limpiar clears the texts without
 * touching queued answers, and agotado looks only at the queues.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QPrinter>

ScriptedPrompts::~ScriptedPrompts() = default;

// Only the two plain notice kinds are kept, so questions, input boxes and dialogs that were shown
// do not appear here; a test expecting an empty list still passes when confirmations were asked.
QStringList ScriptedPrompts::mensajes() const {
    QStringList out;
    for (const Entry &e : registro_)
        if (e.kind == QLatin1String("mensaje") || e.kind == QLatin1String("informacion"))
            out << e.text;
    return out;
}

QStringList ScriptedPrompts::textos() const {
    QStringList out;
    for (const Entry &e : registro_) out << e.text;
    return out;
}

// Print answers count too: a queued Impresion that no print dialog consumed leaves this false.
bool ScriptedPrompts::agotado() const {
    return confirmaciones_.isEmpty() && okCancel_.isEmpty() && elecciones_.isEmpty() && acciones_.isEmpty() &&
           entradas_.isEmpty() &&
           archivosAbrir_.isEmpty() && archivosGuardar_.isEmpty() && dialogos_.isEmpty() && impresiones_.isEmpty();
}

void ScriptedPrompts::mensaje(const QString &text) { registro_.append({QStringLiteral("mensaje"), text, {}}); }

void ScriptedPrompts::informacion(const QString &text) {
    registro_.append({QStringLiteral("informacion"), text, {}});
}

bool ScriptedPrompts::confirmar(const QString &text) {
    registro_.append({QStringLiteral("confirmar"), text, {}});
    if (confirmaciones_.isEmpty()) {
        ADD_FAILURE() << "unexpected confirmation: " << text.toStdString();
        return false;
    }
    return confirmaciones_.dequeue();
}

bool ScriptedPrompts::okCancelar(const QString &text) {
    registro_.append({QStringLiteral("okCancelar"), text, {}});
    if (okCancel_.isEmpty()) {
        ADD_FAILURE() << "unexpected OK/Cancel question: " << text.toStdString();
        return false;
    }
    return okCancel_.dequeue();
}

Prompts::Eleccion ScriptedPrompts::elegir(const QString &text, const QString &primera, const QString &segunda) {
    // The question and both choices are joined with '|', e.g. "Save changes?|Save|Discard", so one
    // logged text identifies the whole prompt.
    registro_.append({QStringLiteral("elegir"), text + QLatin1Char('|') + primera + QLatin1Char('|') + segunda, {}});
    if (elecciones_.isEmpty()) {
        ADD_FAILURE() << "unexpected three-way question: " << text.toStdString();
        return Eleccion::Cancelar;
    }
    return elecciones_.dequeue();
}

bool ScriptedPrompts::mensajeConAccion(const QString &text, const QString &accion) {
    registro_.append({QStringLiteral("accion"), text + QLatin1Char('|') + accion, {}});
    if (acciones_.isEmpty()) {
        ADD_FAILURE() << "unexpected message with an action: " << text.toStdString();
        return false;
    }
    return acciones_.dequeue();
}

QString ScriptedPrompts::entrada(const QString &caption, const QString &prompt, const QString &def) {
    // The default is ignored: the answer is exactly the queued text, and an empty queue yields an
    // empty string.
    Q_UNUSED(def);
    registro_.append({QStringLiteral("entrada"), caption + QLatin1Char('|') + prompt, {}});
    if (entradas_.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << caption.toStdString();
        return QString();
    }
    return entradas_.dequeue();
}

// What a file dialog hands back: the chosen name, with the default extension added to a
// name typed without one.
static QString conExtension(const QString &path, const FileDialogOptions &opts) {
    // Cancelled (empty) paths and names that already have a suffix pass through; with defaultExt
    // "sql", "out" becomes "out.sql" while "out.txt" stays as it is.
    if (path.isEmpty() || opts.defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + opts.defaultExt;
}

QString ScriptedPrompts::abrirArchivo(const FileDialogOptions &opts) {
    registro_.append({QStringLiteral("abrir"), opts.title, opts});
    if (archivosAbrir_.isEmpty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return QString();
    }
    return conExtension(archivosAbrir_.dequeue(), opts);
}

QString ScriptedPrompts::guardarArchivo(const FileDialogOptions &opts) {
    registro_.append({QStringLiteral("guardar"), opts.title, opts});
    if (archivosGuardar_.isEmpty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return QString();
    }
    return conExtension(archivosGuardar_.dequeue(), opts);
}

int ScriptedPrompts::ejecutar(QDialog &dialog) {
    registro_.append({QStringLiteral("dialogo"), dialog.windowTitle(), {}});
    if (dialogos_.isEmpty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
        return QDialog::Rejected;
    }
    auto script = dialogos_.dequeue();
    // Starting from Rejected means a script that never calls accept() or reject() makes the call
    // report Rejected.
    dialog.setResult(QDialog::Rejected);
    script(dialog);
    return dialog.result();
}

bool ScriptedPrompts::imprimir(QPrinter *printer, PrintDialogOptions &opts) {
    registro_.append({QStringLiteral("imprimir"), QString(), {}});
    // Stored before the queue is checked, so the options stay visible to ultimaImpresion even when
    // the dialog was unexpected.
    ultimaImpresion_ = opts;
    if (impresiones_.isEmpty()) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    const Impresion r = impresiones_.dequeue();
    // A cancelled answer returns before the printer or the page range is touched.
    if (!r.aceptar)
        return false;
    if (!r.pdf.isEmpty()) {
        if (!printer) {
            ADD_FAILURE() << "print to file asked of a device without a printer";
            return false;
        }
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(r.pdf);
    }
    // The range goes back through opts; 0 and 0 stand for all pages.
    opts.fromPage = r.desde;
    opts.toPage = r.hasta;
    opts.copies = r.copias;
    return true;
}

void noHayControl(const char *objectName) {
    ADD_FAILURE() << "no control named " << objectName;
}

void pulsar(QObject &root, const char *objectName) {
    auto *b = root.findChild<QAbstractButton *>(QString::fromLatin1(objectName));
    if (!b) {
        ADD_FAILURE() << "no button named " << objectName;
        return;
    }
    b->click();
}
