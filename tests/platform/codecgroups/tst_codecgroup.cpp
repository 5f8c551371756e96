// CodecGroup over store fixtures: which decoder each link gets, with which variants
// and filter settings, and the warnings for what is skipped.

#include "CodecCollection.h"
#include "CodecGroup.h"
#include "Config.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

QStringList captured;

void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        captured << "W " + message;
    else if (type == QtDebugMsg && message.startsWith("CodecGroup"))
        captured << "D " + message;
}

// "TEST/A TL2 alpha|TL3 on cic=5" : codec, chosen titles, enabled, the keys set.
QString describe(const Codec::Decoder* decoder)
{
    if (!decoder)
        return "-";
    const Codec::CodecInfo* info = decoder->codecInfo();
    QStringList titles;
    for (const QString& name : info->getSubsystems())
        titles << info->getSpec(name)->title();
    QString text = info->getName() + " " + titles.join("|") + (decoder->filter()->enabled ? " on" : " off");
    for (const QString& key : decoder->filter()->getFields()) {
        const QString value = decoder->filter()->getField(key);
        if (!value.isNull())
            text += " " + key + "=" + value;
    }
    return text;
}

bool writeStore(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

QString group(int section, const QString& body)
{
    return QString("[group%1]\n%2\n").arg(section).arg(body);
}

} // namespace

class TestCodecGroup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(Codec::CollectionRegister::loadAll(FixtureDir + "/codecs.conf", FixtureDir), 2);
    }
    void init()
    {
        captured.clear();
        qInstallMessageHandler(capture);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void build_data();
    void build();
    void linksOfOneGroupShareTheDecoder();
    void refreshPicksUpChangedStore();
};

void TestCodecGroup::build_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("messages");

    const QString a = "name=G\ncodec=TEST/A\n";
    const QString aOff = "TEST/A TL2 alpha|TL3 off";
    QTest::newRow("links 0,1") << group(0, a + "links=\"0,1\"") << false << QStringList{aOff, aOff, "-", "-"}
                               << QStringList();
    QTest::newRow("link 2 with TEST/B") << group(0, "name=B\ncodec=TEST/B\nlinks=2") << false
                                        << QStringList{"-", "-", "TEST/B TL2 alpha|TLB off", "-"} << QStringList();
    QTest::newRow("link 7 is skipped")
        << group(0, a + "links=7") << false << QStringList{"-", "-", "-", "-"}
        << QStringList{"W CodecGroup: group0 'G': link '7' is not 0..3, skipped",
                       "W CodecGroup: group0 'G': no usable link"};
    QTest::newRow("link x is skipped, the others stay")
        << group(1, a + "links=\"x, 3\"") << false << QStringList{"-", "-", "-", aOff}
        << QStringList{"W CodecGroup: group1 'G': link 'x' is not 0..3, skipped"};
    QTest::newRow("a link in two sections: the first wins")
        << group(0, a + "links=0") + group(1, "name=H\ncodec=TEST/B\nlinks=\"0,3\"") << false
        << QStringList{aOff, "-", "-", "TEST/B TL2 alpha|TLB off"}
        << QStringList{"W CodecGroup: group1 'H': link 0 already in group0, skipped"};
    QTest::newRow("group without links") << group(2, a) << false << QStringList{"-", "-", "-", "-"}
                                         << QStringList{"W CodecGroup: group2 'G': no usable link"};
    QTest::newRow("sections without a name, main and link0 are not groups")
        << group(0, "codec=TEST/A\nlinks=0") + "[main]\nname=M\ncodec=TEST/A\nlinks=1\n"
               + "[link2]\nname=L\ncodec=TEST/A\nlinks=2\n"
        << true << QStringList{"-", "-", "-", "-"} << QStringList();
    QTest::newRow("unknown codec") << group(3, "name=Z\ncodec=TEST/Z\nlinks=1") << false
                                   << QStringList{"-", "-", "-", "-"}
                                   << QStringList{"W CodecGroup: group3 'Z': unknown codec 'TEST/Z'"};
    QTest::newRow("stored specs choose the variants")
        << group(0, a + "links=0\nspecs=TL2 beta|None") << false << QStringList{"TEST/A TL2 beta|TL3 off", "-", "-", "-"}
        << QStringList();
    QTest::newRow("bad specs fall back to the defaults")
        << group(0, a + "links=0\nspecs=X|None") << false << QStringList{aOff, "-", "-", "-"}
        << QStringList{"W CodecGroup: group0 'G': TEST/A: unknown variant 'X' of subsystem 'TL2', "
                       "using the default variants"};
    QTest::newRow("decoder not ready")
        << group(0, a + "links=0\nspecs=None|TL3 mismatch") << false << QStringList{"-", "-", "-", "-"}
        << QStringList{"W CodecGroup: group0 'G': decoder not ready: Error loading subsystem 'TL3 (mismatch)'"};
    const QString filtered = a + "links=0\ncic=5\nmessages=\nshow_unknown_messages=1\nuse_filter=";
    QTest::newRow("filter used") << group(0, filtered + "1") << true
                                 << QStringList{"TEST/A TL2 alpha|TL3 on cic=5 show_unknown_messages=1", "-", "-", "-"}
                                 << QStringList();
    QTest::newRow("filter keys set but not used")
        << group(0, filtered + "0") << true
        << QStringList{"TEST/A TL2 alpha|TL3 off cic=5 show_unknown_messages=1", "-", "-", "-"} << QStringList();
    QTest::newRow("without filter no key is set") << group(0, filtered + "1") << false
                                                  << QStringList{aOff, "-", "-", "-"} << QStringList();
    QTest::newRow("refused filter value")
        << group(0, a + "links=0\ncic=abc\nuse_filter=1") << true << QStringList{"TEST/A TL2 alpha|TL3 on", "-", "-", "-"}
        << QStringList{"D CodecGroup: group0 'G': filter refused cic='abc'"};
}

