#include "ss7frames.h"

#include <algorithm>
#include <array>

namespace ss7frames {

using zrtool::appendU16le;
using zrtool::appendU32le;

Bytes mtp2Header(int li, const Mtp2Header& header)
{
    return {static_cast<uint8_t>((header.bsn & 0x7f) | (header.bib ? 0x80 : 0)),
            static_cast<uint8_t>((header.fsn & 0x7f) | (header.fib ? 0x80 : 0)),
            static_cast<uint8_t>(li & 0x3f)};
}

Bytes fisu(const Mtp2Header& header)
{
    return mtp2Header(0, header);
}

Bytes lssu(uint8_t status, int li, const Mtp2Header& header)
{
    Bytes out = mtp2Header(li == 2 ? 2 : 1, header);
    out.push_back(status);
    if (li == 2)
        out.push_back(0);
    return out;
}

Bytes lssu(LinkStatus status, int li, const Mtp2Header& header)
{
    return lssu(static_cast<uint8_t>(status), li, header);
}

uint8_t sioOctet(const Sio& sio)
{
    return static_cast<uint8_t>((sio.si & 0x0f) | ((sio.priority & 0x03) << 4) |
                                ((sio.ni & 0x03) << 6));
}

Bytes routingLabel(const RoutingLabel& label)
{
    const uint32_t v = (label.dpc & 0x3fffu) | ((label.opc & 0x3fffu) << 14) |
                       (static_cast<uint32_t>(label.sls & 0x0f) << 28);
    Bytes out;
    appendU32le(out, v);
    return out;
}

Bytes msuRaw(const Sio& sio, std::span<const uint8_t> sif, const Mtp2Header& header)
{
    const int li = std::min<int>(kMaxLi, 1 + static_cast<int>(sif.size()));
    Bytes out = mtp2Header(li, header);
    out.push_back(sioOctet(sio));
    out.insert(out.end(), sif.begin(), sif.end());
    return out;
}

Bytes msu(const Sio& sio, const RoutingLabel& label, std::span<const uint8_t> payload,
          const Mtp2Header& header)
{
    Bytes sif = routingLabel(label);
    sif.insert(sif.end(), payload.begin(), payload.end());
    return msuRaw(sio, sif, header);
}

namespace snm {

namespace {

constexpr std::array<HeadingInfo, 29> kHeadings{{
    {COO, "COO", Operands::Fsn},
    {COA, "COA", Operands::Fsn},
    {XCO, "XCO", Operands::ExtendedFsn},
    {XCA, "XCA", Operands::ExtendedFsn},
    {CBD, "CBD", Operands::ChangebackCode},
    {CBA, "CBA", Operands::ChangebackCode},
    {ECO, "ECO", Operands::None},
    {ECA, "ECA", Operands::None},
    {RCT, "RCT", Operands::None},
    {TFC, "TFC", Operands::Destination},
    {TFP, "TFP", Operands::Destination},
    {TFR, "TFR", Operands::Destination},
    {TFA, "TFA", Operands::Destination},
    {RST, "RST", Operands::Destination},
    {RSR, "RSR", Operands::Destination},
    {LIN, "LIN", Operands::None},
    {LUN, "LUN", Operands::None},
    {LIA, "LIA", Operands::None},
    {LUA, "LUA", Operands::None},
    {LID, "LID", Operands::None},
    {LFU, "LFU", Operands::None},
    {LLT, "LLT", Operands::None},
    {LRT, "LRT", Operands::None},
    {TRA, "TRA", Operands::None},
    {DLC, "DLC", Operands::DataLink},
    {CSS, "CSS", Operands::None},
    {CNS, "CNS", Operands::None},
    {CNP, "CNP", Operands::None},
    {UPU, "UPU", Operands::UserPart},
}};

} // namespace

std::span<const HeadingInfo> headings()
{
    return kHeadings;
}

const HeadingInfo* findHeading(uint8_t heading)
{
    for (const HeadingInfo& h : kHeadings) {
        if (h.heading == heading)
            return &h;
    }
    return nullptr;
}

Bytes message(uint8_t heading, const Fields& f)
{
    Bytes out{heading};
    const HeadingInfo* info = findHeading(heading);
    const Operands kind = info ? info->operands : Operands::None;
    switch (kind) {
    case Operands::None:
        break;
    case Operands::Fsn:
        out.push_back(static_cast<uint8_t>(f.fsn & 0x7f));
        break;
    case Operands::ExtendedFsn:
        out.push_back(static_cast<uint8_t>(f.fsn));
        out.push_back(static_cast<uint8_t>(f.fsn >> 8));
        out.push_back(static_cast<uint8_t>(f.fsn >> 16));
        break;
    case Operands::ChangebackCode:
        out.push_back(f.changeback);
        break;
    case Operands::Destination:
        appendU16le(out, (f.destination & 0x3fffu) | ((f.status & 0x03u) << 14));
        break;
    case Operands::DataLink:
        appendU16le(out, f.link & 0x0fffu);
        break;
    case Operands::UserPart:
        appendU16le(out, f.destination & 0x3fffu);
        out.push_back(static_cast<uint8_t>((f.userPart & 0x0f) | ((f.cause & 0x0f) << 4)));
        break;
    }
    return out;
}

} // namespace snm

namespace snt {

Bytes message(uint8_t heading, std::span<const uint8_t> pattern)
{
    const size_t n = std::min<size_t>(pattern.size(), 15);
    Bytes out{heading, static_cast<uint8_t>(n << 4)};
    out.insert(out.end(), pattern.begin(), pattern.begin() + static_cast<ptrdiff_t>(n));
    return out;
}

} // namespace snt

Bytes pcapFile(const std::vector<Bytes>& frames)
{
    return zrtool::pcapFile(frames, kLinkTypeMtp2);
}

Bytes pcapFile(const std::vector<NamedFrame>& frames)
{
    return zrtool::pcapFile(frames, kLinkTypeMtp2);
}

bool writePcap(const std::string& path, const std::vector<NamedFrame>& frames, std::string* error)
{
    return zrtool::writePcap(path, frames, error, kLinkTypeMtp2);
}

} // namespace ss7frames
