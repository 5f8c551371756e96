#pragma once
// The decoder part every codec front shares: the protocol-family root, the per-frame
// results (summary row, level chain, layer tree) and their clean-up, the loading of the
// subsystems' descriptions, the length guard, the listing texts, and the getter table
// that binds each field of the codec's list to a getter by the field's type.

#include "CodecInfo.h"
#include "Decoder.h"
#include "Fields.h"

#include "error.h"

#include <QDebug>
#include <QString>

#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <cstdint>
#include <vector>

namespace engine {
class CTree;
class LevelMessage;
class TLayerNode;
class TNameTables;
class TProtocolStack;
class TSummaryRow;
}

namespace Codec {

// Field key -> getter, chosen once by field type.
template <class Owner>
class GetterTable {
public:
    using Getter = QString (Owner::*)() const;
    struct ByType {
        long type;
        Getter getter;
    };
    // Texts for a key outside 0 .. n-1 and for a type without getter; "%1" in a text,
    // when present, takes the key or the type in decimal.
    struct Errors {
        QString keyOutOfRange;
        QString unknownType;
    };

    // One entry per field; false, with *error set, at the first field that cannot be bound.
    template <class Range>
    bool bind(const Range& fields, int count, std::initializer_list<ByType> getters,
              const Errors& errors, QString* error)
    {
        return bind(fields, count, std::span<const ByType>(getters.begin(), getters.size()), errors,
                    error);
    }

    template <class Range>
    bool bind(const Range& fields, int count, std::span<const ByType> getters,
              const Errors& errors, QString* error)
    {
        m_getters.assign(static_cast<std::size_t>(count > 0 ? count : 0), nullptr);
        for (const FieldDescription* field : fields) {
            const long key = *field;
            if (key < 0 || key >= count) {
                *error = withNumber(errors.keyOutOfRange, key);
                m_getters.clear();
                return false;
            }
            Getter found = nullptr;
            for (const ByType& entry : getters) {
                if (entry.type == field->type())
                    found = entry.getter;
            }
            if (!found) {
                *error = withNumber(errors.unknownType, field->type());
                m_getters.clear();
                return false;
            }
            m_getters[static_cast<std::size_t>(key)] = found;
        }
        return true;
    }

    int count() const { return static_cast<int>(m_getters.size()); }

    // Null outside 0 .. count - 1.
    QString call(const Owner& owner, long key) const
    {
        if (key < 0 || key >= count())
            return QString();
        const Getter getter = m_getters[static_cast<std::size_t>(key)];
        return getter ? (owner.*getter)() : QString();
    }

private:
    static QString withNumber(const QString& text, long number)
    {
        return text.contains(QLatin1String("%1")) ? text.arg(number) : text;
    }

    std::vector<Getter> m_getters;
};

class DecoderCore : public Decoder {
public:
    ~DecoderCore() override;

    QString errorMessage() const override { return m_error; }
    // Null before the first decode; else "Layer: " and every line of each level, each
    // line followed by "\n", then the trailer line when the front has one.
    QString getAllAsText() const override;
    // Null before the first decode and for a name that is not a subsystem; else the
    // lines of the levels whose title is the subsystem's chosen variant title.
    QString getTextBySubsystem(const QString& subsystem) const override;
    bool filterPassed() const override { return m_filterPassed; }

protected:
    enum class LoadErrorText {
        // "Error loading subsystem '%1'" with the variant's display text.
        DisplayOnly,
        // The same followed by "\n", the error's location, ":" and its message.
        WithError,
    };

    explicit DecoderCore(const CodecInfo& info);

    // Holds the root, then loads the chosen variant of every subsystem into it in
    // order (skip-if-loaded, no include path). Stops at the first failure with the
    // error text set; the root stays held either way.
    bool loadSubsystems(std::unique_ptr<engine::TProtocolStack> root, LoadErrorText style);

    // Takes the filter; the base's filter pointer points at it.
    void adoptFilter(std::unique_ptr<Decoder::Filter> filter);

