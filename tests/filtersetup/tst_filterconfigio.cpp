// The filter configuration's reader and writer, every written file read back
// through the independent INI oracle.

#include "Config.h"
#include "IniOracle.h"
#include "filterconfigio.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zrfilterconf;

namespace {

const QString Absent = QStringLiteral("<absent>");

// Two plug-ins' worth of parts: basename keys and two code lists.
SectionMap seeded()
{
    SectionMap map;
    map[BasePart] = {{"codec", ""}, {"use_filter", ""}, {"specs", ""}, {"cgpn", "*"}, {"tei", "-1"}, {"opc", "-1"}};
    for (const char* part : {"messages", "cv"})
        map[QString::fromLatin1(part)] = {{"name", part}, {"in_use", "0"}, {"numbers_selected", ""}};
    return map;
}

SectionMaps seededAll()
{
    SectionMaps maps;
    maps.fill(seeded());
    return maps;
}

GroupList oneGroup(const QString& name = QStringLiteral("G"), int section = 0)
{
    GroupList groups;
    groups.newGroup(name, section);
    groups.addLink(name, 1);
    return groups;
}

// Null values cross the table as "~".
QString nullable(const QString& text)
{
    return text == QLatin1String("~") ? QString() : text;
}

} // namespace

class TestFilterConfigIo : public QObject {
    Q_OBJECT

private slots:
    void baseValues_data();
    void baseValues();
    void listParts_data();
    void listParts();
    void groupNames_data();
    void groupNames();
    void sectionsWithoutGroup();
    void sameForAll();
    void badKeysAreSkipped();
    void loadGroupsSkips_data();
    void loadGroupsSkips();
    void saveGroupsClears_data();
    void saveGroupsClears();

private:
    QTemporaryDir m_dir;
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

void TestFilterConfigIo::baseValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("cgpn * is any") << "cgpn" << "*" << "" << "";
    QTest::newRow("cgpn * with blanks is any") << "cgpn" << " * " << "" << "";
    QTest::newRow("cgpn -1 is a pattern") << "cgpn" << "-1" << "-1" << "-1";
    QTest::newRow("tei -1 is any") << "tei" << "-1" << "" << "";
    QTest::newRow("tei * is kept") << "tei" << "*" << "*" << "*";
    QTest::newRow("tei empty") << "tei" << "" << "" << "";
    QTest::newRow("tei trimmed") << "tei" << " 5 " << "5" << "5";
    QTest::newRow("codec with a slash") << "codec" << "SS7/ISUP" << "SS7/ISUP" << "SS7/ISUP";
    QTest::newRow("specs keep empty pieces") << "specs" << "MTP2||ISUP" << "MTP2||ISUP" << "MTP2||ISUP";
    QTest::newRow("opc with commas") << "opc" << "1,2, 3" << "1,2, 3" << "1,2, 3";
}

void TestFilterConfigIo::baseValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, readBack);
    const QString path = file("base.conf");
    QFile::remove(path);
    const GroupList groups = oneGroup();
    SectionMaps maps = seededAll();
    maps[0][BasePart][key] = value;
    {
        Config c(path, Config::File);
        writeFilterConfig(c, groups, maps, Paths{});
        QVERIFY(c.sync());
    }
    const QJsonObject store = oracle::read(path);
    QCOMPARE(oracle::value(store, "group0", key), stored);
    QCOMPARE(oracle::value(store, "group0", "name"), QString("G"));
    QCOMPARE(oracle::value(store, "group0", "links"), Absent);
    SectionMaps back = seededAll();
    Config c(path, Config::File);
    readFilterConfig(c, groups, back);
    QCOMPARE(back[0][BasePart][key], readBack);
    QVERIFY(!back[0][BasePart][key].isNull());
}

