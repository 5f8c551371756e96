#pragma once

namespace zrfilterconf {

// The whole program: arguments, application, window; returns the exit status
// (2 for a bad command line, 1 when the last write to the start-up store failed).
int run(int argc, char* argv[]);

} // namespace zrfilterconf
