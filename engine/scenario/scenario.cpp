#include "scenario/scenario.h"

#include "error.h"
#include "format.h"
#include "protocol.h"
#include "tree.h"

#include <array>

namespace engine {

namespace {

std::time_t systemClock() { return std::time(nullptr); }

ScenarioClock g_clock = &systemClock;

int64_t now() { return int64_t(g_clock()); }

constexpr const char* kCallReferencePath = "CallReferenceValue.CRV2";

// Decodes the waiting received message into a new tree; null when none waits.
std::unique_ptr<CTree> decodeReceived(TProtocol* protocol)
{
    std::array<uint8_t, TProtocol::kMailboxSize> buffer{};
    int32_t length = int32_t(buffer.size());
    if (!protocol->takeReceived(buffer.data(), &length))
        return nullptr;
    auto tree = std::make_unique<CTree>(protocol);
    int32_t position = 0;
    protocol->decodeMessage(buffer.data(), length, nullptr, tree.get(), &position, nullptr);
    return tree;
}

} // namespace

void setScenarioClock(ScenarioClock clock) { g_clock = clock ? clock : &systemClock; }

tOperator::tOperator(TProtocol* protocol, int32_t kind, std::string text)
    : m_protocol(protocol), m_kind(kind), m_text(std::move(text))
{
}

tOperator::~tOperator()
{
    // The rest of the list goes iteratively, so a long list needs no deep recursion.
    std::unique_ptr<tOperator> rest = std::move(m_next);
    while (rest) {
        std::unique_ptr<tOperator> after = std::move(rest->m_next);
        rest = std::move(after);
    }
}

int tOperator::match(const std::string&) { return 0; }

void tOperator::append(std::unique_ptr<tOperator> statement)
{
    tOperator* last = this;
    while (last->m_next)
        last = last->m_next.get();
    for (tOperator* s = statement.get(); s; s = s->m_next.get())
        s->m_enclosing = m_enclosing;
    last->m_next = std::move(statement);
}

void tOperator::setChildren(std::unique_ptr<tOperator> first)
{
    m_firstChild = std::move(first);
    for (tOperator* s = m_firstChild.get(); s; s = s->m_next.get())
        s->m_enclosing = this;
}

namespace {

std::string joinNames(const char* head, const std::vector<std::string>& names)
{
    std::string text = head;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += ',';
        text += names[i];
    }
    return text;
}

// The first child whose match holds; null when none.
tOperator* matchingChild(tOperator* first, const std::string& label)
{
    for (tOperator* c = first; c; c = c->next())
        if (c->match(label))
            return c;
    return nullptr;
}

} // namespace

tInOperator::tInOperator(TProtocol* protocol, std::vector<int32_t> signalIds,
                         const std::vector<std::string>& names, bool setCallReference,
                         bool optional)
    : tOperator(protocol, In, joinNames("Rx:", names) + (optional ? ":OPTIONAL" : "")),
      m_ids(std::move(signalIds)), m_setCallReference(setCallReference), m_optional(optional)
{
}

int tInOperator::operate()
{
    TProtocol* p = protocol();
    std::unique_ptr<CTree> tree = decodeReceived(p);
    if (!tree)
        return NotFinished;
    for (int32_t id : m_ids) {
        if (p->matchSignal(id, tree.get())) {
            p->clearReceived();
            if (m_setCallReference)
                p->setCallReference(uint32_t(tree->GetValueByPath(kCallReferencePath)));
            return Done;
        }
    }
    return m_optional ? Done : Failed;
}

tOutOperator::tOutOperator(TProtocol* protocol, int32_t signalId, const std::string& name)
    : tOperator(protocol, Out, "Tx:" + name), m_id(signalId)
{
}

int tOutOperator::operate()
{
    TProtocol* p = protocol();
    std::unique_ptr<CTree> tree = p->makeSignalTree(m_id);
    if (!tree)
        throw TError(0, "tOutOperator :: operate", "Unknown message");
    if (p->hasCallReference())
        tree->SetValueByPath(kCallReferencePath, p->callReference());
    std::vector<uint8_t> buffer(std::size_t(kEncodeBuffer), 0);
    const int32_t n = p->encodeMessage(buffer.data(), kEncodeBuffer, 0, tree.get(), 0);
    return p->putToSend(buffer.data(), n) ? Done : NotFinished;
}

tLabelOperator::tLabelOperator(TProtocol* protocol, std::string label)
    : tOperator(protocol, Label, {}), m_label(std::move(label))
{
}

int tLabelOperator::match(const std::string& label) { return label == m_label ? 1 : 0; }

