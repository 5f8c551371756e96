// Builders of the ASN.1 definitions and of the scenario part of a protocol block.

#include "construct.h"

#include "asn1/asnchoice.h"
#include "asn1/asnmessage.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "asn1/sequence.h"
#include "format.h"
#include "protocol.h"
#include "scenario/scenario.h"
#include "stack.h"

namespace engine::db::build {

namespace {

constexpr int kErrRedefinition = 7017;
constexpr int kErrUnknown = 7018;

void fail(int code) { reporter().report(code); }

// The current protocol, or 7018 when there is none.
TProtocol* current()
{
    TProtocol* p = construction().protocol;
    if (!p)
        fail(kErrUnknown);
    return p;
}

// A new name: neither declared nor predefined, else 7017. Declares it; 0 on failure.
int declareNew(const std::string& name)
{
    TProtocol* p = current();
    if (!p)
        return 0;
    if (p->findIdByName(name) >= 0) {
        fail(kErrRedefinition);
        return 0;
    }
    return construction().declare(name, Defined);
}

// A name that must be known; 0 after reporting 7018.
int known(const std::string& name)
{
    const int id = construction().lookup(name);
    if (id == 0)
        fail(kErrUnknown);
    return id;
}

// A copy of component sourceId under a generated name, tagged [CONTEXT number].
int duplicate(int sourceId, int32_t number, const char* pattern, int32_t& counter)
{
    Construction& c = construction();
    const std::string name = format(pattern, counter++);
    const int newId = c.declare(name, Defined);
    if (pendingError())
        return 0;
    int form = TBerItem::Primitive;
    if (const auto* asn = dynamic_cast<const TAsnComponent*>(c.protocol->getComponent(sourceId)))
        form = asn->expectedTag().form();
    const TBerItem tag(TBerItem::ContextSpecific, form, number);
    c.stack->DuplicateComponent(c.currentProtocolId, sourceId, newId, &tag);
    return newId;
}

} // namespace

void asnNewName(std::unique_ptr<std::string> name)
{
    Construction& c = construction();
    if (pendingError())
        return;
    c.pendingId = declareNew(*name);
    c.pendingName = std::move(*name);
}

std::unique_ptr<TBerItem> berTag(int cls, uint32_t number)
{
    return std::make_unique<TBerItem>(cls, TBerItem::Primitive, static_cast<int32_t>(number));
}

void sequence(std::unique_ptr<TValueRange> size, std::unique_ptr<std::string> element)
{
    Construction& c = construction();
    if (pendingError() || !current())
        return;
    const int elementId = known(*element);
    if (pendingError())
        return;
    auto s = std::make_unique<Sequence>(c.protocol, c.pendingId, elementId, std::move(size));
    c.stack->AddComponent(c.currentProtocolId, std::move(s));
}

void captureBer(std::unique_ptr<TBerItem> tag, std::unique_ptr<TextAttr> text)
{
    Construction& c = construction();
    if (pendingError())
        return;
    c.berTag = std::move(tag);
    c.berText = std::move(text->text);
}

void primitiveCreate(int format)
{
    Construction& c = construction();
    if (pendingError() || !current())
        return;
    const int column = c.tableColumn;
    const int mode = c.tableMode;
    c.tableColumn = -1;
    c.tableMode = 1;
    c.tablePrefix.clear();
    c.primitive = std::make_unique<TPrimitive>(
        c.protocol,
        std::make_unique<TBerItem>(c.berTag->berClass(), TBerItem::Primitive,
                                   c.berTag->tagNumber()),
        c.pendingId, c.pendingName, c.berText, format, nullptr, column, mode);
}

void primitiveTable(std::unique_ptr<StrCond> table)
{
    Construction& c = construction();
    if (!pendingError() && c.primitive)
        c.primitive->setValueTable(std::move(table));
}

void primitiveContainer(std::unique_ptr<std::string> name)
{
    Construction& c = construction();
    if (pendingError() || !current())
        return;
    const int containerId = known(*name);
    if (pendingError())
        return;
    const int column = c.tableColumn;
    const int mode = c.tableMode;
    c.tableColumn = -1;
    c.tableMode = 1;
    c.tablePrefix.clear();
    c.primitive = std::make_unique<TPrimitive>(
        c.protocol,
        std::make_unique<TBerItem>(c.berTag->berClass(), TBerItem::Primitive,
                                   c.berTag->tagNumber()),
        c.pendingId, containerId, c.berText, column, mode);
}

void primitiveAdd()
{
    Construction& c = construction();
    if (pendingError() || !c.primitive)
        return;
    c.stack->AddComponent(c.currentProtocolId, std::move(c.primitive));
}

void constructorCreate(std::unique_ptr<TBerItem> tag, std::unique_ptr<TextAttr> text)
{
    Construction& c = construction();
    if (pendingError() || !current())
        return;
    c.constructorObject = std::make_unique<Constructor>(
        c.protocol,
        std::make_unique<TBerItem>(tag->berClass(), TBerItem::Constructed, tag->tagNumber()),
        c.pendingId, c.pendingName, std::move(text->text));
}

void constructorElement(int componentId, int32_t tagNumber, std::unique_ptr<Presence> presence)
{
    Construction& c = construction();
    if (pendingError() || !c.constructorObject)
        return;
    int id = componentId;
    if (tagNumber >= 0)
        id = duplicate(componentId, tagNumber, "overloaded23tag%i", c.overloaded23);
    if (pendingError())
        return;
    switch (presence ? presence->kind : Presence::Mandatory) {
    case Presence::Mandatory:
        c.constructorObject->addElement(id, false);
        break;
    case Presence::Optional:
        c.constructorObject->addElement(id, true);
        break;
    case Presence::Condition:
        c.constructorObject->addElement(id, std::move(presence->condition));
        break;
    }
}

void constructorAdd()
{
    Construction& c = construction();
    if (pendingError() || !c.constructorObject)
        return;
    c.stack->AddComponent(c.currentProtocolId, std::move(c.constructorObject));
}

void choiceCreate(std::unique_ptr<std::string> name)
{
    Construction& c = construction();
    if (pendingError())
        return;
    TProtocol* p = current();
    if (!p)
        return;
    int id = 0;
    if (name) {
        id = declareNew(*name);
    } else {
        // "choice<line>", then "choice<line>_2", "_3"... for later choices of one line.
        const std::string base = format("choice%d", CurrentDBLine());
        std::string generated = base;
        for (int n = 2; p->findIdByName(generated) >= 0; ++n)
            generated = base + format("_%d", n);
        id = c.declare(generated, Defined);
    }
    if (pendingError())
        return;
    c.choice = std::make_unique<TChoice>(p, id);
}

void choiceItem(std::unique_ptr<std::string> name, int32_t tagNumber)
{
    Construction& c = construction();
    if (pendingError() || !c.choice)
        return;
    int id = known(*name);
    if (pendingError())
        return;
    if (tagNumber >= 0)
        id = duplicate(id, tagNumber, "overloadedtag%i", c.overloaded);
    if (pendingError())
        return;
    c.choice->addElement(id);
}

int choiceAdd()
{
    Construction& c = construction();
    if (pendingError() || !c.choice)
        return 0;
    const int id = c.choice->id();
    c.stack->AddComponent(c.currentProtocolId, std::move(c.choice));
    return id;
}

void asnMessage(int choiceId)
{
    Construction& c = construction();
    if (pendingError() || !current())
        return;
    std::unique_ptr<TMessage> m;
    if (c.currentProtocolId == 4)
        m = std::make_unique<TCAPMessage>(c.protocol, choiceId);
    else
        m = std::make_unique<TMAPMessage>(c.protocol, choiceId);
    c.stack->AddMessage(c.currentProtocolId, std::move(m));
}

SignalAssignment assignment(std::unique_ptr<std::string> name, std::unique_ptr<TComplexId> path,
                            std::unique_ptr<ExprList> values, std::unique_ptr<std::string> text)
{
    SignalAssignment a;
    if (pendingError() || !current())
        return a;
    if (name) {
        a.componentId = known(*name);
    } else {
        a.componentId = 0;
        a.path = std::move(path);
    }
    if (values)
        a.values = std::move(*values);
    if (text)
        a.text = std::move(*text);
    return a;
}

void signal(std::unique_ptr<std::string> name, std::unique_ptr<AssignmentList> assignments,
            std::unique_ptr<TExpression> condition, std::unique_ptr<ExprList> octets)
{
    Construction& c = construction();
    if (pendingError())
        return;
    const int id = declareNew(*name);
    if (pendingError())
        return;
    auto s = std::make_unique<TSignal>();
    s->id = id;
    if (assignments)
        s->assignments = std::move(*assignments);
    s->match = std::move(condition);
    if (octets)
        s->octets = std::move(*octets);
    c.signalDefs.push_back(std::move(s));
}

void installSignals()
{
    Construction& c = construction();
    if (pendingError() || c.signalDefs.empty() || !current())
        return;
    c.protocol->setSignals(std::move(c.signalDefs));
    c.signalDefs.clear();
}

void timer(std::unique_ptr<std::string> name, uint32_t duration)
{
    Construction& c = construction();
    if (pendingError())
        return;
    const int id = declareNew(*name);
    if (pendingError())
        return;
    c.protocol->addTimer(
        std::make_unique<TTimer>(id, static_cast<int32_t>(duration), std::move(*name)));
}

void numberList(tOperator* first)
{
    Construction& c = construction();
    if (!pendingError())
        c.statementCounter = numberStatements(first, c.statementCounter);
}

void instance(std::unique_ptr<tOperator> statements)
{
    if (pendingError() || !current())
        return;
    construction().protocol->setInstanceList(std::move(statements));
}

int32_t signalId(const std::string& name)
{
    if (pendingError() || !current())
        return 0;
    return known(name);
}

int32_t timerId(const std::string& name) { return signalId(name); }

TProtocol* scenarioProtocol()
{
    if (pendingError())
        return nullptr;
    return current();
}

} // namespace engine::db::build
