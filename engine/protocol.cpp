#include "protocol.h"

#include "error.h"
#include "format.h"
#include "listing.h"
#include "scenario/scenario.h"
#include "tree.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace engine {

TProtocol::TProtocol(const char* name, int32_t protocolId, const char* layerName,
                     const char* sourceFile, TDecodeContext* context)
    : m_protocolId(protocolId), m_context(context), m_components(kComponentSlots)
{
    if (!name)
        throw TError(0, "Protocol constructor", "Invalid arguments");
    m_name = name;
    setLayerName(layerName);
    if (sourceFile)
        m_sourceFile = sourceFile;
    if (!m_context) {
        m_ownContext = std::make_unique<TDecodeContext>();
        m_context = m_ownContext.get();
    }
}

TProtocol::~TProtocol() = default;

TComponent* TProtocol::headerComponent(const char* name)
{
    if (!name)
        return nullptr;
    const int id = findIdByName(name);
    return id < 0 ? nullptr : getComponent(getComponentIdOfName(id));
}

void TProtocol::setUserDataPosition(int32_t) {}

void TProtocol::addTimer(std::unique_ptr<TTimer> timer)
{
    if (timer)
        m_timers.push_back(std::move(timer));
}

TTimer* TProtocol::findTimer(int32_t timerId) const
{
    for (const auto& t : m_timers)
        if (t->timerId() == timerId)
            return t.get();
    return nullptr;
}

void TProtocol::setInstanceList(std::unique_ptr<tOperator> first) { m_instance = std::move(first); }

void TProtocol::setJumpTarget(const char* label)
{
    m_jump = true;
    m_jumpLabel = label ? label : "";
    cutText(m_jumpLabel, kJumpLabelLimit);
}

void TProtocol::clearJumpTarget()
{
    m_jump = false;
    m_jumpLabel.clear();
}

void TProtocol::setLayerName(const char* name)
{
    if (!name)
        return;
    m_layerName = name;
    cutText(m_layerName, kLayerNameLimit);
}

int TProtocol::addDeclaredName(std::string name)
{
    const int id = kFirstDeclaredId + static_cast<int>(m_declared.size());
    if (++m_namesGeneration == 0)
        m_namesGeneration = 1;
    m_declaredIndex.try_emplace(name, id);
    m_declared.push_back(std::move(name));
    return id;
}

void TProtocol::setPredefinedName(int id, std::string name)
{
    if (id < 0 || id >= kPredefinedNames)
        return;
    if (++m_namesGeneration == 0)
        m_namesGeneration = 1;
    auto& slot = m_predefined[static_cast<std::size_t>(id)];
    if (slot) {
        // The old name may now belong to a later slot of the same name, or to none.
        auto it = m_predefinedIndex.find(*slot);
        if (it != m_predefinedIndex.end() && it->second == id) {
            m_predefinedIndex.erase(it);
            for (int i = id + 1; i < kPredefinedNames; ++i) {
                const auto& other = m_predefined[static_cast<std::size_t>(i)];
                if (other && *other == *slot) {
                    m_predefinedIndex.emplace(*other, i);
                    break;
                }
            }
        }
    }
    auto [it, inserted] = m_predefinedIndex.try_emplace(name, id);
    if (!inserted && it->second > id)
        it->second = id;
    slot = std::move(name);
}

const std::string* TProtocol::nameOfId(int id) const
{
    if (id >= 0 && id < kPredefinedNames) {
        const auto& slot = m_predefined[static_cast<std::size_t>(id)];
        return slot ? &*slot : nullptr;
    }
    const int pos = id - kFirstDeclaredId;
    if (pos >= 0 && pos < static_cast<int>(m_declared.size()))
        return &m_declared[static_cast<std::size_t>(pos)];
    return nullptr;
}

int TProtocol::findIdByName(std::string_view name) const
{
    if (auto it = m_declaredIndex.find(name); it != m_declaredIndex.end())
        return it->second;
    if (auto it = m_predefinedIndex.find(name); it != m_predefinedIndex.end())
        return it->second;
    return -1;
}

