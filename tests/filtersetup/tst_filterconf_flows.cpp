// The filter setup window's flows: groups bound to their sections, what each action
// writes, and the mended behaviours, with CodecGroup over the store as an oracle.

#include "CodecGroup.h"
#include "WindowFixture.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace fx;

namespace {

const Sections Bound{
    {"group0", {{"name", "B"}, {"links", "0"}, {"codec", "SS7/ISUP"}, {"use_filter", "1"}, {"opc", "5"}}},
    {"group1", {{"name", "A"}, {"links", "2"}, {"codec", "DSS1/PRI"}, {"use_filter", "0"}, {"tei", "7"}}},
};

// The codec of each link's decoder as CodecGroup builds it from "zr", or "-".
QString linkCodecs()
{
    Config zr("zr", Config::User);
    CodecGroup group(zr, false);
    QStringList out;
    for (unsigned link = 0; link < 4; ++link) {
        const Codec::Decoder* d = group.decoder(link);
        out << (d ? d->codecInfo()->getName() : QString("-"));
    }
    return out.join(",");
}

QStringList tabRows(GroupWidgetImpl* tab)
{
    auto* list = tab->findChild<QTreeWidget*>("groupsList");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

void rename(GroupWidgetImpl* tab, const QString& from, const QString& to)
{
    auto* list = tab->findChild<QTreeWidget*>("groupsList");
    const QList<QTreeWidgetItem*> found = list->findItems(from, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    tab->editName(found.first());
    QVERIFY(tab->editor());
    tab->editor()->setText(to);
    QTest::keyClick(tab->editor(), Qt::Key_Return);
}

void selectGroup(GroupWidgetImpl* tab, const QString& name)
{
    auto* list = tab->findChild<QTreeWidget*>("groupsList");
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
}

void click(GroupWidgetImpl* tab, const char* button)
{
    QTest::mouseClick(tab->findChild<QAbstractButton*>(button), Qt::LeftButton);
}

void apply(Window& win)
{
    QTest::mouseClick(win.child<QToolButton>("applyButton"), Qt::LeftButton);
}

} // namespace

class TestFilterConfFlows : public QObject {
    Q_OBJECT

private slots:
    void groupsStayInTheirSections()
    {
        writeStores(Bound);
        Window win;
        GroupWidgetImpl* tab = win.w->groupsTab();
        QCOMPARE(tabRows(tab), QStringList({"A", "B"}));
        QCOMPARE(win.items("linksList"), QStringList({"B", "A"}));
        win.showTab(1);
        win.showTab(0);
        QCOMPARE(stored("group0", "name"), QString("B"));
        QCOMPARE(stored("group1", "name"), QString("A"));
        QCOMPARE(linkCodecs(), QString("SS7/ISUP,-,DSS1/PRI,-"));

        win.showTab(1);
        rename(tab, "B", "Z");
        win.showTab(0);
        QCOMPARE(stored("group0", "name"), QString("Z"));
        QCOMPARE(stored("group0", "codec"), QString("SS7/ISUP"));
        QCOMPARE(win.items("linksList"), QStringList({"Z", "A"}));
        QCOMPARE(linkCodecs(), QString("SS7/ISUP,-,DSS1/PRI,-"));

        win.showTab(1);
        win.dialogs.answers = {0};
        selectGroup(tab, "A");
        click(tab, "removeGroupButton");
        click(tab, "newGroupButton");
        win.showTab(0);
        QCOMPARE(stored("group1", "name"), QString("Group 1"));
        QCOMPARE(stored("group1", "links"), QString(""));
        QCOMPARE(stored("group1", "codec"), QString(""));
        QCOMPARE(stored("group1", "use_filter"), QString("0"));
        QCOMPARE(linkCodecs(), QString("SS7/ISUP,-,-,-"));
        QCOMPARE(win.items("linksList"), QStringList({"Z", "Group 1"}));
        win.pickGroup(1);
        QCOMPARE(win.w->currentSection(), 1);
        QCOMPARE(win.note(), Choose);
        QCOMPARE(win.base(1, "tei"), QString("-1"));
    }

    void unappliedEditsSurviveTheGroupsTab()
    {
        writeStores(Bound);
        Window win;
        win.spin("opc")->setValue(1234);
        win.showTab(1);
        rename(win.w->groupsTab(), "A", "A2");
        win.showTab(0);
        QCOMPARE(win.spin("opc")->value(), 1234);
        QCOMPARE(stored("group0", "opc"), QString("5"));
        apply(win);
        QCOMPARE(stored("group0", "opc"), QString("1234"));
        QCOMPARE(stored("group1", "name"), QString("A2"));
        QVERIFY(!win.w->lastWriteFailed());
    }

    void aGroupWithoutWidgetKeepsItsCodec()
    {
        writeStores({{"group0", {{"name", "T"}, {"links", "1"}, {"codec", "SS7/TCAP"}, {"tcap_messages", "3"},
                                 {"opc", "9"}}},
                     {"group1", {{"name", "P"}, {"links", "2"}, {"codec", "DSS1/PRI"}, {"tei", "7"}}}});
        Window win;
        QCOMPARE(win.note(), cannotEdit("SS7/TCAP"));
        win.pickGroup(1);
        QCOMPARE(win.w->currentSection(), 1);
        QCOMPARE(win.spin("tei")->value(), 7);
        win.pickGroup(0);
        QCOMPARE(win.note(), cannotEdit("SS7/TCAP"));
        apply(win);
        QCOMPARE(stored("group0", "codec"), QString("SS7/TCAP"));
        QCOMPARE(stored("group0", "tcap_messages"), QString("3"));
        QCOMPARE(stored("group0", "opc"), QString("9"));
        QCOMPARE(stored("group1", "tei"), QString("7"));
    }

    void listsFollowTheSectionsOwnSpecs_data()
    {
        QTest::addColumn<QString>("specs");
        QTest::addColumn<QString>("list");
        QTest::newRow("a decoder that is not ready") << "MTP2|MTP3 itu|ISUP broken" << "<absent>";
        QTest::newRow("an unknown title gives the defaults") << "MTP2|MTP3 x|ISUP" << "IAM,ACM,REL,RLC";
        QTest::newRow("extra pieces") << "MTP2|MTP3 itu|ISUP|X|Y" << "IAM,ACM,REL,RLC";
    }
    void listsFollowTheSectionsOwnSpecs()
    {
        QFETCH(QString, specs);
        QFETCH(QString, list);
        writeStores({{"group0", {{"name", "D"}, {"codec", "DSS1/PRI"}}},
                     {"group1", {{"name", "S"}, {"codec", "SS7/ISUP"}, {"specs", specs}, {"messages", "1,5"}}}});
        Window win;
        QCOMPARE(win.part(0, "messages", "list"), QString("ALERTING,SETUP,DISCONNECT"));
        win.pickGroup(1);
        QCOMPARE(win.part(1, "messages", "list"), list);
        QCOMPARE(win.part(1, "messages", "selected"), list == "<absent>" ? list : QString("IAM"));
    }

    void anotherCodecResetsSpecsAndSelections()
    {
        writeStores({{"group0", {{"name", "G"}, {"links", "0"}, {"codec", "SS7/ISUP"}, {"messages", "1"},
                                 {"specs", "MTP2|MTP3 ansi|ISUP"}}}});
        Window win;
        QCOMPARE(win.part(0, "messages", "selected"), QString("IAM"));
        win.pickCodec("SS7/ISUP");
        QCOMPARE(win.base(0, "specs"), QString("MTP2|MTP3 ansi|ISUP"));
        QCOMPARE(win.part(0, "messages", "numbers_selected"), QString("1"));
        win.pickCodec("DSS1/PRI");
        QCOMPARE(win.base(0, "codec"), QString("DSS1/PRI"));
        QCOMPARE(win.base(0, "specs"), QString(""));
        QCOMPARE(win.part(0, "messages", "list"), QString("ALERTING,SETUP,DISCONNECT"));
        QCOMPARE(win.part(0, "messages", "selected"), QString(""));
        QVERIFY(win.part(0, "messages", "numbers_selected").isEmpty()
                || win.part(0, "messages", "numbers_selected") == "<absent>");
        apply(win);
        QCOMPARE(stored("group0", "codec"), QString("DSS1/PRI"));
        QCOMPARE(stored("group0", "messages"), QString("<absent>"));
    }

    void saveWritesEverything()
    {
        writeStores(Bound);
        QTemporaryDir dir;
        const QString file = dir.filePath("out.conf");
        Window win;
        win.dialogs.files = {file};
        win.w->fileMenu()->actions().at(1)->trigger();
        QCOMPARE(win.dialogs.asked.size(), 1);
        QCOMPARE(win.dialogs.asked[0].caption, QString("Save configuration as..."));
        QVERIFY2(QRegularExpression("/zr//\\d{8}-\\d{4}\\.conf$").match(win.dialogs.asked[0].text).hasMatch(),
                 qPrintable(win.dialogs.asked[0].text));
        QCOMPARE(stored("group0", "name", file), QString("B"));
        QCOMPARE(stored("group0", "links", file), QString("0"));
        QCOMPARE(stored("group1", "links", file), QString("2"));
        QCOMPARE(stored("group0", "opc", file), QString("5"));
        QCOMPARE(stored("group1", "tei", file), QString("7"));
        QCOMPARE(stored("main", "widgets_path", file), QString(ZR_FS_WIDGETS));
        Config own("zrfilterconf", Config::User);
        QCOMPARE(own.readEntry("LastDirectory"), dir.path());
    }

    void openThenApplyThenRestore()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("in.conf");
        writeStores({{"group3", {{"name", "F"}, {"links", "1"}, {"codec", "V5"}}}}, file);
        writeStores(Bound);
        const QByteArray before = readAll(zrFile());
        Window win;
        win.dialogs.files = {file};
        win.w->fileMenu()->actions().at(0)->trigger();
        QCOMPARE(win.items("linksList"), QStringList({"F"}));
        QCOMPARE(tabRows(win.w->groupsTab()), QStringList({"F"}));
        QCOMPARE(win.w->currentSection(), 3);
        win.showTab(1);
        win.showTab(0);
        QCOMPARE(readAll(zrFile()), before);
        apply(win);
        QCOMPARE(stored("group3", "name"), QString("F"));
        QCOMPARE(stored("group0", "name"), QString("<absent>"));
        QCOMPARE(stored("group1", "name"), QString("<absent>"));
        QCOMPARE(linkCodecs(), QString("-,V5,-,-"));
        writeStores(Bound);
        win.w->fileMenu()->actions().at(2)->trigger();
        QCOMPARE(win.items("linksList"), QStringList({"B", "A"}));
        QCOMPARE(win.w->currentSection(), 0);
    }

    void writeFailureThenSuccess()
    {
        writeStores({});
        QTemporaryDir dir;
        const QString parent = dir.filePath("parent");
        QFile plain(parent);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        Arguments args;
        args.storeName = parent + "/filter.conf";
        args.domain = Config::File;
        Window win(args);
        win.showTab(1);
        QTest::mouseClick(win.w->groupsTab()->findChild<QAbstractButton*>("newGroupButton"), Qt::LeftButton);
        win.showTab(0);
        QVERIFY(win.w->lastWriteFailed());
        win.showTab(1);
        win.showTab(0);
        apply(win);
        QVERIFY(win.w->lastWriteFailed());
        const QStringList boxes = win.dialogs.boxTexts();
        QCOMPARE(boxes.size(), 2); // one for the tab changes, one for Apply
        QVERIFY2(boxes[0].startsWith("Error|Cannot write the configuration to " + parent + "/filter.conf: "),
                 qPrintable(boxes[0]));
        QVERIFY(QFile::remove(parent));
        QVERIFY(QDir().mkdir(parent));
        apply(win);
        QVERIFY(!win.w->lastWriteFailed());
        QCOMPARE(stored("group0", "name", parent + "/filter.conf"), QString("Group 1"));
    }

    void unparsableStore()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.conf");
        writeStores({});
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[group0\nname=X\n");
        }
        const QByteArray before = readAll(file);
        Arguments args;
        args.storeName = file;
        args.domain = Config::File;
        Window win(args);
        QCOMPARE(win.dialogs.boxTexts().size(), 1);
        QVERIFY2(win.dialogs.boxTexts()[0].startsWith("Error|Cannot read " + file + ": "),
                 qPrintable(win.dialogs.boxTexts()[0]));
        QCOMPARE(win.items("linksList"), QStringList());
        apply(win);
        QVERIFY(win.w->lastWriteFailed());
        QCOMPARE(readAll(file), before);
    }

