// Program entry: the application object, its title, the main window, the event loop.
#include "app/UFPrincipal.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QIcon>

int main(int argc, char *argv[]) {
    TarnwickApp app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarnwick/tarnwick.svg")));

    QtPrompts realPrompts;
    establecerPrompts(&realPrompts);

    TFPrincipal w(QCoreApplication::arguments().mid(1));
    w.show();
    return app.exec();
}
