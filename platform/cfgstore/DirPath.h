#pragma once

#include <QString>

// Creates every missing component of dir with mode 0700; existing ones keep theirs.
// On failure *error reads "cannot create directory <dir>: <reason>".
bool makeDirPath(const QString& dir, QString* error);