void TestFilterConfigIo::listParts_data()
{
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("showUnknown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("storedShowUnknown");
    QTest::addColumn<QString>("readInUse");
    QTest::addColumn<QString>("readSelected");
    QTest::newRow("in use with codes") << "1" << "1,3,16" << "1" << "1,3,16" << "1" << "1" << "1,3,16";
    QTest::newRow("in use, nothing selected") << "1" << "" << "0" << Absent << "0" << "0" << "~";
    QTest::newRow("not in use") << "0" << "16,31" << "~" << Absent << Absent << "0" << "~";
    QTest::newRow("pieces that are no codes") << "1" << "1, x,,5" << "~" << "1,5" << Absent << "1" << "1,5";
    QTest::newRow("only junk") << "1" << "x,+3,-1" << "~" << Absent << Absent << "0" << "~";
}

void TestFilterConfigIo::listParts()
{
    QFETCH(QString, inUse);
    QFETCH(QString, selected);
    QFETCH(QString, showUnknown);
    QFETCH(QString, stored);
    QFETCH(QString, storedShowUnknown);
    QFETCH(QString, readInUse);
    QFETCH(QString, readSelected);
    const QString path = file("list.conf");
    QFile::remove(path);
    const GroupList groups = oneGroup();
    SectionMaps maps = seededAll();
    maps[0]["messages"]["in_use"] = inUse;
    maps[0]["messages"]["numbers_selected"] = selected;
    maps[0]["messages"]["show_unknown"] = nullable(showUnknown);
    {
        Config c(path, Config::File);
        writeFilterConfig(c, groups, maps, Paths{});
        QVERIFY(c.sync());
    }
    const QJsonObject store = oracle::read(path);
    QCOMPARE(oracle::value(store, "group0", "messages"), stored);
    QCOMPARE(oracle::value(store, "group0", "show_unknown_messages"), storedShowUnknown);
    QCOMPARE(oracle::value(store, "group0", "cv"), Absent);
    SectionMaps back = seededAll();
    Config c(path, Config::File);
    readFilterConfig(c, groups, back);
    QCOMPARE(back[0]["messages"]["in_use"], readInUse);
    QCOMPARE(back[0]["messages"]["numbers_selected"], nullable(readSelected));
    QCOMPARE(back[0]["messages"]["numbers_selected"].isNull(), readSelected == "~");
    QCOMPARE(back[0]["messages"]["show_unknown"], nullable(showUnknown));
    QCOMPARE(back[0]["messages"]["show_unknown"].isNull(), showUnknown == "~");
    QCOMPARE(back[0]["messages"]["name"], QString("messages"));
}

void TestFilterConfigIo::groupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("64 KiB") << QString(65536, QChar('n'));
    QTest::newRow("non-ASCII") << QString::fromUtf8("Gr\u00fc\u00dfe \u2713 \u0418\u0421\u0423\u041f");
    QTest::newRow("separators") << "a=b;c,d";
    QTest::newRow("a line break that looks like a section") << "x\n[main]\nwidgets_path=evil";
    QTest::newRow("quotes and backslashes") << "\"q\" \\n\\";
    QTest::newRow("main") << "main";
    QTest::newRow("leading @") << "@Variant(x)";
}

void TestFilterConfigIo::groupNames()
{
    QFETCH(QString, name);
    const QString path = file("names.conf");
    QFile::remove(path);
    GroupList groups;
    QVERIFY(!groups.newGroup(name, 2).isEmpty());
    QVERIFY(groups.addLink(name, 3));
    const Paths paths{"/abs/codecs", "w,x", "c.conf"};
    {
        Config c(path, Config::File);
        saveGroups(c, groups, true);
        writeFilterConfig(c, groups, seededAll(), paths);
        QVERIFY(c.sync());
    }
    const QJsonObject store = oracle::read(path);
    QCOMPARE(store.keys(), QStringList({"group2", "main"}));
    QCOMPARE(oracle::value(store, "group2", "name"), name);
    QCOMPARE(oracle::value(store, "group2", "links"), QString("3"));
    QCOMPARE(store.value("group2").toObject().keys(),
             QStringList({"cgpn", "codec", "links", "name", "opc", "specs", "tei", "use_filter"}));
    QCOMPARE(store.value("main").toObject().keys(), QStringList({"codecs_conf", "codecs_path", "widgets_path"}));
    QCOMPARE(oracle::value(store, "main", "widgets_path"), QString("w,x"));
    QCOMPARE(oracle::value(store, "main", "codecs_path"), QString("/abs/codecs"));
    Config c(path, Config::File);
    const GroupList back = loadGroups(c);
    QCOMPARE(back.groups.keys(), QStringList{name});
    QCOMPARE(back.groups.value(name).section, 2);
    QCOMPARE(back.groups.value(name).links, QList<int>{3});
}

