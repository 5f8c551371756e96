#pragma once
// Reads the frames of a classic pcap file (either byte order, micro- or nanosecond
// timestamps), every length checked against what the file holds.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct PcapFrames {
    uint32_t linkType = 0;
    QList<QByteArray> frames;
};

// False with *error set when the file cannot be read or is not a pcap file. A cut last
// record ends the list without an error.
bool readPcap(const QString& path, PcapFrames* out, QString* error);
bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error);

// The number that a listing line "<offset> <bits> <label>...... <n>..." gives for the field
// labelled label, in the first line that carries it; -1 when no line does.
long listingNumber(const QString& listing, const QString& label);