int TProtocol::getIdByName(const char* name) const
{
    if (!name)
        return 0;
    const int id = findIdByName(name);
    return id < 0 ? 0 : id;
}

void TProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    static constexpr const char* kWhere = "Protocol::AddComponent";
    if (!component)
        throw TError(0, kWhere, "Invalid arguments");
    const int id = component->id();
    if (id < 0 || id >= kComponentSlots)
        throw TError(0, kWhere,
                     format("Component id %d out of range. DB line %d", id, CurrentDBLine()));
    auto& slot = m_components[static_cast<std::size_t>(id)];
    if (slot)
        throw TError(0, kWhere,
                     format("Duplicate component with id %d. DB line %d class=%i", id,
                            CurrentDBLine(), component->componentClass()));
    slot = std::move(component);
}

void TProtocol::AddMessage(std::unique_ptr<TMessage> message)
{
    static constexpr const char* kWhere = "Protocol::AddMessage";
    if (!message)
        throw TError(0, kWhere, format("Invalid arguments. DB line %d", CurrentDBLine()));
    const int type = message->type();
    if (type < 0 || type >= int(m_messages.size()))
        throw TError(0, kWhere,
                     format("Message type %d out of range. DB line %d", type, CurrentDBLine()));
    m_messages[std::size_t(type)] = std::move(message);
}

TMessage* TProtocol::getMessage(int type) const
{
    if (type < 0 || type >= int(m_messages.size()))
        return nullptr;
    return m_messages[std::size_t(type)].get();
}

void TProtocol::addAsHex(const uint8_t* data, int32_t length, int32_t* bitPosition,
                         int32_t octetCount, LevelMessage* level, int list, const char* prefix,
                         int mark)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::size_t kLeadLimit = 77;
    // The lead and the octets of one line, which ends before 70 characters or after one octet.
    char line[kLeadLimit + 3 * 24 + 1];
    std::size_t leadLength;
    if (prefix) {
        leadLength = std::strlen(prefix);
        if (leadLength > kLeadLimit)
            throw TError(2, "C7 PDD -> addAsHex", "Remark message too long");
        std::memcpy(line, prefix, leadLength);
    } else {
        const int64_t blanks = 5 + 2 * int64_t(std::max(0, m_context->depth));
        if (blanks > int64_t(kLeadLimit))
            throw TError(2, "C7 PDD -> addAsHex", "Remark message too long");
        leadLength = std::size_t(blanks);
        std::memset(line, ' ', leadLength);
    }

    int32_t octet = *bitPosition >> 3;
    *bitPosition = octet * 8;
    const int32_t available = std::max<int32_t>(0, length - octet);
    int32_t count = octetCount == -1 ? available : std::clamp<int32_t>(octetCount, 0, available);
    if (count <= 0)
        return;
    if (!level || level->silent()) {
        *bitPosition += count * 8;
        if (level && mark)
            level->markLine(list);
        return;
    }
    std::size_t used = leadLength;
    int32_t onLine = 0;
    for (; count > 0; --count, ++octet) {
        // A whole octet reads the same in both bit orders.
        const uint8_t v = data[octet];
        *bitPosition += 8;
        const bool flush = int32_t(leadLength) + 3 * onLine + 6 >= 70;
        line[used++] = kHex[v >> 4];
        line[used++] = kHex[v & 15];
        line[used++] = ' ';
        ++onLine;
        if (flush) {
            line[used] = '\0';
            level->addLine(list, line);
            if (mark)
                level->markLine(list);
            std::memset(line, ' ', leadLength);
            used = leadLength;
            onLine = 0;
        }
    }
    if (onLine > 0) {
        line[used] = '\0';
        level->addLine(list, line);
        if (mark)
            level->markLine(list);
    }
}

