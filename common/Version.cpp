// The running version and the new-version check (see Version.h).
#include "common/Version.h"

#include "common/ArchivoSeguro.h"
#include "common/Configuracion.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

#ifndef TARNWICK_VERSION
#error "TARNWICK_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {
// lastversion.ini is a few bytes; a server sending more is not the one we want.
constexpr qint64 kMaximoBytes = 1024 * 1024;
} // namespace

QString VersionPrograma() { return QStringLiteral(TARNWICK_VERSION); }

namespace {

// The body of a complete 2xx answer to `url`, within `limiteMs`; false for anything else.
bool descargar(const QString &url, int limiteMs, QByteArray &cuerpo) {
    try {
        const QUrl u(url, QUrl::StrictMode);
        const QString esquema = u.scheme().toLower();
        if (!u.isValid() || u.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
            return false;

        QNetworkAccessManager red;
        QNetworkRequest pedido(u);
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        pedido.setMaximumRedirectsAllowed(5);
        pedido.setTransferTimeout(limiteMs);
        std::unique_ptr<QNetworkReply> respuesta(red.get(pedido));
        QNetworkReply *r = respuesta.get();

        bool demasiado = false;
        QEventLoop espera;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
            cuerpo += r->readAll();
            if (cuerpo.size() > kMaximoBytes) {
                demasiado = true;
                r->abort();
            }
        });
        QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        // The whole exchange, not only a silence, is bounded: a server that trickles a
        // byte at a time must not keep the window waiting either.
        QObject::connect(&limite, &QTimer::timeout, r, [r] { r->abort(); });
        limite.start(limiteMs);
        if (!r->isFinished())
            espera.exec(QEventLoop::ExcludeUserInputEvents);
        limite.stop();
        if (demasiado || r->error() != QNetworkReply::NoError)
            return false;
        cuerpo += r->readAll();
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return estado >= 200 && estado <= 299 && cuerpo.size() <= kMaximoBytes;
    } catch (...) {
        return false;
    }
}

} // namespace

bool DescargarArchivo(const QString &url, const QString &archivo, int limiteMs) {
    QByteArray cuerpo;
    if (!descargar(url, limiteMs, cuerpo))
        return false;
    // A download that arrived but cannot be kept is no answer from the site: it is
    // reported, and the older copy stays as it was.
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    EscribirArchivoSeguro(archivo, cuerpo);
    return true;
}

bool HayVersionNueva(const QString &version, const QString &sitioWeb, const QString &carpeta, int limiteMs) {
    QString base = sitioWeb;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString local = QDir(carpeta).filePath(QStringLiteral("lastversion.ini"));
    if (!DescargarArchivo(base + QStringLiteral("lastversion.ini"), local, limiteMs))
        return false;
    Configuracion publicada;
    publicada.cargar(local);
    const QString v = publicada.leerTexto(QStringLiteral("App"), QStringLiteral("Version"));
    return !v.isEmpty() && v != version;
}
