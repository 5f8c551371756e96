/*
 * Runs tshark as a child process and hands back its output as bytes, rows of fields or text.
 * fields, verbose and glossary build an argument list and go through run, which returns nothing on
 * failure and leaves the reason in m_error. The overloads that take capture bytes write them to a
 * temporary file and then call the overload for a path. The program is looked up once, at
 * construction.
 */
#include "TsharkRunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

TsharkRunner::TsharkRunner()
    : m_program(program())
{
}

QString TsharkRunner::program()
{
    // Empty when PATH has no tshark, which run reports as an error.
    return QStandardPaths::findExecutable(QStringLiteral("tshark"));
}

QStringList TsharkRunner::pinnedOptions()
{
    // Set on the command line, so the decoding of these protocols doesn't hang on tshark's
    // defaults.
    return {QStringLiteral("-o"), QStringLiteral("mtp3.standard:ITU"),
            QStringLiteral("-o"), QStringLiteral("isup.variant:ITU Standard"),
            QStringLiteral("-o"), QStringLiteral("mtp2.capture_contains_frame_check_sequence:FALSE")};
}

QStringList TsharkRunner::readArgs(const QString& pcapPath) const
{
    // -n turns name resolution off, so addresses and ports stay numbers on every machine.
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), pcapPath};
    args += pinnedOptions();
    return args;
}

std::optional<QByteArray> TsharkRunner::run(const QStringList& arguments)
{
    // Cleared here so that an old reason doesn't outlast a run that succeeds.
    m_error.clear();
    if (m_program.isEmpty()) {
        m_error = QStringLiteral("tshark not found on PATH");
        return std::nullopt;
    }
    // An empty configuration directory keeps the user's preferences out.
    QTemporaryDir config;
    if (!config.isValid()) {
        m_error = QStringLiteral("Cannot create a temporary directory: ") + config.errorString();
        return std::nullopt;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WIRESHARK_CONFIG_DIR"), config.path());
    // The callers decode the output as UTF-8, so the locale is fixed to match.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(m_program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(m_timeoutMs)) {
        m_error = QStringLiteral("Cannot start tshark: ") + process.errorString();
        return std::nullopt;
    }
    // Gives the child end of file on its standard input, so it can't wait there for data.
    process.closeWriteChannel();
    // Read as it comes, so a large output never blocks the child on a full pipe.
    QByteArray out;
    QByteArray err;
    // Counts from here, after the start had a limit of its own, so a call can last about twice
    // m_timeoutMs.
    const QDeadlineTimer deadline(m_timeoutMs);
    // Each wait lasts up to 100 ms, then the pipes are drained and the deadline is checked.
    // waitForFinished also returns false for a process that has already ended, so the state test
    // is what stops the loop then.
    while (!process.waitForFinished(100) && process.state() != QProcess::NotRunning) {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        if (deadline.hasExpired()) {
            process.kill();
            // kill() does not wait, so this lets the child end before process is destroyed.
            process.waitForFinished();
            m_error = QStringLiteral("tshark timed out after %1 ms").arg(m_timeoutMs);
            return std::nullopt;
        }
    }
    // Picks up what arrived between the last drain and the exit.
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("tshark %1 failed (exit code %2): %3")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(process.exitCode())
                      .arg(QString::fromUtf8(err).trimmed());
        return std::nullopt;
    }
    return out;
}

std::optional<QList<QStringList>> TsharkRunner::fields(const QString& pcapPath,
                                                       const QStringList& fieldNames,
                                                       const QStringList& extraArgs,
                                                       Occurrence occurrence)
{
    QStringList args = readArgs(pcapPath);
    args += extraArgs;
    // /t is tshark's notation for a tab, the character the rows are split on below.
    args += {QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-E"),
             QStringLiteral("separator=/t"), QStringLiteral("-E"),
             occurrence == Occurrence::All ? QStringLiteral("occurrence=a")
                                           : QStringLiteral("occurrence=f")};
    // A field that occurs twice in a frame, as 3 and 5, comes as "3,5" and still fills one column.
    if (occurrence == Occurrence::All)
        args += {QStringLiteral("-E"), QStringLiteral("aggregator=,")};
    for (const QString& f : fieldNames)
        args += {QStringLiteral("-e"), f};
    const std::optional<QByteArray> out = run(args);
    if (!out)
        return std::nullopt;
    QList<QStringList> rows;
    const QList<QByteArray> lines = out->split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Output ends in a newline, so "a\nb\n" splits into "a", "b" and an empty piece. Only that
        // last one is dropped; an empty line before it is a row whose fields have no value.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        QString line = QString::fromUtf8(lines[i]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList row = line.split(QLatin1Char('\t'));
        // Short rows are padded, so a caller can index each of fieldNames; longer rows stay as
        // they are.
        while (row.size() < fieldNames.size())
            row.append(QString());
        rows.append(row);
    }
    return rows;
}

bool TsharkRunner::writeTemp(const QByteArray& pcap, QTemporaryDir& dir, QString* path)
{
    *path = dir.filePath(QStringLiteral("frames.pcap"));
    QFile file(*path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pcap) != pcap.size()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(*path, file.errorString());
        return false;
    }
    // file closes on return, which flushes it before tshark opens the path.
    return true;
}

std::optional<QList<QStringList>> TsharkRunner::fields(const QByteArray& pcap,
                                                       const QStringList& fieldNames,
                                                       const QStringList& extraArgs,
                                                       Occurrence occurrence)
{
    // Removes its folder when destroyed, so it must live until the call below has returned.
    QTemporaryDir dir;
    QString path;
    if (!writeTemp(pcap, dir, &path))
        return std::nullopt;
    return fields(path, fieldNames, extraArgs, occurrence);
}

std::optional<QString> TsharkRunner::verbose(const QString& pcapPath,
                                             const QStringList& extraArgs)
{
    QStringList args = readArgs(pcapPath);
    args += extraArgs;
    args += QStringLiteral("-V");
    const std::optional<QByteArray> out = run(args);
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(*out);
}

std::optional<QString> TsharkRunner::verbose(const QByteArray& pcap, const QStringList& extraArgs)
{
    QTemporaryDir dir;
    QString path;
    if (!writeTemp(pcap, dir, &path))
        return std::nullopt;
    return verbose(path, extraArgs);
}

std::optional<QString> TsharkRunner::glossary(const QString& report)
{
    // -G makes tshark print a report about itself and exit, so no capture or pinned options are
    // passed.
    const std::optional<QByteArray> out = run({QStringLiteral("-G"), report});
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(*out);
}
