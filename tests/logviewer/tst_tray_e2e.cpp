// The notification-area icon end to end: zrlog on its own X display (Xvfb) and
// session bus, with fakesni as the notification area. The test talks to the item
// and its menu over the bus as a panel would, and looks at the window with xwininfo.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// The menu is a second object on the same bus connection as the icon, so calls to it keep the
// service name and change only path and interface.
const QString MenuPath = QStringLiteral("/MenuBar");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
constexpr int WaitMs = 15000;
constexpr int StartMs = 60000; // a viewer's first window on a loaded machine
// Used where nothing should happen: there is no event to wait for, so the test sleeps this long
// and then looks once.
constexpr int QuietMs = 700; // how long a window must stay as it is

// One entry of the tree that GetLayout returns. The root is a node too, and an entry without a
// submenu has an empty children list.
struct MenuNode {
    int id = 0;
    QVariantMap props;
    QList<MenuNode> children;
};

// A QDBusArgument is read like a stream, so the order of the reads here is the message format: id,
// properties, then the children. Each child is taken from its own variant and has its own
// argument, so the recursion does not move the parent's read position.
void parseMenu(const QDBusArgument& a, MenuNode& n)
{
    a.beginStructure();
    a >> n.id >> n.props;
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant v;
        a >> v;
        MenuNode child;
        parseMenu(v.variant().value<QDBusArgument>(), child);
        n.children.append(child);
    }
    a.endArray();
    a.endStructure();
}

// One picture as sent over the bus, four bytes to a pixel. A 16 by 16 picture should thus carry
// 1024 bytes, which the parser leaves to the caller to check.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb; // ARGB32 in network byte order
};

// Serves both the IconPixmap property and the picture list inside the tool tip. It leaves the read
// position just behind the array, so the caller can go on with the next field.
QList<Pixmap> parsePixmaps(const QDBusArgument& a)
{
    QList<Pixmap> out;
    a.beginArray();
    while (!a.atEnd()) {
        Pixmap p;
        a.beginStructure();
        a >> p.width >> p.height >> p.argb;
        a.endStructure();
        out.append(p);
    }
    a.endArray();
    return out;
}

// A child process whose output is gathered as it comes.
struct Child {
    // The environment is taken as it is now; later changes to the caller's object do not reach
    // this process. The lambdas hold this, so a Child has to stay at one address, which is why it
    // is passed around in a unique_ptr.
    explicit Child(const QProcessEnvironment& env)
    {
        proc.setProcessEnvironment(env);
        QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] { out += proc.readAllStandardOutput(); });
        QObject::connect(&proc, &QProcess::readyReadStandardError, [this] { err += proc.readAllStandardError(); });
    }
    // Members are destroyed in reverse order, so out and err go before proc. Ending the process
    // here, while both still exist, keeps late output from being appended to a destroyed buffer.
    ~Child() { stop(); }
    void stop()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    // Waits until stdout holds a line starting with prefix after position from.
    QByteArray waitForLine(const QByteArray& prefix, qsizetype from = 0, int ms = WaitMs)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            qsizetype at = out.indexOf(prefix, from);
            // A match counts only at the start of a line. For READY in "xREADY\nREADY\n" the first
            // hit is at 1, after an x, so the search goes on to 7, which follows a newline.
            while (at > 0 && out[at - 1] != '\n')
                at = out.indexOf(prefix, at + 1);
            // A line whose newline has not come yet is treated as missing, so the caller cannot
            // get half an address or name.
            const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
            if (end >= 0)
                return out.mid(at, end - at);
            // Tested after the search, so a line that arrived just before the process ended is
            // still found.
            if (deadline.hasExpired() || proc.state() == QProcess::NotRunning)
                return QByteArray();
            proc.waitForReadyRead(100);
            // The wait may already have run the lambda that empties the channel; this read then
            // gets nothing, and no text is added twice.
            out += proc.readAllStandardOutput();
        }
    }
    QProcess proc;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Both tests share one private bus and one X display, made in initTestCase, while each starts its
// own viewer. Qt Test runs the slots in the order declared here, and the second test first waits
// for the first one's notification area to leave the bus.
class TestTrayE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconMenuAndWindow();
    void withoutNotificationArea();

