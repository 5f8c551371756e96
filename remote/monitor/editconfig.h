#pragma once
// Fetches the device's filter configuration over the logged-in connection, runs
// the filter setup program on a private copy and sends the result back:
//   GET -> "FILE <n>", n bytes, "GET OK\n" -> editor -> "SET <n>", n bytes -> "SET OK\n"
// The configuration is bytes end to end. The copy lives in a private temporary
// directory that is removed once the device accepted it, or kept (and its path
// logged) when edits could not be delivered.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

class QWidget;

namespace Remote {

class EditConfig : public QObject {
    Q_OBJECT
public:
    enum EC_STATE {
        EC_FAILED = -1,
        EC_IDLE = 0,
        EC_GET = 1,
        EC_RECEIVING = 2,
        EC_GET_OK = 3,
        EC_EDITING = 4,
        EC_SENDING = 5,
        EC_SET_OK = 6
    };

    static constexpr int TimeoutMs = 2000;
    static constexpr qint64 MaxConfigBytes = 16 * 1024 * 1024;
    static constexpr int TrailerBytes = 7;
    static constexpr int MaxLineBytes = 1024;
    static constexpr const char* FileName = "filter.conf";
    // The copy's directory in the temporary directory.
    static constexpr const char* CopyTemplate = "zrfilterconf-XXXXXX";

    EditConfig(QTcpSocket* socket, QObject* parent = nullptr, const char* name = nullptr);
    ~EditConfig() override;

    EC_STATE state() const { return m_state; }
    // An exchange uses the connection (states 1 to 6).
    bool running() const { return m_state > EC_IDLE; }
    // The copy of the running exchange, empty when none exists.
    QString copyPath() const;

public slots:
    void start();
    void sockReadyRead();
    // Ends any exchange at once without telling the device.
    void reset();

signals:
    void log(const QString& text);
    void done();
    void stateChanged();

protected:
    void setState(EC_STATE s);
    void setTimeout(int ms);
    void timerEvent(QTimerEvent* e) override;
    QString saveFile();
    void editFile(const QString& path);
    void sendFile(const QString& path);

private:
    void fail(const QString& text);
    // Removes the copy, or keeps it when the editor has already run on it.
    void dropCopy();
    bool readLine();
    void handleLine(const QByteArray& line);
    bool readBody();
    bool readTrailer();
    void editorFinished(int exitCode, QProcess::ExitStatus status);
    void editorError(QProcess::ProcessError error);
    void enableWindow();

    QPointer<QTcpSocket> m_socket;
    EC_STATE m_state = EC_IDLE;
    QByteArray m_text;
    QByteArray m_trailer;
    qint64 m_remaining = 0;
    int m_timerId = -1;
    bool m_timedOut = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_edited = false;
    QPointer<QProcess> m_editor;
    QPointer<QWidget> m_disabled;
};

} // namespace Remote

// The filter setup program: the "filterconf" path setting, else zrfilterconf next
// to the application. Only an absolute path to an executable file is taken;
// otherwise an error box and a null string.
__attribute__((visibility("default"))) QString win32FilterConfName();
