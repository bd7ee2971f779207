// The SQL editor every window uses (the SQL panel, the SQL Statement dialog, the trigger
// and view dialogs): QScintilla with SQL highlighting, Courier New 13 px (the system's
// fixed font where that is missing), a line-number gutter, auto indent, tabs turned into
// spaces, no right-margin line, and the pop-up menu Undo / Cut / Copy / Paste / Select All.
//
// Tab indents, so Ctrl+Tab and Ctrl+Shift+Tab move the focus out (Qt's convention for
// editors). In a dialog (usarEnDialogo) Esc reaches the dialog unless the editor has a
// completion list or call tip of its own to close, and Ctrl+Return presses the dialog's
// accepting button: no key leaves a keyboard user stuck in the editor.
//
// With a schema cache (usarCompletado) it completes names from common/Completado: the
// list opens by itself where that says so (when automatic completion is on), always on
// Ctrl+Space, and follows what is typed while it shows; Enter or Tab takes an item, Esc
// only closes the list.
#pragma once

#include "common/Completado.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QStringList>

class QAbstractButton;
class EsquemaCache;
class QMenu;

class SqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit SqlEditor(QWidget *parent = nullptr);

    // The editor's lines, without their line breaks; an empty editor has no lines, a
    // text ending in a line break has an empty last line.
    QStringList lineas() const;
    // The text as the editor holds it, UTF-8, undecoded: its byte offsets are the
    // editor's positions.
    QByteArray utf8() const;
    // The lines joined with CR LF, no line break after the last one: the text as the
    // trigger and view statements take it.
    QString textoCRLF() const { return lineas().join(QLatin1String("\r\n")); }
    // Replaces the text and forgets the undo history.
    void reemplazarTodo(const QString &text);
    void vaciarDeshacer();

    // The editor sits in a dialog whose accepting button is `aceptar`.
    void usarEnDialogo(QAbstractButton *aceptar);
    // Completion from `esquema` (null: none); `automatico` false opens the list only on
    // Ctrl+Space ("Misc/AutoComplete").
    void usarCompletado(EsquemaCache *esquema, bool automatico, const OpcionesCompletado &opciones = {});
    void ponerCompletadoAutomatico(bool automatico) { automatico_ = automatico; }
    // Shows the completion list for the cursor now (Ctrl+Space): even where it would not
    // open by itself, never inside a literal or comment.
    void completar() { mostrarCompletado(true); }
    // The items the list shows, in order (empty when it is closed).
    QStringList itemsCompletado() const { return isListActive() ? items_ : QStringList(); }

    QMenu *menu() const { return menu_; }
    // The monospaced font used for the text (13 px) and the gutter (11 px), in points.
    static QFont fuenteSQL(int pixels);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Shows, refreshes or closes the list for the cursor; `pedido`: asked for by the user,
    // `seguir`: the list was showing a moment ago.
    void mostrarCompletado(bool pedido, bool seguir = false);
    void tomarCompletado(const QString &item);

    QMenu *menu_;
    bool enDialogo_ = false;
    QPointer<QAbstractButton> aceptar_;
    EsquemaCache *esquema_ = nullptr;
    bool automatico_ = true;
    OpcionesCompletado opcionesCompletado_;
    // The list showing: its items and the text (in bytes) an item replaces.
    QStringList items_;
    int inicioReemplazo_ = 0;
    bool refrescoPendiente_ = false;
};
