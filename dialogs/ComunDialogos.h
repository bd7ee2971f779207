// Small pieces the index, trigger and view dialogs share: naming a control for tests
// and assistive tools, and running the dialog's statement with SQLite's own message
// shown when it fails.
#pragma once

#include "common/Estructura.h"
#include "data/AppError.h"
#include "widgets/Prompts.h"

#include <QString>

class SqliteQuery;

// Gives `w` its objectName and the name assistive tools read out.
template <class T> T *NombrarControl(T *w, const char *objectName, const QString &nombreAccesible) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(nombreAccesible);
    return w;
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
