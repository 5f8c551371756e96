#pragma once
// Code tables read from tshark's reports, for the coverage tests of the descriptions.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class TsharkRunner;

// Rows "V <tab> field <tab> value <tab> text" of one field in a "-G values" report. A
// field that has several tables (ITU, then ANSI) restarts its values; only the first
// table is taken.
std::map<int, QString> valueTable(const QString& report, const QString& field);

// Where tshark has no value list, a pcap of one frame per code goes through -V: the
// lines that match line (capture 1 the name, capture 2 the code in decimal) give the
// named codes, less the names that hold one of the skipped words (any case).
std::map<int, QString> namedCodes(const QString& verboseText, const QRegularExpression& line,
                                  const QStringList& skipWords = {QStringLiteral("reserved"),
                                                                  QStringLiteral("unknown")});
// The same over tshark's -V run of the pcap; empty with the runner's error on failure.
std::optional<std::map<int, QString>> verboseNamedCodes(
    TsharkRunner& tshark, const QByteArray& pcap, const QRegularExpression& line,
    const QStringList& skipWords = {QStringLiteral("reserved"), QStringLiteral("unknown")},
    const QStringList& extraArgs = {});
