// Small helpers shared by the tests: a temporary directory per test, fixture databases
// built with plain SQL, and reading a database back without going through our code.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>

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
