#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Changes to a store by full key ("group/key", or "key" in the default group);
// nullopt removes the key.
using StoreChanges = QMap<QString, std::optional<QString>>;

enum class StoreWriteResult { Written, Unreadable, Failed };

// Merges changes into the store file as it is on disk now and replaces the file
// atomically: a missing directory is created 0700, a new file 0600, an existing
// file keeps its mode. On failure the old file is untouched, no temporary file
// is left and *error names the file and the reason.
StoreWriteResult writeStoreChanges(const QString& fileName, const StoreChanges& changes,
                                   QString* error);
