// The Groups tab: buttons, free links, removal question, rename editor.

#include "Config.h"
#include "FakeDialogs.h"
#include "GroupWidgetImpl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zrfilterconf;

namespace {

struct Tab {
    explicit Tab(const QStringList& sections = {})
    {
        const QString path = dir.filePath("f.conf");
        {
            Config c(path, Config::File);
            for (int i = 0; i < sections.size(); ++i) {
                const QStringList f = sections[i].split('|');
                c.setGroup(QStringLiteral("group%1").arg(i));
                c.writeEntry("name", f[0] == "~" ? QString() : f[0]);
                c.writeEntry("links", f.value(1));
            }
            c.sync();
        }
        Config c(path, Config::File);
        widget.loadGroups(c);
        widget.resize(429, 391);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
    QTreeWidget* groups() const { return widget.findChild<QTreeWidget*>("groupsList"); }
    QTreeWidget* links() const { return widget.findChild<QTreeWidget*>("linksList"); }
    bool enabled(const char* name) const { return widget.findChild<QAbstractButton*>(name)->isEnabled(); }
    void click(const char* name) { QTest::mouseClick(widget.findChild<QAbstractButton*>(name), Qt::LeftButton); }
    // "A(0,2) B()" and the free links "1,3".
    QString rows() const
    {
        QStringList out;
        for (int i = 0; i < groups()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* g = groups()->topLevelItem(i);
            QStringList l;
            for (int j = 0; j < g->childCount(); ++j)
                l << g->child(j)->text(0);
            out << g->text(0) + "(" + l.join(",") + ")";
        }
        QStringList free;
        for (int i = 0; i < links()->topLevelItemCount(); ++i)
            free << links()->topLevelItem(i)->text(0);
        return out.join(" ") + " | " + free.join(",");
    }
    QString buttons() const
    {
        QString s;
        for (const char* b : {"addLinkButton", "removeLinkButton", "newGroupButton", "removeGroupButton"})
            s += enabled(b) ? '1' : '0';
        return s;
    }
    void rightClick(int row)
    {
        const QRect r = groups()->visualItemRect(groups()->topLevelItem(row));
        QTest::mouseClick(groups()->viewport(), Qt::RightButton, {}, r.center());
    }
    QTemporaryDir dir;
    GroupWidgetImpl widget;
};

} // namespace

class TestGroupWidget : public QObject {
    Q_OBJECT

private slots:
    void buttonsAndFreeLinks_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("steps"); // g<row>, gc<row>.<child>, l<row>, then button names
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("buttons"); // add, remove link, new, remove group
        QTest::newRow("empty") << QStringList{} << "" << " | 0,1,2,3" << "0010";
        QTest::newRow("rows in name order; the focused list has a current row")
            << QStringList{"B|0", "A|2"} << "" << "A(2) B(0) | 1,3" << "0111";
        QTest::newRow("a group and a link chosen") << QStringList{"B|0", "A|2"} << "g0 l1" << "A(2) B(0) | 1,3"
                                                   << "1111";
        QTest::newRow("add link") << QStringList{"B|0", "A|2"} << "g0 l0 addLinkButton" << "A(2,1) B(0) | 3"
                                  << "0111";
        QTest::newRow("remove link") << QStringList{"B|0,3", "A|2"} << "gc1.0 removeLinkButton"
                                     << "A(2) B(3) | 0,1" << "0111";
        QTest::newRow("new takes Group 1") << QStringList{"B|0"} << "newGroupButton" << "B(0) Group 1() | 1,2,3"
                                           << "0111";
        QTest::newRow("four groups disable New") << QStringList{"A|", "B|", "C|"} << "newGroupButton"
                                                 << "A() B() C() Group 1() | 0,1,2,3" << "0101";
    }
    void buttonsAndFreeLinks()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, steps);
        QFETCH(QString, rows);
        QFETCH(QString, buttons);
        Tab tab(sections);
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith("gc")) {
                const QStringList rc = step.mid(2).split('.');
                tab.groups()->setCurrentItem(tab.groups()->topLevelItem(rc[0].toInt())->child(rc[1].toInt()));
            } else if (step.startsWith('g') && step[1].isDigit()) {
                tab.groups()->setCurrentItem(tab.groups()->topLevelItem(step.mid(1).toInt()));
            } else if (step.startsWith('l') && step[1].isDigit()) {
                tab.links()->setCurrentItem(tab.links()->topLevelItem(step.mid(1).toInt()));
            } else {
                tab.click(step.toLatin1().constData());
            }
        }
        QCOMPARE(tab.rows(), rows);
        QCOMPARE(tab.buttons(), buttons);
        QCOMPARE(tab.widget.changed(), steps.contains("newGroupButton"));
    }

    void removal_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("rows");
        QTest::newRow("OK removes and frees the links") << QList<int>{0} << "B(0) | 1,2,3";
        QTest::newRow("Cancel keeps") << QList<int>{1} << "A(2) B(0) | 1,3";
        QTest::newRow("Escape keeps") << QList<int>{} << "A(2) B(0) | 1,3";
    }
    void removal()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, rows);
        win::FakeDialogs dialogs;
        dialogs.answers = answers;
        Tab tab({"B|0", "A|2"});
        tab.groups()->setCurrentItem(tab.groups()->topLevelItem(0)->child(0));
        tab.click("removeGroupButton");
        QCOMPARE(dialogs.boxTexts(), QStringList{"Remove group|Remove group A?|OK,Cancel"});
        QCOMPARE(tab.rows(), rows);
        QCOMPARE(tab.widget.changed(), answers == QList<int>{0});
        if (tab.widget.changed())
            QCOMPARE(tab.widget.groups().freeSection(), 1);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("end"); // escape, return, enter, click, popup
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("editorStays");
        QTest::newRow("Escape keeps the name") << "Z" << "escape" << "A(2) B(0) | 1,3" << false;
        QTest::newRow("Return renames") << "Z" << "return" << "A(2) Z(0) | 1,3" << false;
        QTest::newRow("Enter renames") << "Z" << "enter" << "A(2) Z(0) | 1,3" << false;
        QTest::newRow("a mouse focus-out keeps the name") << "Z" << "click" << "A(2) B(0) | 1,3" << false;
        QTest::newRow("a popup focus-out keeps the editor") << "Z" << "popup" << "A(2) B(0) | 1,3" << true;
        QTest::newRow("an existing name is refused") << "A" << "return" << "A(2) B(0) | 1,3" << false;
        QTest::newRow("a blank name is refused") << "  " << "return" << "A(2) B(0) | 1,3" << false;
    }
    void rename()
    {
        QFETCH(QString, text);
        QFETCH(QString, end);
        QFETCH(QString, rows);
        QFETCH(bool, editorStays);
        Tab tab({"B|0", "A|2"});
        tab.rightClick(1);
        auto* editor = tab.groups()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("B"));
        QCOMPARE(editor->selectedText(), QString("B"));
        QTRY_VERIFY(editor->hasFocus());
        editor->setText(text);
        if (end == "escape")
            QTest::keyClick(editor, Qt::Key_Escape);
        else if (end == "return")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (end == "enter")
            QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
        else {
            QFocusEvent out(QEvent::FocusOut, end == "popup" ? Qt::PopupFocusReason : Qt::MouseFocusReason);
            QTest::ignoreMessage(QtDebugMsg,
                                 QStringLiteral("reason: %1")
                                     .arg(int(end == "popup" ? Qt::PopupFocusReason : Qt::MouseFocusReason))
                                     .toLatin1()
                                     .constData());
            QCoreApplication::sendEvent(editor, &out);
        }
        QCOMPARE(tab.rows(), rows);
        QCOMPARE(tab.widget.editor() != nullptr, editorStays);
        QCOMPARE(tab.widget.changed(), rows.contains("Z"));
        if (rows.contains("Z"))
            QCOMPARE(tab.widget.groups().groups.value("Z").section, 0);
    }

    void rightClickOnALinkOpensNoEditor()
    {
        Tab tab({"B|0"});
        const QRect r = tab.groups()->visualItemRect(tab.groups()->topLevelItem(0)->child(0));
        QTest::mouseClick(tab.groups()->viewport(), Qt::RightButton, {}, r.center());
        QVERIFY(!tab.widget.editor());
    }

    void newSectionsAreTakenOnce()
    {
        win::FakeDialogs dialogs;
        dialogs.answers = {0};
        Tab tab({"B|0", "A|2"});
        tab.groups()->setCurrentItem(tab.groups()->topLevelItem(0));
        tab.click("removeGroupButton");
        tab.click("newGroupButton");
        QCOMPARE(tab.widget.groups().groups.value("Group 1").section, 1);
        QCOMPARE(tab.widget.takeNewSections(), QSet<int>{1});
        QCOMPARE(tab.widget.takeNewSections(), QSet<int>{});
        tab.widget.clearChanged();
        QVERIFY(!tab.widget.changed());
    }
};

QTEST_MAIN(TestGroupWidget)
#include "tst_groupwidget.moc"
