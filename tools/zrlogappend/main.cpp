// zrlogappend [--repeat N] MODULE TYPE MESSAGE: appends one entry to the event log,
// or N entries whose messages end in " 1" ... " N".

#include "ZrLog.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int UsageExit = 2;
constexpr int FailExit = 1;

int usage()
{
    std::fputs("usage: zrlogappend [--repeat N] MODULE TYPE MESSAGE\n", stderr);
    return UsageExit;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int repeat = 0;
    if (!args.isEmpty() && args.first() == QLatin1String("--repeat")) {
        if (args.size() < 2)
            return usage();
        bool ok = false;
        repeat = args.at(1).toInt(&ok);
        if (!ok || repeat < 1)
            return usage();
        args = args.mid(2);
    }
    if (args.size() != 3)
        return usage();

    const int count = repeat > 0 ? repeat : 1;
    for (int k = 1; k <= count; ++k) {
        const QString message = repeat > 0 ? args[2] + QLatin1Char(' ') + QString::number(k) : args[2];
        QString error;
        if (!ZrLog::append(args[0], args[1], message, &error)) {
            std::fprintf(stderr, "zrlogappend: %s\n", qPrintable(error));
            return FailExit;
        }
    }
    return 0;
}
