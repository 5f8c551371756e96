#pragma once

#include "carray.h"
#include "message.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {

class TComponent;

// What the family message layouts share: the fixed, variable and optional lists of up to
// 128 components each, and the helpers of their decode and encode.
class FamilyMessage : public TMessage {
public:
    static constexpr int kMaxListEntries = 128;
    enum Part { Fixed = 0, Variable = 1, Optional = 2 };

    ~FamilyMessage() override;

    // Part 0 fixed, 1 variable, 2 optional; a larger part adds nothing.
    virtual void AddComponent(int part, int componentId);
    virtual void noop() {}

    const CArray<TComponent>& fixedList() const { return m_fixed; }
    const CArray<TComponent>& variableList() const { return m_variable; }
    const CArray<TComponent>& optionalList() const { return m_optional; }

protected:
    FamilyMessage(TProtocol* protocol, int type, const char* addWhere);

    // The header component of that name; a TError at where when the protocol has none.
    TComponent* header(const char* name, const char* where) const;
    // The component of that id in the list; null when none.
    static TComponent* find(const CArray<TComponent>& list, int32_t id);
    // Component lookup and list append without the TMessage list.
    TComponent* lookup(int componentId) const;

    // Decodes one element of n octets from after (the position after its length): the
    // context is set to the element, and a wrong length is reported with text.
    void decodeElement(TComponent* component, const uint8_t* data, int32_t length,
                       int32_t* position, LevelMessage* level, CTree* tree, int32_t after,
                       int32_t n, const char* wrongLength) const;
    // Skips an unknown element of n octets with its marked line and marked "Contents:" dump.
    void unknownElement(const uint8_t* data, int32_t length, int32_t* position,
                        LevelMessage* level, int32_t after, int32_t n, const char* text) const;

    // The encode helpers check every write against size ("<encodeWhere>" / "Encoding:Out of
    // stream space").
    void room(int64_t position, int64_t bits, int32_t size) const;
    void writeOctet(uint8_t* buffer, int32_t size, int32_t* position, uint32_t value) const;
    void patchOctet(uint8_t* buffer, int32_t size, int32_t position, uint32_t value) const;
    void encodeValueOf(TComponent* component, uint8_t* buffer, int32_t size, int32_t* position,
                       uint32_t value) const;
    void encodeEntry(TComponent* component, uint8_t* buffer, int32_t size, int32_t* position,
                     CTree* tree, int32_t index) const;

    // Texts of one layout.
    struct Texts {
        const char* decodeWhere;
        const char* wrongLength;
        const char* unexpected;
    };

    // Information elements with identifier and length until the end of the data
    // (DSS and V5).
    void decodeElements(const uint8_t* data, int32_t length, int32_t* position,
                        LevelMessage* level, CTree* tree, const char* idName,
                        const char* lengthName, const Texts& texts);
    // Fixed elements, then optional elements with a tree entry: identifier, length octet
    // patched afterwards, contents (DSS and V5).
    void encodeElements(uint8_t* buffer, int32_t size, int32_t* position, CTree* tree,
                        TComponent* lengthComponent);
    // A-bis elements until the end of the data; false when an unknown one ended them.
    bool decodeAbisElements(const uint8_t* data, int32_t length, int32_t* position,
                            LevelMessage* level, CTree* tree, TComponent* idComponent,
                            TComponent* lengthComponent, const char* unexpected);
    // The texts of a pointer layout's data errors.
    struct PointerTexts {
        const char* wrongLength;
        const char* unexpected;
        // A length octet or the optional part elsewhere than its pointer names.
        const char* wrongPointer;
    };
    // The pointer layout of ISUP and SCCP; userData reports parameter name 15. The
    // parts are read in sequence; a pointer that names another octet is marked.
    void decodePointerLayout(const uint8_t* data, int32_t length, int32_t* position,
                             LevelMessage* level, CTree* tree, const char* where,
                             const char* nameName, const char* mtypeName,
                             const PointerTexts& texts, bool userData);
    void encodePointerLayout(uint8_t* buffer, int32_t size, int32_t* position, CTree* tree);

    // Header components found so far, by the name literal that asked for them; a found
    // component stays in its protocol for the protocol's life.
    struct CachedHeader {
        const char* name = nullptr;
        TComponent* component = nullptr;
    };
    mutable std::array<CachedHeader, 8> m_headers{};

    const char* m_addWhere;
    const char* m_encodeWhere = "";
    CArray<TComponent> m_fixed{kMaxListEntries};
    CArray<TComponent> m_variable{kMaxListEntries};
    CArray<TComponent> m_optional{kMaxListEntries};
};

// Marked line on the full and short lists.
void markedError(LevelMessage* level, const char* text);

} // namespace engine
