// The device information window against zrdevsim: rows, the mode editor, Apply and
// its failures, the log line of a bad address, and the German translation.

#include "toolrig.h"

#include <InfoWidgetImpl.h>
#include <LogFile.h>
#include <logtablemodel.h>
#include <mainformviewerimpl.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTcpServer>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

using Rig = ToolRig<InfoWidgetImpl>;

// Shared with collect(), since qInstallMessageHandler() takes a plain function pointer that cannot
// capture a test's locals. init() empties it before each test and data row.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// Flattens the list to "label=value" strings in display order, so that one comparison checks the
// sorting, the labels and the values.
QStringList rows(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return out;
}

// Keeps the mode switch requests with their status, such as "GET /cgi-bin/fpgacfg.cgi?mode=bert
// 200". An empty list means that no switch was sent.
QStringList fpgaRequests(DeviceRig& rig)
{
    return rig.requests().filter(QStringLiteral("fpgacfg"));
}

// Apply, then wait for the re-read that follows it.
bool applyAndWait(Rig& rig)
{
    // wait() counts just the signals that arrive while it runs, so this helper relies on the
    // re-read ending after click() has returned. It gives false if no re-read ends within 30
    // seconds.
    QSignalSpy read(rig.window.get(), &InfoWidgetImpl::deviceRead);
    rig.window->applyButton->click();
    return read.wait(30000);
}

} // namespace

// Each test starts its own simulated device, usually with a fault or delay given to start(), opens
// the window and works its widgets directly. Results are checked on three sides: the widgets, the
// request log and files of the device, and the messages or boxes the window produced.
class TestZrDeviceInfo : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The environment belongs to the whole process, so the 300 ms set by the timeout tests
        // would otherwise leak into the tests after them.
        qputenv("ZR_DEVICE_TIMEOUT_MS", "8000");
        g_messages.clear();
    }
    void rowsInSortedOrder();
    void applySendsTheModeShown();
    void chosenModeIsSentSignedOnApply();
    void delayedSwitchReportsProgress();
    void failedSwitch_data();
    void failedSwitch();
    void unknownTypeKeepsApplyDisabled();
    void silentDeviceAtStartLeavesWindowUsable();
    void closeWaitsForTheCall();
    void invalidAddressLogsOnce();
    void editorFollowsTheRow();
    void germanTranslation();
};

// The order follows the label shown, not the order of keys in the device file: "Driver" comes
// first and "Sleeve" last.
void TestZrDeviceInfo::rowsInSortedOrder()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QCOMPARE(rows(rig.window->listView),
             (QStringList{"Driver ver.=3.4.2", "FPGA type.=BER test", "FPGA ver.=1.07", "LIU firmware ver.=0x15",
                          "Sleeve ver.=2.1"}));
    QVERIFY(rig.window->applyButton->isEnabled());
    QVERIFY(rig.window->width() >= InfoWidget::MinWidth && rig.window->height() >= InfoWidget::MinHeight);
    rig.grab(QStringLiteral("zrdeviceinfo"));
}

// The mode editor is not touched here. Apply takes the mode from the row as read, so "BER test"
// goes out as mode=bert.
void TestZrDeviceInfo::applySendsTheModeShown()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QVERIFY(applyAndWait(rig));
    QCOMPARE(fpgaRequests(rig), QStringList{"GET /cgi-bin/fpgacfg.cgi?mode=bert 200"});
}

