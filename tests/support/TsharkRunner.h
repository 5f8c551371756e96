#pragma once

// Runs Debian's tshark as a test oracle over pcap files, with a pinned, empty
// configuration: ITU MTP3, ITU ISUP, MTP2 frames without FCS.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTemporaryDir;

class TsharkRunner {
public:
    TsharkRunner();

    // The tshark found on PATH, empty when there is none.
    static QString program();
    bool isAvailable() const { return !m_program.isEmpty(); }
    // "-o" preference options given to every read of a capture.
    static QStringList pinnedOptions();

    // Which occurrences of a field a column holds.
    enum class Occurrence {
        First, // -E occurrence=f
        All,   // -E occurrence=a: every one, joined with ","
    };

    // One row per frame, one column per field (-T fields -E separator=/t): by default
    // the first occurrence of each field, empty when the frame has none.
    std::optional<QList<QStringList>> fields(const QString& pcapPath,
                                             const QStringList& fieldNames,
                                             const QStringList& extraArgs = {},
                                             Occurrence occurrence = Occurrence::First);
    // The same over a pcap held in memory (written to a temporary file).
    std::optional<QList<QStringList>> fields(const QByteArray& pcap,
                                             const QStringList& fieldNames,
                                             const QStringList& extraArgs = {},
                                             Occurrence occurrence = Occurrence::First);
    // The packet details as text (-V).
    std::optional<QString> verbose(const QString& pcapPath, const QStringList& extraArgs = {});
    std::optional<QString> verbose(const QByteArray& pcap, const QStringList& extraArgs = {});
    // A glossary report (-G REPORT, for example "values" or "fields").
    std::optional<QString> glossary(const QString& report);

    // Any tshark run with the pinned environment; stdout on exit code 0.
    std::optional<QByteArray> run(const QStringList& arguments);

    // Why the last call failed.
    QString errorString() const { return m_error; }
    // Stop waiting for tshark after this long.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    QStringList readArgs(const QString& pcapPath) const;
    bool writeTemp(const QByteArray& pcap, QTemporaryDir& dir, QString* path);

    QString m_program;
    QString m_error;
    int m_timeoutMs = 120000;
};