private:
    std::unique_ptr<Child> startFakeSni();
    std::unique_ptr<Child> startViewer();
    QString mapState();
    // With viewable false, a missing window is as good as an unmapped one.
    bool waitForMapState(bool viewable, int ms = WaitMs);
    QDBusMessage callItem(const QString& service, const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args);
    QVariant itemProperty(const QString& service, const QString& name);

    QTemporaryDir m_dir;
    // Filled in two steps: the display and bus address are added only once the two servers have
    // reported them. Children started after that get both.
    QProcessEnvironment m_env;
    std::unique_ptr<Child> m_bus;
    std::unique_ptr<Child> m_x;
    QString m_display;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_conn;
};

void TestTrayE2E::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString run = m_dir.path() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(run));
    // A runtime directory must be open to its owner alone, while mkpath leaves the permissions to
    // the umask.
    QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString log = m_dir.path() + QStringLiteral("/events.log");
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("2026-01-02T03:04:05Z\tdemo\tevent\thello\n");
    f.close();

    m_env = QProcessEnvironment::systemEnvironment();
    // Drops what the developer's desktop would bring in. Without the bus address, no child started
    // before the private bus is known can be led to the real session bus.
    m_env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.insert(QStringLiteral("ZR_EVENT_LOG"), log);

    m_bus = std::make_unique<Child>(m_env);
    // With --nofork the daemon stays the direct child, so stop() ends the daemon itself. The
    // address goes to descriptor 1, the stdout that waitForLine searches.
    m_bus->proc.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(m_bus->proc.waitForStarted(10000), "cannot start dbus-daemon");
    m_address = QString::fromLocal8Bit(m_bus->waitForLine("unix:").trimmed());
    QVERIFY2(!m_address.isEmpty(), m_bus->err.constData());

    m_x = std::make_unique<Child>(m_env);
    // With -displayfd the server picks a free display number and writes it to stdout, so parallel
    // runs do not fight over a fixed one.
    m_x->proc.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp"});
    QVERIFY2(m_x->proc.waitForStarted(10000), "cannot start Xvfb");
    QDeadlineTimer deadline(WaitMs);
    // Waits for the newline and not just for any output, because a number read too early could be
    // cut short, such as 1 for 12.
    while (!m_x->out.contains('\n') && !deadline.hasExpired() && m_x->proc.state() == QProcess::Running) {
        m_x->proc.waitForReadyRead(100);
        m_x->out += m_x->proc.readAllStandardOutput();
    }
    bool ok = false;
    // Output "99\n" gives 99 and the display ":99". Empty output fails the conversion, and the
    // check then prints what Xvfb said.
    const int display = m_x->out.trimmed().toInt(&ok);
    QVERIFY2(ok, m_x->err.constData());
    m_display = QStringLiteral(":%1").arg(display);

    m_env.insert(QStringLiteral("DISPLAY"), m_display);
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // A named connection to the given address: sessionBus() would go by this process's own
    // environment, which m_env does not change.
    m_conn = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("e2e")));
    QVERIFY(m_conn->isConnected());
}

void TestTrayE2E::cleanupTestCase()
{
    // Qt keeps a named connection open until it is disconnected by name; deleting the object alone
    // would not close it. It goes before the bus it talks to. The pointer is null when
    // initTestCase stopped early.
    if (m_conn)
        QDBusConnection::disconnectFromBus(QStringLiteral("e2e"));
    m_conn.reset();
    m_x.reset();
    m_bus.reset();
}

// Waits for READY, so a viewer started afterwards meets a running notification area. On failure
// the result is null and the Child's destructor ends the process.
std::unique_ptr<Child> TestTrayE2E::startFakeSni()
{
    auto c = std::make_unique<Child>(m_env);
    c->proc.start(QStringLiteral(FAKESNI), {});
    if (!c->proc.waitForStarted(10000) || c->waitForLine("READY").isEmpty())
        return nullptr;
    return c;
}

// Returns once the process runs, which says nothing about its window or icon; callers have to wait
// for those themselves.
std::unique_ptr<Child> TestTrayE2E::startViewer()
{
    auto c = std::make_unique<Child>(m_env);
    c->proc.start(QStringLiteral(ZRLOG), {});
    if (!c->proc.waitForStarted(10000))
        return nullptr;
    return c;
}

