#pragma once

#include "base.h"
#include "component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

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

    // Declared names first, then predefined ones; unknown or null gives 0.
    int getIdByName(const char* name) const;
    // The same rule, with -1 for an unknown name.
    int findIdByName(std::string_view name) const;

    virtual void AddComponent(std::unique_ptr<TComponent> component);
    TComponent* getComponent(int id) const;
    int getComponentIdOfName(int nameId) const { return nameId; }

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
    std::vector<std::unique_ptr<TComponent>> m_components;
};

} // namespace engine
