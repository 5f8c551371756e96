#pragma once
// Starts zrdevsim on an ephemeral loopback port for one test and stops it again.
// Files the device reads or writes live in the fixture's QTemporaryDir.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class DeviceFixture {
public:
    static constexpr int StartTimeoutMs = 5000;

    DeviceFixture() { writeFile(QStringLiteral("logins"), "op secret\nroot hunter2\n"); }
    ~DeviceFixture() { stop(); }
    DeviceFixture(const DeviceFixture&) = delete;
    DeviceFixture& operator=(const DeviceFixture&) = delete;

    static QString program() { return QStringLiteral(ZRDEVSIM_PATH); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path(name);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts the device; --port 0 and --login-file are added unless args give them.
    bool start(QStringList args)
    {
        if (!args.contains(QStringLiteral("--port")))
            args << QStringLiteral("--port") << QStringLiteral("0");
        if (!args.contains(QStringLiteral("--login-file")))
            args << QStringLiteral("--login-file") << path(QStringLiteral("logins"));
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(program(), args);
        if (!m_proc.waitForStarted(StartTimeoutMs))
            return false;
        if (!waitForEvent(QStringLiteral("LISTENING "), StartTimeoutMs))
            return false;
        m_port = static_cast<quint16>(m_lines.first().mid(10).toUInt());
        m_lines.removeFirst();
        return m_port != 0;
    }

    quint16 port() const { return m_port; }

    // Starts the device with its HTTP side on an ephemeral port, over a copy of the
    // default device folder (procroot/) in the temporary folder.
    bool startHttp(const QStringList& faults = {}, QStringList args = {})
    {
        if (!copyDefaultDevice())
            return false;
        args << QStringLiteral("--http-port") << QStringLiteral("0") << QStringLiteral("--proc-root")
             << procRoot();
        for (const QString& f : faults)
            args << QStringLiteral("--http-fault") << f;
        if (!start(args) || !waitForEvent(QStringLiteral("HTTP LISTENING "), StartTimeoutMs))
            return false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(QStringLiteral("HTTP LISTENING "))) {
                m_httpPort = static_cast<quint16>(m_lines.takeAt(i).mid(15).toUInt());
                break;
            }
        }
        return m_httpPort != 0;
    }
    quint16 httpPort() const { return m_httpPort; }
    QString procRoot() const { return path(QStringLiteral("procroot")); }
    // The device's proc.cgi address.
    QString procUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/cgi-bin/proc.cgi").arg(m_httpPort);
    }
    QByteArray readDeviceFile(const QString& rel) const { return readFile(QStringLiteral("procroot/") + rel); }
    // The default device's file, as the source tree holds it.
    static QByteArray defaultDeviceFile(const QString& rel)
    {
        QFile f(QStringLiteral(ZRDEVSIM_PROCROOT "/") + rel);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Event lines seen so far (after LISTENING).
    QStringList events()
    {
        collect();
        return m_lines;
    }

    // Serves the event loop until an event line starting with prefix shows up.
    bool waitForEvent(const QString& prefix, int ms = StartTimeoutMs)
    {
        QDeadlineTimer deadline(ms);
        while (true) {
            collect();
            for (const QString& l : std::as_const(m_lines)) {
                if (l.startsWith(prefix))
                    return true;
            }
            if (deadline.hasExpired() || m_proc.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_proc.waitForReadyRead(5);
        }
    }

    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(2000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }

    QProcess& process() { return m_proc; }

private:
    bool copyDefaultDevice() const
    {
        const QDir dir(m_dir.path());
        for (const char* rel : {"pcm/config", "pcm/txconfig", "pcm/liconfig", "hdlc/config", "info"}) {
            const QString to = dir.filePath(QStringLiteral("procroot/") + QLatin1String(rel));
            dir.mkpath(QFileInfo(to).path());
            QFile::remove(to);
            if (!QFile::copy(QStringLiteral(ZRDEVSIM_PROCROOT "/") + QLatin1String(rel), to))
                return false;
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        return true;
    }

    void collect()
    {
        m_partial += m_proc.readAllStandardOutput();
        qsizetype lf;
        while ((lf = m_partial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromLatin1(m_partial.left(lf)));
            m_partial.remove(0, lf + 1);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_proc;
    QByteArray m_partial;
    QStringList m_lines;
    quint16 m_port = 0;
    quint16 m_httpPort = 0;
};
