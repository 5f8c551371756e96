#pragma once
// The frames of a classic pcap file as Qt byte arrays, read by the shared pcap reader
// (either byte order, micro- or nanosecond timestamps, every length checked).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

struct PcapFrames {
    uint32_t linkType = 0;
    QList<QByteArray> frames;
};

// False with *error set when the file cannot be read or is not a pcap file. A cut last
// record ends the list without an error.
bool readPcap(const QString& path, PcapFrames* out, QString* error);
bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error);

// A whole pcap file and views of its records, without a copy per frame (for long files).
struct PcapImage {
    uint32_t linkType = 0;
    QByteArray data;
    std::vector<QByteArrayView> frames;
};

// As readPcap.
bool readPcapImage(const QString& path, PcapImage* out, QString* error);