void TestFilterConfigIo::sectionsWithoutGroup()
{
    const QString path = file("unnamed.conf");
    QFile::remove(path);
    {
        Config c(path, Config::File);
        c.setGroup("group1");
        c.writeEntry("opc", "5");
        c.writeEntry("messages", "1");
        c.setGroup("group0");
        c.writeEntry("name", "G");
        c.writeEntry("opc", "7");
        QVERIFY(c.sync());
    }
    Config c(path, Config::File);
    const GroupList groups = loadGroups(c);
    QCOMPARE(groups.groups.size(), 1);
    SectionMaps maps = seededAll();
    maps[1][BasePart]["opc"] = "untouched";
    readFilterConfig(c, groups, maps);
    QCOMPARE(maps[0][BasePart]["opc"], QString("7"));
    QCOMPARE(maps[0][BasePart]["cgpn"], QString(""));
    QCOMPARE(maps[1][BasePart]["opc"], QString("untouched"));
    writeFilterConfig(c, groups, maps, Paths{});
    QVERIFY(c.sync());
    const QJsonObject store = oracle::read(path);
    QCOMPARE(store.value("group1").toObject().keys(), QStringList({"messages", "opc"}));
    QCOMPARE(oracle::value(store, "group1", "opc"), QString("5"));
}

void TestFilterConfigIo::sameForAll()
{
    GroupList groups;
    groups.newGroup("A", 0);
    groups.newGroup("B", 2);
    SectionMaps maps = seededAll();
    maps[1][BasePart]["opc"] = "99";
    // Sections 0 and 2 agree; section 1 holds no group.
    QVERIFY(allGroupsEqual(groups, maps));
    maps[2][BasePart]["opc"] = "42";
    QVERIFY(!allGroupsEqual(groups, maps));
    // "same for all" with the section of B current copies its map everywhere.
    maps.fill(maps[2]);
    const QString path = file("same.conf");
    {
        Config c(path, Config::File);
        writeFilterConfig(c, groups, maps, Paths{});
        QVERIFY(c.sync());
    }
    SectionMaps back = seededAll();
    Config c(path, Config::File);
    readFilterConfig(c, groups, back);
    QVERIFY(allGroupsEqual(groups, back));
    QCOMPARE(back[0][BasePart]["opc"], QString("42"));
    QVERIFY(!allGroupsEqual(oneGroup(), back));
    QVERIFY(!allGroupsEqual(GroupList{}, back));
}

void TestFilterConfigIo::badKeysAreSkipped()
{
    const QString path = file("badkeys.conf");
    const GroupList groups = oneGroup();
    SectionMaps maps = seededAll();
    maps[0][BasePart]["a b"] = "1";
    maps[0][BasePart]["name"] = "other";
    maps[0][BasePart]["links"] = "3";
    maps[0]["x/y"] = {{"in_use", "1"}, {"numbers_selected", "1"}};
    maps[0]["opc"] = {{"in_use", "1"}, {"numbers_selected", "1"}};
    maps[0]["links"] = {{"in_use", "1"}, {"numbers_selected", "1"}};
    for (const char* line : {"group0: key 'a b' not written", "group0: key 'links' not written",
                             "group0: key 'name' not written", "group0: part 'links' not written",
                             "group0: part 'opc' not written", "group0: part 'x/y' not written"})
        QTest::ignoreMessage(QtDebugMsg, line);
    {
        Config c(path, Config::File);
        writeFilterConfig(c, groups, maps, Paths{});
        QVERIFY(c.sync());
    }
    const QJsonObject store = oracle::read(path);
    QCOMPARE(store.value("group0").toObject().keys(),
             QStringList({"cgpn", "codec", "name", "opc", "specs", "tei", "use_filter"}));
    QCOMPARE(oracle::value(store, "group0", "name"), QString("G"));
    QCOMPARE(oracle::value(store, "group0", "opc"), QString(""));
}