void TestCodecGroup::build()
{
    QFETCH(QString, store);
    QFETCH(bool, withFilter);
    QFETCH(QStringList, links);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString path = dir.filePath("zr.conf");
    QVERIFY(writeStore(path, store));
    Config config(path, Config::File);
    CodecGroup groups(config, withFilter);
    QStringList got;
    for (unsigned link = 0; link < 4; ++link)
        got << describe(groups.decoder(link));
    QCOMPARE(got, links);
    QCOMPARE(groups.decoder(4), nullptr);
    QCOMPARE(groups.decoder(1000), nullptr);
    QCOMPARE(captured, messages);
}

void TestCodecGroup::linksOfOneGroupShareTheDecoder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zr.conf");
    QVERIFY(writeStore(path, group(0, "name=G\ncodec=TEST/A\nlinks=\"3,1\"")));
    Config config(path, Config::File);
    CodecGroup groups(config, false);
    QVERIFY(groups.decoder(1));
    QCOMPARE(groups.decoder(3), groups.decoder(1));
    QCOMPARE(groups.decoder(0), nullptr);
}

void TestCodecGroup::refreshPicksUpChangedStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zr.conf");
    QVERIFY(writeStore(path, group(0, "name=G\ncodec=TEST/A\nlinks=0")));
    Config config(path, Config::File);
    CodecGroup groups(config, true);
    QCOMPARE(describe(groups.decoder(0)), QString("TEST/A TL2 alpha|TL3 off"));

    config.setGroup("group0");
    config.writeEntry("links", QStringList{"2"}, ',');
    config.writeEntry("codec", "TEST/B");
    config.writeEntry("use_filter", "1");
    config.setGroup("main");
    groups.refresh(config, true);
    QCOMPARE(config.group(), QString("main"));
    QCOMPARE(groups.decoder(0), nullptr);
    QCOMPARE(describe(groups.decoder(2)), QString("TEST/B TL2 alpha|TLB on"));
    groups.refresh(config, false);
    QCOMPARE(describe(groups.decoder(2)), QString("TEST/B TL2 alpha|TLB off"));
}

QTEST_GUILESS_MAIN(TestCodecGroup)
#include "tst_codecgroup.moc"
