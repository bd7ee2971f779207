// The memory ceiling and status text of large results (see ResultadoGrande.h).
#include "common/ResultadoGrande.h"

#include "common/Configuracion.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

// Multiplies the page count by the page size from sysconf. Either one failing (sysconf gives -1)
// or being zero yields 0, which TechoMemoriaResultado reads as unknown memory.
qint64 MemoriaFisica() {
    const long paginas = ::sysconf(_SC_PHYS_PAGES);
    const long tamano = ::sysconf(_SC_PAGESIZE);
    if (paginas <= 0 || tamano <= 0)
        return 0;
    return qint64(paginas) * qint64(tamano);
}

size_t TechoMemoriaResultado(const Configuracion &config, qint64 memoriaFisica) {
    constexpr qint64 kMiB = qint64(1) << 20;
    const qint64 mb = config.leerEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoMemoria), 0);
    // A number past what the machine could address counts as unset, not as no ceiling.
    if (mb > 0 && mb <= (qint64(1) << 40))
        return size_t(mb * kMiB);
    // With no usable setting, the ceiling is 64 MiB, or a quarter of memory if that is smaller:
    // 128 MiB of RAM gives 32 MiB, 16 GiB gives 64 MiB.
    qint64 techo = 64 * kMiB;
    if (memoriaFisica > 0)
        techo = std::min(techo, memoriaFisica / 4);
    return size_t(techo);
}

QString CarpetaTemporal() {
#ifdef Q_OS_UNIX
    // TMPDIR is returned as set, even when that folder does not exist.
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty())
        return tmpdir;
#endif
    return QDir::tempPath();
}

qint64 EspacioLibre(const QString &carpeta) {
    const QStorageInfo info(carpeta);
    // An invalid QStorageInfo, such as one for a path that cannot be read, gives -1.
    return info.isValid() ? info.bytesAvailable() : -1;
}

size_t TechoDiscoResultado(const Configuracion &config, qint64 libres) {
    constexpr qint64 kMiB = qint64(1) << 20;
    const qint64 mb = config.leerEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoDisco), 0);
    if (mb > 0 && mb <= (qint64(1) << 40))
        return size_t(mb * kMiB);
    // The default is 8 GiB, capped at free space less 1 GiB and never below 0. For example, 3 GiB
    // free gives 2 GiB, and 512 MiB free gives 0 (no file). Unknown space (-1) keeps 8 GiB.
    qint64 techo = qint64(8) << 30;
    if (libres >= 0)
        techo = std::min(techo, std::max<qint64>(0, libres - (qint64(1) << 30)));
    return size_t(techo);
}

QString TextoEstadoResultado(int recNo, int total, SqliteQuery::FetchState estado) {
    QString s = QStringLiteral(" Records: ") + QString::number(recNo) + QLatin1Char('/') + QString::number(total);
    switch (estado) {
    case SqliteQuery::FetchState::Complete: break;
    // While rows are still being read, the ellipsis (U+2026) is appended with no space before it.
    case SqliteQuery::FetchState::Fetching: s += QChar(0x2026); break;
    case SqliteQuery::FetchState::Stopped:
        s += QStringLiteral(" (stopped: the rows read so far are shown; the rest was not read)");
        break;
    case SqliteQuery::FetchState::Capped:
        // Capped shows `total` as the number of rows kept.
        s += QStringLiteral(" (memory ceiling reached: first %1 rows shown; the result has more)").arg(total);
        break;
    }
    return s;
}
