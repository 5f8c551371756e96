#include "Arguments.h"

#include "Config.h"

namespace zrfilterconf {

Arguments parseArguments(const QStringList& args)
{
    Arguments parsed;
    const qsizetype f = args.indexOf(QStringLiteral("-f"));
    if (f >= 0) {
        parsed.domain = Config::File;
        parsed.missingFileName = f + 1 >= args.size();
        parsed.storeName = parsed.missingFileName ? QString("") : args[f + 1];
    }
    parsed.noFile = args.contains(QStringLiteral("-nofile"), Qt::CaseSensitive);
    return parsed;
}

} // namespace zrfilterconf
