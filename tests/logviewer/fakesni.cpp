// fakesni: a stand-in notification area on the session bus. It owns
// org.kde.StatusNotifierWatcher, says a host is registered, and prints
// "REGISTERED <sender>" for each item that registers.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <cstdio>

namespace {

// Publishes a watcher object on the session bus, takes its well-known name, prints READY and then
// answers calls from the event loop. A program that starts it can read stdout to learn when it is
// ready and which connections have registered.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    // Qt reads these through an introspecting interface, so they must be exported.
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Lists the strings as clients passed them, in order of arrival; a repeated registration
    // appears twice and nothing removes an entry.
    QStringList items() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        // The unique bus name of the caller, such as ":1.42", which may differ from the argument;
        // message() is valid only while a D-Bus call is being handled.
        const QString sender = message().service();
        m_items.append(service);
        std::printf("REGISTERED %s\n", qPrintable(sender));
        // Stdout to a pipe is block buffered, so without the flush a reader would wait for the
        // line.
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    // The object comes before the name, so a client that sees the name appear also finds the
    // object.
    if (!bus.registerObject(WatcherPath, &watcher, QDBusConnection::ExportAllContents)) {
        std::fprintf(stderr, "fakesni: cannot register %s\n", qPrintable(WatcherPath));
        return 1;
    }
    if (!bus.registerService(WatcherService)) {
        std::fprintf(stderr, "fakesni: cannot own %s: %s\n", qPrintable(WatcherService),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fakesni.moc"
