#pragma once
// The monitor's single door to the codecs: one decoder per link 0..3 through
// CodecGroup, summary columns lined up by field type, row texts, layer-by-layer
// listings and filter verdicts.

#include "CodecGroup.h"
#include "zrtrace_packet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>

using BinPacket = zrtrace_packet;

// One layer of a full decode: its name and its listing lines.
struct DecodedLayer {
    QString name;
    QStringList lines;
};

class MDecoder {
    Q_DECLARE_TR_FUNCTIONS(MDecoder)

public:
    // Loads "codecs.conf" from "codecs" in the program's directory.
    explicit MDecoder(const QString& storeName);
    // Loads the given configuration file and codec directory (absolute paths).
    MDecoder(const QString& storeName, const QString& configurationFile, const QString& codecDirectory);
    MDecoder(const MDecoder&) = delete;
    MDecoder& operator=(const MDecoder&) = delete;
    ~MDecoder();

    // Rebuilds the decoders without filters, and the columns. Always true.
    bool buildColumns();
    // Rebuilds the decoders with their filters; the columns stay.
    void refreshFilters();

    // "Date", "Time", "Link", then one title per field type in ascending order.
    QStringList columnTitles() const;
    // The row texts of a packet; sets error and highlight.
    const QStringList& shortDecode(const BinPacket* packet);
    QList<DecodedLayer> fullDecode(const BinPacket* packet);
    bool passesFilter(const BinPacket* packet);
    // The codec group of the last build; null before the first.
    const CodecGroup* codecGroup() const { return m_group.get(); }

    // True when the last row is marked: a failed decode, or a packet that could not be decoded.
    bool error = false;
    // The row colour of the last row, 0 when it was not decoded.
    unsigned long highlight = 0;

private:
    static constexpr unsigned LinkCount = CodecGroup::LinkCount;
    // The FCS at the end of every body is not part of the frame.
    static constexpr unsigned FcsLength = 2;

    struct Column {
        QString title;
        // Field key per link, -1 where the link's codec has no field of this type.
        std::array<long, LinkCount> keys;
    };

    void loadCodecs(const QString& configurationFile, const QString& directory);
    void appendDateTimeLink(const BinPacket& packet);
    void appendMarkedColumns();
    void warnThrow(const Codec::Decoder& decoder, const char* what);
    // The link's decoder when its field list is the one the columns were built for.
    Codec::Decoder* decoderFor(unsigned link) const;

    QString m_storeName;
    std::map<long, Column> m_columns;
    QStringList m_row;
    QDateTime m_dateTime;
    quint32 m_second = 0;
    bool m_secondValid = false;
    QString m_dateText;
    QString m_timeText;
    std::array<const Codec::Fields*, LinkCount> m_columnFields{};
    QSet<QString> m_warnedCodecs;
    std::unique_ptr<CodecGroup> m_group;
};
