#include "Command.h"

namespace Remote {

Command::Command(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        word = line;
        arg = QLatin1String("");
        return;
    }
    word = line.left(blank);
    arg = line.mid(blank + 1);
}

} // namespace Remote
