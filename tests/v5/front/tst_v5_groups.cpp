// The V5 codec through the codec groups: a filter configuration in a private "zr" store
// gives the decoder of link 0 with its filter keys set.

#include "v5frontfixture.h"

#include "CodecCollection.h"
#include "CodecGroup.h"
#include "Config.h"
#include "V5CodecInfo.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

using namespace v5fronttest;

namespace {
using Keys = QList<std::pair<QString, QString>>;
}

class TestV5Groups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        m_subsystems = collection();
        m_info = std::make_unique<Codec::V5CodecInfo>(m_subsystems.get());
        QVERIFY(m_info->isValid());
        m_codecs = std::make_unique<Codec::CodecCollection>();
        QVERIFY(m_codecs->add(m_info.get()));
        Codec::CollectionRegister::collection = m_codecs.get();
    }
    void cleanupTestCase()
    {
        m_group.reset();
        Codec::CollectionRegister::collection = nullptr;
    }
    void init()
    {
        m_group.reset();
        QFile::remove(m_home.filePath("zr/zr.conf"));
    }

    void noKeysPassEverything()
    {
        m_group = group({});
        QVERIFY(m_group->decoder(0));
        QVERIFY(m_group->decoder(0)->filter()->enabled);
        for (const char* f : {frames::establish, frames::portControl, frames::allocation, frames::rr,
                              frames::isdnI})
            QVERIFY2(passes(frame(f)), f);
    }

    void bccMessages()
    {
        m_group = group({{"v5bcc_messages", "32"}});
        QVERIFY(m_group->decoder(0));
        QCOMPARE(m_group->decoder(0)->filter()->getField("v5bcc_messages"), QStringLiteral("32"));
        QVERIFY(passes(frame(frames::allocation)));
        QVERIFY(!passes(frame("FCE5 FCE5 0204 48 8003 21")));
        QVERIFY(passes(frame(frames::establish)));
    }

    void pstnOnlyWithoutLayer2()
    {
        m_group = group({{"v5lap_subsystems", "0"}, {"v5_showl2", "0"}});
        QVERIFY(m_group->decoder(0));
        QVERIFY(passes(frame(frames::signal)));
        QVERIFY(!passes(frame(frames::portControl)));
        QVERIFY(!passes(frame(frames::rr)));
        QVERIFY(!passes(frame(frames::isdnI)));
    }

    void specsNoneKeepsDefaults()
    {
        m_group = group({}, QStringLiteral("None|None"));
        Codec::Decoder* d = m_group->decoder(0);
        QVERIFY(d && d->isReady());
        for (const QString& name : m_info->getSubsystems())
            QCOMPARE(d->codecInfo()->getSpec(name)->title(), name);
        QVERIFY(passes(frame(frames::establish)));
    }

private:
    std::unique_ptr<CodecGroup> group(const Keys& keys, const QString& specs = QString(""))
    {
        Config config(QStringLiteral("zr"), Config::User);
        config.setGroup(QStringLiteral("group0"));
        config.writeEntry(QStringLiteral("name"), QStringLiteral("V5 link"));
        config.writeEntry(QStringLiteral("links"), QStringList{"0"});
        config.writeEntry(QStringLiteral("codec"), QStringLiteral("V5"));
        config.writeEntry(QStringLiteral("use_filter"), QStringLiteral("1"));
        config.writeEntry(QStringLiteral("specs"), specs);
        for (const auto& [key, value] : keys)
            config.writeEntry(key, value);
        config.sync();
        return std::make_unique<CodecGroup>(config, true);
    }
    bool passes(const QByteArray& f)
    {
        Codec::Decoder* d = m_group->decoder(0);
        d->decode(f.constData(), static_cast<unsigned>(f.size()));
        return d->filterPassed();
    }

    QTemporaryDir m_home;
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::V5CodecInfo> m_info;
    std::unique_ptr<Codec::CodecCollection> m_codecs;
    std::unique_ptr<CodecGroup> m_group;
};

QTEST_GUILESS_MAIN(TestV5Groups)
#include "tst_v5_groups.moc"
