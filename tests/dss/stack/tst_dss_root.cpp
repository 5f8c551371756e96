// The DSS root and its protocol classes: layer choice, missing protocols and components,
// unknown protocols and types, the name tables and CTree::GetCharsByPath.

#include "dss.h"
#include "dssframes.h"
#include "dssprotocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include "dssfixture.h"

#include <QtTest>

#include <memory>

using dss::DSS;
using dsstest::listing;
using dsstest::rootWith;
using engine::CTree;
using engine::LevelMessage;
using engine::TLayerNode;
namespace f = dssframes;
using dssframes::operator+;

namespace {

// One decode with its listing, output tree and layer tree.
struct Decoded {
    engine::TSummaryRow row;
    LevelMessage top{&row};
    CTree* tree = nullptr;
    std::unique_ptr<TLayerNode> layers;
    int32_t result = 0;

    Decoded(DSS& root, const f::Bytes& frame)
    {
        TLayerNode* l = nullptr;
        std::string remark;
        result = root.Decode(frame.data(), int32_t(frame.size()), &top, &tree, &remark, &l);
        layers.reset(l);
    }
    int levels() const
    {
        int n = 0;
        for (const LevelMessage* l = &top; l; l = l->next())
            ++n;
        return n;
    }
    QStringList keys() const
    {
        QStringList out;
        for (TLayerNode* n = layers.get(); n; n = n->firstChild())
            out << QString::number(n->key());
        return out;
    }
    QString text() const { return listing(&top).join('\n'); }
};

const f::Address kUser{0, 0, 0};

f::Bytes setup(uint32_t ref, const char* called)
{
    return f::iFrame(kUser, 0, 0, 0,
                     f::q931({1, 0, ref}, f::mt::SETUP,
                             f::bearerSpeech() + f::channelId(5) +
                                 f::callingNumber("5551234", true) + f::calledNumber(called)));
}

} // namespace

class TstDssRoot : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TstDssRoot::decode_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("lines");

    auto bytes = [](const f::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); };
    const QStringList dss1{"lapd", "dss1"};
    QTest::newRow("RR: one level, the root only")
        << dss1 << bytes(f::sFrame(kUser, f::SType::RR, 3, 1)) << 1 << QStringList{"64"} << false
        << QStringList{};
    QTest::newRow("I + SETUP: LAPD, DSS1, node 65")
        << dss1 << bytes(setup(3, "123")) << 2 << QStringList{"64", "65"} << false
        << QStringList{"SETUP"};
    const QStringList abis{"lapd", "abis"};
    QTest::newRow("kind 66, SAPI 0: RSL, node 66")
        << abis
        << bytes(f::iFrame(kUser, 0, 0, 0,
                           f::rsl(4, 0, 33, f::rslChannelNumber(1, 2) + f::rslTv(3, {0}) +
                                                f::rslTlv(6, {0, 1, 8, 1}))))
        << 2 << QStringList{"64", "66"} << false << QStringList{"CHANNEL ACTIVATION"};
    QTest::newRow("kind 66, SAPI 62: OML, node 67")
        << abis
        << bytes(f::iFrame({62, 0, 0}, 0, 0, 0,
                           f::oml(0x80, 0x80, 0, f::omlFormatted(0x41, 1, 0, 0xFF, 0xFF, {0x04, 0x02}))))
        << 2 << QStringList{"64", "67"} << false << QStringList{"Set BTS Attributes", "Administrative State"};
}

void TstDssRoot::decode()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QByteArray, frame);
    QFETCH(int, levels);
    QFETCH(QStringList, keys);
    QFETCH(bool, marked);
    QFETCH(QStringList, lines);
    auto root = rootWith(descriptions);
    QVERIFY(root);
    Decoded d(*root, f::Bytes(frame.begin(), frame.end()));
    qInfo().noquote() << d.text();
    QCOMPARE(d.levels(), levels);
    QCOMPARE(d.keys(), keys);
    QCOMPARE(d.top.isMarked(), marked);
    for (const QString& l : lines)
        QVERIFY2(d.text().contains(l), qPrintable(l));
}

QTEST_APPLESS_MAIN(TstDssRoot)
#include "tst_dss_root.moc"