int32_t TProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                 CTree* tree, int32_t* bitPosition, std::string* remark)
{
    static constexpr const char* kWhere = "TProtocol :: decodeMessage";
    m_remark.clear();
    const int32_t start = bitPosition ? *bitPosition : 0;
    if (level)
        level->setTitle(m_name.c_str());
    m_context->startBit = start;
    m_context->remaining = length - start / 8;
    const int mainId = findIdByName(m_mainName);
    if (mainId < 0)
        throw TError(0, kWhere, "MAIN component ID not found");
    TComponent* main = getComponent(mainId);
    if (!main)
        throw TError(0, kWhere, "MAIN component not found");
    int32_t position = start;
    const int32_t result = main->decode(data, length, &position, level, tree, nullptr);
    if (bitPosition)
        *bitPosition = position;
    int32_t hexPosition = start;
    addAsHex(data, length, &hexPosition, (position - start) / 8, level, LevelMessage::Hex, "   ",
             0);
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return result;
}

int32_t TProtocol::encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree,
                                 int32_t bitPosition)
{
    static constexpr const char* kWhere = "TProtocol :: encodeMessage";
    const int mainId = findIdByName("MAIN");
    if (mainId < 0)
        throw TError(0, kWhere, "MAIN component ID not found");
    TComponent* main = getComponent(mainId);
    if (!main)
        throw TError(0, kWhere, "MAIN component not found");
    const int index = tree ? tree->GetTreeIdById(mainId) : -1;
    if (index < 0)
        throw TError(0, kWhere, "MAIN component value not found in Component Tree");
    int32_t position = bitPosition;
    main->encode(buffer, size, &position, tree, index);
    return position / 8;
}

int32_t TProtocol::getNextProtocol(const CTree* tree) const
{
    for (const NextProtocolCondition& c : m_nextProtocol) {
        if (c.condition && c.condition->evaluate(tree) != 0)
            return c.protocolId;
    }
    return -1;
}

void TProtocol::setNextProtocolConditions(std::vector<NextProtocolCondition> conditions)
{
    m_nextProtocol = std::move(conditions);
}

void TProtocol::addOutputItem(std::unique_ptr<OutputItem> item)
{
    if (item)
        m_outputItems.push_back(std::move(item));
}

void TProtocol::clearOutputItems() { m_outputItems.clear(); }

void TProtocol::emitOutputItems(const CTree* tree)
{
    for (const auto& item : m_outputItems) {
        if (item->condition && item->condition->evaluate(tree) == 0)
            continue;
        const int32_t value = item->value ? item->value->evaluate(tree) : 0;
        const char* text = nullptr;
        if (const StrCond* table = item->table())
            text = table->find(uint32_t(value), nullptr);
        // addRemark's separators and "<layer>:<name>:<value>:"<text>"", appended in place.
        if (m_remark.empty())
            m_remark = "\n";
        m_remark += '\n';
        m_remark += m_layerName;
        m_remark += ':';
        m_remark += item->name;
        m_remark += ':';
        char number[16];
        const auto written = std::to_chars(number, number + sizeof number, value);
        m_remark.append(number, written.ptr);
        m_remark += ":\"";
        if (text)
            m_remark += text;
        m_remark += '"';
    }
}

void TProtocol::setSignals(std::vector<std::unique_ptr<TSignal>> signals)
{
    m_signals = std::move(signals);
}

