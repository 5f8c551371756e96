// The tracegen commands. Each returns the process exit code: 0 done, 1 bad input or
// a failed write, 2 a bad argument such as an unknown state (a message is on stderr).
#pragma once

#include "Bulk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tg {

int cmdSample(const std::string& out, const std::string& manifest, const std::string& hexdumpDir);
int cmdState(const std::string& name, const std::string& out);
int cmdBulk(const std::string& out, const BulkOptions& opt);
int cmdLinear(const std::string& in, const std::string& out,
              const std::vector<std::uint32_t>& selection);
int cmdDump(const std::string& in);
int cmdInfo(const std::string& in);

} // namespace tg
