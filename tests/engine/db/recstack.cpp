#include "recstack.h"

#include "asn1/asnchoice.h"
#include "asn1/ber.h"
#include "asn1/sequence.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "attribute.h"
#include "bitchoice.h"
#include "bitset.h"
#include "container.h"
#include "error.h"
#include "field.h"
#include "format.h"
#include "message.h"
#include "strcond.h"

namespace dbtest {

using engine::format;

void RecordingStack::called(std::string entry)
{
    log.push_back(std::move(entry));
    ++m_calls;
    if (m_calls == throwAtCall && error)
        throw *error;
    if (m_calls == callbackAtCall && callback)
        callback();
}

void RecordingStack::KillProtocol(int id)
{
    called(format("KillProtocol(%d)", id));
    m_protocols.erase(id);
}

engine::TProtocol* RecordingStack::CreateProtocol(int id, const char* name, int32_t protocolId,
                                                  const char* sourceFile)
{
    called(format("CreateProtocol(%d, \"%s\", %d, \"%s\")", id, name, protocolId, sourceFile));
    if (refusedKinds.count(id))
        return nullptr;
    auto p = std::make_unique<engine::TProtocol>(name, protocolId, name, sourceFile, &context());
    engine::TProtocol* raw = p.get();
    m_protocols[id] = std::move(p);
    return raw;
}

void RecordingStack::AddComponent(int id, std::unique_ptr<engine::TComponent> component)
{
    called(format("AddComponent(%d, %d class=%d)", id, component->id(),
                  component->componentClass()));
    if (engine::TProtocol* p = protocol(id))
        p->AddComponent(std::move(component));
}

void RecordingStack::AddMessage(int id, std::unique_ptr<engine::TMessage> message)
{
    called(format("AddMessage(%d, %d)", id, message->type()));
    if (engine::TProtocol* p = protocol(id))
        p->AddMessage(std::move(message));
}

void RecordingStack::DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                                        const engine::TBerItem* tag)
{
    called(format("DuplicateComponent(%d, %d, %d, [%d %d])", id, sourceComponentId,
                  newComponentId, tag ? tag->berClass() : -1, tag ? tag->tagNumber() : -1));
    engine::TProtocol* p = protocol(id);
    if (!p || !tag)
        return;
    auto copyTag = [&] {
        return std::make_unique<engine::TBerItem>(tag->berClass(), tag->form(), tag->tagNumber());
    };
    const engine::TComponent* source = p->getComponent(sourceComponentId);
    if (const auto* prim = dynamic_cast<const engine::TPrimitive*>(source))
        p->AddComponent(std::make_unique<engine::TPrimitive>(p, copyTag(), newComponentId, *prim));
    else if (const auto* cons = dynamic_cast<const engine::Constructor*>(source))
        p->AddComponent(std::make_unique<engine::Constructor>(p, copyTag(), newComponentId, *cons));
}

bool RecordingStack::IsProtocolLoaded(const char* fileName) const
{
    const_cast<RecordingStack*>(this)->log.push_back(format("IsProtocolLoaded(\"%s\")", fileName));
    return loadedFiles.count(fileName) != 0;
}

engine::TProtocol* RecordingStack::protocolForKind(int kindId)
{
    called(format("protocolForKind(%d)", kindId));
    return protocol(kindId);
}

engine::TProtocol* RecordingStack::protocol(int id) const
{
    const auto it = m_protocols.find(id);
    return it == m_protocols.end() ? nullptr : it->second.get();
}

