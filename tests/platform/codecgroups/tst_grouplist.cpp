// GroupList: a script of operations per row, then the groups and links left.

#include "GroupList.h"

#include <QtTest>

class TestGroupList : public QObject {
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void parseLink_data();
    void parseLink();
};

namespace {

// "Name@section:l1,l2;Name2@section:" in name order.
QString dump(const GroupList& list)
{
    QStringList parts;
    for (auto it = list.groups.constBegin(); it != list.groups.constEnd(); ++it) {
        QStringList links;
        for (int link : it->links)
            links << QString::number(link);
        // A group whose record disagrees with its key shows both names.
        const QString name = it->name == it.key() ? it.key() : it.key() + "/" + it->name;
        parts << name + "@" + QString::number(it->section) + ":" + links.join(",");
    }
    return parts.join(";");
}

QString run(GroupList& list, const QStringList& op)
{
    const QString& kind = op[0];
    if (kind == "new") {
        QString name("");
        name.append(op[1]);
        return list.newGroup(op[1] == "~" ? QString() : name, op.size() > 2 ? op[2].toInt() : -1);
    }
    if (kind == "free")
        return QString::number(list.freeSection());
    bool result = false;
    if (kind == "remove")
        result = list.removeGroup(op[1]);
    else if (kind == "rename")
        result = list.renameGroup(op[1], op[2]);
    else if (kind == "add")
        result = list.addLink(op[1], op[2].toInt());
    else if (kind == "unlink")
        result = list.removeLink(op[1], op[2].toInt());
    return result ? "true" : "false";
}

} // namespace

void TestGroupList::operations_data()
{
    // Each step is "operation|arguments|expected result"; "~" is a null name.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("links");

    QTest::newRow("null names take the lowest free Group N")
        << QStringList{"new|~|Group 1", "new|~|Group 2", "remove|Group 1|true", "new|~|Group 1", "new|~|Group 3"}
        << "Group 1@0:;Group 2@1:;Group 3@2:" << "";
    QTest::newRow("null name skips a taken Group N")
        << QStringList{"new|Group 1|Group 1", "new|~|Group 2"} << "Group 1@0:;Group 2@1:" << "";
    QTest::newRow("blank and existing names are refused")
        << QStringList{"new||", "new|  |", "new|A|A", "new|A|"} << "A@0:" << "";
    QTest::newRow("a fifth group is refused")
        << QStringList{"new|A|A", "new|B|B", "new|C|C", "new|D|D", "new|E|", "new|~|"} << "A@0:;B@1:;C@2:;D@3:" << "";
    QTest::newRow("links in use cannot be added twice")
        << QStringList{"new|A|A", "new|B|B", "add|A|2|true", "add|A|0|true", "add|B|2|false", "add|A|2|false"}
        << "A@0:2,0;B@1:" << "2,0";
    QTest::newRow("links outside 0..3 and missing groups are refused")
        << QStringList{"new|A|A", "add|A|4|false", "add|A|-1|false", "add|Z|1|false", "unlink|Z|1|false",
                       "unlink|A|7|false", "unlink|A|1|false"}
        << "A@0:" << "";
    QTest::newRow("removing a link frees it")
        << QStringList{"new|A|A", "new|B|B", "add|A|1|true", "unlink|A|1|true", "add|B|1|true"} << "A@0:;B@1:1" << "1";
    QTest::newRow("removing a group frees its links")
        << QStringList{"new|A|A", "add|A|3|true", "add|A|1|true", "remove|A|true", "remove|A|false", "new|B|B",
                       "add|B|3|true"}
        << "B@0:3" << "3";
    QTest::newRow("rename keeps the links")
        << QStringList{"new|A|A", "add|A|0|true", "rename|A|C|true"} << "C@0:0" << "0";
    QTest::newRow("rename refusals")
        << QStringList{"new|A|A", "new|B|B", "rename|Z|Y|false", "rename|A||false", "rename|A| |false",
                       "rename|A|B|false"}
        << "A@0:;B@1:" << "";
    QTest::newRow("rename to its own name changes nothing")
        << QStringList{"new|A|A", "add|A|2|true", "rename|A|A|true"} << "A@0:2" << "2";
    QTest::newRow("a group takes the section asked for, or the lowest free one")
        << QStringList{"new|B|2|B", "new|A|A", "free|1", "new|C|2|", "new|C|4|", "new|C|-2|", "new|C|1|C",
                       "new|~|Group 1", "free|-1"}
        << "A@0:;B@2:;C@1:;Group 1@3:" << "";
    QTest::newRow("removing a group frees its section, renaming keeps it")
        << QStringList{"new|A|A", "new|B|B", "new|C|C", "remove|B|true", "rename|C|Z|true", "free|1", "new|~|Group 1"}
        << "A@0:;Group 1@1:;Z@2:" << "";
}

void TestGroupList::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, groups);
    QFETCH(QString, links);
    GroupList list;
    for (const QString& step : steps) {
        QStringList op = step.split('|');
        const QString expected = op.takeLast();
        QCOMPARE(run(list, op), expected);
    }
    QCOMPARE(dump(list), groups);
    QStringList inUse;
    for (int link : list.links)
        inUse << QString::number(link);
    QCOMPARE(inUse.join(","), links);
}

void TestGroupList::parseLink_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("link");
    QTest::newRow("plain") << "3" << 3;
    QTest::newRow("blanks around") << " 2 " << 2;
    QTest::newRow("leading zero") << "01" << 1;
    QTest::newRow("outside 0..3") << "7" << -1;
    QTest::newRow("not a number") << "x" << -1;
    QTest::newRow("sign") << "+1" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("non-ASCII digit") << QString(QChar(0x0663)) << -1;
    QTest::newRow("huge") << "99999999999999999999" << -1;
}

void TestGroupList::parseLink()
{
    QFETCH(QString, element);
    QFETCH(int, link);
    QCOMPARE(GroupList::parseLink(element), link);
}

QTEST_APPLESS_MAIN(TestGroupList)
#include "tst_grouplist.moc"