QString TestTrayE2E::mapState()
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral("xwininfo"), {"-name", "View log"});
    if (!p.waitForFinished(10000))
        return QStringLiteral("xwininfo hung");
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QLatin1String("Map State: "));
    // "Map State: " is 11 characters long, so "Map State: IsViewable" followed by a newline gives
    // IsViewable.
    return at < 0 ? QStringLiteral("no window") : out.mid(at + 11).section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool TestTrayE2E::waitForMapState(bool viewable, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        // The state is looked at before the deadline, so at least one look is taken however short
        // the time.
        if ((mapState() == QLatin1String("IsViewable")) == viewable)
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
}

QDBusMessage TestTrayE2E::callItem(const QString& service, const QString& path, const QString& interface,
                                   const QString& method, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    // Blocks for up to 10 seconds. A failure comes back as an error message and not as an
    // exception, so callers that care compare the type with ReplyMessage.
    return m_conn->call(m, QDBus::Block, 10000);
}

QVariant TestTrayE2E::itemProperty(const QString& service, const QString& name)
{
    const QDBusMessage r = callItem(service, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {ItemInterface, name});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QVariant();
    // The reply to Get wraps the value in a variant. Structures and arrays come out as a
    // QDBusArgument that the caller still has to read; an error gives an invalid QVariant.
    return r.arguments().constFirst().value<QDBusVariant>().variant();
}

