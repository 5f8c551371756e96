#pragma once

#include "protocol.h"
#include "valuenames.h"

#include <cstdint>
#include <string>

namespace v5 {

// The two layers of the V5 family over the engine's protocol. The root creates them with
// V5::CreateProtocol; the constructors take (name, protocol id, source file, decoding
// context) like engine::TProtocol.

// LAPV5: the container "DL_Layer" holds the envelope address and what follows it.
class LAPV5Protocol : public engine::TProtocol {
public:
    LAPV5Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                  engine::TDecodeContext* context);
    ~LAPV5Protocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Decodes "DL_Layer" from *bitPosition, writes the value of its "EFaddr" (the envelope
    // address) into column 10 and emits the output items; returns 1. Throws "Required
    // component not present" without "DL_Layer".
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    engine::TComponent* dlLayer() const { return m_dlLayer; }

private:
    engine::TComponent* m_dlLayer = nullptr;
    NameId m_efaddrName{"EFaddr"};
};

// V5 layer 3: "HEADER", then the message type "MType", then the message of that type.
// messageName gives the names from the "=" entries of "MType" (0-255), cut at kNameLimit.
class V5L3Protocol : public engine::TProtocol, public engine::TNameTables {
public:
    static constexpr std::size_t kNameLimit = 49;

    V5L3Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~V5L3Protocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the message type. An unknown type gives the marked line and the
    // "Remainder:" dump and leaves *bitPosition where it was.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    // Writes the group code of the tree's message type into octets 0-3 (little endian)
    // and the message from bit 32; raw octets of the tree are written from bit 32.
    int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t ignored, engine::CTree* tree,
                          int32_t bitPosition) override;
    engine::TComponent* headerComponent(const char* name) override;

    // The group code that encode writes for a message type.
    static uint32_t groupCodeOfType(int32_t type);

    engine::TComponent* header() const { return m_header; }
    engine::TComponent* mtype() const { return m_mtype; }
    // True when the last decode met a type without a message description.
    bool lastTypeUnknown() const { return m_unknown; }

private:
    void setAddressColumn(const uint8_t* data, int32_t length, int32_t start,
                          engine::LevelMessage* level) const;

    engine::TComponent* m_header = nullptr;
    engine::TComponent* m_mtype = nullptr;
    engine::TComponent* m_infoElement = nullptr;
    engine::TComponent* m_lengthOfContext = nullptr;
    bool m_unknown = false;
};

} // namespace v5
