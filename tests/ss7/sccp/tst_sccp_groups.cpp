// The SS7/TCAP codec through the codec groups: a filter configuration in a private "zr"
// store gives the decoder of link 1 with its filter keys set.

#include "sccpfixture.h"

#include "CodecCollection.h"
#include "CodecGroup.h"
#include "Config.h"
#include "SccpCodecInfo.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

using namespace sccptest;
using namespace ss7frames::sccp;

namespace {

using Keys = QList<std::pair<QString, QString>>;

const QStringList kKeys = {"ni", "opc", "dpc", "swap_pc", "messages", "show_unknown_messages",
                           "tcap_messages", "show_unknown_tcap_messages", "skip_fisu"};

QByteArray withDpc(uint16_t dpc)
{
    return bytes(sccpMsu(udt(gtAddress(6, "4917010900"), gtAddress(7, "491701000"),
                             tc::encode({tc::Begin, {1}, {}, -1, {}, {tc::invoke(1, 2, {})},
                                         Length::Short})),
                         dpc, 100));
}

} // namespace

class TestSccpGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void emptyValuesPassEverything();
    void tcapMessagesOverADialogue();
    void sccpMessages();
    void dpcFilter();

private:
    std::unique_ptr<CodecGroup> group(const Keys& keys);
    bool passes(const QByteArray& frame);

    QTemporaryDir m_home;
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::SccpCodecInfo> m_info;
    std::unique_ptr<Codec::CodecCollection> m_codecs;
    std::unique_ptr<CodecGroup> m_group;
};

void TestSccpGroups::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    m_subsystems = collection();
    m_info = std::make_unique<Codec::SccpCodecInfo>(m_subsystems.get());
    QVERIFY(m_info->isValid());
    m_codecs = std::make_unique<Codec::CodecCollection>();
    QVERIFY(m_codecs->add(m_info.get()));
    Codec::CollectionRegister::collection = m_codecs.get();
}

void TestSccpGroups::cleanupTestCase()
{
    m_group.reset();
    Codec::CollectionRegister::collection = nullptr;
}

void TestSccpGroups::init()
{
    m_group.reset();
    QFile::remove(m_home.filePath("zr/zr.conf"));
}

std::unique_ptr<CodecGroup> TestSccpGroups::group(const Keys& keys)
{
    Config config(QStringLiteral("zr"), Config::User);
    config.setGroup(QStringLiteral("group1"));
    config.writeEntry(QStringLiteral("name"), QStringLiteral("TCAP"));
    config.writeEntry(QStringLiteral("links"), QStringList{"1"});
    config.writeEntry(QStringLiteral("codec"), QStringLiteral("SS7/TCAP"));
    config.writeEntry(QStringLiteral("use_filter"), QStringLiteral("1"));
    config.writeEntry(QStringLiteral("specs"), QStringLiteral(""));
    for (const auto& [key, value] : keys)
        config.writeEntry(key, value);
    config.sync();
    return std::make_unique<CodecGroup>(config, true);
}

bool TestSccpGroups::passes(const QByteArray& frame)
{
    Codec::Decoder* d = m_group->decoder(1);
    d->decode(frame.constData(), static_cast<unsigned>(frame.size()));
    return d->filterPassed();
}

void TestSccpGroups::emptyValuesPassEverything()
{
    Keys keys;
    for (const QString& key : kKeys)
        keys << std::pair{key, QString("")};
    m_group = group(keys);
    Codec::Decoder* d = m_group->decoder(1);
    QVERIFY(d);
    QVERIFY(d->filter()->enabled);
    for (const QString& key : kKeys)
        QVERIFY2(d->filter()->getField(key).isNull(), qPrintable(key));
    for (const char* name : {"CR", "UDTS", "SCMG SST", "Begin AARQ", "Abort P-Abort",
                             "InitialDP SSN 146", "FISU"})
        QVERIFY2(passes(corpusFrame(name)), name);
}

void TestSccpGroups::tcapMessagesOverADialogue()
{
    m_group = group({{"tcap_messages", "2"}});
    QCOMPARE(m_group->decoder(1)->filter()->getField("tcap_messages"), QStringLiteral("2"));
    QVERIFY(!passes(mapPackage(tc::Begin)));
    QVERIFY(passes(mapPackage(tc::Continue)));
    QVERIFY(!passes(mapPackage(tc::End)));
}

void TestSccpGroups::sccpMessages()
{
    m_group = group({{"messages", "9"}});
    QVERIFY(passes(mapBegin()));
    QVERIFY(!passes(corpusFrame("XUDT importance")));
}

void TestSccpGroups::dpcFilter()
{
    m_group = group({{"dpc", "200"}, {"swap_pc", "0"}});
    QVERIFY(passes(withDpc(200)));
    QVERIFY(!passes(withDpc(201)));
}

QTEST_GUILESS_MAIN(TestSccpGroups)
#include "tst_sccp_groups.moc"
