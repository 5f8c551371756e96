// The remote client's main window over the fake plug-ins: View and icon field,
// the Action items, switching plug-in windows and closing one.

#include "remotetestenv.h"

#include <RemoteWidget.h>
#include <Settings.h>
#include <docklog.h>
#include <iconfield.h>
#include <logwidget.h>
#include <remotemdiimpl.h>

#include <QLibrary>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An item view takes a double click only after a press at the same place.
void doubleClick(QAbstractItemView* view, const QPoint& at)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

QStringList dockLines(Remote::RemoteMDIImpl& w)
{
    QStringList out;
    LogWidget* log = w.dockLog()->logWidget();
    for (int i = 0; i < log->count(); ++i)
        out.append(log->item(i)->text());
    return out;
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out.append(a->text());
    return out;
}

// The calls a fake plug-in has seen.
QStringList* pluginCalls(const QString& file)
{
    QLibrary lib(QStringLiteral(ZR_TEST_PLUGIN_DIR "/") + file);
    using Calls = QStringList* (*)();
    auto f = reinterpret_cast<Calls>(lib.resolve("test_plugin_calls"));
    return f ? f() : nullptr;
}

} // namespace

class TestRemoteMDI : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noPlugins_data();
    void noPlugins();
    void loadOrderAndErrors();
    void iconOpensOnce();
    void actionsWithoutActiveWindow();
    void switchingPlugins();
    void toolbarKeepsActive();
    void closedWindowReopens();
    void noWindowFromPlugin();

private:
    void setPluginDir(const QString& dir);

    RemoteTestEnv m_env;
    std::unique_ptr<Remote::Settings> m_settings;
};

void TestRemoteMDI::initTestCase()
{
    m_settings = std::make_unique<Remote::Settings>(QCoreApplication::applicationName());
}

void TestRemoteMDI::init()
{
    setPluginDir(QStringLiteral(ZR_TEST_PLUGIN_DIR));
    for (const char* f : {"alpha.so", "beta.so"}) {
        if (QStringList* calls = pluginCalls(QString::fromLatin1(f)))
            calls->clear();
    }
}

void TestRemoteMDI::setPluginDir(const QString& dir)
{
    m_settings->writeAbsolute(QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/Paths/plugins"),
                              dir);
}

void TestRemoteMDI::noPlugins_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty directory") << true << 1;
    QTest::newRow("missing directory") << false << 2;
}

void TestRemoteMDI::noPlugins()
{
    QFETCH(bool, exists);
    QFETCH(int, lines);
    QTemporaryDir dir;
    setPluginDir(exists ? dir.path() : dir.path() + QStringLiteral("/none"));
    Remote::RemoteMDIImpl w(m_settings.get());
    QCOMPARE(texts(w.viewActions()), QStringList{"No applications"});
    QVERIFY(!w.viewActions().first()->isEnabled());
    QCOMPARE(w.viewMenu->actions().size(), 1);
    const QStringList shown = dockLines(w);
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.last(), QStringLiteral("No applications found. Check your installation."));
    QCOMPARE(w.iconField()->count(), 0);
    QCOMPARE(w.objectName(), QStringLiteral("Main_MDI"));
}

void TestRemoteMDI::loadOrderAndErrors()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    QCOMPARE(texts(w.viewActions()), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(w.iconField()->count(), 2);
    QCOMPARE(w.iconField()->item(0)->text(), QStringLiteral("Alpha"));
    QCOMPARE(w.iconField()->item(1)->text(), QStringLiteral("Beta"));
    const QStringList shown = dockLines(w);
    QVERIFY(shown.size() >= 4);
    for (const QString& l : shown)
        QVERIFY2(l.startsWith(QStringLiteral("Cannot load plug-in")) || l.startsWith(QStringLiteral("Plug-in ")),
                 qPrintable(l));
    QVERIFY(shown.join('\n').contains(QStringLiteral("nosym.so")));

    // The frame around them.
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvel-E1: Remote"));
    QCOMPARE(w.dockLog()->objectName(), QStringLiteral("DockLog"));
    QCOMPARE(w.dockWidgetArea(w.dockLog()), Qt::BottomDockWidgetArea);
    QCOMPARE(w.dockLog()->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(w.workspace()->subWindowList().first()->windowTitle(), QStringLiteral("Toolbar"));
    QCOMPARE(texts(w.actionMenu->actions()), (QStringList{"Connect...", "Disconnect...", ""}));
    QCOMPARE(texts(w.helpMenu->actions()), (QStringList{"&Contents...", "&Index...", "", "&About"}));
    QCOMPARE(texts(w.fileMenu->actions()), QStringList{"E&xit"});
}

void TestRemoteMDI::iconOpensOnce()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    IconField* field = w.iconField();
    const QPoint at = field->visualItemRect(field->item(1)).center();
    doubleClick(field, at);
    Remote::RemoteWidget* beta = w.window(1);
    QVERIFY(beta);
    QCOMPARE(w.active(), beta);
    doubleClick(field, field->visualItemRect(field->item(1)).center());
    QCOMPARE(w.window(1), beta);
    QCOMPARE(w.workspace()->subWindowList().size(), 2); // the toolbar and Beta
    QCOMPARE(pluginCalls("beta.so")->count(QStringLiteral("newWidget")), 1);
    QVERIFY(!w.window(0));
}