void TestZrDeviceInfo::chosenModeIsSentSignedOnApply()
{
    Rig rig;
    QVERIFY(rig.start({"fpga:delay=700"}));
    QVERIFY(rig.open());
    rig.window->listView->setCurrentItem(rig.window->fpgaRow());
    rig.window->modeEditor()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to have the choice taken over.
    emit rig.window->modeEditor()->activated(2);
    QCOMPARE(rig.window->fpgaRow()->text(1), QStringLiteral("Jitter"));
    // Choosing a mode changes just the row; the device hears nothing until Apply.
    QCOMPARE(fpgaRequests(rig), QStringList());
    bool disabledWhileRunning = false;
    // The answer is held back for 700 ms, so a look at 300 ms falls inside the running call, when
    // the window must be disabled.
    QTimer::singleShot(300, rig.window.get(), [&] { disabledWhileRunning = !rig.window->isEnabled(); });
    QVERIFY(applyAndWait(rig));
    QVERIFY(disabledWhileRunning);
    QVERIFY(rig.window->isEnabled());
    QCOMPARE(fpgaRequests(rig), QStringList{"GET /cgi-bin/fpgacfg.cgi?mode=jitt 200"});
    // Opening, switching and re-reading together may cost just one hello request.
    QCOMPARE(rig.requests().filter(QStringLiteral("hello")).size(), 1);
    QCOMPARE(rig.window->fpgaRow()->text(1), QStringLiteral("Jitter"));
    // The leading newline ties the key to the start of a line, so a longer key that ends in
    // FPGA_TYPE cannot match.
    QVERIFY(rig.device.readDeviceFile(QStringLiteral("info")).contains("\nFPGA_TYPE jitt\n"));
    QCOMPARE(rig.boxes(), QStringList());
}

void TestZrDeviceInfo::delayedSwitchReportsProgress()
{
    Rig rig;
    QVERIFY(rig.start({"fpga:delay=1200"}));
    QVERIFY(rig.open());
    const QtMessageHandler old = qInstallMessageHandler(collect);
    const bool done = applyAndWait(rig);
    // The old handler goes back before the first check, because a failing QVERIFY returns from the
    // function at once and would leave collect() installed for later tests.
    qInstallMessageHandler(old);
    QVERIFY(done);
    const qsizetype progress = g_messages.indexOf(QStringLiteral("debugNetworkState: in progress..."));
    const qsizetype finished = g_messages.indexOf(QStringLiteral("debugNetworkState: done..."));
    // indexOf() gives -1 for a missing message. With progress at 0 or more and finished above it,
    // both messages are present and in the right order.
    QVERIFY2(progress >= 0 && finished > progress, qPrintable(g_messages.join(QLatin1Char('|'))));
    QVERIFY(!g_messages.contains(QStringLiteral("debugNetworkState: failed...")));
}

// The reason is the start of the expected text, so what follows it, such as a URL with a changing
// port, need not be known. A fault that ends in "=" gets its target in failedSwitch().
void TestZrDeviceInfo::failedSwitch_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("status 500") << "fpga:status=500" << "device answered 500 Internal Server Error: fault";
    QTest::newRow("closed") << "fpga:close" << "cannot reach device: ";
    QTest::newRow("silent") << "fpga:silent" << "device did not answer within 300 ms";
    QTest::newRow("redirect") << "fpga:redirect=" << "device answered with a redirect to ";
}

void TestZrDeviceInfo::failedSwitch()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // Stands in as the redirect target on a free port. It must see no connection, which shows that
    // the window reports a redirect instead of following it.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    // Only "fpga:redirect=" matches. "fpga:status=500" ends in a digit and stays as it is.
    if (fault.endsWith(QLatin1Char('=')))
        fault += QStringLiteral("http://127.0.0.1:%1/cgi-bin/fpgacfg.cgi?mode=bert").arg(other.serverPort());
    Rig rig;
    QVERIFY(rig.start({fault}));
    QVERIFY(rig.open());
    // Lowered after open(), so the first read still has 8000 ms. The new value must count for a
    // window that is already open.
    if (fault.endsWith(QLatin1String("silent")))
        qputenv("ZR_DEVICE_TIMEOUT_MS", "300");
    const QtMessageHandler old = qInstallMessageHandler(collect);
    const bool done = applyAndWait(rig);
    qInstallMessageHandler(old);
    // A failed switch is followed by a re-read as well; without it this wait would time out.
    QVERIFY(done);
    QVERIFY(g_messages.contains(QStringLiteral("debugNetworkState: failed...")));
    QCOMPARE(rig.boxes().size(), 1);
    QVERIFY2(rig.boxes().first().startsWith(QStringLiteral("error Warning|FPGA mode switch failed: ") + reason),
             qPrintable(rig.boxes().first()));
    QVERIFY(rig.window->isEnabled());
    QVERIFY(!other.hasPendingConnections());
    QCOMPARE(rig.window->fpgaRow()->text(1), QStringLiteral("BER test"));
}

