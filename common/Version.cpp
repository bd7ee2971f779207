// The running version and the new-version check (see Version.h).
#include "common/Version.h"

#include "common/Configuracion.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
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

QString SitioWebProducto() { return QStringLiteral("https://www.tarnwick.org/"); }

QString CorreoSoporte() { return QStringLiteral("support@tarnwick.org"); }

bool DescargarArchivo(const QString &url, const QString &archivo, int limiteMs) {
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

        QByteArray cuerpo;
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
        if (estado < 200 || estado > 299 || cuerpo.size() > kMaximoBytes)
            return false;

        QDir().mkpath(QFileInfo(archivo).absolutePath());
        QSaveFile f(archivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(cuerpo) != cuerpo.size())
            return false;
        return f.commit();
    } catch (...) {
        return false;
    }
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
