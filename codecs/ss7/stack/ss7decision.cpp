// CCS7::FilterMessage: the verdict of one decoded frame against an LSCCS7Filter. Frame
// bits are read with the MTP2 protocol's bounds-checked reader; nothing is allocated.

#include "ccs7.h"
#include "ss7filter.h"

#include "error.h"
#include "layer.h"
#include "match.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <utility>

namespace ss7 {

namespace {

constexpr const char* kFilterWhere = "CCS7 FILTER";
constexpr int kSiSccp = 3;
constexpr int kSiIsup = 5;
constexpr int kTypeIam = 1;
constexpr int kTypeRlc = 16;
constexpr int kParamCallingNumber = 10;
// The digit text holds at most this many digits.
constexpr int kMaxDigits = 51;

// The "%i" text of a value, kept on the stack.
struct DecimalText {
    std::array<char, 12> buffer;
    std::size_t size;

    explicit DecimalText(uint32_t value)
    {
        const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        size = static_cast<std::size_t>(r.ptr - buffer.data());
    }
    std::string_view view() const { return {buffer.data(), size}; }
};

// An empty pattern sets no condition (the list matcher would match nothing).
bool patternSet(const std::string& pattern)
{
    return !pattern.empty();
}

// A dotted path of component names resolved against the tree's protocol without
// allocating. An unknown name (the description lacks it) or a path of more than 8
// parts resolves to nothing, and the value counts as absent; CTree's own path parser
// would allocate and throw instead.
struct ResolvedPath {
    std::array<int, 8> ids;
    std::size_t size = 0;
    std::span<const int> span() const { return {ids.data(), size}; }
};

ResolvedPath resolvePath(const engine::CTree& tree, std::string_view path)
{
    ResolvedPath r;
    const engine::TProtocol* protocol = tree.protocol();
    if (!protocol)
        return r;
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (part.empty())
            continue;
        const int id = protocol->findIdByName(part);
        if (id < 0 || r.size == r.ids.size())
            return ResolvedPath();
        r.ids[r.size++] = protocol->getComponentIdOfName(id);
    }
    return r;
}

int32_t valueByPath(const engine::CTree* tree, std::string_view path)
{
    if (!tree)
        return -1;
    const ResolvedPath ids = resolvePath(*tree, path);
    return ids.size ? tree->GetValueByPath(ids.span()) : -1;
}

int countByPath(const engine::CTree& tree, std::string_view path)
{
    const ResolvedPath ids = resolvePath(tree, path);
    return ids.size ? tree.GetCountByPath(ids.span()) : 0;
}

const engine::TProtocol& mtp2Reader(const CCS7& root)
{
    const engine::TProtocol* mtp2 = root.protocol(CCS7::MTP2);
    if (!mtp2)
        throw engine::TError(0, kFilterWhere, "MTP2 Not Loaded");
    return *mtp2;
}

// The digits of an address parameter whose length octet is at lengthOctet: the odd/even
// indicator is bit 7 of the next octet, the digits start two octets later, low half-octet
// first. The text stops at the first half-octet of 10 or more.
std::string_view readDigits(const engine::TProtocol& reader, const uint8_t* data,
                            int32_t length, int32_t lengthOctet,
                            std::array<char, kMaxDigits>& digits)
{
    const int32_t l = static_cast<int32_t>(reader.readBits(data, length, lengthOctet * 8, 8));
    const int32_t oddEven =
        static_cast<int32_t>(reader.readBits(data, length, (lengthOctet + 1) * 8 + 7, 1));
    const int32_t count = std::clamp(2 * l - 4 - oddEven, 0, kMaxDigits);
    const int32_t first = (lengthOctet + 3) * 8;
    int32_t n = 0;
    for (; n < count; ++n) {
        const uint32_t digit = reader.readBits(data, length, first + n * 4, 4);
        if (digit >= 10)
            break;
        digits[static_cast<std::size_t>(n)] = static_cast<char>('0' + digit);
    }
    return {digits.data(), static_cast<std::size_t>(n)};
}

// The calling party number of an IAM from its optional part; the empty text when the
// IAM has none, including a walk that ends on a parameter of length 0.
std::string_view callingDigits(const engine::TProtocol& reader, const uint8_t* data,
                               int32_t length, std::array<char, kMaxDigits>& digits)
{
    const int32_t pointer = static_cast<int32_t>(reader.readBits(data, length, 17 * 8, 8));
    if (pointer == 0)
        return {};
    // Each step moves on by at least the code and length octets, so the walk reaches
    // the frame end, where the reader throws.
    for (int32_t at = 17 + pointer;;) {
        const uint32_t code = reader.readBits(data, length, at * 8, 8);
        if (code == 0)
            return {};
        const int32_t paramLength = static_cast<int32_t>(reader.readBits(data, length, (at + 1) * 8, 8));
        if (paramLength == 0)
            return {};
        if (code == kParamCallingNumber)
            return readDigits(reader, data, length, at + 1, digits);
        at += 2 + paramLength;
    }
}

} // namespace

