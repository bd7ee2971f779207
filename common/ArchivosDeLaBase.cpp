// The database's own files as write destinations (see ArchivosDeLaBase.h).
#include "common/ArchivosDeLaBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace {

const char *const kSufijos[] = {"", "-wal", "-shm", "-journal"};

// `path` absolute, its folder with every link resolved; the name itself is kept, so a
// link is compared as the link.
QString normalizada(const QString &path) {
    const QFileInfo fi(path);
    const QString carpeta = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((carpeta.isEmpty() ? fi.absolutePath() : carpeta) + QLatin1Char('/') + fi.fileName());
}

// Every name a write to `path` passes through: the path, and each link of a chain to the
// file where it ends (or where a dangling link points).
QStringList recorrido(const QString &path) {
    QStringList out{normalizada(path)};
    QFileInfo fi(path);
    for (int salto = 0; salto < 40 && fi.isSymLink(); ++salto) {
        const QString destino = fi.symLinkTarget();
        if (destino.isEmpty())
            break;
        out << normalizada(destino);
        fi = QFileInfo(destino);
    }
    const QString canonica = QFileInfo(path).canonicalFilePath();
    if (!canonica.isEmpty())
        out << canonica;
    return out;
}

bool mismoArchivo(const QString &a, const QString &b) {
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString DestinoEnLaBase(const QString &destino, const QString &base) {
    if (destino.isEmpty() || base.isEmpty())
        return QString();
    const QStringList nombres = recorrido(destino);
    // SQLite puts the companion files beside the database as it was named and, in newer
    // versions, beside the file a link names: both are protected.
    QStringList bases = recorrido(base);
    bases.removeDuplicates();
    for (const char *sufijo : kSufijos) {
        const QString s = QString::fromLatin1(sufijo);
        bool choca = false;
        for (const QString &b : bases) {
            const QString protegido = b + s;
            choca = nombres.contains(normalizada(protegido)) || mismoArchivo(destino, protegido);
            if (choca)
                break;
        }
        if (!choca)
            continue;
        if (s.isEmpty())
            return QStringLiteral("The destination file is the open database: ") + destino;
        return QStringLiteral("The destination file is the open database's ") + s + QStringLiteral(" file: ") + destino;
    }
    return QString();
}
