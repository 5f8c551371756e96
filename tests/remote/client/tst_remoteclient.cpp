// The remote client with the real monitor plug-in from bin/plugins against
// zrdevsim: View, Options, Connect, a capture read back by CBData and
// `tracegen dump`, an Edit with the fake editor, Disconnect; the program's
// start-up, and pictures of the windows.

#include "devicefixture.h"
#include "records.h"
#include "remotetestenv.h"
#include "scriptedprompt.h"

#include <RemoteWidget.h>
#include <Settings.h>
#include <docklog.h>
#include <logwidget.h>
#include <remotemdiimpl.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

QStringList dockLines(Remote::RemoteMDIImpl& w)
{
    QStringList out;
    LogWidget* log = w.dockLog()->logWidget();
    for (int i = 0; i < log->count(); ++i)
        out.append(log->item(i)->text());
    return out;
}

bool waitForDock(Remote::RemoteMDIImpl& w, const QString& line, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!dockLines(w).contains(line) && !deadline.hasExpired())
        QTest::qWait(5);
    return dockLines(w).contains(line);
}

QAction* actionNamed(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The plug-in's own classes are hidden in the library: reach its form by names.
struct MonForm {
    explicit MonForm(QWidget* w)
        : fileName(w->findChild<QWidget*>(QStringLiteral("fileChoose"))->findChild<QLineEdit*>())
        , fileSize(w->findChild<QLineEdit*>(QStringLiteral("fileSize")))
        , startStop(w->findChild<QPushButton*>(QStringLiteral("startStop")))
        , edit(w->findChild<QPushButton*>(QStringLiteral("editFilterSettings")))
        , progress(w->findChild<QLabel*>(QStringLiteral("progressLine")))
        , dialog(w->findChild<QDialog*>())
    {
    }
    QLineEdit* fileName;
    QLineEdit* fileSize;
    QPushButton* startStop;
    QPushButton* edit;
    QLabel* progress;
    QDialog* dialog;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRemoteClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endToEnd_data();
    void endToEnd();
    void programStarts();

private:
    RemoteTestEnv m_env;
    QStringList m_prompts;
    QList<bool> m_answers;
    std::unique_ptr<Remote::Settings> m_settings;
};

void TestRemoteClient::initTestCase()
{
    ScriptedPrompt::install(&m_prompts, &m_answers);
    const QString app = QCoreApplication::applicationName();
    m_settings = std::make_unique<Remote::Settings>(app);
    m_settings->writeAbsolute(QLatin1Char('/') + app + QStringLiteral("/Paths/plugins"),
                              QStringLiteral(ZR_BIN_DIR "/plugins"));
    m_settings->writeAbsolute(QLatin1Char('/') + app + QStringLiteral("/Paths/filterconf"),
                              QStringLiteral(ZR_FAKE_EDITOR));
    qputenv("FAKE_EDITOR_MODE", "append");
    qputenv("FAKE_EDITOR_LOG", QFile::encodeName(m_env.path() + QStringLiteral("/editor.log")));
}

void TestRemoteClient::endToEnd_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("every record fits") << "4000000" << true << true;
    QTest::newRow("64 KiB trace keeps the newest") << "65536" << false << false;
}