int32_t CCS7::FilterMessage(const uint8_t* data, int32_t length, LSCCS7Filter* filter,
                            engine::TLayerNode* layers)
{
    if (length < 0 || !filter || (!data && length > 0))
        throw engine::TError(0, kFilterWhere, "Invalid arguments");
    context().remaining = length;

    engine::TLayerNode* mtp3 = layers ? layers->find(MTP3) : nullptr;
    const bool mtp3Passed = mtp3Check(data, length, *filter);
    if (!mtp3)
        return mtp3Passed;

    if (valueByPath(mtp3->getTree(), "MAIN.SI") == kSiSccp) {
        engine::TLayerNode* sccp = layers->find(SCCP);
        if (!sccp)
            return mtp3Passed;
        bool sccpPassed = true;
        if (filter->sccpFilterOn) {
            const int32_t type = valueByPath(sccp->getTree(), "Mtype_SCCP");
            if (type >= 0 && type < 256)
                sccpPassed = filter->sccpSwitches[static_cast<std::size_t>(type)] != 0;
        }
        bool tcapPassed = true;
        if (engine::TLayerNode* inap = layers->find(INAP_TCAP))
            tcapPassed = tcapCheck(inap->getTree(), *filter);
        if (engine::TLayerNode* map = layers->find(MAP_TCAP))
            tcapPassed = tcapCheck(map->getTree(), *filter);
        return sccpPassed && mtp3Passed && tcapPassed;
    }

    const bool isupPassed = isupCheck(data, length, *filter);
    return mtp3Passed && (filter->isupFilterUsed == 0 || isupPassed);
}

bool CCS7::mtp3Check(const uint8_t* data, int32_t length, const LSCCS7Filter& filter) const
{
    const engine::TProtocol& reader = mtp2Reader(*this);
    if (reader.readBits(data, length, 16, 6) <= 2)
        return filter.noAddressFilter != 0;

    const DecimalText dpc(reader.readBits(data, length, 32, 14));
    const DecimalText opc(reader.readBits(data, length, 46, 14));
    const DecimalText ni(reader.readBits(data, length, 30, 2));

    if (filter.swapPointCodes) {
        for (const std::string* pattern : {&filter.dpcPattern, &filter.opcPattern}) {
            if (patternSet(*pattern) && !engine::matchList(*pattern, opc.view()) &&
                !engine::matchList(*pattern, dpc.view()))
                return false;
        }
    } else {
        if (patternSet(filter.dpcPattern) && !engine::matchList(filter.dpcPattern, dpc.view()))
            return false;
        if (patternSet(filter.opcPattern) && !engine::matchList(filter.opcPattern, opc.view()))
            return false;
    }
    return !patternSet(filter.niPattern) || engine::matchList(filter.niPattern, ni.view());
}

bool CCS7::isupCheck(const uint8_t* data, int32_t length, LSCCS7Filter& filter) const
{
    const engine::TProtocol& reader = mtp2Reader(*this);
    if (length < 6)
        return true;
    if (reader.readBits(data, length, 24, 4) != kSiIsup)
        return filter.showUnknown != 0;

    const uint32_t type = reader.readBits(data, length, 80, 8);
    const uint32_t cic = reader.readBits(data, length, 64, 12);
    if (patternSet(filter.cicPattern) &&
        !engine::matchList(filter.cicPattern, DecimalText(cic).view()))
        return false;

    uint8_t& call = filter.callTable[cic];
    const bool numberCheck = filter.callingNumberLength != 0 || filter.calledNumberLength != 0;
    if (type == kTypeIam && numberCheck) {
        // Both matches are computed before the entry is opened: a read that throws
        // leaves the circuit closed.
        call &= static_cast<uint8_t>(~LSCCS7Filter::kCallOpen);
        std::array<char, kMaxDigits> digits;
        bool matched = true;
        if (filter.calledNumberLength != 0)
            matched = engine::matchList(filter.calledNumberPattern(),
                                        readDigits(reader, data, length, 18, digits));
        if (filter.callingNumberLength != 0) {
            const std::string_view calling = callingDigits(reader, data, length, digits);
            matched = engine::matchList(filter.callingNumberPattern(), calling) && matched;
        }
        if (matched)
            call |= LSCCS7Filter::kCallOpen;
    }
    if (numberCheck) {
        const bool open = (call & LSCCS7Filter::kCallOpen) != 0;
        if (type == kTypeRlc)
            call &= static_cast<uint8_t>(~LSCCS7Filter::kCallOpen);
        if (!open)
            return false;
    }

    if (filter.messageNames[type])
        return filter.messageSwitches[type] != 0;
    return filter.showUnknown != 0;
}

bool CCS7::tcapCheck(const engine::CTree* tree, const LSCCS7Filter& filter) const
{
    if (!filter.tcapFilterOn || !tree)
        return true;
    // Unidirectional has a switch of its own; it is tried after the other four.
    static constexpr std::array<std::pair<std::string_view, int>, 5> kPaths = {{
        {"MAIN.BEGIN", 0}, {"MAIN.CONTINUE", 2}, {"MAIN._END", 1}, {"MAIN.ABORT", 3},
        {"MAIN.UNIDIRECTIONAL", 4}}};
    for (const auto& [path, index] : kPaths) {
        if (countByPath(*tree, path) != 0)
            return filter.tcapSwitches[static_cast<std::size_t>(index)] != 0;
    }
    return true;
}

} // namespace ss7
