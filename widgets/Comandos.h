// The application's default error report and the guard around every user command.
//
// A user command (a click, a menu item, a key) runs inside ejecutarComando(); an error it
// does not catch itself (an AppError, or any std::exception such as running out of
// memory) ends the command there and its text is shown in a message box, and the
// program goes on. Every handler Qt calls is guarded this way, so no exception ever
// travels through Qt's event loop.
#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

// Shows an error's text in a plain message box (the default error report).
void reportarError(const QString &text);

// The text the user reads for an error: an AppError's own text, "Out of memory" for a
// failed allocation, otherwise what the exception says.
QString textoError(const std::exception &e);

// Runs a user command; an exception ends it and reaches reportarError(). True when the
// command ran to its end.
bool ejecutarComando(const std::function<void()> &command);

// Wraps a command for connecting to a signal: connect(b, &QPushButton::clicked, comando([this]{ … })).
inline std::function<void()> comando(std::function<void()> f) {
    return [f = std::move(f)] { ejecutarComando(f); };
}

class QAction;
class QMenu;
class SqliteConnection;

// While the database is open read-only (or SQLite could open its file for reading only),
// a command that would change it is refused: "The database is open read-only." is shown
// and the result is true. Its buttons and menu items are disabled besides; this catches
// the ways in that bypass them (a double click, a key).
bool RechazadoSoloLectura(const SqliteConnection &conn);
// Enables the buttons and menu items of commands that change the database exactly when
// `escribible`.
void HabilitarEscritura(const QList<QObject *> &controles, bool escribible);

// Adds a menu item named `objectName` whose command runs guarded; returns it.
QAction *accionComando(QMenu *menu, const QString &text, const char *objectName, std::function<void()> command);

// The busy cursor for the life of a scope; restored also when an error leaves it.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

// The application object: it names the program. Its notify() is no error report: an
// exception that reaches it is a handler left unguarded, which is logged (and stops a
// debug build on the spot, so tests find it).
class TarnwickApp : public QApplication {
public:
    TarnwickApp(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