// "fast" is no known mode, so the row stays empty and Apply has nothing to send. Choosing index 0
// gives it a mode, hdlc, and enables the button.
void TestZrDeviceInfo::unknownTypeKeepsApplyDisabled()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.device.writeFile(QStringLiteral("procroot/info"), "SLEEVE_VER 2.1\nFPGA_TYPE fast\n");
    QVERIFY(rig.open());
    QCOMPARE(rig.window->fpgaRow()->text(1), QString());
    QVERIFY(!rig.window->applyButton->isEnabled());
    // The replaced file has no driver version, yet the row stays in the list with an empty value.
    QCOMPARE(rows(rig.window->listView).first(), QStringLiteral("Driver ver.="));
    rig.window->listView->setCurrentItem(rig.window->fpgaRow());
    QCOMPARE(rig.window->modeEditor()->currentIndex(), -1);
    rig.window->modeEditor()->setCurrentIndex(0);
    emit rig.window->modeEditor()->activated(0);
    QVERIFY(rig.window->applyButton->isEnabled());
    QVERIFY(applyAndWait(rig));
    QCOMPARE(fpgaRequests(rig), QStringList{"GET /cgi-bin/fpgacfg.cgi?mode=hdlc 200"});
}

void TestZrDeviceInfo::silentDeviceAtStartLeavesWindowUsable()
{
    qputenv("ZR_DEVICE_TIMEOUT_MS", "300");
    Rig rig;
    QVERIFY(rig.start({"proc-get:silent"}));
    QVERIFY(!rig.open());
    QVERIFY(rig.window->isEnabled());
    // A busy cursor left on the override stack would outlive the failed read and cover the whole
    // application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.boxes(), QStringList{"error Warning|/proc/zr/info: device did not answer within 300 ms"});
    QCOMPARE(rig.window->fpgaRow()->text(1), QString());
    QVERIFY(!rig.window->applyButton->isEnabled());
}

// Closing at 300 ms falls inside the 800 ms call. The window must put the close off, finish the
// call and then hide by itself.
void TestZrDeviceInfo::closeWaitsForTheCall()
{
    Rig rig;
    QVERIFY(rig.start({"fpga:delay=800"}));
    QVERIFY(rig.open());
    bool visibleAfterClose = false;
    QTimer::singleShot(300, rig.window.get(), [&] {
        rig.window->close();
        visibleAfterClose = rig.window->isVisible();
    });
    rig.window->applyButton->click();
    // Set by the timer, so click() must have run an event loop until the call was over; otherwise
    // the flag would still be false here.
    QVERIFY(visibleAfterClose);
    QTRY_VERIFY(!rig.window->isVisible());
    QCOMPARE(fpgaRequests(rig), QStringList{"GET /cgi-bin/fpgacfg.cgi?mode=bert 200"});
}

