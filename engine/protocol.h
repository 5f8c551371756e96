#pragma once

#include "base.h"
#include "bitio.h"
#include "component.h"
#include "message.h"
#include "signal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class TTimer;
class tOperator;

// One protocol layer of a description: names, components, bit order and context.
class TProtocol : public TBase {
public:
    static constexpr int kComponentSlots = 2000;
    static constexpr int kPredefinedNames = 256;
    static constexpr int kFirstDeclaredId = 256;
    static constexpr std::size_t kLayerNameLimit = 63;

    // A null context makes the protocol use a context of its own.
    TProtocol(const char* name, int32_t protocolId, const char* layerName, const char* sourceFile,
              TDecodeContext* context);
    ~TProtocol() override;

    const std::string& name() const { return m_name; }
    int32_t protocolId() const { return m_protocolId; }
    const std::string& layerName() const { return m_layerName; }
    void setLayerName(const char* name);
    // Null when the protocol was not loaded from a file.
    const char* sourceFile() const { return m_sourceFile ? m_sourceFile->c_str() : nullptr; }
    TDecodeContext* context() const { return m_context; }

    // 1 least significant bit first, any other value most significant bit first.
    int bitOrder() const { return m_bitOrder; }
    void setBitOrder(int order) { m_bitOrder = order; }

    // Declared names get the ids 256 + position.
    int addDeclaredName(std::string name);
    // Predefined names 0-255; other ids are ignored.
    void setPredefinedName(int id, std::string name);
    int declaredNameCount() const { return static_cast<int>(m_declared.size()); }
    // The name of a name id; null when the id has none.
    const std::string* nameOfId(int id) const;
    // The name a component was declared under; empty for none or a null component.
    const char* nameOfComponent(const TComponent* c) const;

    // Declared names first, then predefined ones; unknown or null gives 0.
    int getIdByName(const char* name) const;
    // The same rule, with -1 for an unknown name.
    int findIdByName(std::string_view name) const;

    // A name whose id is looked up again only after the protocol's names change.
    class NameId {
    public:
        explicit NameId(const char* name) : m_name(name) {}

    private:
        friend class TProtocol;
        const char* m_name;
        uint32_t m_generation = 0;
        int m_id = -1;
    };
    int findIdByName(NameId& name) const
    {
        if (name.m_generation != m_namesGeneration) {
            name.m_id = findIdByName(std::string_view(name.m_name));
            name.m_generation = m_namesGeneration;
        }
        return name.m_id;
    }

    virtual void AddComponent(std::unique_ptr<TComponent> component);
    TComponent* getComponent(int id) const
    {
        if (id < 0 || id >= kComponentSlots)
            return nullptr;
        return m_components[static_cast<std::size_t>(id)].get();
    }
    int getComponentIdOfName(int nameId) const { return nameId; }

    // A later message of the same type replaces (and destroys) the earlier one.
    virtual void AddMessage(std::unique_ptr<TMessage> message);
    // Null outside 0-255 or for an empty slot.
    TMessage* getMessage(int type) const;

    // The readers and writers of the protocol's bit order.
    uint32_t readBits(const uint8_t* data, int32_t length, int32_t bitPosition,
                      int32_t bitCount) const
    {
        return engine::readBits(m_bitOrder, data, length, bitPosition, bitCount);
    }
    void writeBits(uint8_t* buffer, int32_t size, int32_t bitPosition, int32_t bitCount,
                   uint32_t value) const
    {
        engine::writeBits(m_bitOrder, buffer, size, bitPosition, bitCount, value);
    }

    // Dumps octets in hex from the octet that holds *bitPosition; octetCount -1 is all
    // octets to the end. A null prefix is five blanks plus two per depth.
    void addAsHex(const uint8_t* data, int32_t length, int32_t* bitPosition, int32_t octetCount,
                  LevelMessage* level, int list, const char* prefix, int mark);

