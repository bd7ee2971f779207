// The settings store: "tarnwick.ini", read once at start, kept in memory, written whole
// at shut-down.
//
// All reads and writes during a run go to the in-memory copy. Keys given without a
// section belong to "Misc". Booleans are written "TRUE"/"FALSE" and read from TRUE, YES,
// Y, FALSE, NO, N in any letter case; integers in decimal; a value that does not read
// as its type gives the caller's default. The file is written with CR LF line ends,
// creating its directory when missing, and never when the file is marked read-only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Configuracion {
public:
    Configuracion();
    ~Configuracion();
    Configuracion(const Configuracion &) = delete;
    Configuracion &operator=(const Configuracion &) = delete;

    // Loads `path`; a missing or unreadable file gives an empty store.
    void cargar(const QString &path);
    // Writes the whole store to the file it was loaded from, replacing it only when
    // complete. Returns false, writing nothing, when the file is marked read-only or no
    // file was loaded; a failed write throws AppError naming the file and the reason,
    // and the old file stays as it was.
    bool guardar() const;
    QString ruta() const { return ruta_; }

    bool existe(const QString &seccion, const QString &clave) const;
    QString leerTexto(const QString &seccion, const QString &clave, const QString &def = QString()) const;
    bool leerBool(const QString &seccion, const QString &clave, bool def) const;
    qint64 leerEntero(const QString &seccion, const QString &clave, qint64 def) const;

    void escribirTexto(const QString &seccion, const QString &clave, const QString &valor);
    void escribirBool(const QString &seccion, const QString &clave, bool valor);
    void escribirEntero(const QString &seccion, const QString &clave, qint64 valor);

    void borrarSeccion(const QString &seccion);
    QStringList claves(const QString &seccion) const;

    static QString seccionPorDefecto() { return QStringLiteral("Misc"); }

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString ruta_;
};
