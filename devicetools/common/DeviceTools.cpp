#include "DeviceTools.h"

#include <DeviceClient.h>
#include <ProcData.h>
#include <Prompt.h>

#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace DeviceTools {

namespace {

class CloseGuard : public QObject {
public:
    explicit CloseGuard(QWidget* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("DeviceTools::CloseGuard"));
        window->installEventFilter(this);
    }
    bool pending = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && ZrProc::requestRunning()) {
            pending = true;
            e->ignore();
            return true;
        }
        return false;
    }
};

int g_termPipe[2] = {-1, -1};

void onTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &c, 1);
}

} // namespace

BusyScope::BusyScope(QWidget* window)
    : m_window(window)
    , m_wasEnabled(window->isEnabled())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window->setEnabled(false);
}

BusyScope::~BusyScope()
{
    QApplication::restoreOverrideCursor();
    if (!m_window)
        return;
    m_window->setEnabled(m_wasEnabled);
    replayDeferredClose(m_window);
}

void replayDeferredClose(QWidget* window)
{
    auto* guard = window->findChild<CloseGuard*>(QStringLiteral("DeviceTools::CloseGuard"), Qt::FindDirectChildrenOnly);
    if (guard && guard->pending) {
        guard->pending = false;
        QTimer::singleShot(0, window, &QWidget::close);
    }
}

void deferCloseWhileBusy(QWidget* window)
{
    new CloseGuard(window);
}

bool readTable(ProcData& table, const QString& path, const QStringList& keys, QStringList* failures)
{
    QString why;
    if (table.readData(path)) {
        for (const QString& k : keys) {
            if (!table.hasKey(k)) {
                why = QStringLiteral("missing key %1 in %2").arg(k, path);
                break;
            }
        }
    } else {
        why = table.errorString();
    }
    if (why.isEmpty())
        return true;
    qWarning("cannot read %s", qPrintable(path));
    qWarning("%s", qPrintable(why));
    failures->append(path + QStringLiteral(": ") + why);
    return false;
}

bool writeTable(ProcData& table, const QString& path, QStringList* failures)
{
    if (table.writeAllData(path))
        return true;
    failures->append(path + QStringLiteral(": ") + table.errorString());
    return false;
}

void showFailures(QWidget* parent, const QStringList& failures)
{
    Remote::Prompt::current().error(parent, QStringLiteral("Warning"), failures.join(QLatin1Char('\n')));
}

void quitOnTerminate()
{
    if (g_termPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_termPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace DeviceTools
