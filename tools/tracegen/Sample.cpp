#include "Sample.h"

namespace tg {

bool writeSample(const std::string&, const std::string&, const std::string&, std::string* error)
{
    *error = "sample: not built yet";
    return false;
}

} // namespace tg
