#pragma once
// What the tshark oracle tests share: a value the decoder and tshark disagree on, the
// table of them in the test log, and whether tshark decoded a frame clean.

#include <QList>
#include <QString>

#include <cstdint>

// A value of frame (counted from 1, named name) that differs from tshark's.
struct OracleMismatch {
    int frame;
    QString name;
    QString field;
    QString ours;
    QString theirs;
};

// Widths of the table's name (cut to it), field and ours columns.
struct MismatchColumns {
    int name;
    int field;
    int ours;
};

// The rows as a table (frame, name, field, ours, tshark) in the test log; nothing when
// there are none.
void printMismatches(const QList<OracleMismatch>& rows, MismatchColumns widths);

// tshark's PI_ERROR severity.
constexpr uint32_t kTsharkExpertError = 0x00800000;

// True when a frame's _ws.malformed is empty and none of its _ws.expert.severity values
// (a comma list, decimal or 0x hex) is an error.
bool tsharkClean(const QString& malformed, const QString& severities);
