// A Prompts implementation for tests: it records every text shown to the user, answers
// from queues the test fills beforehand, and hands each modal dialog of ours to a
// function the test queued, which works its controls (found by objectName) and then
// accepts, rejects or leaves it. An unexpected prompt, one with no queued answer, fails
// the test.
//
// Install it for the life of a test with `ScriptedPrompts p; PromptsScope scope(&p);`.
#pragma once

#include "widgets/Prompts.h"

#include <QDialog>
#include <QQueue>
#include <QStringList>
#include <functional>

class ScriptedPrompts : public Prompts {
public:
    struct Entry {
        QString kind; // "mensaje", "informacion", "confirmar", "okCancelar", "elegir", "accion", "entrada", "abrir", "guardar", "dialogo", "imprimir"
        QString text; // the message, the prompt, the dialog's window title
        FileDialogOptions file;
    };

    ScriptedPrompts() = default;
    ~ScriptedPrompts() override;

    // Answers, consumed in order per kind.
    void siConfirmar(bool yes) { confirmaciones_.enqueue(yes); }
    void siOkCancelar(bool ok) { okCancel_.enqueue(ok); }
    void siElegir(Eleccion e) { elecciones_.enqueue(e); }
    // true: the message's action button; false: OK.
    void siAccion(bool accion) { acciones_.enqueue(accion); }
    void siEntrada(const QString &text) { entradas_.enqueue(text); }
    void siAbrir(const QString &path) { archivosAbrir_.enqueue(path); }
    void siGuardar(const QString &path) { archivosGuardar_.enqueue(path); }
    void siDialogo(std::function<void(QDialog &)> script) { dialogos_.enqueue(std::move(script)); }
    // The print dialog's answer: cancelled, or confirmed with a page range (0, 0: all),
    // copies and, when given, "Print to File" into `pdf`.
    struct Impresion {
        bool aceptar = true;
        int desde = 0, hasta = 0;
        int copias = 1;
        QString pdf;
    };
    void siImprimir(const Impresion &respuesta) { impresiones_.enqueue(respuesta); }
    // The options the print dialog was last shown with.
    const PrintDialogOptions &ultimaImpresion() const { return ultimaImpresion_; }

    const QVector<Entry> &registro() const { return registro_; }
    // The texts of the message and information boxes, in order.
    QStringList mensajes() const;
    // Every text of every kind, in order.
    QStringList textos() const;
    void limpiar() { registro_.clear(); }
    // True when every queued answer was used.
    bool agotado() const;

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

private:
    QVector<Entry> registro_;
    QQueue<bool> confirmaciones_;
    QQueue<bool> okCancel_;
    QQueue<Eleccion> elecciones_;
    QQueue<bool> acciones_;
    QQueue<QString> entradas_;
    QQueue<QString> archivosAbrir_;
    QQueue<QString> archivosGuardar_;
    QQueue<std::function<void(QDialog &)>> dialogos_;
    QQueue<Impresion> impresiones_;
    PrintDialogOptions ultimaImpresion_;
};

// Installs prompts for a scope and puts the previous ones back.
class PromptsScope {
public:
    explicit PromptsScope(Prompts *p) : old_(establecerPrompts(p)) {}
    ~PromptsScope() { establecerPrompts(old_); }

private:
    Prompts *old_;
};

// Helpers for dialog scripts.
void noHayControl(const char *objectName);
// Clicks the button with this objectName (fails the test when it does not exist).
void pulsar(QObject &root, const char *objectName);
// Finds a child by objectName and type, failing the test when it does not exist.
template <class T> T *hijo(QObject &root, const char *objectName) {
    T *w = root.findChild<T *>(QString::fromLatin1(objectName));
    if (!w) noHayControl(objectName);
    return w;
}