    // Decodes the message from the component MAIN.
    virtual int32_t decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                  CTree* tree, int32_t* bitPosition, std::string* remark);
    // Encodes MAIN's entry of the tree; the final bit position div 8.
    virtual int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t ignored, CTree* tree,
                                  int32_t bitPosition);

    // The encoders of a family protocol class whose messages are chosen by a message-type
    // field. encodeRawOctets writes a tree's raw octets as they are from octet 4 on and
    // returns the octet count up to their end; null when the tree carries none.
    // encodeByType encodes the message of the type the tree holds for mtype; it throws
    // with where "Required component not present" without mtype and "<encoder> encode:
    // Unknown message type (%X Hex)" for a type without a message.
    std::optional<int32_t> encodeRawOctets(uint8_t* buffer, int32_t size, const CTree* tree) const;
    int32_t encodeByType(uint8_t* buffer, int32_t size, CTree* tree, const TComponent* mtype,
                         const char* where, const char* encoder) const;

    // The protocol id of the first condition that holds; -1 when none.
    int32_t getNextProtocol(const CTree* tree) const;
    void setNextProtocolConditions(std::vector<NextProtocolCondition> conditions);

    void addOutputItem(std::unique_ptr<OutputItem> item);
    void clearOutputItems();
    void emitOutputItems(const CTree* tree);

    void setSignals(std::vector<std::unique_ptr<TSignal>> signals);
    // The tree of the last signal with that id; null when there is none.
    virtual std::unique_ptr<CTree> makeSignalTree(int32_t signalId);
    // The match condition of the first signal with that id; 0 without one.
    virtual int32_t matchSignal(int32_t signalId, const CTree* tree) const;

    // A header component that a family message layout asks for by name: by default the
    // component of that declared or predefined name; null when there is none.
    virtual TComponent* headerComponent(const char* name);
    // Where the user data of the layer above begins; the base ignores it.
    virtual void setUserDataPosition(int32_t bit);

    // Scenario data: timers in declaration order, the last instance's statement list, the
    // jump target (a flag and a label of at most 255 characters) and the call reference.
    static constexpr std::size_t kJumpLabelLimit = 255;
    void addTimer(std::unique_ptr<TTimer> timer);
    const std::vector<std::unique_ptr<TTimer>>& timers() const { return m_timers; }
    TTimer* findTimer(int32_t timerId) const;
    void setInstanceList(std::unique_ptr<tOperator> first);
    tOperator* instanceList() const { return m_instance.get(); }
    void setJumpTarget(const char* label);
    void clearJumpTarget();
    bool hasJumpTarget() const { return m_jump; }
    const std::string& jumpTarget() const { return m_jumpLabel; }
    bool hasCallReference() const { return m_hasCallReference; }
    uint32_t callReference() const { return m_callReference; }
    void setCallReference(uint32_t value)
    {
        m_callReference = value;
        m_hasCallReference = true;
    }
    void clearCallReference() { m_hasCallReference = false; }

    void addRemark(const char* text);
    const std::string& remark() const { return m_remark; }
    // Appends the last decode's remark to *remark (when given).
    void appendRemarkTo(std::string* remark) const
    {
        if (remark && !m_remark.empty())
            *remark += m_remark;
    }
    // Protocol classes that decode on their own release the last decode's remark.
    void clearRemark() { m_remark.clear(); }

    // Scenario mailboxes of at most 300 octets each.
    static constexpr int32_t kMailboxSize = 300;
    // On entry *length is the buffer's capacity; on return the message's length.
    bool takeReceived(uint8_t* buffer, int32_t* length);
    void clearReceived() { m_receivedLength = 0; }
    bool putReceived(const uint8_t* data, int32_t length);
    bool putToSend(const uint8_t* data, int32_t length);
    bool takeToSend(uint8_t* buffer, int32_t* length);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

    std::string m_name;
    int32_t m_protocolId;
    std::string m_layerName;
    std::optional<std::string> m_sourceFile;
    std::unique_ptr<TDecodeContext> m_ownContext;
    TDecodeContext* m_context;
    int m_bitOrder = 1;
    std::vector<std::string> m_declared;
    NameMap m_declaredIndex;
    std::array<std::optional<std::string>, kPredefinedNames> m_predefined;
    NameMap m_predefinedIndex;
    // Changed by every name added or replaced; never 0.
    uint32_t m_namesGeneration = 1;
    NameId m_mainName{"MAIN"};
    std::vector<std::unique_ptr<TComponent>> m_components;
    std::array<std::unique_ptr<TMessage>, 256> m_messages;
    std::vector<NextProtocolCondition> m_nextProtocol;
    std::vector<std::unique_ptr<OutputItem>> m_outputItems;
    std::vector<std::unique_ptr<TSignal>> m_signals;
    std::string m_remark;
    std::vector<std::unique_ptr<TTimer>> m_timers;
    std::unique_ptr<tOperator> m_instance;
    bool m_jump = false;
    std::string m_jumpLabel;
    bool m_hasCallReference = false;
    uint32_t m_callReference = 0;
    std::array<uint8_t, kMailboxSize> m_received{};
    int32_t m_receivedLength = 0;
    std::array<uint8_t, kMailboxSize> m_toSend{};
    int32_t m_toSendLength = 0;
};

} // namespace engine
