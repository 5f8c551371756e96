#pragma once
// The capture receiver: sends START and STOP, reads the device's reply lines and
// hands each announced data block on whole through pushData(). It is stepped by
// the socket's readyRead and by start()/stop(); no timer runs while it is idle.

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <vector>

namespace Remote {

class Process : public QObject {
    Q_OBJECT
public:
    enum STATE { ST_FAILED = -1, ST_STOPPED = 0, ST_START = 1, ST_READING = 2, ST_DATA = 3, ST_STOP = 4 };

    static constexpr int MaxLineBytes = 1024;
    static constexpr qint64 MaxBytesPerCall = 64 * 1024;
    static constexpr int DefaultStopTimeoutMs = 10000;

    Process(QTcpSocket* socket, QObject* parent = nullptr, const char* name = nullptr);
    ~Process() override;

    STATE state() const { return m_state; }
    bool running() const { return m_state > ST_STOPPED; }
    void setStopTimeout(int ms) { m_stopTimer.setInterval(ms); }

public slots:
    void start();
    void stop();
    // Back to state 0 at once without telling the device; a partial block is dropped.
    void reset();

signals:
    void log(const QString& text);
    // The block belongs to the receiver and is reused after the emission returns.
    void pushData(void* data, qint64 len);
    void stateChanged();

protected:
    void setState(STATE s);
    bool sendRequest(const char* word);
    // True when a complete line moved into m_lastLine.
    bool readLine();
    qint64 readData();
    void readRest();
    // One step of the state machine; false when it could make no progress.
    bool mainLoop();

private slots:
    void run();
    void onDisconnected();
    void onStopTimeout();

private:
    void schedule();
    void fail(const QString& text);
    void handleLine();
    void dropBlock();

    QPointer<QTcpSocket> m_socket;
    STATE m_state = ST_STOPPED;
    QByteArray m_lastLine;
    QByteArray m_lineBuffer;
    quint16 m_remaining = 0;
    bool m_stopFlag = false;
    bool m_stopSent = false;
    std::vector<char> m_block; // reused for every block
    qint64 m_blockLength = 0;
    qint64 m_writePos = 0;
    qint64 m_budget = 0; // socket bytes this slot call may still take
    bool m_scheduled = false;
    bool m_inRun = false;
    QTimer m_stopTimer;
};

} // namespace Remote
