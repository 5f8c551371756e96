#include "dssfilter.h"

#include "dss.h"

#include "match.h"

namespace dss {

DssFilter::DssFilter()
{
    abisSwitches.fill(1);
    callStates.fill(kCallInitial);
    messageSwitches.fill(1);
}

void DssFilter::BindNames(const DSS* root)
{
    if (!root)
        return;
    if (root->kind() == DSS::KindAbis && root->protocol(DSS::ABIS))
        abisInactive = 0;
    if (root->kind() == DSS::KindDss1 && root->protocol(DSS::DSS1))
        callStates.fill(kCallInitial);
}

void DssFilter::setCallingNumber(std::string_view pattern)
{
    callingNumberLength = engine::storePattern(callingNumber, pattern);
}

void DssFilter::setCalledNumber(std::string_view pattern)
{
    calledNumberLength = engine::storePattern(calledNumber, pattern);
}

} // namespace dss
