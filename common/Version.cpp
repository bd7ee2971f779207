// The running version and the new-version check (see Version.h).
#include "common/Version.h"

#include "common/ArchivoSeguro.h"
#include "common/Configuracion.h"
#include "data/AppError.h"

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

// Whether `u` is an address the check may fetch: http or https, with a host.
bool esDireccionWeb(const QUrl &u) {
    const QString esquema = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

QString duracion(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// The body of a complete 2xx answer to `url`, within `limiteMs`; false for anything else,
// with the reason in `motivo`.
bool descargar(const QString &url, int limiteMs, QByteArray &cuerpo, QString &motivo) {
    try {
        const QUrl u(url, QUrl::StrictMode);
        if (!esDireccionWeb(u)) {
            motivo = QStringLiteral("\"%1\" is not an http or https address").arg(url);
            return false;
        }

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
        if (!demasiado)
            cuerpo += r->readAll();
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString host = r->url().host();
        if (demasiado || cuerpo.size() > kMaximoBytes) {
            motivo = QStringLiteral("the answer is larger than 1 MiB");
        } else if (estado > 0 && (estado < 200 || estado > 299)) {
            motivo = QStringLiteral("the web site answered with HTTP status %1").arg(estado);
        } else if (r->error() == QNetworkReply::NoError) {
            if (estado >= 200)
                return true;
            motivo = QStringLiteral("the web site gave no HTTP answer");
        } else {
            switch (r->error()) {
            case QNetworkReply::OperationCanceledError:
            case QNetworkReply::TimeoutError:
                motivo = QStringLiteral("no answer came within %1").arg(duracion(limiteMs));
                break;
            case QNetworkReply::HostNotFoundError:
                motivo = QStringLiteral("the host \"%1\" was not found").arg(host);
                break;
            case QNetworkReply::ConnectionRefusedError:
                motivo = QStringLiteral("the host \"%1\" refused the connection").arg(host);
                break;
            default:
                // Anything else below the HTTP level (a closed connection, TLS, a proxy, no
                // network) means the site was not reached; Qt's text says how.
                motivo = r->error() < QNetworkReply::ContentAccessDenied
                             ? QStringLiteral("the host \"%1\" could not be reached: %2").arg(host, r->errorString())
                             : r->errorString();
            }
        }
        return false;
    } catch (const std::exception &e) {
        motivo = QString::fromLocal8Bit(e.what());
        return false;
    } catch (...) {
        motivo = QStringLiteral("the download failed");
        return false;
    }
}

} // namespace

bool DescargarArchivo(const QString &url, const QString &archivo, int limiteMs, QString *motivo) {
    QByteArray cuerpo;
    QString porQue;
    if (!descargar(url, limiteMs, cuerpo, porQue)) {
        if (motivo)
            *motivo = porQue;
        return false;
    }
    // A download that arrived but cannot be kept is no answer from the site: it is
    // reported, and the older copy stays as it was.
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    EscribirArchivoSeguro(archivo, cuerpo);
    return true;
}

bool HayVersionNueva(const QString &version, const QString &sitioWeb, const QString &carpeta, int limiteMs) {
    auto fallo = [](const QString &motivo) {
        return AppError(QStringLiteral("Could not check for a new version: ") + motivo + QLatin1Char('.'));
    };
    QString base = sitioWeb;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The address comes from tarnwick.ini: anything but a web address is refused before
    // any request is made (a file: address would read a local file as the answer).
    if (!esDireccionWeb(QUrl(base, QUrl::StrictMode)))
        throw fallo(QStringLiteral("the WebSite setting \"%1\" is not an http or https address").arg(sitioWeb));
    const QString local = QDir(carpeta).filePath(QStringLiteral("lastversion.ini"));
    QString motivo;
    if (!DescargarArchivo(base + QStringLiteral("lastversion.ini"), local, limiteMs, &motivo))
        throw fallo(motivo);
    Configuracion publicada;
    publicada.cargar(local);
    const QString v = publicada.leerTexto(QStringLiteral("App"), QStringLiteral("Version"));
    // An answer that names no version (a site's "page not found" sent with status 200,
    // say) tells nothing about the version either.
    if (v.isEmpty())
        throw fallo(QStringLiteral("the web site's lastversion.ini names no version ([App] Version)"));
    return v != version;
}
