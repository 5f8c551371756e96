#pragma once
// The frames of a classic pcap file as Qt byte arrays, read by the shared pcap reader
// (either byte order, micro- or nanosecond timestamps, every length checked).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// A last record the file ends inside is left out and named in warning ("FILE: record N at
// offset O is cut short ..."); a damaged record ends the frames and is named in damage
// ("FILE: record N at offset O: length L runs past the end of the file", or "... is too
// large"). readPcap's and readPcapImage's texts begin with the path and ": ", parsePcap's
// with "record".
struct PcapFrames {
    uint32_t linkType = 0;
    QList<QByteArray> frames;
    QString warning;
    QString damage;
};

// False with *error set when the file cannot be read or is not a pcap file.
bool readPcap(const QString& path, PcapFrames* out, QString* error);
bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error);

// A whole pcap file and views of its records, without a copy per frame (for long files).
struct PcapImage {
    uint32_t linkType = 0;
    QByteArray data;
    std::vector<QByteArrayView> frames;
    QString warning;
    QString damage;
};

// As readPcap.
bool readPcapImage(const QString& path, PcapImage* out, QString* error);
