#include "MonTranslation.h"

#include <QTranslator>

std::unique_ptr<QTranslator> loadMonitorTranslation(const QString& directory, const QString& locale)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("zrmon3_") + locale + QStringLiteral(".qm"), directory))
        return nullptr;
    return translator;
}
