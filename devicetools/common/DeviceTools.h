#pragma once
// What the device setup tools share: the busy state around each device call, the
// failure box, the key checks after a read, and a clean end on SIGTERM.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ProcData;

namespace DeviceTools {

// Wait cursor and a disabled window for one device call, both undone on every path.
// A close asked for meanwhile takes effect when the scope ends.
class BusyScope {
public:
    explicit BusyScope(QWidget* window);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled;
};

// Makes window's close requests wait while a device call runs; BusyScope replays them.
void deferCloseWhileBusy(QWidget* window);
// Closes window soon when a close was held back during a device call.
void replayDeferredClose(QWidget* window);

// Reads a table and checks that it holds keys. On failure: the warning "cannot read
// <path>", a second warning with the reason, and "<path>: <reason>" in failures.
bool readTable(ProcData& table, const QString& path, const QStringList& keys, QStringList* failures);
// Writes a table; on failure "<path>: <reason>" goes to failures.
bool writeTable(ProcData& table, const QString& path, QStringList* failures);
// One "Warning" box listing every failure, one per line.
void showFailures(QWidget* parent, const QStringList& failures);

// SIGTERM ends the event loop instead of the process.
void quitOnTerminate();

} // namespace DeviceTools
