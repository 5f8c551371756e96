#pragma once
// The device's /proc/zr files: the fixed list of paths and FPGA modes, the table
// format (one "KEY v0 v1 v2 v3" line per key) and the info format ("KEY value").
// docs/device-files.md describes both.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ZrProc {

inline constexpr int Ports = 4;
inline constexpr int MaxTableKeys = 64;
inline constexpr int MaxLineBytes = 256;
inline constexpr int MaxKeyChars = 32;
inline constexpr int MaxInfoValueChars = 200;

QString infoPath();
// The four tables, in a fixed order.
const QStringList& tablePaths();
bool isTablePath(const QString& path);
// A table or the info file.
bool isDevicePath(const QString& path);
// "hdlc", "bert" or "jitt".
const QStringList& fpgaModes();
bool isFpgaMode(const QString& key);

struct TableRow {
    QString key;
    std::array<qint32, Ports> values{};
};
using Table = QList<TableRow>;

// The rows in file order, or nothing with "<path> line <n>: <what>" in *error.
std::optional<Table> parseTable(const QByteArray& bytes, const QString& path, QString* error);
// Every row as "KEY v0 v1 v2 v3" with single blanks and LF.
QByteArray formatTable(const Table& table);

// The known keys of an info file (SLEEVE_VER, FPGA_VER, FPGA_TYPE, DRV_VER, LIU_VER)
// with their cleaned values; unknown keys are dropped and the first of a duplicate wins.
QMap<QString, QString> parseInfo(const QByteArray& bytes);
const QStringList& infoKeys();

} // namespace ZrProc
