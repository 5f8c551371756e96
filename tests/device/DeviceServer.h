#pragma once
// The simulated device: one client at a time on loopback TCP, the login,
// the capture stream and the filter-configuration exchange, with scripted faults.

#include "DeviceOptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class DeviceServer : public QObject {
    Q_OBJECT
public:
    explicit DeviceServer(const DeviceOptions& options, QObject* parent = nullptr);

    // Empty on success, else why the device cannot run.
    QString start();
    quint16 port() const { return m_server.serverPort(); }
    // Users and passwords of the login file, read by start().
    const QHash<QByteArray, QByteArray>& logins() const { return m_logins; }

private slots:
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();
    void pump();
    void trickleOne();

private:
    enum class Phase { Login, Commands, SetBody, Closed };

    void event(const QString& line);
    void send(const QByteArray& bytes);
    void sendLine(const QByteArray& text);
    void closeClient();
    void handleLine(const QByteArray& line);
    void handleLogin(const QByteArray& line);
    void handleCommand(const QByteArray& line);
    void startCapture();
    void finishStop();
    bool sendOneBlock();
    QByteArray makeRecord(quint64 index);
    bool macMatches(const QByteArray& user, const QByteArray& mac) const;
    QByteArray lower(const char* upper, const char* low) const;

    DeviceOptions m_opt;
    QHash<QByteArray, QByteArray> m_logins;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QFile m_sent;
    QFile m_rxLog;
    QTimer m_pumpTimer;
    QTimer m_trickleTimer;
    QByteArray m_trickleQueue;
    QByteArray m_in;
    QByteArray m_nonce;
    Phase m_phase = Phase::Closed;
    qint64 m_setRemaining = 0;
    qint64 m_setSize = 0;
    QByteArray m_setBody;

    // Capture state.
    bool m_capturing = false;
    bool m_stopRequested = false;
    int m_blocksAfterStop = 0;
    bool m_doneReported = false;
    quint64 m_next = 0;     // next record index
    quint64 m_total = 0;    // records completely sent
    int m_blockNo = 0;      // blocks begun, counted from 1
    std::unique_ptr<QRandomGenerator> m_rng;
    QByteArray m_pending;   // a generated record that did not fit the last block
    QElapsedTimer m_clock;
};