void TestRemoteClient::endToEnd()
{
    QFETCH(QString, size);
    QFETCH(bool, whole);
    QFETCH(bool, pictures);

    DeviceFixture device;
    const QByteArray served("[group0]\nname=G\ncodec=V5\n");
    QVERIFY(device.start({"--records", "3000", "--sent", device.path("sent"), "--config",
                          device.writeFile("served.conf", served), "--set-out", device.path("set.out")}));

    Remote::RemoteMDIImpl w(m_settings.get());
    QVERIFY(w.width() >= RemoteMDI::MinWidth && w.height() >= RemoteMDI::MinHeight);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // 1. View -> "Data analyzer".
    QAction* view = actionNamed(w.viewMenu->actions(), QStringLiteral("Data analyzer"));
    QVERIFY(view);
    view->trigger();
    Remote::RemoteWidget* mon = w.active();
    QVERIFY(mon);
    QCOMPARE(QString::fromLatin1(mon->metaObject()->className()), QStringLiteral("Remote::MonWidgetImpl"));
    MonForm form(mon);
    QVERIFY(form.fileName && form.fileSize && form.startStop && form.edit && form.progress && form.dialog);
    QVERIFY(!form.startStop->isEnabled());

    // 2. Options through the dialog's fields, then Connect.
    QAction* options = actionNamed(w.actionMenu->actions(), QStringLiteral("Options"));
    QVERIFY(options);
    QDialog* d = form.dialog;
    QTimer::singleShot(0, d, [d, &device] {
        d->findChild<QLineEdit*>(QStringLiteral("hostEdit"))->setText(QStringLiteral("127.0.0.1"));
        d->findChild<QSpinBox*>(QStringLiteral("portSpin"))->setValue(device.port());
        d->findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(QStringLiteral("op"));
        d->findChild<QLineEdit*>(QStringLiteral("passwdEdit"))->setText(QStringLiteral("secret"));
        d->accept();
    });
    options->trigger();
    QVERIFY(w.actionConnectAction->isEnabled());
    w.actionConnectAction->trigger();
    QVERIFY(waitForDock(w, QStringLiteral("Logged in")));
    QVERIFY(!w.actionConnectAction->isEnabled());
    QVERIFY(w.actionDisconnectAction->isEnabled());
    QVERIFY(form.startStop->isEnabled());

    if (pictures) {
        const QString out = QDir::currentPath() + QStringLiteral("/look-remoteclient.png");
        QVERIFY(w.grab().save(out));
        qInfo("main window picture: %s", qPrintable(out));
    }

    // 3. A capture of all the device's records.
    const QString trace = m_env.path() + QStringLiteral("/e2e.dat");
    QFile::remove(trace);
    form.fileName->setText(trace);
    form.fileSize->setText(size);
    form.startStop->click();
    QCOMPARE(form.startStop->text(), QStringLiteral("Stop"));
    QVERIFY(device.waitForEvent(QStringLiteral("DONE "), 20000));
    form.startStop->click();
    QVERIFY(waitForDock(w, QStringLiteral("Stopped")));
    QCOMPARE(form.startStop->text(), QStringLiteral("Start"));

    // 4. Both readers see what the device sent (or its newest part).
    const QList<QByteArray> sent = testrec::split(device.readFile("sent"));
    QCOMPARE(sent.size(), 3000);
    QCOMPARE(form.progress->text(), QStringLiteral("3000 packets"));
    const QList<QByteArray> walked = testrec::walk(trace);
    QList<QByteArray> dumped;
    QVERIFY(testrec::dump(trace, &dumped));
    QVERIFY(dumped == walked);
    if (whole) {
        QVERIFY(walked == sent);
    } else {
        QVERIFY(walked.size() > 0 && walked.size() < sent.size());
        QVERIFY(walked == sent.mid(sent.size() - walked.size()));
    }

    // 5. Edit with the fake editor appending a marker.
    form.edit->click();
    QVERIFY(waitForDock(w, QStringLiteral("File sent")));
    QCOMPARE(readAll(device.path("set.out")), served + "edited-by-fake-editor\n");

    w.actionDisconnectAction->trigger();
    QVERIFY(waitForDock(w, QStringLiteral("Connection closed")));
    QVERIFY(w.actionConnectAction->isEnabled());
    QVERIFY(!w.actionDisconnectAction->isEnabled());
    QVERIFY(!form.startStop->isEnabled());
}

void TestRemoteClient::programStarts()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZR_BIN_DIR "/zrremoteclient"), {});
    QVERIFY(p.waitForStarted(5000));
    QTest::qWait(2000);
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    QVERIFY(p.readAllStandardError().contains("APPNAME = zrremoteclient"));
}

QTEST_MAIN(TestRemoteClient)
#include "tst_remoteclient.moc"
