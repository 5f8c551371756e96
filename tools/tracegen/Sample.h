// The bundled sample trace: realistic SS7, DSS1 and V5 traffic on four links.
#pragma once

#include <string>

namespace tg {

// Writes the sample to out, and when given the manifest TSV and the per-link
// text2pcap input files in hexdumpDir. False with a message in *error.
bool writeSample(const std::string& out, const std::string& manifest,
                 const std::string& hexdumpDir, std::string* error);

} // namespace tg
