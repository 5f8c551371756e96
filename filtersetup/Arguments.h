#pragma once
// The command line of zrfilterconf: "-f FILE" edits FILE in place of the per-user
// store "zr"; "-nofile" hides the File button.

#include <QString>
#include <QStringList>

namespace zrfilterconf {

struct Arguments {
    // "zr" without "-f"; the argument after the first "-f"; empty when "-f" is last.
    QString storeName = QStringLiteral("zr");
    // Config::File (0) when an argument is "-f", else Config::User (1).
    int domain = 1;
    bool noFile = false;
    // "-f" was the last argument.
    bool missingFileName = false;
};

// The arguments after the program name.
Arguments parseArguments(const QStringList& args);

} // namespace zrfilterconf