    void closeWithUnappliedEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("opc");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Apply writes") << 0 << "77" << true;
        QTest::newRow("Discard writes nothing") << 1 << "5" << true;
        QTest::newRow("Cancel keeps the window") << 2 << "5" << false;
    }
    void closeWithUnappliedEdits()
    {
        QFETCH(int, answer);
        QFETCH(QString, opc);
        QFETCH(bool, closed);
        writeStores(Bound);
        Window win;
        QVERIFY(win.w->close());
        QVERIFY(win.dialogs.asked.isEmpty());
        win.w->show();
        win.spin("opc")->setValue(77);
        win.dialogs.answers = {answer};
        QCOMPARE(win.w->close(), closed);
        QCOMPARE(win.dialogs.boxTexts(),
                 QStringList{"Protocols and filters setup|Apply the changes?|Apply,Discard,Cancel"});
        QCOMPARE(stored("group0", "opc"), opc);
    }

    void sameForAllComesBack()
    {
        writeStores(Bound);
        {
            Window win;
            win.child<QCheckBox>("sameForAll")->setChecked(true);
            QVERIFY(!win.combo("linksList")->isEnabled());
            apply(win);
        }
        QCOMPARE(stored("group1", "codec"), QString("SS7/ISUP"));
        QCOMPARE(stored("group1", "opc"), QString("5"));
        QCOMPARE(stored("group1", "links"), QString("2"));
        Window win;
        QVERIFY(win.child<QCheckBox>("sameForAll")->isChecked());
        QVERIFY(!win.combo("linksList")->isEnabled());
    }
};

QTEST_MAIN(TestFilterConfFlows)
#include "tst_filterconf_flows.moc"
