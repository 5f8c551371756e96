#include "familystack.h"

#include "error.h"
#include "layer.h"
#include "protocol.h"
#include "tree.h"

#include <cstring>

namespace engine {

namespace {

constexpr const char* kNoProtocol = "Required protocol not exist";

} // namespace

TFamilyStack::TFamilyStack(const char* name, int firstId, int slots, int searchFrom)
    : m_name(name), m_firstId(firstId), m_searchFrom(searchFrom), m_slots(std::size_t(slots))
{
}

TFamilyStack::~TFamilyStack() = default;

void TFamilyStack::KillProtocol(int id)
{
    if (!validId(id))
        throw TError(0, m_name + " :: Kill Protocol", "Invalid protocol Id");
    m_slots[std::size_t(id - m_firstId)].reset();
}

TProtocol* TFamilyStack::setProtocol(int id, std::unique_ptr<TProtocol> p)
{
    auto& slot = m_slots[std::size_t(id - m_firstId)];
    slot = std::move(p);
    return slot.get();
}

CTree* TFamilyStack::addLayerNode(TLayerNode& root, int id, TProtocol& p)
{
    auto tree = std::make_unique<CTree>(&p);
    CTree* raw = tree.get();
    root.addChild(std::make_unique<TLayerNode>(this, id, std::move(tree)));
    return raw;
}

void TFamilyStack::AddComponent(int id, std::unique_ptr<TComponent> component)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, m_name + " add component", kNoProtocol);
    p->AddComponent(std::move(component));
}

void TFamilyStack::AddMessage(int id, std::unique_ptr<TMessage> message)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, m_name + " add message", kNoProtocol);
    p->AddMessage(std::move(message));
}

bool TFamilyStack::IsProtocolLoaded(const char* fileName) const
{
    if (!fileName)
        return false;
    for (int id = m_searchFrom; validId(id); ++id) {
        const TProtocol* p = protocol(id);
        if (p && p->sourceFile() && std::strcmp(p->sourceFile(), fileName) == 0)
            return true;
    }
    return false;
}

void TFamilyStack::startDecode(const uint8_t* data, int32_t length, CTree** tree,
                               std::string* remark, TLayerNode** layers)
{
    if (tree)
        *tree = nullptr;
    if (layers)
        *layers = nullptr;
    if (length < 0 || (!data && length > 0))
        throw TError(0, m_name + " :: Decode", "Invalid arguments");
    if (remark)
        remark->clear();
    context().remaining = length;
    context().depth = 0;
}

} // namespace engine
