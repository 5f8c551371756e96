#include "dssfilter.h"

#include "dss.h"

#include <algorithm>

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

namespace {

uint8_t copyPattern(std::array<char, DssFilter::kPatternLimit>& to, std::string_view from)
{
    const std::size_t n = std::min(from.size(), to.size());
    std::copy_n(from.data(), n, to.data());
    return static_cast<uint8_t>(n);
}

} // namespace

void DssFilter::setCallingNumber(std::string_view pattern)
{
    callingNumberLength = copyPattern(callingNumber, pattern);
}

void DssFilter::setCalledNumber(std::string_view pattern)
{
    calledNumberLength = copyPattern(calledNumber, pattern);
}

} // namespace dss
