// Small pieces the dialogs share (the index, trigger, view, Modify Pragma and export
// dialogs among them): their window set-up and layout, naming a control (and its caption
// label) for tests and assistive tools, and running the dialog's statement with SQLite's
// own message shown when it fails.
#pragma once

#include "common/Estructura.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "widgets/Controles.h"
#include "widgets/Prompts.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QString>
#include <functional>

class SqliteQuery;

// A dialog's objectName and caption; a title bar with the system menu and close box only.
inline void PrepararDialogo(QDialog *d, const char *objectName, const QString &titulo) {
    d->setObjectName(QString::fromLatin1(objectName));
    d->setWindowTitle(titulo);
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
}

// Lays the dialog out: `contenido`, 8 pixels in from the edges, above the bottom `panel`.
inline void MontarDialogo(QDialog *d, QLayout *contenido, QWidget *panel) {
    contenido->setContentsMargins(8, 8, 8, 8);
    auto *v = new QVBoxLayout(d);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(contenido, 1);
    v->addWidget(panel);
}

// The control `w` with its caption label: the label (made here, in `label`) is the
// control's buddy, and its text is the name assistive tools read for both.
template <class T>
T *ConEtiqueta(QLabel *&label, const char *labelName, const QString &texto, T *w, const char *objectName) {
    label = NombrarControl(new QLabel(texto, w->parentWidget()), labelName, texto);
    label->setBuddy(NombrarControl(w, objectName, texto));
    return w;
}

// A caption label for a control that already has its name: `buddy` takes the focus on
// the label's Alt+letter.
inline QLabel *EtiquetaDe(QWidget *parent, const QString &texto, const char *nombre, QWidget *buddy) {
    auto *l = new QLabel(texto, parent);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setBuddy(buddy);
    return l;
}

// Runs `sql` through the helper query; on an error shows SQLite's message alone and
// returns false, so the dialog can stay open with its inputs.
inline bool EjecutarMostrandoError(SqliteQuery &consulta, const QString &sql) {
    try {
        EjecutarSentencia(consulta, sql);
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
        return false;
    }
    return true;
}

// Accept in the dialogs that create a named object: the typed name, trimmed, must not be
// empty (`faltaNombre` is said otherwise); a temporary object is announced with `aviso`
// first; then the statement `armar(nombre)` runs. True when it ran.
inline bool CrearObjetoConNombre(SqliteQuery &consulta, const QString &nombreEscrito, const QString &faltaNombre,
                                 bool temporal, const QString &aviso,
                                 const std::function<QString(const QString &)> &armar) {
    const QString nombre = Recortar(nombreEscrito);
    if (nombre.isEmpty()) {
        prompts().mensaje(faltaNombre);
        return false;
    }
    if (temporal)
        prompts().informacion(aviso);
    return EjecutarMostrandoError(consulta, armar(nombre));
}
