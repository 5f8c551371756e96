#pragma once
// The frames of a classic pcap file as Qt byte arrays, read by the shared pcap reader
// (either byte order, micro- or nanosecond timestamps, every length checked).

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct PcapFrames {
    uint32_t linkType = 0;
    QList<QByteArray> frames;
    // A last record the file ends inside, which is left out ("FILE: record N at offset O
    // is cut short ..."); empty when there is none.
    QString warning;
    // A damaged record that ended the list ("FILE: record N at offset O: length L runs past
    // the end of the file", or "... is too large"); frames holds the records before it.
    QString damage;
};

// False with *error set when the file cannot be read or is not a pcap file. A cut last
// record or a damaged one ends the list and is named in warning or damage; readPcap's
// texts begin with the path and ": ", parsePcap's with "record".
bool readPcap(const QString& path, PcapFrames* out, QString* error);
bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error);
