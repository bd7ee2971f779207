// Replacing a file whole or not at all (see ArchivoSeguro.h). POSIX calls are used
// directly because every step's result must be seen: a buffered writer that reports a
// failed flush only on close, or not at all, is what lets a full disk turn a good file
// into an empty one.
#include "common/ArchivoSeguro.h"

#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString textoError(int errnum) { return qt_error_string(errnum); }

// The folder part of an encoded path ("." when it has none).
QByteArray carpetaDe(const QByteArray &path) {
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nombreDe(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// The file a write to `path` must finally replace: a symbolic link is followed (to the
// end of a chain, or to where a dangling link points) so the link itself survives.
QString resolverDestino(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return path;
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.symLinkTarget() : canonical;
}

} // namespace

QString MensajeEscritura(const QString &path, const QString &motivo) {
    return QStringLiteral("Cannot write \"") + path + QStringLiteral("\": ") + motivo;
}

ArchivoSeguro::ArchivoSeguro(const QString &path) : ruta_(path) {
    if (path.isEmpty())
        fallar(ENOENT);
    destino_ = QFile::encodeName(resolverDestino(path));

    struct stat anterior {};
    const bool existe = ::stat(destino_.constData(), &anterior) == 0;
    if (existe) {
        if (S_ISDIR(anterior.st_mode))
            fallar(EISDIR);
        // A device or a pipe is no file to replace: renaming over /dev/null, say, would
        // put an ordinary file in its place.
        if (!S_ISREG(anterior.st_mode))
            fallar(QStringLiteral("not a regular file"));
        // Renaming over a file works even when the file itself is write-protected; the
        // protection is the user's word that it must not change.
        if (::access(destino_.constData(), W_OK) != 0)
            fallar(errno);
    }

    // The temporary file sits beside the target: the rename then never crosses file
    // systems, and it is hidden from ordinary folder listings while it exists.
    // Part of the name only, so a target name near the length limit still leaves room.
    const QByteArray base = carpetaDe(destino_) + "/." + nombreDe(destino_).left(64) + ".tmp-";
    for (int intento = 0; fd_ < 0; ++intento) {
        const QByteArray nombre = base + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temporal_ = nombre;
        } else if (errno != EEXIST || intento >= 100) {
            fallar(errno);
        }
    }
    if (existe) {
        // The replacement keeps the old file's owner and permissions where the file
        // system lets it; these are not content, so a refusal is not an error.
        if (::fchown(fd_, anterior.st_uid, anterior.st_gid) != 0) {
        }
        if (::fchmod(fd_, anterior.st_mode & 07777) != 0) {
        }
    }
}

ArchivoSeguro::~ArchivoSeguro() { descartar(); }

void ArchivoSeguro::descartar() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporal_.isEmpty()) {
        ::unlink(temporal_.constData());
        temporal_.clear();
    }
}

void ArchivoSeguro::fallar(int errnum) { fallar(textoError(errnum == 0 ? EIO : errnum)); }

void ArchivoSeguro::fallar(const QString &motivo) {
    descartar();
    throw AppError(MensajeEscritura(ruta_, motivo));
}

void ArchivoSeguro::escribir(const char *data, qint64 size) {
    if (fd_ < 0)
        fallar(EBADF);
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fallar(errno);
        }
        if (n == 0) // no progress and no reason given: a full device in practice
            fallar(ENOSPC);
        data += n;
        size -= n;
    }
}

void ArchivoSeguro::confirmar() {
    if (fd_ < 0)
        fallar(EBADF);
    // Some file systems report a lack of room only when the data reaches the disk.
    if (::fsync(fd_) != 0)
        fallar(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fallar(errno);
    if (::rename(temporal_.constData(), destino_.constData()) != 0)
        fallar(errno);
    temporal_.clear();
    // The rename itself reaches the disk with the folder; the file is already complete
    // and in place, so a folder that cannot be synced is no failure of the write.
    const int dir = ::open(carpetaDe(destino_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void EscribirArchivoSeguro(const QString &path, const QByteArray &bytes) {
    ArchivoSeguro f(path);
    f.escribir(bytes);
    f.confirmar();
}
