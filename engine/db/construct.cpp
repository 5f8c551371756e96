#include "construct.h"

#include "bitchoice.h"
#include "bitset.h"
#include "asn1/asnchoice.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "container.h"
#include "field.h"
#include "messages/abismessage.h"
#include "messages/abisnmmessage.h"
#include "messages/dssmessage.h"
#include "messages/hupmessage.h"
#include "messages/isupmessage.h"
#include "messages/sccpmessage.h"
#include "messages/v5message.h"
#include "format.h"
#include "protocol.h"
#include "stack.h"
#include "scenario/scenario.h"
#include "tokens.h"

#include "lexer.h"

#include <algorithm>

namespace engine::db {

namespace {

constexpr int kErrMemory = 7003;
constexpr int kErrTooManyNames = 7016;
constexpr int kErrRedefinition = 7017;
constexpr int kErrUnknown = 7018;
constexpr int kErrParameterIndex = 7020;
constexpr int kErrRange = 7021;
constexpr int kErrCreateProtocol = 7022;
constexpr int kErrFieldType = 7028;
constexpr int kErrCodec = 7029;
constexpr int kErrNoStack = 7030;
constexpr int kErrForwarded = 7031;
constexpr int kErrFieldLength = 7033;

struct Kind {
    int token;
    int id;
    const char* layerName;
};

// The protocol kinds: keyword, protocol id and layer name.
constexpr Kind kKinds[] = {
    {tok::MTP2, 0, "MTP2"},
    {tok::MTP3, 1, "MTP3"},
    {tok::ISUP, 2, "ISUP"},
    {tok::SCCP, 3, "SCCP"},
    {tok::TCAP, 4, "TCAP"},
    {tok::MAP, 5, "MAP"},
    {tok::HUP, 6, "HUP"},
    {tok::SNT, 7, "SNT"},
    {tok::SNM, 8, "SNM"},
    {tok::INAP, 9, "INAP"},
    {tok::MUP, 10, "MUP"},
    {tok::TEST, 11, "TEST"},
    {tok::INAPNT, 12, "INAP"},
    {tok::MAPNT, 13, "MAP"},
    {tok::DSS1_LEVEL2, 64, "DSS1_LEVEL2"},
    {tok::DSS1_LEVEL3, 65, "DSS1_LEVEL3"},
    {tok::ABISL3, 66, "AbisL3"},
    {tok::ABISOM, 67, "AbisOM"},
    {tok::LAPV5, 0, "LAPV5"},
    {tok::V5, 1, "V5"},
    {tok::MAC, 0, "MAC"},
    {tok::LLC, 1, "LLC"},
    {tok::IP, 2, "IP"},
    {tok::UDP, 3, "UDT"},
    {tok::TCP, 4, "TCP"},
};

const Kind* findKind(int token)
{
    for (const Kind& k : kKinds)
        if (k.token == token)
            return &k;
    return nullptr;
}

// Reports code; builders then return.
void fail(int code) { reporter().report(code); }

std::string cut(std::string text, std::size_t limit)
{
    cutText(text, limit);
    return text;
}

bool constantLookup(std::string_view name, uint32_t& value)
{
    return construction().findConstant(name, value);
}

// The current protocol, or 7018 when there is none.
TProtocol* currentProtocol()
{
    TProtocol* p = construction().protocol;
    if (!p)
        fail(kErrUnknown);
    return p;
}

// A definition's name: free or announced, else 7017.
bool checkNotDefined(const std::string& name)
{
    if (construction().stateOf(name) == Defined) {
        fail(kErrRedefinition);
        return false;
    }
    return true;
}

void addParts(TConstructed& owner, std::unique_ptr<ComponentList> parts)
{
    if (!parts)
        return;
    for (ComponentItem& item : *parts)
        owner.addSubcomponent(item.id, std::move(item.attributes));
}

} // namespace

Construction::Construction() = default;
Construction::~Construction() = default;

Construction& construction()
{
    static Construction instance;
    return instance;
}

void Construction::startLoad(TProtocolStack* s)
{
    stack = s;
    protocol = nullptr;
    protocolIdValue = 0;
    createdInBlock = false;
    runame.clear();
    engname.clear();
    fieldShort = false;
    fieldName.clear();
    fieldText.clear();
    fieldLength = 0;
    tableColumn = -1;
    tableMode = 1;
    tablePrefix.clear();
    statementCounter = 1;
    caught.reset();
    m_states.clear();
    // Constants last for the load: a protocol's address may be reused by a later one.
    m_constants.clear();
    pendingId = 0;
    pendingName.clear();
    berText.clear();
    primitive.reset();
    constructorObject.reset();
    choice.reset();
    berTag.reset();
    signalDefs.clear();
    lexer().setConstantLookup(&constantLookup);
}

void Construction::finishLoad()
{
    primitive.reset();
    constructorObject.reset();
    choice.reset();
    berTag.reset();
    signalDefs.clear();
    protocol = nullptr;
    stack = nullptr;
    caught.reset();
    m_states.clear();
    fieldName.clear();
    fieldText.clear();
    tablePrefix.clear();
}

int Construction::lookup(std::string_view name) const
{
    return protocol ? std::max(protocol->findIdByName(name), 0) : 0;
}

int Construction::declare(const std::string& name, NameState state)
{
    if (!protocol)
        return 0;
    const int id = protocol->findIdByName(name);
    if (id >= TProtocol::kFirstDeclaredId) {
        m_states[name] = state;
        return id;
    }
    if (id >= 0)
        return 0;
    if (std::size_t(protocol->declaredNameCount()) >= kMaxNames) {
        fail(kErrTooManyNames);
        return 0;
    }
    m_states[name] = state;
    return protocol->addDeclaredName(name);
}

NameState Construction::stateOf(const std::string& name) const
{
    if (!protocol)
        return Free;
    const int id = protocol->findIdByName(name);
    if (id < 0)
        return Free;
    if (id < TProtocol::kFirstDeclaredId)
        return Defined;
    const auto it = m_states.find(name);
    return it == m_states.end() ? Defined : it->second;
}

bool Construction::setPredefined(int slot, const std::string& name)
{
    if (!protocol || protocol->nameOfId(slot))
        return false;
    protocol->setPredefinedName(slot, name);
    return true;
}

void Construction::addConstant(const std::string& name, uint32_t value)
{
    if (protocol)
        m_constants[protocol][name] = value;
}

bool Construction::findConstant(std::string_view name, uint32_t& value) const
{
    if (!protocol)
        return false;
    const auto p = m_constants.find(protocol);
    if (p == m_constants.end())
        return false;
    const auto it = p->second.find(name);
    if (it == p->second.end())
        return false;
    value = it->second;
    return true;
}

void Construction::resetNames()
{
    m_states.clear();
    if (protocol)
        m_constants.erase(protocol);
}

bool Construction::hasAnnouncedNames() const
{
    return std::any_of(m_states.begin(), m_states.end(),
                       [](const auto& s) { return s.second == Announced; });
}

namespace build {

bool pendingError() { return reporter().pending() != 0; }

void runame(std::unique_ptr<std::string> text)
{
    if (!pendingError())
        construction().runame = cut(std::move(*text), Construction::kNameTextLimit);
}

void engname(std::unique_ptr<std::string> text)
{
    if (!pendingError())
        construction().engname = cut(std::move(*text), Construction::kNameTextLimit);
}

void protocolId(uint32_t value)
{
    if (!pendingError())
        construction().protocolIdValue = value;
}

void createProtocol(int kindToken, std::unique_ptr<std::string> name)
{
    if (pendingError())
        return;
    Construction& c = construction();
    const Kind* kind = findKind(kindToken);
    c.protocol = nullptr;
    c.createdInBlock = false;
    c.currentProtocolId = kind->id;
    if (!c.stack) {
        fail(kErrCreateProtocol);
        return;
    }
    c.stack->KillProtocol(kind->id);
    TProtocol* p = c.stack->CreateProtocol(kind->id, name->c_str(),
                                           static_cast<int32_t>(c.protocolIdValue),
                                           reporter().currentFile().c_str());
    if (!p) {
        fail(kErrCreateProtocol);
        return;
    }
    c.protocol = p;
    c.createdInBlock = true;
    c.resetNames();
    p->setLayerName(kind->layerName);
}

void endProtocol()
{
    Construction& c = construction();
    if (!pendingError() && c.createdInBlock && c.hasAnnouncedNames())
        fail(kErrForwarded);
    if (pendingError() && c.createdInBlock && c.stack) {
        c.resetNames();
        c.protocol = nullptr;
        c.createdInBlock = false;
        c.stack->KillProtocol(c.currentProtocolId);
    }
    c.createdInBlock = false;
}

int layerKind(int kindToken)
{
    const Kind* kind = findKind(kindToken);
    return kind ? kind->id : -1;
}

void constant(std::unique_ptr<std::string> name, uint32_t value)
{
    if (pendingError() || !currentProtocol())
        return;
    construction().addConstant(*name, value);
}

void fieldShort(bool yes)
{
    if (!pendingError())
        construction().fieldShort = yes;
}

void fieldName(std::unique_ptr<std::string> name)
{
    if (pendingError() || !currentProtocol() || !checkNotDefined(*name))
        return;
    construction().fieldName = std::move(*name);
}

void fieldText(std::unique_ptr<TextAttr> text)
{
    if (!pendingError())
        construction().fieldText = std::move(text->text);
}

void fieldLength(uint32_t bits)
{
    if (pendingError())
        return;
    if (bits < 1 || bits > 32) {
        fail(kErrFieldLength);
        return;
    }
    construction().fieldLength = static_cast<int32_t>(bits);
}

void tableString(uint32_t column)
{
    if (!pendingError())
        construction().tableColumn = static_cast<int32_t>(column);
}

void tableMode(int mode, std::unique_ptr<std::string> prefix)
{
    if (pendingError())
        return;
    construction().tableMode = mode;
    if (prefix)
        construction().tablePrefix = cut(std::move(*prefix), Construction::kFieldPrefixLimit);
}

int fieldEnd(std::unique_ptr<FieldType> type)
{
    Construction& c = construction();
    if (pendingError())
        return 0;
    TProtocol* p = currentProtocol();
    if (!p)
        return 0;
    FieldSpec spec;
    const int format = type->format;
    spec.format = format;
    spec.width = c.fieldLength;
    spec.text = c.fieldText;
    spec.name = c.fieldName;
    spec.shortForm = c.fieldShort;
    spec.column = c.tableColumn;
    spec.columnMode = c.tableMode;
    spec.columnText = c.tablePrefix;
    spec.tableDisplay = type->display;
    c.tableColumn = -1;
    c.tableMode = 1;
    c.tablePrefix.clear();
    spec.id = c.declare(spec.name, Defined);
    if (pendingError())
        return 0;
    auto field = std::make_unique<Field>(p, std::move(spec));
    if (format == Field::String)
        field->setValueTable(std::move(type->table));
    const int id = field->id();
    c.stack->AddComponent(c.currentProtocolId, std::move(field));
    return id;
}

int container(int bitOrder, std::unique_ptr<std::string> name, std::unique_ptr<TextAttr> text,
              int32_t helpId, std::unique_ptr<ComponentList> parts,
              std::unique_ptr<TExpression> value)
{
    (void)helpId;
    Construction& c = construction();
    if (pendingError())
        return 0;
    TProtocol* p = currentProtocol();
    if (!p || !checkNotDefined(*name))
        return 0;
    const int id = c.declare(*name, Defined);
    if (pendingError())
        return 0;
    const bool withText = text != nullptr;
    auto box = std::make_unique<TContainer>(p, withText ? text->text : *name, id, withText,
                                            true, bitOrder, std::move(value));
    box->setIndent(withText ? text->indent : 0);
    addParts(*box, std::move(parts));
    c.stack->AddComponent(c.currentProtocolId, std::move(box));
    return id;
}

int setOrChoice(bool choice, std::unique_ptr<std::string> name, std::unique_ptr<TextAttr> text,
                int tagId, std::unique_ptr<ComponentList> alternatives)
{
    Construction& c = construction();
    if (pendingError())
        return 0;
    TProtocol* p = currentProtocol();
    if (!p || !checkNotDefined(*name))
        return 0;
    const int id = c.declare(*name, Defined);
    if (pendingError())
        return 0;
    std::string label = text ? text->text : std::string();
    std::unique_ptr<TConstructed> made;
    if (choice)
        made = std::make_unique<tChoice>(p, id, tagId, std::move(label));
    else
        made = std::make_unique<TSet>(p, id, tagId, std::move(label));
    made->setIndent(text ? text->indent : 0);
    addParts(*made, std::move(alternatives));
    c.stack->AddComponent(c.currentProtocolId, std::move(made));
    return id;
}

int forward(std::unique_ptr<std::string> name)
{
    Construction& c = construction();
    if (pendingError() || !currentProtocol())
        return 0;
    if (c.stateOf(*name) == Free)
        return c.declare(*name, Announced);
    return c.lookup(*name);
}

void parameter(bool fixed, uint32_t id, std::unique_ptr<std::string> name,
               std::unique_ptr<TextAttr> text, std::unique_ptr<ComponentList> parts)
{
    Construction& c = construction();
    if (pendingError())
        return;
    TProtocol* p = currentProtocol();
    if (!p)
        return;
    if (id >= 256) {
        fail(kErrParameterIndex);
        return;
    }
    if (id == 0) {
        fail(kErrRange);
        return;
    }
    if (p->findIdByName(*name) >= 0 || !c.setPredefined(int(id), *name)) {
        fail(kErrRedefinition);
        return;
    }
    auto box = std::make_unique<TContainer>(p, text->text, int(id), true, fixed, 0, nullptr);
    addParts(*box, std::move(parts));
    c.stack->AddComponent(c.currentProtocolId, std::move(box));
}

std::unique_ptr<TAttribute> tableStringAttr(std::unique_ptr<FormatItems> items)
{
    if (pendingError())
        return nullptr;
    ColumnItem column;
    for (FormatItem& item : *items) {
        switch (item.which) {
        case FormatItem::Format:
            column.kind = item.value;
            break;
        case FormatItem::Column:
            column.column = item.value;
            break;
        case FormatItem::Mode:
            column.mode = item.value;
            if (item.text)
                column.text = cut(std::move(*item.text), TAttribute::kTextLimit);
            break;
        }
    }
    return TAttribute::tableString(std::move(column));
}

void userLayer(std::unique_ptr<LayerList> pairs)
{
    if (pendingError())
        return;
    if (TProtocol* p = currentProtocol())
        p->setNextProtocolConditions(std::move(*pairs));
}

int knownName(std::unique_ptr<std::string> name)
{
    if (pendingError() || !currentProtocol())
        return 0;
    const int id = construction().lookup(*name);
    if (id == 0)
        fail(kErrUnknown);
    return id;
}

std::unique_ptr<StrCond> valueEntry(int op, uint32_t value, std::unique_ptr<std::string> text,
                                    bool error)
{
    if (pendingError())
        return nullptr;
    const int32_t kind = op == '=' ? StrCond::Equal : op == '<' ? StrCond::Less : StrCond::Greater;
    return std::make_unique<StrCond>(kind, value, std::move(*text), nullptr, error ? 1 : 0);
}

std::unique_ptr<TComponentRef> pathName(std::unique_ptr<std::string> name, uint32_t occurrence)
{
    const int id = knownName(std::move(name));
    if (pendingError())
        return nullptr;
    return std::make_unique<TComponentRef>(id, static_cast<int>(occurrence), false);
}

void signalSection(int kindToken)
{
    Construction& c = construction();
    if (pendingError())
        return;
    c.protocol = nullptr;
    if (!c.stack) {
        fail(kErrNoStack);
        return;
    }
    const Kind* kind = findKind(kindToken);
    TProtocol* p = c.stack->protocolForKind(kind->id);
    if (!p) {
        fail(kErrUnknown);
        return;
    }
    c.protocol = p;
    c.forgetStates();
    p->clearOutputItems();
}

void outputItem(std::unique_ptr<std::string> name, std::unique_ptr<TExpression> condition,
                std::unique_ptr<TExpression> value, std::unique_ptr<StrCond> table,
                std::unique_ptr<std::string> tableOf)
{
    if (pendingError())
        return;
    TProtocol* p = currentProtocol();
    if (!p)
        return;
    auto item = std::make_unique<OutputItem>();
    if (tableOf) {
        const int id = construction().lookup(*tableOf);
        if (id == 0) {
            fail(kErrUnknown);
            return;
        }
        const auto* field = dynamic_cast<const Field*>(p->getComponent(id));
        if (!field) {
            fail(kErrFieldType);
            return;
        }
        if (field->fieldFormat() != Field::String || !field->valueTable()) {
            fail(kErrCodec);
            return;
        }
        item->borrowedTable = field->valueTable();
    }
    item->name = std::move(*name);
    item->condition = std::move(condition);
    item->value = std::move(value);
    item->ownedTable = std::move(table);
    p->addOutputItem(std::move(item));
}

void message(uint32_t type, std::unique_ptr<NameList> fixed, std::unique_ptr<NameList> variable,
             std::unique_ptr<NameList> optional)
{
    Construction& c = construction();
    if (pendingError())
        return;
    TProtocol* p = currentProtocol();
    if (!p)
        return;
    const int t = static_cast<int>(type);
    std::unique_ptr<FamilyMessage> m;
    switch (c.currentProtocolId) {
    case 0:
    case 1: m = std::make_unique<V5Message>(p, t); break;
    case 2: m = std::make_unique<ISUPMessage>(p, t); break;
    case 3: m = std::make_unique<SCCPMessage>(p, t); break;
    case 6:
    case 7:
    case 8:
    case 10: m = std::make_unique<HUPMessage>(p, t); break;
    case 64:
    case 65: m = std::make_unique<DSSMessage>(p, t); break;
    case 66: m = std::make_unique<A_BISMessage>(p, t); break;
    case 67: m = std::make_unique<A_BIS_NMMessage>(p, t); break;
    default: fail(kErrMemory); return;
    }
    const std::pair<int, NameList*> parts[] = {{FamilyMessage::Fixed, fixed.get()},
                                               {FamilyMessage::Variable, variable.get()},
                                               {FamilyMessage::Optional, optional.get()}};
    for (const auto& [part, names] : parts)
        if (names)
            for (const int id : *names)
                m->AddComponent(part, id);
    c.stack->AddMessage(c.currentProtocolId, std::move(m));
}

} // namespace build

} // namespace engine::db
