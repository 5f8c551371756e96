#pragma once
// Saving a trace as a linear image: the selected packets (all when the selection is
// empty), oldest first, in a ring that never wraps.

#include <QList>
#include <QString>

#include <functional>

class CBData;

// Writes the image to fileName through a QSaveFile, so an existing file is replaced
// whole or left untouched. serveEvents (may be empty) is called at most every 30 ms.
// On failure returns false and, when error is given, a text saying why.
bool writeTrace(CBData& data, const QString& fileName, const QList<int>& selection,
                const std::function<void()>& serveEvents, QString* error);
