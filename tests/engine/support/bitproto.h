#pragma once

#include "protocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace enginetest {

// An in-code protocol of the bit components. MAIN holds, in order:
//   MType   8-bit STRING field (1 "Setup", 2 "Release")       [TABLESTRING column 6]
//   CIC     12-bit DEC field                                   [TABLESTRING column 5]
//   Count   4-bit DEC field
//   Digits  4-bit DEC field         [MULTIPLE DECODE_LENGTH = Count, SINGLE_STRING, ""]
//   Param   PARAMETER (id 10) of PVal, 16-bit HEX   [OPTIONAL, TAG ParTag, LENGTH ParLen]
//   Choice  tChoice on Sel (8 bits): [0] Alt0 8-bit DEC, [1] Alt1 16-bit HEX,
//           [DEFAULT] AltD 8-bit DEC
//   Set     TSet on SetTag (8 bits): [1] SetA 8-bit DEC, [2] SetB 16-bit HEX, both
//           OPTIONAL with LENGTH SetLen
struct BitProtocol {
    std::unique_ptr<engine::TProtocol> protocol;
    int main, mtype, cic, count, digits, parTag, parLen, param, pval, sel, choice, alt0, alt1,
        altD, setTag, setLen, set, setA, setB;
};

// Bit order 1 least significant bit first, 2 most significant bit first.
BitProtocol makeBitProtocol(int bitOrder);

// Canonical frames that both protocols decode without a marked line: selector 0 with the
// parameter, selector 1 without it, the DEFAULT alternative with no digits and no set,
// and repeated set alternatives.
std::vector<std::vector<uint8_t>> canonicalFrames();

} // namespace enginetest
