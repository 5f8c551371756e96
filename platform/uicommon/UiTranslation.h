#pragma once
// A program's translation: prefix + locale + ".qm" in the given directory.

#include <QString>

#include <memory>

class QTranslator;

// The loaded translator, or null when the file is missing or unreadable.
std::unique_ptr<QTranslator> loadTranslation(const QString& prefix, const QString& directory,
                                             const QString& locale);
