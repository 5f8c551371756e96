// The column menu, the file menu with its recent files, and the wait panel.

#include "FileMenu.h"
#include "ViewMenu.h"
#include "WaitWnd.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestMonitorMenus : public QObject {
    Q_OBJECT

private slots:
    void addRecent_data();
    void addRecent();
    void openSaveAndSeparatorEmitNothing();
    void recentItemEmitsItsName();
    void viewMenuItems();
    void viewMenuToggle();
    void waitWndIsCentred();
    void waitWndWithoutParent();
};

void TestMonitorMenus::addRecent_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("recent");
    QTest::newRow("one") << QStringList{"a.dat"} << QStringList{"a.dat"};
    QTest::newRow("six keep the last five, oldest first")
        << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"2", "3", "4", "5", "6"};
    QTest::newRow("a duplicate does not move") << QStringList{"1", "2", "3", "1"} << QStringList{"1", "2", "3"};
    QTest::newRow("a duplicate in a full list") << QStringList{"1", "2", "3", "4", "5", "2", "6", "7"}
                                                << QStringList{"3", "4", "5", "6", "7"};
    QTest::newRow("an ampersand stays in the name") << QStringList{"a&b.dat"} << QStringList{"a&b.dat"};
}

void TestMonitorMenus::addRecent()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, recent);
    FileMenu menu(5);
    for (const QString& name : opened)
        menu.addRecent(name);
    QCOMPARE(menu.recent(), recent);
    QCOMPARE(menu.recentTexts(), recent);
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 3 + recent.size());
    QStringList shownTexts;
    for (int i = 3; i < actions.size(); ++i)
        shownTexts << actions[i]->text().replace("&&", "&");
    QCOMPARE(shownTexts, recent);
}

void TestMonitorMenus::openSaveAndSeparatorEmitNothing()
{
    FileMenu menu(5);
    menu.addRecent("x.dat");
    QSignalSpy clicked(&menu, &FileMenu::fileNameClicked);
    QCOMPARE(menu.openAction()->text(), QString("Open"));
    QCOMPARE(menu.saveAction()->text(), QString("Save"));
    QVERIFY(!menu.saveAction()->isEnabled());
    QVERIFY(menu.separatorAction()->isSeparator());
    menu.openAction()->trigger();
    menu.saveAction()->setEnabled(true);
    menu.saveAction()->trigger();
    menu.separatorAction()->trigger();
    QCOMPARE(clicked.count(), 0);
}

void TestMonitorMenus::recentItemEmitsItsName()
{
    FileMenu menu(5);
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        menu.addRecent(name);
    QSignalSpy clicked(&menu, &FileMenu::fileNameClicked);
    menu.actions().at(3)->trigger();
    menu.actions().last()->trigger();
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).at(0).toString(), QString("2"));
    QCOMPARE(clicked.at(1).at(0).toString(), QString("6"));
}

void TestMonitorMenus::viewMenuItems()
{
    const QStringList titles = {"Date", "Time", "Link", "Proto", "Type"};
    ViewMenu menu(titles);
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 7);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(actions[i]->text(), titles[i]);
        QVERIFY(actions[i]->isCheckable());
        QVERIFY(actions[i]->isChecked());
    }
    QVERIFY(actions[5]->isSeparator());
    QCOMPARE(actions[6]->text(), QString("Deselect all"));
    QVERIFY(!actions[6]->isCheckable());
    QSignalSpy deselect(&menu, &ViewMenu::deselectAll);
    QSignalSpy toggled(&menu, &ViewMenu::menuItemToggled);
    actions[6]->trigger();
    QCOMPARE(deselect.count(), 1);
    QCOMPARE(toggled.count(), 0);
}

void TestMonitorMenus::viewMenuToggle()
{
    ViewMenu menu({"Date", "Time", "Link", "Proto", "Type"});
    QSignalSpy toggled(&menu, &ViewMenu::menuItemToggled);
    menu.columnAction(3)->trigger();
    QVERIFY(!menu.columnAction(3)->isChecked());
    menu.toggleItem(3);
    QVERIFY(menu.columnAction(3)->isChecked());
    menu.setColumnChecked(1, false);
    QVERIFY(!menu.columnAction(1)->isChecked());
    menu.setColumnChecked(9, false);
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toInt(), 3);
    QCOMPARE(toggled.at(1).at(0).toInt(), 3);
}

void TestMonitorMenus::waitWndIsCentred()
{
    QWidget window;
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WaitWnd wait(&window);
    wait.show();
    QCOMPARE(wait.findChild<QLabel*>("waitText")->text(), QString("Wait, please..."));
    QCOMPARE(wait.windowTitle(), QString("Wait..."));
    QVERIFY(wait.width() >= 124 && wait.height() >= 41);
    QCOMPARE(wait.pos(), QPoint((500 - wait.width()) / 2, (300 - wait.height()) / 2));
    QVERIFY(wait.isVisible());
    QVERIFY(!wait.isWindow());
}

void TestMonitorMenus::waitWndWithoutParent()
{
    WaitWnd wait(nullptr);
    QVERIFY(wait.isWindow());
    QVERIFY(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(wait.windowFlags().testFlag(Qt::Tool));
}

QTEST_MAIN(TestMonitorMenus)
#include "tst_monitormenus.moc"
