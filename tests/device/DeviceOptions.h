#pragma once
// Command line of the simulated device.

#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QStringList>

// One --http-fault T:NAME[=ARG][@N]; count -1 = every matching request.
struct HttpFault {
    QString target;
    QString name;
    QString arg;
    int count = -1;
};

struct DeviceOptions {
    QHostAddress listen{QHostAddress::LocalHost};
    quint16 port = 0;
    QString loginFile;
    QByteArray nonce; // fixed nonce text, empty = fresh per connection
    quint64 records = 100; // 0 = until STOP
    quint32 seed = 1;
    int links = 4;
    int minBody = 5;
    int maxBody = 288;
    int blockBytes = 8192;
    int rate = 0;
    bool startReplyOk = true;
    QString configFile;
    QString setOutFile;
    QString sentFile;
    QString rxLogFile;
    int maxSeconds = 120;
    QMultiMap<QString, QString> faults; // name -> argument
    int httpPort = -1; // -1 = no HTTP side
    QString procRoot;
    int nonceSeconds = 30;
    QList<HttpFault> httpFaults;

    bool has(const QString& fault) const { return faults.contains(fault); }
    bool has(const QString& fault, const QString& arg) const { return faults.contains(fault, arg); }
    QString arg(const QString& fault) const { return faults.value(fault); }
    // Block number of a fault "NAME=K", 0 when absent.
    int blockOf(const QString& fault) const;

    // Adds one --http-fault; empty on success, else the reason.
    QString parseHttpFault(const QString& text);
    // Empty on success, else the reason (exit status 2).
    QString parse(const QStringList& args);
};
