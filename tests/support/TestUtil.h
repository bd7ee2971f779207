// Small helpers shared by the tests: a temporary directory per test, fixture databases
// built with plain SQL, and reading a database back without going through our code.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <ostream>

// Failure messages show a text as its characters, not as the bytes of its storage.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // A path inside the directory.
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Creates (or adds to) a database by running each statement with sqlite3_exec directly.
void crearBase(const QString &path, std::initializer_list<const char *> statements);
void crearBase(const QString &path, const QStringList &statements);

// Every row of a query, its values joined by "|" (NULL shows as "<null>").
QStringList filas(const QString &path, const QString &sql);

QByteArray leerArchivo(const QString &path);
// The text of the AppError `f` throws, or "<no error>".
QString errorDe(const std::function<void()> &f);
void escribirArchivo(const QString &path, const QByteArray &bytes);

// A small tmpfs mounted over a fresh temporary folder for one test, so the test can fill
// a disk. Mounting needs root (as CI runs); elsewhere `montado()` is false and `motivo()`
// says why, for the test's skip message. Unmounted when it goes.
class DiscoPequeno {
public:
    explicit DiscoPequeno(int kib = 256);
    ~DiscoPequeno();
    DiscoPequeno(const DiscoPequeno &) = delete;
    DiscoPequeno &operator=(const DiscoPequeno &) = delete;
    bool montado() const { return montado_; }
    const QString &motivo() const { return motivo_; }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.file(name); }
    // Fills every byte left with a filler file.
    void llenar();

private:
    TempDir dir_;
    bool montado_ = false;
    QString motivo_;
};

// A piece of a test that must run in a process of its own (one that gets killed, say).
// Registered under a name at start-up, it runs instead of the tests when the test program
// is started again by lanzarHijo with that name; its result is the process's exit code.
bool registrarHijo(const char *nombre, std::function<int()> pieza);
// Called by the test entry once the application object exists: runs the piece asked for
// and returns its exit code, or -1 when this process is no such child.
int ejecutarHijoPedido();
// Starts this test program again to run the piece `nombre`, with the extra environment
// variables `entorno` ("NAME=value"), and waits for it to end. Returns true when it was
// killed by a signal (crashed) rather than exiting.
bool lanzarHijo(const char *nombre, const QStringList &entorno);

// Damages a database file the way a disk fault would: page `pagina` (1-based, of
// `tamanoPagina` bytes) overwritten with 0xFF.
void danarPagina(const QString &path, int pagina, int tamanoPagina = 4096);
