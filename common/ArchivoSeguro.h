// The one way the program writes a file: the old file is replaced whole or not at all.
//
// Every file Tarnwick writes (SQL files, result exports, SQL scripts, printed PDFs,
// vhistory.sql, tarnwick.ini) goes through here. The new content is written to a
// temporary file in the target's own folder; every write is checked, the data is flushed
// to the disk (fsync), and only then is the temporary file renamed over the target. A
// full disk, a missing folder or a refused permission therefore never leaves a truncated
// or empty file: the old file stays byte for byte, the temporary file is removed, and an
// AppError names the file and gives the system's reason, for example
//     Cannot write "/home/ana/rows.xml": No space left on device
//
// A program killed while it writes leaves nothing behind either. Where the file system
// allows it the temporary file has no name at all until the content is complete
// (O_TMPFILE, named with linkat just before the rename), so the kernel frees it with the
// process. Elsewhere it is a hidden ".<name>.tmp-<hex>" beside the target, locked
// (flock) for as long as its writer lives; the next write to the same target removes
// such files whose writer is gone.
//
// An existing target keeps its permission bits; a target that is a symbolic link is
// written where the link points, so the link stays a link; a target the user may not
// write, or one that is not a regular file (a device, a pipe), is refused like any other
// error.
//
// Usage, for content written in pieces:
//     ArchivoSeguro f(path);      // throws when the temporary file cannot be made
//     f.escribir(bytes);          // as often as needed; throws on the first failure
//     f.confirmar();              // fsync + rename; throws, and then nothing changed
// Leaving the scope without confirmar() (an exception, an early return) discards
// everything written: the target is untouched.
//
// For content already in memory: EscribirArchivoSeguro(path, bytes).
#pragma once

#include <QByteArray>
#include <QString>

class ArchivoSeguro {
public:
    explicit ArchivoSeguro(const QString &path);
    ~ArchivoSeguro();
    ArchivoSeguro(const ArchivoSeguro &) = delete;
    ArchivoSeguro &operator=(const ArchivoSeguro &) = delete;

    void escribir(const char *data, qint64 size);
    void escribir(const QByteArray &bytes) { escribir(bytes.constData(), bytes.size()); }
    // Makes the written content the file. After it (or after any error) the object
    // accepts no more writes.
    void confirmar();
    // Drops what was written; the target stays as it was. Done by the destructor too.
    void descartar();

    // The file as the user named it.
    const QString &ruta() const { return ruta_; }

    // Tests only: false makes every write use a named temporary file, as on a file
    // system without O_TMPFILE.
    static void permitirSinNombre(bool si);

private:
    [[noreturn]] void fallar(int errnum);
    [[noreturn]] void fallar(const QString &motivo);
    // Creates the named temporary file (locked) and sets fd and temporal_; false with
    // errno set when it cannot.
    bool crearConNombre(int &fd);
    // Gives the unnamed temporary file its temporary name.
    void nombrar();

    QString ruta_;       // as given: what messages name
    QByteArray destino_; // where the content finally goes (a link's target)
    QByteArray base_;    // the temporary names' common start, in the target's folder
    QByteArray temporal_; // the temporary file's name, once it has one
    int fd_ = -1;
};

// Writes `bytes` as the whole content of `path` through ArchivoSeguro.
void EscribirArchivoSeguro(const QString &path, const QByteArray &bytes);

// The message of a failed write: Cannot write "<path>": <reason>.
QString MensajeEscritura(const QString &path, const QString &motivo);
