#pragma once
// The monitor's translation: "zrmon3_" + locale + ".qm" in the given directory.

#include "UiTranslation.h"

// The loaded translator, or null when the file is missing or unreadable.
inline std::unique_ptr<QTranslator> loadMonitorTranslation(const QString& directory, const QString& locale)
{
    return loadTranslation(QStringLiteral("zrmon3_"), directory, locale);
}
