#pragma once
// The device's own view of its files: the fixed map from logical path to file, and
// the table check of docs/device-files.md (the device does not share the client's code).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ProcFiles {

// The file under root for one of the five logical paths, or a null string.
QString fileFor(const QString& root, const QString& logicalPath);
bool isTable(const QString& logicalPath);
// The keys of a well-formed table in order, or a null list with *why set.
bool tableKeys(const QByteArray& bytes, QStringList* keys, QString* why);
// info with its FPGA_TYPE line set to mode, the other lines kept.
QByteArray withFpgaType(const QByteArray& info, const QByteArray& mode);

} // namespace ProcFiles