namespace {

std::string attributes(const engine::TAttribute* a)
{
    std::string out;
    for (; a; a = a->next()) {
        out += format(" [%d", int(a->kind()));
        if (a->componentId() >= 0)
            out += format(" id=%d", a->componentId());
        if (a->expression())
            out += " expr";
        if (a->kind() == engine::TAttribute::TableString)
            out += format(" col=%d mode=%d kind=%d \"%s\"", a->column().column, a->column().mode,
                          a->column().kind, a->column().text.c_str());
        if (a->kind() == engine::TAttribute::NewLevel)
            out += format(" \"%s\"", a->text().c_str());
        if (a->kind() == engine::TAttribute::Multiple)
            out += format(" sep=\"%s\" single=%d max=%d prompt=\"%s\"", a->separator().c_str(),
                          int(a->singleString()), a->maxLength(), a->prompt().c_str());
        out += "]";
    }
    return out;
}

std::string table(const engine::StrCond* t)
{
    std::string out;
    for (; t; t = t->next())
        out += format(" {%d %u \"%s\" %d}", t->condKind(), t->value(), t->text().c_str(),
                      t->errorFlag());
    return out;
}

} // namespace

std::string dumpProtocol(const engine::TProtocol& p)
{
    std::string out = format("protocol \"%s\" id=%d layer=\"%s\"\n", p.name().c_str(),
                             p.protocolId(), p.layerName().c_str());
    for (int id = 0; id < engine::TProtocol::kFirstDeclaredId + p.declaredNameCount(); ++id)
        if (const std::string* name = p.nameOfId(id))
            out += format("name %d %s\n", id, name->c_str());
    for (int id = 0; id < engine::TProtocol::kComponentSlots; ++id) {
        const engine::TComponent* c = p.getComponent(id);
        if (!c)
            continue;
        out += format("component %d class=%d", id, c->componentClass());
        if (const auto* f = dynamic_cast<const engine::Field*>(c)) {
            out += format(" field \"%s\" \"%s\" width=%d format=%d", f->name().c_str(),
                          f->label().c_str(), f->width(), f->fieldFormat());
            out += table(f->valueTable());
        }
        if (const auto* a = dynamic_cast<const engine::TAsnComponent*>(c))
            out += format(" asn \"%s\" \"%s\" tag=[%d %d %d]", a->name().c_str(), a->text().c_str(),
                          a->expectedTag().berClass(), a->expectedTag().tagNumber(),
                          a->expectedTag().form());
        if (const auto* pr = dynamic_cast<const engine::TPrimitive*>(c))
            out += format(" format=%d", pr->primitiveFormat()) + table(pr->valueTable());
        if (const auto* co = dynamic_cast<const engine::Constructor*>(c))
            for (int i = 0; i < co->elementCount(); ++i)
                out += format(" (%d%s%s)", co->element(i).component->id(),
                              co->element(i).optional ? " optional" : "",
                              co->element(i).condition ? " expr" : "");
        if (const auto* sq = dynamic_cast<const engine::Sequence*>(c)) {
            out += format(" of=%d", sq->element() ? sq->element()->id() : -1);
            if (sq->sizeRange())
                out += format(" size=(%u, %u)", sq->sizeRange()->lower(), sq->sizeRange()->upper());
        }
        if (const auto* ch = dynamic_cast<const engine::TChoice*>(c))
            out += format(" alternatives=%d", ch->alternativeCount());
        if (const auto* k = dynamic_cast<const engine::TConstructed*>(c)) {
            out += format(" \"%s\" indent=%d", k->text().c_str(), k->indent());
            if (const auto* b = dynamic_cast<const engine::TContainer*>(c))
                out += format(" heading=%d fixed=%d order=%d", int(b->headingFlag()),
                              int(b->fixedFlag()), b->containerBitOrder());
            if (const auto* ch = dynamic_cast<const engine::tChoice*>(c))
                out += format(" tag=%d", ch->tagComponentId());
            if (const auto* s = dynamic_cast<const engine::TSet*>(c))
                out += format(" tag=%d", s->tagComponentId());
            for (int i = 0; i < k->partCount(); ++i)
                out += format(" (%d%s)", k->part(i).componentId,
                              attributes(k->part(i).attributes.get()).c_str());
        }
        out += "\n";
    }
    return out;
}

} // namespace dbtest