void TestRemoteMDI::actionsWithoutActiveWindow()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    QVERIFY(!w.actionConnectAction->isEnabled());
    QVERIFY(!w.actionDisconnectAction->isEnabled());
    w.show();
    w.viewActions().first()->trigger();
    QVERIFY(w.actionConnectAction->isEnabled());
    QVERIFY(!w.actionDisconnectAction->isEnabled());
}

void TestRemoteMDI::switchingPlugins()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    w.show();
    QStringList* alpha = pluginCalls("alpha.so");
    QStringList* beta = pluginCalls("beta.so");
    w.viewActions().at(0)->trigger();
    QCOMPARE(w.active(), w.window(0));
    alpha->clear();
    w.viewActions().at(1)->trigger();
    QCOMPARE(w.active(), w.window(1));
    QCOMPARE(*alpha, QStringList{"deactivateMenu"});
    QCOMPARE(beta->filter(QRegularExpression("Menu")), (QStringList{"setMenu", "activateMenu"}));
    alpha->clear();
    beta->clear();
    w.actionConnectAction->trigger();
    QCOMPARE(*alpha, QStringList());
    QCOMPARE(*beta, QStringList{"connectRemote"});

    // Back to Alpha: Beta is deactivated first, Connect goes to Alpha only.
    beta->clear();
    w.workspace()->setActiveSubWindow(w.subWindow(w.window(0)));
    QCOMPARE(*beta, QStringList{"deactivateMenu"});
    QCOMPARE(*alpha, QStringList{"activateMenu"});
    beta->clear();
    w.actionConnectAction->trigger();
    QCOMPARE(*beta, QStringList());
    QCOMPARE(alpha->last(), QStringLiteral("connectRemote"));
}

void TestRemoteMDI::toolbarKeepsActive()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    w.show();
    QStringList* alpha = pluginCalls("alpha.so");
    w.viewActions().at(0)->trigger();
    Remote::RemoteWidget* a = w.window(0);
    QCOMPARE(w.active(), a);
    w.workspace()->setActiveSubWindow(w.workspace()->subWindowList().first());
    QCOMPARE(w.workspace()->activeSubWindow()->widget(), static_cast<QWidget*>(w.iconField()));
    w.workspace()->setActiveSubWindow(w.subWindow(a));
    QCOMPARE(w.active(), a);
    alpha->clear();
    QVERIFY(w.actionConnectAction->isEnabled());
    w.actionConnectAction->trigger();
    QCOMPARE(*alpha, QStringList{"connectRemote"});
}

void TestRemoteMDI::closedWindowReopens()
{
    Remote::RemoteMDIImpl w(m_settings.get());
    w.show();
    w.viewActions().at(0)->trigger();
    QPointer<Remote::RemoteWidget> a = w.window(0);
    QMdiSubWindow* sub = w.subWindow(a);
    QVERIFY(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(a);
    QVERIFY(!sub->isVisible());
    w.viewActions().at(0)->trigger();
    QCOMPARE(w.window(0), a.data());
    QVERIFY(sub->isVisible());
    QCOMPARE(w.workspace()->activeSubWindow(), sub);
}

void TestRemoteMDI::noWindowFromPlugin()
{
    setPluginDir(QStringLiteral(ZR_NOWIDGET_DIR));
    Remote::RemoteMDIImpl w(m_settings.get());
    w.show();
    QCOMPARE(texts(w.viewActions()), QStringList{"Nowidget"});
    QCOMPARE(w.iconField()->item(0)->text(), QStringLiteral("Nowidget"));
    w.viewActions().first()->trigger();
    QCOMPARE(dockLines(w), QStringList{"Cannot open Nowidget"});
    QVERIFY(!w.window(0));
    QVERIFY(!w.active());
    QCOMPARE(w.workspace()->subWindowList().size(), 1);
    QVERIFY(!w.actionConnectAction->isEnabled());
}

QTEST_MAIN(TestRemoteMDI)
#include "tst_remotemdi.moc"
