// A tiny HTTP server for tests, listening on 127.0.0.1 on a free port, served by the
// event loop of whoever is waiting for it (the download under test runs one).
//
// Each path answers with the status and body set for it (404 otherwise); a path set to
// stay silent accepts the connection and never answers. Every request line's path is
// recorded, and so is `alPedir`, called when a request arrives (to look at the program's
// state while it waits).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class ServidorHttp {
public:
    ServidorHttp() {
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, &servidor_, [this] {
            while (QTcpSocket *s = servidor_.nextPendingConnection()) {
                s->setParent(&servidor_);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { leer(s); });
            }
        });
    }

    // The base address, ending in "/".
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(servidor_.serverPort()); }
    bool escuchando() const { return servidor_.isListening(); }

    void responder(const QString &ruta, int estado, const QByteArray &cuerpo) { rutas_[ruta] = {estado, cuerpo, false}; }
    void callar(const QString &ruta) { rutas_[ruta] = {0, {}, true}; }

    QStringList pedidos() const { return pedidos_; }
    std::function<void()> alPedir;

    // An address where nothing listens: a port that was free a moment ago.
    static QString sinServidor() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const quint16 puerto = s.serverPort();
        s.close();
        return QStringLiteral("http://127.0.0.1:%1/").arg(puerto);
    }

private:
    struct Ruta {
        int estado;
        QByteArray cuerpo;
        bool silencio;
    };

    void leer(QTcpSocket *s) {
        QByteArray &buf = buffers_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> linea = buf.left(buf.indexOf("\r\n")).split(' ');
        const QString ruta = linea.size() > 1 ? QString::fromLatin1(linea.at(1)) : QString();
        buffers_.remove(s);
        pedidos_ << ruta;
        if (alPedir)
            alPedir();
        const Ruta r = rutas_.value(ruta, Ruta{404, QByteArray("not found"), false});
        if (r.silencio)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.estado) + " X\r\nContent-Type: text/plain\r\n" +
                         "Content-Length: " + QByteArray::number(r.cuerpo.size()) + "\r\nConnection: close\r\n\r\n" +
                         r.cuerpo;
        s->write(out);
        s->disconnectFromHost();
    }

    QTcpServer servidor_;
    QMap<QString, Ruta> rutas_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QStringList pedidos_;
};
