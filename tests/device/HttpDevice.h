#pragma once
// The device's HTTP side: proc.cgi serves and replaces the files of a folder,
// fpgacfg.cgi switches the FPGA type in its info file. Writes and switches are
// signed (docs/device-http.md). Replies can be delayed, withheld or cut by faults.

#include "DeviceOptions.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>

class QTcpSocket;

class HttpDevice : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpDevice(const DeviceOptions& options, const QHash<QByteArray, QByteArray>& logins,
               QObject* parent = nullptr);

    // Empty on success, else why the HTTP side cannot run.
    QString start();
    quint16 port() const { return m_port; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    struct Nonce {
        QByteArray text;
        qint64 expiresMs;
    };

    Answer answer(const QHttpServerRequest& request) const;
    Answer route(const QHttpServerRequest& request);
    Answer hello();
    Answer readFile(const QString& path) const;
    Answer writeFile(const QHttpServerRequest& request, const QString& path);
    Answer switchMode(const QHttpServerRequest& request);
    // Empty when the header signs operation over body with a fresh nonce, else the 401 text.
    QByteArray checkSignature(const QHttpServerRequest& request, const QByteArray& operation,
                              const QByteArray& body);
    QString kindOf(const QHttpServerRequest& request) const;
    const HttpFault* takeFault(const QString& kind);
    void send(QTcpSocket* socket, const Answer& a, const QString& line);
    void event(const QString& line);

    DeviceOptions m_opt;
    QHash<QByteArray, QByteArray> m_logins;
    QList<HttpFault> m_faults;
    QList<Nonce> m_nonces;
    QList<QPointer<QTcpSocket>> m_silent;
    quint16 m_port = 0;
};
