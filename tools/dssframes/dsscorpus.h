#pragma once

// The corpus mixes of the DSS frames: named frame lists that dsscorpus writes, the
// oracle tests read and the benches decode. A frame's name lists the fields it was
// built with, "key=value" separated by blanks.

#include "CorpusMix.h"

#include <string_view>
#include <vector>

namespace dssframes {

using zrtool::Mix;
using zrtool::MixOptions;
using zrtool::NamedFrame;

const std::vector<Mix>& mixes();
// Null for a name no mix has.
const Mix* findMix(std::string_view name);

// The message types of Q.931 / Q.932 that tshark names, and those of EN 300 403-1
// (with EN 300 196-1 and ETS 300 139) that the EDSS1 codec decodes.
const std::vector<int>& dss1MessageTypes();
const std::vector<int>& edss1MessageTypes();

} // namespace dssframes
