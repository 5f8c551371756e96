#pragma once

#include "base.h"
#include "component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class LevelMessage;
class TProtocol;

// A BER header: a component's expected tag, or what was read from a frame.
class TBerItem : public TBase {
public:
    enum Class { Universal = 0, Application = 1, ContextSpecific = 2, Private = 3 };
    enum Form { Primitive = 0, Constructed = 1 };
    // Longest high tag number and long-form length that a header may use.
    static constexpr int kMaxTagOctets = 4;
    static constexpr int kMaxLengthOctets = 4;
    // Nesting that dumpItem follows; deeper items are dumped as contents.
    static constexpr int kMaxDumpDepth = 64;

    // Tag number -1 is untagged (any tag).
    explicit TBerItem(int cls = Universal, int form = Primitive, int32_t tagNumber = -1,
                      int32_t length = 0)
        : m_class(cls), m_form(form), m_tag(tagNumber), m_length(length)
    {
    }

    int berClass() const { return m_class; }
    int form() const { return m_form; }
    int32_t tagNumber() const { return m_tag; }
    // Content octets; 0 for an indefinite length; cut to the octets left in the data.
    int32_t length() const { return m_length; }
    bool indefinite() const { return m_indefinite; }
    // The header broke a bound (tag or length octets, reserved length).
    bool bad() const { return m_bad; }
    // The length ran past the data and was cut.
    bool cut() const { return m_cut; }
    // The length as the frame gave it.
    uint32_t lengthRead() const { return m_lengthRead; }
    // Both octets 0: end of contents.
    bool endOfContents() const
    {
        return !m_bad && m_class == 0 && m_form == 0 && m_tag == 0 && m_length == 0 &&
               !m_indefinite;
    }
    bool untagged() const { return m_tag < 0; }

    static const char* classText(int cls);
    static const char* formText(int form);

    // Reads a header at *position and moves past it; with a level the header line goes
    // to the full list. A bad header lists its line, "Error: Invalid BER header" and the
    // rest of the data, and moves the position to the end of the data.
    int32_t readHeader(TProtocol* protocol, const uint8_t* data, int32_t length,
                       int32_t* position, LevelMessage* level);

    // Lists an item without a description, up to the bit position end.
    int32_t dumpItem(TProtocol* protocol, const uint8_t* data, int32_t length, int32_t* position,
                     LevelMessage* level, int expectedForm, int64_t end);

private:
    int32_t dump(TProtocol* protocol, const uint8_t* data, int32_t length, int32_t* position,
                 LevelMessage* level, int expectedForm, int64_t end, int nesting);
    // Tag and length octets in any form, through the protocol's reader.
    void readLongHeader(TProtocol* protocol, const uint8_t* data, int32_t length,
                        int32_t* position);

    int m_class;
    int m_form;
    int32_t m_tag;
    int32_t m_length;
    uint32_t m_lengthRead = 0;
    bool m_indefinite = false;
    bool m_bad = false;
    bool m_cut = false;
};

// The indentation of BER lines and dumps: five blanks plus two per depth.
std::string berIndent(int32_t depth);

// What the ASN.1 components share: an expected tag, a name and a text; kind 1, and the
// two extra operations that return 1.
class TAsnComponent : public TComponent {
public:
    ~TAsnComponent() override;

    const TBerItem& expectedTag() const { return *m_expected; }
    const std::string& name() const { return m_name; }
    const std::string& text() const { return m_text; }
    int kind() const override { return 1; }
    virtual int32_t extra5(int, int, int, int, int) { return 1; }
    virtual int32_t extra6(int, int, int, int, int, int) { return 1; }

protected:
    TAsnComponent(TProtocol* protocol, int cls, int id, std::unique_ptr<TBerItem> expectedTag,
                  std::string name, std::string text);

    std::unique_ptr<TBerItem> m_expected;
    std::string m_name;
    std::string m_text;
};

namespace detail {

// A line of the indentation of that depth followed by text, rendered when first read.
void addIndentedLine(LevelMessage* level, int32_t depth, std::shared_ptr<const std::string> text);

// Saves the context's depth, remaining and start bit and restores them on every exit.
class BerContextGuard {
public:
    explicit BerContextGuard(TProtocol* protocol);
    ~BerContextGuard();
    BerContextGuard(const BerContextGuard&) = delete;
    BerContextGuard& operator=(const BerContextGuard&) = delete;

private:
    TDecodeContext* m_context;
    int32_t m_depth;
    int32_t m_remaining;
    int32_t m_startBit;
};

// The end of the current unit as a bit position: start bit + 8 x remaining, or the end of
// the data for an unknown length; never past the data.
int64_t berUnitEnd(const TProtocol* protocol, int32_t length);

// Sets the context to the unit of a header read at contentStart.
void enterUnit(TProtocol* protocol, const TBerItem& item, int32_t contentStart);

// A silent header read at a copy of *position. A bad header is read again at *position
// with the level (its lines listed, the position at the end of the data); then true.
bool peekHeader(TProtocol* protocol, const uint8_t* data, int32_t length, int32_t* position,
                LevelMessage* level, TBerItem& item);

// Marked "Error: Message too short" on the full and short lists.
void tooShort(LevelMessage* level);

} // namespace detail

} // namespace engine