std::unique_ptr<CTree> TProtocol::makeSignalTree(int32_t signalId)
{
    const TSignal* signal = nullptr;
    for (const auto& s : m_signals) {
        if (s && s->id == signalId)
            signal = s.get();
    }
    if (!signal)
        return nullptr;
    auto tree = std::make_unique<CTree>(this);
    if (!signal->octets.empty() && signal->assignments.empty()) {
        std::vector<uint8_t> raw;
        for (const auto& e : signal->octets) {
            if (raw.size() >= CTree::kMaxRawOctets)
                break;
            raw.push_back(uint8_t(e ? e->evaluate(tree.get()) : 0));
        }
        tree->setRawOctets(raw);
        return tree;
    }
    for (const SignalAssignment& a : signal->assignments) {
        CTree* into = tree.get();
        int id = a.componentId;
        if (a.path && a.path->count() > 0) {
            const auto ids = a.path->ids();
            for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
                CTree* branch = into->GetBranchById(ids[i]);
                if (!branch) {
                    if (into->GetTreeIdById(ids[i]) < 0)
                        into->AddComponent(ids[i], 0);
                    branch = into->CreateBranchById(ids[i]);
                }
                into = branch;
            }
            id = ids.back();
        }
        if (a.text) {
            for (const char c : *a.text)
                into->AddComponent(id, uint32_t(static_cast<unsigned char>(c)));
        } else {
            for (const auto& e : a.values)
                into->AddComponent(id, uint32_t(e ? e->evaluate(tree.get()) : 0));
        }
    }
    return tree;
}

int32_t TProtocol::matchSignal(int32_t signalId, const CTree* tree) const
{
    for (const auto& s : m_signals) {
        if (s && s->id == signalId)
            return s->match ? s->match->evaluate(tree) : 0;
    }
    return 0;
}

void TProtocol::addRemark(const char* text)
{
    if (m_remark.empty())
        m_remark = "\n";
    m_remark += '\n';
    if (text)
        m_remark += text;
}

bool TProtocol::takeReceived(uint8_t* buffer, int32_t* length)
{
    if (m_receivedLength == 0 || !length)
        return false;
    const int32_t n = std::clamp<int32_t>(*length, 0, m_receivedLength);
    if (n > 0 && buffer)
        std::memcpy(buffer, m_received.data(), std::size_t(n));
    *length = m_receivedLength;
    return true;
}

bool TProtocol::putReceived(const uint8_t* data, int32_t length)
{
    if (m_receivedLength != 0 || length < 0 || length > kMailboxSize || (length > 0 && !data))
        return false;
    if (length > 0)
        std::memcpy(m_received.data(), data, std::size_t(length));
    m_receivedLength = length;
    return true;
}

bool TProtocol::putToSend(const uint8_t* data, int32_t length)
{
    if (m_toSendLength != 0 || length < 0 || length > kMailboxSize || (length > 0 && !data))
        return false;
    if (length > 0)
        std::memcpy(m_toSend.data(), data, std::size_t(length));
    m_toSendLength = length;
    return true;
}

bool TProtocol::takeToSend(uint8_t* buffer, int32_t* length)
{
    if (m_toSendLength == 0 || !length)
        return false;
    const int32_t n = std::clamp<int32_t>(*length, 0, m_toSendLength);
    if (n > 0 && buffer)
        std::memcpy(buffer, m_toSend.data(), std::size_t(n));
    *length = m_toSendLength;
    m_toSendLength = 0;
    return true;
}

const char* TProtocol::nameOfComponent(const TComponent* c) const
{
    const std::string* name = c ? nameOfId(c->id()) : nullptr;
    return name ? name->c_str() : "";
}

std::optional<int32_t> TProtocol::encodeRawOctets(uint8_t* buffer, int32_t size,
                                                  const CTree* tree) const
{
    if (!tree || tree->rawOctets().empty())
        return std::nullopt;
    int32_t position = 32;
    for (const uint8_t octet : tree->rawOctets()) {
        writeBits(buffer, size, position, 8, octet);
        position += 8;
    }
    return position / 8;
}

int32_t TProtocol::encodeByType(uint8_t* buffer, int32_t size, CTree* tree,
                                const TComponent* mtype, const char* where,
                                const char* encoder) const
{
    if (!mtype)
        throw TError(0, where, "Required component not present");
    const int32_t type = tree ? tree->GetValueOfComponentById(mtype->id()) : -1;
    TMessage* m = getMessage(type);
    if (!m)
        throw TError(0, where,
                     format("%s encode: Unknown message type (%X Hex)", encoder, unsigned(type)));
    return m->encode(buffer, size, tree);
}

} // namespace engine
