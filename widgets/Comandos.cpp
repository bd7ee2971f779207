// Default error report, command guard and busy cursor (see Comandos.h).
#include "widgets/Comandos.h"

#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "widgets/Glifos.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>

#include <new>

void reportarError(const QString &text) { prompts().mensaje(text); }

QString textoError(const std::exception &e) {
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->texto();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("Out of memory");
    return QString::fromUtf8(e.what());
}

bool ejecutarComando(const std::function<void()> &command) {
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        reportarError(textoError(e));
    }
    return false;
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
    // The style the platform (or -style) chose, with a few icons made only when shown.
    if (QStyle *base = QStyleFactory::create(style()->name()))
        setStyle(EstiloConIconosAlPintar(base));
}

bool TarnwickApp::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        qCritical("An error escaped an event handler: %s", e.what());
        Q_ASSERT_X(false, "TarnwickApp::notify", "an exception escaped an event handler");
    }
    return false;
}

bool RechazadoSoloLectura(const SqliteConnection &conn) {
    if (!conn.readOnlyFile())
        return false;
    prompts().mensaje(SqliteConnection::MensajeSoloLectura());
    return true;
}

void HabilitarEscritura(const QList<QObject *> &controles, bool escribible) {
    // QWidget and QAction both carry the property.
    for (QObject *o : controles)
        o->setProperty("enabled", escribible);
}
