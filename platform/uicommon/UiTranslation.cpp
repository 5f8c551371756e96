#include "UiTranslation.h"

#include <QTranslator>

std::unique_ptr<QTranslator> loadTranslation(const QString& prefix, const QString& directory,
                                             const QString& locale)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(prefix + locale + QStringLiteral(".qm"), directory))
        return nullptr;
    return translator;
}
