#include "ss7filter.h"

#include "ccs7.h"
#include "field.h"
#include "match.h"
#include "ss7protocols.h"
#include "valuenames.h"

namespace ss7 {

const std::array<const char*, 8> LSCCS7Filter::kTcapNames = {
    "Begin", "End", "Continue", "Abort", "Unidirectional", nullptr, nullptr, nullptr};

LSCCS7Filter::LSCCS7Filter()
{
    callTable.fill(kCallInitial);
    messageSwitches.fill(1);
    sccpSwitches.fill(1);
    tcapSwitches.fill(1);
}

void LSCCS7Filter::setPattern(std::string& member, std::string_view text)
{
    member.assign(text.substr(0, kPatternLimit));
}

void LSCCS7Filter::setCallingNumber(std::string_view digits)
{
    callingNumberLength = engine::storePattern(callingNumber, digits);
}

void LSCCS7Filter::setCalledNumber(std::string_view digits)
{
    calledNumberLength = engine::storePattern(calledNumber, digits);
}

namespace {

const engine::Field* fieldOfName(const engine::TProtocol& protocol, const char* name)
{
    const int id = protocol.findIdByName(name);
    if (id < 0)
        return nullptr;
    return dynamic_cast<const engine::Field*>(
        protocol.getComponent(protocol.getComponentIdOfName(id)));
}

} // namespace

void LSCCS7Filter::BindNames(const CCS7* root)
{
    if (!root)
        return;
    if (const auto* isup = dynamic_cast<const ISUPProtocol*>(root->protocol(CCS7::ISUP))) {
        for (int type = 0; type < 256; ++type) {
            const std::string* name = isup->messageName(type);
            messageNames[type] = name ? std::optional<std::string>(*name) : std::nullopt;
        }
        callTable.fill(kCallInitial);
    }
    if (const engine::TProtocol* sccp = root->protocol(CCS7::SCCP)) {
        const engine::Field* mtype = fieldOfName(*sccp, "Mtype_SCCP");
        const int ssn = sccp->findIdByName("SSN");
        const bool named = mtype && ssn >= 0 && sccp->getComponent(sccp->getComponentIdOfName(ssn));
        engine::readValueNames(named ? mtype : nullptr, sccpNames, 0);
    }
}

} // namespace ss7
