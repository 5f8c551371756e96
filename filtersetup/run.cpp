#include "run.h"

#include "Arguments.h"
#include "Config.h"
#include "FilterConfImpl.h"
#include "UiDialogs.h"
#include "UiTranslation.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zrfilterconf {

namespace {

int signalPipe[2] = {-1, -1};

// After SIGTERM or SIGINT no box waits for an answer: each gives its escape button.
class ClosingDialogs : public UiDialogs {
public:
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    int message(QWidget*, QMessageBox::Icon, const QString&, const QString&, const QStringList&, int,
                int escapeButton) override
    {
        return escapeButton;
    }
};

extern "C" void onTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool installSignalPipe()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int run(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const Arguments parsed = parseArguments(args);
    if (parsed.missingFileName) {
        std::fputs("zrfilterconf: -f needs a file name\n", stderr);
        return 2;
    }
    const bool handled = installSignalPipe();
    QApplication app(argc, argv);
    std::unique_ptr<QSocketNotifier> terminate;
    ClosingDialogs closing;
    bool terminated = false;
    if (handled) {
        terminate = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        // exit() ends every running loop, a start-up box's too; no later loop starts.
        QObject::connect(terminate.get(), &QSocketNotifier::activated, &app, [&]() {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
            terminated = true;
            UiDialogs::install(&closing);
            QCoreApplication::exit(0);
        });
    } else {
        qWarning("zrfilterconf: cannot install the signal handlers");
    }
    qDebug().noquote() << "program directory:" << QCoreApplication::applicationDirPath();
    const QString locale = QLocale::system().name();
    {
        Config zr(QStringLiteral("zr"), Config::User);
        zr.writeEntry(QStringLiteral("Language"), locale);
    }
    const std::unique_ptr<QTranslator> translator
        = loadTranslation(QStringLiteral("zrfilterconf_"), QCoreApplication::applicationDirPath(), locale);
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    int status = 0;
    {
        FilterConfImpl window(parsed);
        if (!terminated) {
            window.show();
            QApplication::exec();
        }
        status = window.lastWriteFailed() ? 1 : 0;
    }
    UiDialogs::install(nullptr);
    return status;
}

} // namespace zrfilterconf
