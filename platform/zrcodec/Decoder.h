#pragma once
// The interface of one decoder instance and of its filter settings.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace Codec {

class CodecInfo;

class Decoder {
public:
    class Filter {
    public:
        virtual ~Filter();
        // The filter keys the decoder understands.
        virtual const QStringList& getFields() const = 0;
        virtual bool setField(const QString& key, const QString& value) = 0;
        // Null for a key never set.
        virtual QString getField(const QString& key) const = 0;

        // Consulted before any filtering; false on creation.
        bool enabled = false;

    protected:
        Filter() = default;
    };

    using InfoFieldList = QMap<unsigned, QString>;
    using InfoFieldLists = QMap<QString, InfoFieldList>;

    virtual ~Decoder();
    // True when no level of the listing is marked.
    virtual bool decode(const void* data, unsigned length) = 0;
    virtual QString errorMessage() const = 0;
    // Row colour index: 1 + (message type mod 61) of the last frame's Type field, else 0.
    virtual unsigned long highlight() const;
    virtual QString getField(long key) const = 0;
    virtual QString getField(const QString& name) const = 0;
    virtual QString getAllAsText() const = 0;
    virtual QString getTextBySubsystem(const QString& subsystem) const = 0;
    virtual bool filterPassed() const = 0;
    virtual const InfoFieldLists& getInfoFieldList() const;

    bool lastDecodeOk() const { return m_lastDecodeOk; }
    bool isReady() const { return m_ready; }
    // The decoder's own copy of the codec info it was made from.
    const CodecInfo* codecInfo() const { return m_codecInfo.get(); }
    // Null when the decoder has no filter.
    Filter* filter() const { return m_filter; }

protected:
    // Keeps info.duplicate() for the decoder's whole life.
    explicit Decoder(const CodecInfo& info);
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool m_lastDecodeOk = false;
    bool m_ready = false;
    QMap<unsigned, QString> m_messageNames;
    std::unique_ptr<CodecInfo> m_codecInfo;
    // Owned by the derived decoder.
    Filter* m_filter = nullptr;
    InfoFieldLists m_infoFieldLists;

private:
    static constexpr long TypeField = 40;
    static constexpr unsigned long HighlightColours = 61;

    void buildHighlightLookup() const;

    mutable bool m_highlightReady = false;
    mutable long m_typeKey = -1;
    mutable QHash<QString, unsigned> m_typeByName;
};

} // namespace Codec
