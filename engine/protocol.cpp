#include "protocol.h"

#include "error.h"
#include "format.h"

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
    m_declaredIndex.try_emplace(name, id);
    m_declared.push_back(std::move(name));
    return id;
}

void TProtocol::setPredefinedName(int id, std::string name)
{
    if (id < 0 || id >= kPredefinedNames)
        return;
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

TComponent* TProtocol::getComponent(int id) const
{
    if (id < 0 || id >= kComponentSlots)
        return nullptr;
    return m_components[static_cast<std::size_t>(id)].get();
}

} // namespace engine