void TestFilterConfigIo::loadGroupsSkips_data()
{
    QTest::addColumn<QStringList>("sections"); // "name|links" for group0..3, "~" for no name
    QTest::addColumn<QStringList>("debug");
    QTest::addColumn<QString>("groups");       // "name@section:links;..."
    QTest::newRow("duplicate and blank names")
        << QStringList{"A|0", "  |1", "A|2", "B|3"}
        << QStringList{"group1 '  ': blank name, section skipped",
                       "group2 'A': name already used by group0, section skipped"}
        << "A@0:0;B@3:3";
    QTest::newRow("bad and shared links")
        << QStringList{"A|7,x,1", "B|1, 2", "~|", "C|"}
        << QStringList{"group0 'A': link '7' is not 0..3, skipped", "group0 'A': link 'x' is not 0..3, skipped",
                       "group1 'B': link 1 already in use, skipped"}
        << "A@0:1;B@1:2;C@3:";
}

void TestFilterConfigIo::loadGroupsSkips()
{
    QFETCH(QStringList, sections);
    QFETCH(QStringList, debug);
    QFETCH(QString, groups);
    const QString path = file("load.conf");
    QFile::remove(path);
    {
        Config c(path, Config::File);
        for (int i = 0; i < sections.size(); ++i) {
            const QStringList f = sections[i].split('|');
            c.setGroup(sectionName(i));
            c.writeEntry("name", nullable(f[0]));
            c.writeEntry("links", f[1]);
        }
        QVERIFY(c.sync());
    }
    for (const QString& line : debug)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    Config c(path, Config::File);
    const GroupList loaded = loadGroups(c);
    QStringList dump;
    for (const Group& g : loaded.groups) {
        QStringList links;
        for (int l : g.links)
            links << QString::number(l);
        dump << g.name + "@" + QString::number(g.section) + ":" + links.join(",");
    }
    QCOMPARE(dump.join(";"), groups);
}

void TestFilterConfigIo::saveGroupsClears_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("group1Name");
    QTest::addColumn<QString>("group2Name");
    QTest::newRow("a tab change clears only freed sections") << false << Absent << "Old2";
    QTest::newRow("apply clears every section without a group") << true << Absent << Absent;
}

void TestFilterConfigIo::saveGroupsClears()
{
    QFETCH(bool, whole);
    QFETCH(QString, group1Name);
    QFETCH(QString, group2Name);
    const QString path = file("save.conf");
    QFile::remove(path);
    {
        Config c(path, Config::File);
        for (const char* s : {"group1", "group2", "group3"}) {
            c.setGroup(s);
            c.writeEntry("name", QString("Old") + QChar(s[5]));
            c.writeEntry("links", "2");
            c.writeEntry("codec", "SS7/ISUP");
            c.writeEntry("opc", "5");
        }
        QVERIFY(c.sync());
    }
    GroupList groups;
    groups.newGroup("A", 0);
    groups.addLink("A", 0);
    groups.addLink("A", 3);
    groups.newGroup("N", 3);
    {
        Config c(path, Config::File);
        saveGroups(c, groups, whole, {1}, {3});
        QVERIFY(c.sync());
    }
    const QJsonObject store = oracle::read(path);
    QCOMPARE(oracle::value(store, "group0", "name"), QString("A"));
    QCOMPARE(oracle::value(store, "group0", "links"), QString("0,3"));
    QCOMPARE(oracle::value(store, "group0", "codec"), Absent);
    QCOMPARE(oracle::value(store, "group1", "name"), group1Name);
    QCOMPARE(oracle::value(store, "group1", "links"), group1Name == Absent ? Absent : QString("2"));
    QCOMPARE(oracle::value(store, "group1", "codec"), QString("SS7/ISUP"));
    QCOMPARE(oracle::value(store, "group2", "name"), group2Name);
    QCOMPARE(oracle::value(store, "group3", "name"), QString("N"));
    QCOMPARE(oracle::value(store, "group3", "links"), QString(""));
    QCOMPARE(oracle::value(store, "group3", "codec"), QString(""));
    QCOMPARE(oracle::value(store, "group3", "specs"), QString(""));
    QCOMPARE(oracle::value(store, "group3", "use_filter"), QString("0"));
    QCOMPARE(oracle::value(store, "group3", "opc"), QString("5"));
}

QTEST_GUILESS_MAIN(TestFilterConfigIo)
#include "tst_filterconfigio.moc"
