#pragma once
// One protocol line split at its first blank into a word and an argument.
// Nothing is trimmed: "DATA  12" gives "DATA" and " 12".

#include <QString>

namespace Remote {

class Command {
public:
    explicit Command(const QString& line);

    QString word;
    QString arg;
};

} // namespace Remote
