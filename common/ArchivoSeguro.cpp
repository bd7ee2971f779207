// Replacing a file whole or not at all (see ArchivoSeguro.h). POSIX calls are used
// directly because every step's result must be seen: a buffered writer that reports a
// failed flush only on close, or not at all, is what lets a full disk turn a good file
// into an empty one.
#include "common/ArchivoSeguro.h"

#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> sinNombrePermitido{true};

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

QByteArray sufijoAzar() { return QByteArray::number(QRandomGenerator::global()->generate(), 16); }

// One to eight lower-case hex digits and nothing else: what sufijoAzar() makes.
bool esSufijo(const char *p) {
    int n = 0;
    for (; p[n]; ++n)
        if (n >= 8 || !((p[n] >= '0' && p[n] <= '9') || (p[n] >= 'a' && p[n] <= 'f')))
            return false;
    return n > 0;
}

// Removes the temporary files that earlier writes to the same target left when their
// program was killed. Their writer holds a lock on them for as long as it lives, so a
// file whose lock can be taken belongs to nobody; one that cannot be opened or locked
// (another user's, a file system without locks) is left alone.
void barrerSobrantes(const QByteArray &base) {
    const QByteArray prefijo = nombreDe(base);
    DIR *d = ::opendir(carpetaDe(base).constData());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        const char *nombre = e->d_name;
        if (std::strncmp(nombre, prefijo.constData(), size_t(prefijo.size())) != 0 ||
            !esSufijo(nombre + prefijo.size()) || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN))
            continue;
        int fd = ::openat(dfd, nombre, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = ::openat(dfd, nombre, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat abierto {}, ahora {};
        // The name must still be the file that was locked when it goes.
        if (::fstat(fd, &abierto) == 0 && S_ISREG(abierto.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, nombre, &ahora, AT_SYMLINK_NOFOLLOW) == 0 && ahora.st_dev == abierto.st_dev &&
            ahora.st_ino == abierto.st_ino)
            ::unlinkat(dfd, nombre, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// Copies the whole content of `desde` into `hacia`; false with errno set on failure.
bool copiarContenido(int desde, int hacia) {
    static constexpr size_t kTrozo = 1 << 20;
    QByteArray buf(qsizetype(kTrozo), Qt::Uninitialized);
    for (off_t pos = 0;;) {
        const ssize_t leidos = ::pread(desde, buf.data(), kTrozo, pos);
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (leidos == 0)
            return true;
        for (ssize_t hecho = 0; hecho < leidos;) {
            const ssize_t n = ::write(hacia, buf.constData() + hecho, size_t(leidos - hecho));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            hecho += n;
        }
        pos += leidos;
    }
}

} // namespace

void ArchivoSeguro::permitirSinNombre(bool si) { sinNombrePermitido = si; }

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
    // systems, and while it has a name it is hidden from ordinary folder listings. Part
    // of the target's name only, so a name near the length limit still leaves room.
    base_ = carpetaDe(destino_) + "/." + nombreDe(destino_).left(64) + ".tmp-";
    barrerSobrantes(base_);
    // Naming an unnamed file later goes through /proc; without it the file could not be
    // kept.
    if (sinNombrePermitido && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(carpetaDe(destino_).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    // Not supported here (or refused for a reason the named file will report as well).
    if (fd_ < 0 && !crearConNombre(fd_))
        fallar(errno);
    if (existe) {
        // The replacement keeps the old file's owner and permissions where the file
        // system lets it; these are not content, so a refusal is not an error.
        if (::fchown(fd_, anterior.st_uid, anterior.st_gid) != 0) {
        }
        if (::fchmod(fd_, anterior.st_mode & 07777) != 0) {
        }
    }
}

bool ArchivoSeguro::crearConNombre(int &fd) {
    for (int intento = 0;; ++intento) {
        const QByteArray nombre = base_ + sufijoAzar();
        fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Taken at once: a file nobody locks is a dead writer's leftover to others.
            ::flock(fd, LOCK_EX | LOCK_NB);
            temporal_ = nombre;
            return true;
        }
        if (errno != EEXIST || intento >= 100)
            return false;
    }
}

void ArchivoSeguro::nombrar() {
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int intento = 0;; ++intento) {
        const QByteArray nombre = base_ + sufijoAzar();
        // The new name is locked already: the lock is the open file's, not the name's.
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, nombre.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporal_ = nombre;
            return;
        }
        if (errno != EEXIST || intento >= 100)
            break;
    }
    // A file system that keeps unnamed files but cannot name them: the content goes
    // into a named file instead.
    const int sinNombre = fd_;
    struct stat st {};
    const bool conAtributos = ::fstat(sinNombre, &st) == 0;
    fd_ = -1;
    if (!crearConNombre(fd_)) {
        const int e = errno;
        ::close(sinNombre);
        fallar(e);
    }
    const bool copiado = copiarContenido(sinNombre, fd_);
    const int e = errno;
    ::close(sinNombre);
    if (!copiado)
        fallar(e);
    if (conAtributos) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0) {
        }
    }
    if (::fsync(fd_) != 0)
        fallar(errno);
}

ArchivoSeguro::~ArchivoSeguro() { descartar(); }

void ArchivoSeguro::descartar() {
    // The name goes while the lock is still held, so no other writer removes it first.
    if (!temporal_.isEmpty()) {
        ::unlink(temporal_.constData());
        temporal_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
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
    if (temporal_.isEmpty())
        nombrar();
    // The close is checked (some file systems report a lost write only there), but the
    // lock must last until the rename: a second descriptor of the same open file keeps it.
    const int cerrojo = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const int fd = fd_;
    fd_ = cerrojo;
    if (::close(fd) != 0)
        fallar(errno);
    if (::rename(temporal_.constData(), destino_.constData()) != 0)
        fallar(errno);
    temporal_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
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
