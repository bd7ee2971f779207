// The header check and the program's directories (see UComun.h).
#include "common/UComun.h"

#include "data/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means no directory was set, so DirectorioAplicacion falls back to the executable's own
// folder on every call.
QString g_directorioAplicacion;

// Works on its own copy of the text: "/opt/app" becomes "/opt/app/", while "/opt/app/" comes back
// unchanged.
QString conBarra(QString dir) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

int EsBaseSQLite3(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(f.errorString());
    const QByteArray head = f.read(15);
    if (f.error() != QFileDevice::NoError)
        throw AppError(f.errorString());
    // A file shorter than 15 bytes returns fewer bytes and cannot match, so it drops to the byte
    // scan below.
    if (head == QByteArrayLiteral("SQLite format 3"))
        return 3;
    // Any byte above 32 marks a file with content that is not SQLite, giving 2. A file holding
    // only blanks and line breaks, or nothing, falls through to 0.
    for (char c : head)
        if (static_cast<unsigned char>(c) > 32)
            return 2;
    return 0;
}

QString DirectorioAplicacion() {
    if (g_directorioAplicacion.isEmpty())
        return conBarra(QCoreApplication::applicationDirPath());
    return g_directorioAplicacion;
}

void EstablecerDirectorioAplicacion(const QString &dir) {
    g_directorioAplicacion = dir.isEmpty() ? QString() : conBarra(dir);
}

QString CarpetaDatosInstalada() {
    const QDir bin(DirectorioAplicacion());
    // Both tests must pass before a copy counts as installed: the parent folder must be named
    // "bin", and the desktop entry must sit under "../share".
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share")));
    if (!QFileInfo(share + QStringLiteral("/applications/tarnwick.desktop")).isFile())
        return QString();
    return conBarra(share);
}

QString DirectorioConfiguracion() {
    const QString app = DirectorioAplicacion();
    QFileInfo info(app);
    if (info.isDir() && info.isWritable() && !ProgramaInstalado())
        return app;
    QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Used when Qt finds no configuration location for the user.
    if (user.isEmpty())
        user = QDir::homePath() + QStringLiteral("/.config");
    return conBarra(user + QStringLiteral("/tarnwick"));
}
