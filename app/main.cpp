// Program entry: the application object (which names the program), the main window, the
// event loop.
#include "app/UFPrincipal.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

int main(int argc, char *argv[]) {
    TarnwickApp app(argc, argv);

    QtPrompts realPrompts;
    establecerPrompts(&realPrompts);

    TFPrincipal w(QCoreApplication::arguments().mid(1));
    w.show();
    return app.exec();
}
