#pragma once

#include "protocol.h"
#include "valuenames.h"

#include <cstdint>
#include <string>

namespace ss7 {

// The SS7 layers' own message framing over the engine's protocol. The root creates them
// with CCS7::CreateProtocol; the constructors take (name, protocol id, source file,
// decoding context) like engine::TProtocol.

// MTP2 signal units: the container "MSG" holds the header.
class MTP2Protocol : public engine::TProtocol {
public:
    MTP2Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~MTP2Protocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // 0 FISU, status + 1 for an LSSU with LI 1, -1 for LI 2, 7 for a message signal unit.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    engine::TComponent* msg() const { return m_msg; }

private:
    engine::TComponent* m_msg = nullptr;
    NameId m_liName{"LI"};
    NameId m_stIndName{"StInd"};
};

// MTP3 users whose message type is an octet at a fixed offset (HUP, SNT, SNM, MUP).
class MsgTypeProtocol : public engine::TProtocol {
public:
    MsgTypeProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                    engine::TDecodeContext* context);
    ~MsgTypeProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the message type.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    int32_t typeOffset() const { return m_typeOffset; }
    void setTypeOffset(int32_t bits) { m_typeOffset = bits; }

private:
    int32_t m_typeOffset = 0;
};

// TCAP/MAP and INAP over SCCP user data: message 0 decodes from the start position.
class MAPProtocol : public engine::TProtocol {
public:
    MAPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                engine::TDecodeContext* context);
    ~MAPProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    int32_t startPosition() const { return m_start; }
    void setStartPosition(int32_t bit) { m_start = bit; }

private:
    int32_t m_start = 0;
};

class TCAPProtocol : public engine::TProtocol {
public:
    TCAPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~TCAPProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;

    int32_t startPosition() const { return m_start; }
    void setStartPosition(int32_t bit) { m_start = bit; }

private:
    int32_t m_start = 0;
};

class SCCPProtocol : public engine::TProtocol {
public:
    SCCPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~SCCPProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the SCCP message type.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t ignored, engine::CTree* tree,
                          int32_t bitPosition) override;
    engine::TComponent* headerComponent(const char* name) override;
    void setUserDataPosition(int32_t bit) override;

    // The bit where the user data of the last decoded message begins; -1 when none.
    int32_t userDataPosition() const { return m_userData; }

private:
    // The header components by the names the description gives them.
    struct HeaderSlot {
        const char* name;
        engine::TComponent* SCCPProtocol::*member;
    };
    static const HeaderSlot kHeaderSlots[6];

    engine::TComponent* m_param = nullptr;  // "SCCP_param"
    engine::TComponent* m_point = nullptr;  // "Point"
    engine::TComponent* m_length = nullptr; // "Length"
    engine::TComponent* m_mtype = nullptr;  // "Mtype_SCCP"
    engine::TComponent* m_cic = nullptr;    // "CIC"
    engine::TComponent* m_sp4 = nullptr;    // "SP4"
    int32_t m_userData = -1;
};

// Message names come from the value table of "MType" (1-255), cause names from that of
// "CV" (1-127).
class ISUPProtocol : public engine::TProtocol, public engine::TNameTables {
public:
    ISUPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                 engine::TDecodeContext* context);
    ~ISUPProtocol() override;

    void AddComponent(std::unique_ptr<engine::TComponent> component) override;
    // Returns the message type.
    int32_t decodeMessage(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                          engine::CTree* tree, int32_t* bitPosition,
                          std::string* remark) override;
    int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t ignored, engine::CTree* tree,
                          int32_t bitPosition) override;
    engine::TComponent* headerComponent(const char* name) override;

    engine::TComponent* cv() const { return m_cv; }

private:
    // The header components by the names the description gives them.
    struct HeaderSlot {
        const char* name;
        engine::TComponent* ISUPProtocol::*member;
    };
    static const HeaderSlot kHeaderSlots[7];

    engine::TComponent* m_param = nullptr;  // "Param"
    engine::TComponent* m_point = nullptr;  // "Point"
    engine::TComponent* m_length = nullptr; // "Length"
    engine::TComponent* m_mtype = nullptr;  // "MType"
    engine::TComponent* m_cv = nullptr;     // "CV"
    engine::TComponent* m_cic = nullptr;    // "CIC"
    engine::TComponent* m_sp4 = nullptr;    // "SP4"
};

} // namespace ss7
