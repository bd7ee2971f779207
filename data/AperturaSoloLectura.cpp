// The read-only open (see AperturaSoloLectura.h).
#include "data/AperturaSoloLectura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#ifndef _WIN32
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

qint64 tamanoSiExiste(const QString &path) {
    const QFileInfo f(path);
    return f.exists() ? f.size() : -1;
}

// On POSIX, access() checks the user's permission. statvfs then catches a read-only mount whose
// permission bits would still allow writing. A failed statvfs is not taken to mean read-only.
bool carpetaEscribible(const QString &dir) {
#ifdef _WIN32
    return QFileInfo(dir).isWritable();
#else
    const QByteArray d = QFile::encodeName(dir);
    if (::access(d.constData(), W_OK) != 0)
        return false;
    struct statvfs v {};
    if (::statvfs(d.constData(), &v) == 0 && (v.f_flag & ST_RDONLY))
        return false;
    return true;
#endif
}

} // namespace

EstadoArchivoBase LeerEstadoArchivoBase(const QString &path) {
    EstadoArchivoBase e;
    QFile f(path);
    // A file that cannot be opened leaves modoWal false, so the rollback-journal branch decides
    // its open.
    if (f.open(QIODevice::ReadOnly)) {
        // Bytes 18 and 19 of the header: the file format's write and read versions,
        // 2 for write-ahead logging.
        const QByteArray cabecera = f.read(20);
        // Reading needs all 20 bytes plus the header text. A shorter or foreign file is never
        // treated as WAL.
        e.modoWal = cabecera.size() == 20 && cabecera.startsWith("SQLite format 3") && cabecera.at(18) == 2 &&
                    cabecera.at(19) == 2;
    }
    e.tamanoWal = tamanoSiExiste(path + QStringLiteral("-wal"));
    e.hayShm = QFileInfo::exists(path + QStringLiteral("-shm"));
    e.tamanoJournal = tamanoSiExiste(path + QStringLiteral("-journal"));
    e.carpetaEscribible = carpetaEscribible(QFileInfo(path).absolutePath());
    return e;
}

AperturaSoloLectura ElegirAperturaSoloLectura(const EstadoArchivoBase &e) {
    AperturaSoloLectura a;
    if (e.modoWal) {
        // tamanoWal of 0 counts as present, so an empty -wal beside a -shm still takes the
        // readonly_shm route rather than immutable.
        if (e.tamanoWal >= 0 && e.hayShm)
            a.shmSoloLectura = true;
        else if (e.tamanoWal > 0)
            a.rechazo = QStringLiteral("The database's -wal file holds changes that can only be read with a -shm file "
                                       "beside it, and a read-only open does not create one.");
        else
            a.inmutable = true;
    } else if (!e.carpetaEscribible && e.tamanoJournal <= 0) {
        // Here tamanoJournal is -1 (no -journal file) or 0 (an empty one). Either way no
        // unfinished transaction remains to protect.
        a.inmutable = true;
    }
    return a;
}

QString UriSoloLectura(const QString &path, const AperturaSoloLectura &a) {
    QString uri = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
                  QStringLiteral("?mode=ro");
    // Each flag is appended on its own. ElegirAperturaSoloLectura sets at most one of them.
    if (a.inmutable)
        uri += QStringLiteral("&immutable=1");
    if (a.shmSoloLectura)
        uri += QStringLiteral("&readonly_shm=1");
    return uri;
}
