// Default error report, command guard and busy cursor (see Comandos.h).
#include "widgets/Comandos.h"

#include "data/AppError.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

void reportarError(const QString &text) { prompts().mensaje(text); }

void ejecutarComando(const std::function<void()> &command) {
    try {
        command();
    } catch (const AppError &e) {
        reportarError(e.texto());
    } catch (const std::exception &e) {
        reportarError(QString::fromUtf8(e.what()));
    }
}

QAction *accionComando(QMenu *menu, const QString &text, const char *objectName, std::function<void()> command) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(a, &QAction::triggered, menu, comando(std::move(command)));
    return a;
}

CursorEspera::CursorEspera() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

TarnwickApp::TarnwickApp(int &argc, char **argv) : QApplication(argc, argv) {
    // The name only: Qt appends a display name, when one is set, to every window title,
    // and each window's title is its caption alone.
    setApplicationName(QStringLiteral("Tarnwick"));
}

bool TarnwickApp::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &e) {
        reportarError(e.texto());
    } catch (const std::exception &e) {
        reportarError(QString::fromUtf8(e.what()));
    }
    return false;
}
