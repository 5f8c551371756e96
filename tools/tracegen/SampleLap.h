// Q.921-style data link framing shared by LAPD (link 2) and LAPV5 (link 3): I frames
// numbered per direction, RR acknowledgements and polls, SABME/UA set-up.
#pragma once

#include "SampleTypes.h"

#include <functional>

namespace tg {

struct LapEvent {
    enum Kind { I, Rr, RrPoll, Sabme, Ua };
    std::uint64_t t = 0;
    int dir = 0; // 0 user or access network side, 1 network or exchange side
    Kind kind = I;
    bool final = false; // an RR answering a poll
    Bytes info;  // layer 3 message of an I frame
    SampleFrame fields;
};

// Address octets for a frame sent from dir that is a command or a response.
using LapAddress = std::function<Bytes(int dir, bool command)>;

// Adds an RR from the peer after every I frame, sorts by time and frames everything.
void frameLapEvents(std::vector<LapEvent> events, const LapAddress& address, std::uint8_t link,
                    const std::string& l2Name, Random& rnd, SampleFrames& out);

} // namespace tg