// One viewer goes through all the steps, each building on the last: hidden, shown by a click,
// hidden by the menu, registered anew, ended.
void TestTrayE2E::iconMenuAndWindow()
{
    std::unique_ptr<Child> sni = startFakeSni();
    QVERIFY2(sni, "fakesni did not start");
    std::unique_ptr<Child> zrlog = startViewer();
    QVERIFY(zrlog);
    const QByteArray registered = sni->waitForLine("REGISTERED ");
    QVERIFY2(!registered.isEmpty(), zrlog->err.constData());
    // "REGISTERED " has 11 characters; what follows is used as the service name in the calls
    // below.
    const QString item = QString::fromLatin1(registered.mid(11));

    // The tip and the picture as the panel gets them.
    const QDBusArgument tip = itemProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    // The result is dropped, but the pictures must be read to bring the position to the title
    // behind them.
    parsePixmaps(tip);
    tip >> title >> text;
    tip.endStructure();
    QCOMPARE(title, QStringLiteral("Log events AND Errors"));

    const QList<Pixmap> pixmaps = parsePixmaps(itemProperty(item, QStringLiteral("IconPixmap")).value<QDBusArgument>());
    const auto small = std::find_if(pixmaps.cbegin(), pixmaps.cend(), [](const Pixmap& p) { return p.width == 16 && p.height == 16; });
    QVERIFY(small != pixmaps.cend());
    // The loop below reads 1024 bytes through a raw pointer, so the size has to be settled first.
    QCOMPARE(small->argb.size(), 16 * 16 * 4);
    QSet<quint32> colours;
    for (int k = 0; k < 16 * 16; ++k) {
        const auto* b = reinterpret_cast<const uchar*>(small->argb.constData()) + 4 * k;
        // Put together byte by byte, so the host's byte order plays no part: FF 00 00 FF becomes
        // 0xFF0000FF, opaque blue.
        const quint32 argb = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
        // The colour of a fully transparent pixel is invisible and may be anything, so all of them
        // count as 0.
        colours.insert(b[0] == 0 ? 0u : argb);
    }
    const QSet<quint32> allowed{0u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF0000FFu};
    // Names any stray colour by itself; the next comparison also demands that each of the five
    // occurs.
    QCOMPARE(colours - allowed, QSet<quint32>());
    QCOMPARE(colours, allowed);

    // Hidden at start; a left click (Activate) shows it.
    QTest::qWait(QuietMs);
    QVERIFY2(mapState() != QLatin1String("IsViewable"), qPrintable(mapState()));
    QCOMPARE(callItem(item, ItemPath, ItemInterface, QStringLiteral("Activate"), {10, 10}).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(waitForMapState(true), qPrintable(mapState()));

    // The menu: "Minimize" hides the window; the context and secondary activations
    // then leave it hidden.
    const QDBusMessage layout = callItem(item, MenuPath, MenuInterface, QStringLiteral("GetLayout"),
                                         {0, -1, QStringList()});
    QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
    MenuNode root;
    // Argument 0 of the reply is the layout's revision; the tree is argument 1. The request asked
    // for the root (0), all levels (-1) and, with the empty list, all properties.
    parseMenu(layout.arguments().at(1).value<QDBusArgument>(), root);
    QMap<QString, int> ids;
    for (const MenuNode& c : std::as_const(root.children))
        ids.insert(c.props.value(QStringLiteral("label")).toString(), c.id);
    // ids.value() gives 0 for an unknown label, which is the root's id, so both labels are checked
    // before any click is sent.
    QVERIFY2(ids.contains(QStringLiteral("Minimize")) && ids.contains(QStringLiteral("Quit")),
             qPrintable(QStringList(ids.keys()).join(QLatin1Char(','))));
    const auto event = [&](const QString& label) {
        // The data argument must travel as a variant, hence the QDBusVariant, and the timestamp as
        // an unsigned number, hence 0u.
        return callItem(item, MenuPath, MenuInterface, QStringLiteral("Event"),
                        {ids.value(label), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    };
    QCOMPARE(event(QStringLiteral("Minimize")).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(waitForMapState(false), qPrintable(mapState()));
    callItem(item, ItemPath, ItemInterface, QStringLiteral("ContextMenu"), {10, 10});
    callItem(item, ItemPath, ItemInterface, QStringLiteral("SecondaryActivate"), {10, 10});
    QTest::qWait(QuietMs);
    QVERIFY2(mapState() != QLatin1String("IsViewable"), qPrintable(mapState()));

    // A notification area that restarts gets the item again, unasked.
    sni.reset();
    sni = startFakeSni();
    QVERIFY2(sni, "second fakesni did not start");
    // The new Child starts with empty output, so this line can only be about a registration with
    // the new area.
    const QByteArray again = sni->waitForLine("REGISTERED ");
    QVERIFY2(!again.isEmpty(), zrlog->err.constData());
    const QString item2 = QString::fromLatin1(again.mid(11));

    // "Quit" ends the program with 0.
    const QDBusMessage layout2 = callItem(item2, MenuPath, MenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    QCOMPARE(layout2.type(), QDBusMessage::ReplyMessage);
    // The id is the one from the first layout; the second request shows that the menu still
    // answers. The reply is not looked at, since the end of the process is the proof.
    callItem(item2, MenuPath, MenuInterface, QStringLiteral("Event"),
             {ids.value(QStringLiteral("Quit")), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    QVERIFY(zrlog->proc.waitForFinished(WaitMs));
    // An exit code means something only after a normal exit, so this comes first.
    QCOMPARE(zrlog->proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zrlog->proc.exitCode(), 0);
}

void TestTrayE2E::withoutNotificationArea()
{
    // The bus may still name the last test's notification area for a moment after it
    // ended; the viewer must start without one.
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_conn->interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value(), WaitMs);
    std::unique_ptr<Child> zrlog = startViewer();
    QVERIFY(zrlog);
    // A loaded machine can take long to start the viewer; only a failure waits the whole time.
    QVERIFY2(waitForMapState(true, StartMs),
             qPrintable(mapState() + QStringLiteral("; zrlog said: ") + QString::fromLocal8Bit(zrlog->err)));
    QDeadlineTimer deadline(WaitMs);
    // The window and the message are waited for separately, so their order does not matter.
    while (!zrlog->err.contains("No notification area: showing the log window") && !deadline.hasExpired()) {
        zrlog->proc.waitForReadyRead(100);
        zrlog->err += zrlog->proc.readAllStandardError();
    }
    QVERIFY2(zrlog->err.contains("No notification area: showing the log window"), zrlog->err.constData());
    // The viewer has to live on after the message, not just print it and end.
    QCOMPARE(zrlog->proc.state(), QProcess::Running);
}

// The test process itself has no windows and needs no display, which it could not have before Xvfb
// is started.
QTEST_GUILESS_MAIN(TestTrayE2E)
#include "tst_tray_e2e.moc"