    // Start of every decode: verdict and last-decode-ok false. False for a decoder
    // that is not ready, which then reads nothing and keeps its error text.
    bool startDecode();
    // False, with the debug line "<who>: bad frame length <n>", for a length above
    // maxLength or null data with a non-zero length.
    static bool frameLengthOk(const void* data, unsigned length, unsigned maxLength, const char* who);
    // A new summary row and level chain, then the root's Decode; keeps the layer tree
    // and the output tree it hands out. Throws what the root throws.
    void decodeFrame(const void* data, unsigned length);
    // The last-decode-ok flag and the result: no level of the chain is marked.
    bool finishDecode(bool verdict);
    // A frame that threw: result, last-decode-ok and verdict false.
    bool failDecode();

    // Frees the layer tree and the level chain (the summary row is kept for the next
    // frame), resets the output tree and sets the error text to null.
    void cleanFrame();

    // The frames are decoded into silent levels (marks and columns only); the listing
    // texts come from a second decode of the kept frame when they are first asked for.
    void setLazyListing(bool lazy) { m_lazyListing = lazy; }

    engine::TLayerNode* findLayer(int key) const;
    // Summary column n through the level chain; null before the first decode.
    QString column(int n) const;

    engine::TProtocolStack* root() const { return m_root.get(); }
    // The level chain with its lines: the decoded one, or the second decode's.
    const engine::LevelMessage* listing() const;
    engine::LevelMessage* levelChain() const { return m_levelChain.get(); }

    static QString engineText(const char* text);

    // The named message types (0-255) and cause values (0-127) of a family protocol's
    // name tables, added to a list: the message-name map and the "messages" and "cv"
    // info-field lists of the ISUP and DSS1 fronts.
    static void addMessageNames(const engine::TNameTables& names, QMap<unsigned, QString>& list);
    static void addCauseNames(const engine::TNameTables& names, QMap<unsigned, QString>& list);

    QString m_error;
    // Printed after the levels by getAllAsText(), followed by "\n"; null for none.
    QString m_listingTrailer;

    // Appends every line of the level's full list that has a text, each followed by "\n".
    static void appendLevelLines(const engine::LevelMessage& level, QString& text);
    // The first line of the level's full list (its title); null when it has none.
    static const char* levelTitle(const engine::LevelMessage& level);

private:
    std::unique_ptr<engine::TProtocolStack> m_root;
    engine::CTree* m_outputTree = nullptr;
    std::unique_ptr<engine::TLayerNode> m_layerTree;
    std::unique_ptr<engine::TSummaryRow> m_summaryRow;
    std::unique_ptr<engine::LevelMessage> m_levelChain;
    std::unique_ptr<Decoder::Filter> m_ownedFilter;
    bool m_lazyListing = false;
    std::vector<uint8_t> m_frame;
    mutable std::unique_ptr<engine::TSummaryRow> m_listingRow;
    mutable std::unique_ptr<engine::LevelMessage> m_listing;
    mutable bool m_listingBuilt = false;
    bool m_filterPassed = false;
};

// The field queries over a getter table of the front's own getters. Core is
// DecoderCore or a family's core derived from it.
template <class Derived, class Core = DecoderCore>
class FrontDecoder : public Core {
public:
    // The bound getter; a TError inside gives the debug line
    // "decoding error: <location>: <message>" and the null text.
    QString getField(long key) const override
    {
        try {
            return m_getters.call(static_cast<const Derived&>(*this), key);
        } catch (const engine::TError& error) {
            qDebug().noquote() << QStringLiteral("decoding error: %1: %2")
                                      .arg(Core::engineText(error.where()), Core::engineText(error.what()));
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("decoding error: %1").arg(Core::engineText(error.what()));
        }
        return QString();
    }

    // Null for a name that is not in the codec's field list.
    QString getField(const QString& name) const override
    {
        const FieldDescription* field = this->codecInfo()->getFields().find(name);
        return field ? getField(static_cast<long>(*field)) : QString();
    }

protected:
    using Core::Core;

    using Getters = GetterTable<Derived>;

    bool bindGetters(std::initializer_list<typename Getters::ByType> getters,
                     const typename Getters::Errors& errors)
    {
        return bindGetters(std::span<const typename Getters::ByType>(getters.begin(), getters.size()),
                           errors);
    }

    bool bindGetters(std::span<const typename Getters::ByType> getters,
                     const typename Getters::Errors& errors)
    {
        const Fields& fields = this->codecInfo()->getFields();
        return m_getters.bind(fields, fields.count(), getters, errors, &this->m_error);
    }

    Getters m_getters;
};

} // namespace Codec
