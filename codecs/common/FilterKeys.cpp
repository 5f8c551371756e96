#include "FilterKeys.h"

#include <algorithm>

namespace Codec::FilterValues {

std::string cutText(const QString& value, std::size_t limit)
{
    const QByteArray bytes = value.toUtf8();
    const std::size_t n = std::min(static_cast<std::size_t>(bytes.size()), limit);
    return std::string(bytes.constData(), n);
}

int toNumber(const QString& value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

bool toFlag(const QString& value)
{
    return toNumber(value) != 0;
}

QStringList splitList(const QString& value)
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace Codec::FilterValues