void TestZrDeviceInfo::invalidAddressLogsOnce()
{
    Rig rig;
    QVERIFY(rig.start());
    // A query in the configured address makes it invalid. That must be found before any contact,
    // so the request list stays empty below.
    DeviceRig::setAddress(rig.device.procUrl() + QStringLiteral("?x=1"));
    QCoreApplication::setApplicationName(QStringLiteral("zrdeviceinfo"));
    const QtMessageHandler old = qInstallMessageHandler(collect);
    const bool read = rig.open();
    // Apply is disabled after the failed read, so this click must not add a second log entry.
    QTest::mouseClick(rig.window->applyButton, Qt::LeftButton);
    qInstallMessageHandler(old);
    QVERIFY(!read);
    QVERIFY(!rig.window->applyButton->isEnabled());
    // The entry belongs in the log file alone and must not appear among the Qt messages too.
    QCOMPARE(g_messages.filter(QStringLiteral("Invalid configuration")), QStringList());
    QCOMPARE(rig.requests(), QStringList());
    QCOMPARE(rig.boxes().size(), 1);
    QVERIFY(rig.boxes().first().contains(QStringLiteral("invalid device address: ")));

    LogFile log;
    QVERIFY2(log.openForReader(), qPrintable(log.errorString()));
    QCOMPARE(log.getCountLine(), 1);
    QCOMPARE(log.getNameModule(0), QStringLiteral("zrdeviceinfo"));
    QCOMPARE(log.getType(0), QStringLiteral("error"));
    QCOMPARE(log.getMessage(0), QStringLiteral("Invalid configuration"));
    QVERIFY(log.fileName().startsWith(rig.env.path()));

    // The log viewer shows the entry in its first row.
    mainFormViewerImpl viewer;
    const LogTableModel* model = viewer.model();
    // Polled, so that a model that fills only once the event loop runs still passes.
    QTRY_VERIFY(model->lines() == 1);
    QCOMPARE(model->index(0, LogTableModel::ModuleColumn).data().toString(), QStringLiteral("zrdeviceinfo"));
    QCOMPARE(model->index(0, LogTableModel::MessageColumn).data().toString(), QStringLiteral("Invalid configuration"));
    QCOMPARE(model->index(0, LogTableModel::TypeColumn).data().toString(), QStringLiteral("error"));
}

void TestZrDeviceInfo::editorFollowsTheRow()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QTreeWidget* list = rig.window->listView;
    QComboBox* editor = rig.window->modeEditor();
    list->setCurrentItem(rig.window->fpgaRow());
    QVERIFY(editor->isVisible());
    // Item rectangle and section position are both in viewport coordinates, so they can be
    // compared directly with the geometry of the editor.
    const QRect cell = list->visualItemRect(rig.window->fpgaRow());
    QCOMPARE(editor->geometry().top(), cell.top());
    QCOMPARE(editor->geometry().left(), list->header()->sectionViewportPosition(1));
    QCOMPARE(editor->width(), list->header()->sectionSize(1));
    QCOMPARE(editor->currentText(), QStringLiteral("BER test"));
    const int left = editor->geometry().left();
    // Widening column 0 by 40 pixels moves column 1 right by 40, and the editor must move along.
    list->header()->resizeSection(0, list->header()->sectionSize(0) + 40);
    QCOMPARE(editor->geometry().left(), left + 40);
    // The width is read from the header again because a tree view stretches its last column by
    // default, so it may change with column 0.
    QCOMPARE(editor->width(), list->header()->sectionSize(1));
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(!editor->isVisible());
}

void TestZrDeviceInfo::germanTranslation()
{
    // A language with no translation gives null, not an empty translator.
    QVERIFY(!loadDeviceInfoTranslation(QStringLiteral(ZR_BIN_DIR), QStringLiteral("xx")));
    std::unique_ptr<QTranslator> de = loadDeviceInfoTranslation(QStringLiteral(ZR_BIN_DIR), QStringLiteral("de_DE"));
    QVERIFY(de);
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QCOMPARE(rig.window->applyButton->text(), QStringLiteral("&Anwenden"));
    // Sorting uses the translated labels: the driver row, first in English, comes last as
    // "Treiberversion".
    QCOMPARE(rows(rig.window->listView).first(), QStringLiteral("FPGA-Typ=BER-Test"));
    QCOMPARE(rows(rig.window->listView).last(), QStringLiteral("Treiberversion=3.4.2"));
    QCOMPARE(rig.window->fpgaRow()->text(1), QStringLiteral("BER-Test"));
    QCoreApplication::removeTranslator(de.get());
    // Qt posts the language change to the windows, so the texts turn back only after events have
    // run.
    QTRY_COMPARE(rig.window->applyButton->text(), QStringLiteral("&Apply"));
    QCOMPARE(rig.window->fpgaRow()->text(0), QStringLiteral("FPGA type."));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestZrDeviceInfo)
#include "tst_zrdeviceinfo.moc"
