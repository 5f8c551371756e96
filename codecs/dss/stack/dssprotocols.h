#pragma once

#include "protocol.h"
#include "valuenames.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dss {

// The DSS layers' own framing over the engine's protocol. The root creates them with
// DSS::CreateProtocol; the constructors take (name, protocol id, source file, decoding
// context). Every class reads most significant bit first.

// A protocol's own name is kept to this many characters.
inline constexpr std::size_t kProtocolNameLimit = 49;

// LAPD address and control field: the containers "Iformat", "Sformat" and "Uformat".
class LAPDProtocol : public engine::TProtocol {
public:
    LAPDProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~LAPDProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // 0 for an I frame, else the control octet.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    engine::TComponent* iFormat() const { return m_iformat; }
    engine::TComponent* sFormat() const { return m_sformat; }
    engine::TComponent* uFormat() const { return m_uformat; }

private:
    engine::TComponent* m_iformat = nullptr;
    engine::TComponent* m_sformat = nullptr;
    engine::TComponent* m_uformat = nullptr;
};

// DSS1 layer 3 (Q.931): protocol discriminator, call reference and message type, then
// the message's information elements. Message names come from the value table of
// "MType" (0-255), cause names from that of "CV" (1-127).
class DSS1Protocol : public engine::TProtocol, public engine::TNameTables {
public:
    DSS1Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~DSS1Protocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the message type; 0 for a protocol discriminator other than 8.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t ignored, engine::CTree* tree,
                          int32_t bitPosition) override;
    engine::TComponent* headerComponent(const char* name) override;

    engine::TComponent* mtype() const { return m_mtype; }

private:
    engine::TComponent* m_pd = nullptr;
    engine::TComponent* m_mtype = nullptr;
    engine::TComponent* m_infoElem = nullptr;
    engine::TComponent* m_paramLength = nullptr;
    engine::TComponent* m_callReference = nullptr;
};

// GSM A-bis radio signalling (RSL): message discriminator, message type and elements.
// Message names come from the value table of "Mtype" (0-255).
class ABisProtocol : public engine::TProtocol, public engine::TNameTables {
public:
    ABisProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~ABisProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the message type.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    engine::TComponent* headerComponent(const char* name) override;

private:
    engine::TComponent* m_tbit = nullptr;
    engine::TComponent* m_group = nullptr;
    engine::TComponent* m_mtype = nullptr;
    engine::TComponent* m_infoElem = nullptr;
    engine::TComponent* m_paramLength = nullptr;
};

// GSM A-bis operation and maintenance (OML): the container "MAIN".
class ABisOMProtocol : public engine::TProtocol {
public:
    ABisOMProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                   engine::TDecodeContext* context);
    ~ABisOMProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns 1.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    engine::TComponent* headerComponent(const char* name) override;

private:
    engine::TComponent* m_main = nullptr;
    engine::TComponent* m_param = nullptr;
    engine::TComponent* m_lengthIndicator = nullptr;
};

} // namespace dss