tGotoOperator::tGotoOperator(TProtocol* protocol, std::string target)
    : tOperator(protocol, Goto, {}), m_target(std::move(target))
{
}

int tGotoOperator::operate()
{
    protocol()->setJumpTarget(m_target.c_str());
    return Jump;
}

tBlockOperator::tBlockOperator(TProtocol* protocol, std::unique_ptr<tOperator> children)
    : tOperator(protocol, Group, {})
{
    setChildren(std::move(children));
}

int tBlockOperator::match(const std::string& label)
{
    tOperator* c = matchingChild(firstChild(), label);
    if (!c)
        return 0;
    m_current = c;
    m_started = true;
    return 1;
}

int tBlockOperator::operate()
{
    if (!m_started) {
        m_started = true;
        m_current = firstChild();
    }
    if (!m_current) {
        m_started = false;
        return Done;
    }
    const int r = m_current->operate();
    switch (r) {
    case NotFinished: return NotFinished;
    case Done: m_current = m_current->next(); return NotFinished;
    case Jump: m_started = false; return Jump;
    default: m_started = false; return Failed;
    }
}

tArriveOperator::tArriveOperator(TProtocol* protocol, int32_t signalId, const std::string& name,
                                 std::unique_ptr<tOperator> statement)
    : tOperator(protocol, Group, "Rx:" + name), m_id(signalId)
{
    setChildren(std::move(statement));
}

int tArriveOperator::operate()
{
    std::unique_ptr<CTree> tree = decodeReceived(protocol());
    if (!tree)
        return Failed;
    return protocol()->matchSignal(m_id, tree.get()) ? Chosen : NotFinished;
}

tSwitchOperator::tSwitchOperator(TProtocol* protocol, std::unique_ptr<tOperator> arrivals)
    : tOperator(protocol, Group, "SWITCH")
{
    setChildren(std::move(arrivals));
}

int tSwitchOperator::match(const std::string& label)
{
    tOperator* c = matchingChild(firstChild(), label);
    if (!c)
        return 0;
    m_chosen = c;
    return 1;
}

int tSwitchOperator::operate()
{
    if (!m_chosen) {
        for (tOperator* a = firstChild(); a; a = a->next()) {
            if (a->operate() == Chosen) {
                m_chosen = a;
                break;
            }
        }
        if (protocol())
            protocol()->clearReceived();
        return NotFinished;
    }
    tOperator* statement = m_chosen->firstChild();
    const int r = statement ? statement->operate() : Done;
    switch (r) {
    case NotFinished: return NotFinished;
    case Done:
    case Jump: m_chosen = nullptr; return r;
    case Passed:
    case Chosen: return Failed;
    default: m_chosen = nullptr; return Failed;
    }
}

tDelayOperator::tDelayOperator(int32_t seconds)
    : tOperator(nullptr, Delay, format("Delay:%i", seconds)), m_seconds(seconds)
{
}

int tDelayOperator::operate()
{
    const int64_t t = now();
    if (m_deadline == 0) {
        m_deadline = t + m_seconds;
        return NotFinished;
    }
    if (t < m_deadline)
        return NotFinished;
    m_deadline = 0;
    return Done;
}

tCommentOperator::tCommentOperator(TProtocol* protocol, const std::string& name,
                                   const std::string& text)
    : tOperator(protocol, Comment, format("%s:\"%s\"", name.c_str(), text.c_str()))
{
}

tExpireOperator::tExpireOperator(TProtocol* protocol, int32_t timerId, const std::string& name)
    : tOperator(protocol, Expire, "EXPIRE:" + name), m_timer(timerId)
{
}

tStartOperator::tStartOperator(TProtocol* protocol, int32_t timerId, const std::string& name)
    : tOperator(protocol, Start, "START:" + name), m_timer(timerId)
{
}

int tStartOperator::operate()
{
    if (TTimer* t = protocol()->findTimer(m_timer))
        t->start();
    return Done;
}

tCancelOperator::tCancelOperator(TProtocol* protocol, int32_t timerId, const std::string& name)
    : tOperator(protocol, Cancel, "CANCEL:" + name), m_timer(timerId)
{
}

int tCancelOperator::operate()
{
    if (TTimer* t = protocol()->findTimer(m_timer))
        t->cancel();
    return Done;
}

int numberStatements(tOperator* first, int counter)
{
    std::vector<tOperator*> list;
    for (tOperator* s = first; s; s = s->next())
        list.push_back(s);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->setNumber(counter++);
    return counter;
}

} // namespace engine
