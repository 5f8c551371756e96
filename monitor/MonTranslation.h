#pragma once
// The monitor's translation: "zrmon3_" + locale + ".qm" in the given directory.

#include <QString>

#include <memory>

class QTranslator;

// The loaded translator, or null when the file is missing or unreadable.
std::unique_ptr<QTranslator> loadMonitorTranslation(const QString& directory, const QString& locale);
