#include "ZRRemoteClientInfo.h"

namespace Remote {

QTranslator* ZRRemoteClientInfo::translator(const QString&)
{
    return nullptr;
}

ZRRemoteClientInfo::~ZRRemoteClientInfo() = default;

} // namespace Remote
