// Gather mode against an in-process writer on a second, read-write shared mapping of
// the same file, with a 50 ms tick.

#include "GuiTest.h"
#include "RtListView.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace gui;

namespace {

constexpr int Tick = 50;

struct Writer {
    Writer(const QString& path, unsigned totalSize)
        : file(QFile::encodeName(path).constData(), MMFile::ReadWrite, MMFile::Shared, totalSize)
        , ring(static_cast<CBInfo*>(file.address()), totalSize)
    {
        ring.header()->setOverwrite(1);
    }
    void push(unsigned k)
    {
        const auto bytes = fixture::recordBytes(k, fixture::standard(k));
        ring.push(reinterpret_cast<const BinPacket*>(bytes.data()));
    }
    void pushRange(unsigned from, unsigned to)
    {
        for (unsigned k = from; k < to; ++k)
            push(k);
    }
    // A record header at head with a body size no reader may trust, and head past it.
    void pushBroken(quint16 bodySize)
    {
        const std::uint32_t head = ring.header()->head();
        zrtrace_packet::writeHeader(ring.data() + head, fixture::Seconds, 0, 0, bodySize);
        ring.header()->setHead(head + 40);
    }
    MMFile file;
    CyclicBuffer<BinPacket> ring;
};

struct Gather {
    Gather(const QString& path, MDecoder* decoder)
        : opened(path)
        , host(&opened.data, decoder, Tick)
        , tester(host.gatherList()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        host.resize(600, 500);
        host.show();
    }
    RtListView* view() const { return host.gatherList(); }
    PacketWindowModel* model() const { return host.gatherList()->packetModel(); }
    // The CdPN texts of the rows, top to bottom.
    QStringList cdpn() const
    {
        QStringList texts;
        for (int r = 0; r < model()->rowCount(); ++r)
            texts << model()->index(r, 8).data().toString();
        return texts;
    }
    void waitTicks(int n)
    {
        const int target = view()->tickCount() + n;
        QTRY_VERIFY_WITH_TIMEOUT(view()->tickCount() >= target, 5000);
    }

    fixture::OpenTrace opened;
    ListHost host;
    QAbstractItemModelTester tester;
};

QStringList names(unsigned from, unsigned to)
{
    QStringList texts;
    for (unsigned k = from; k < to; ++k)
        texts << QString("N%1").arg(k);
    return texts;
}

} // namespace

class TestGather : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingAddedGivesNoSignals();
    void tenAdded();
    void fortyBetweenTwoTicksShowTheFirst25();
    void thirtyOverSeveralTicksKeepTheLast25();
    void headWrapsBetweenTicks();
    void badLengthIsSkippedWithResync_data();
    void badLengthIsSkippedWithResync();
    void writerLapsTheReader();
    void changedHeaderStopsTheView();
    void canFinishAfterOneInterval();
    void rowsAreNotSelectableAndPlain();

private:
    QString path() const { return m_home->path("live.dat"); }

    std::unique_ptr<PrivateHome> m_home;
    std::unique_ptr<MDecoder> m_decoder;
};

void TestGather::initTestCase()
{
    setUpApplication();
}

void TestGather::init()
{
    m_home = std::make_unique<PrivateHome>();
    m_decoder = fixture::makeDecoder("zr", CodecDir);
}

void TestGather::cleanup()
{
    m_decoder.reset();
    m_home.reset();
}

void TestGather::nothingAddedGivesNoSignals()
{
    Writer writer(path(), 100000);
    writer.pushRange(0, 5);
    Gather gather(path(), m_decoder.get());
    QSignalSpy inserted(gather.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(gather.model(), &QAbstractItemModel::modelReset);
    gather.waitTicks(4);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(gather.model()->rowCount(), 0);
}

void TestGather::tenAdded()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    writer.pushRange(0, 10);
    QTRY_COMPARE(gather.model()->rowCount(), 10);
    QCOMPARE(gather.cdpn(), names(0, 10));
    QCOMPARE(gather.view()->currentIndex().row(), 9);
    QCOMPARE(gather.model()->decodeCount(), 10u);
}

void TestGather::fortyBetweenTwoTicksShowTheFirst25()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    writer.pushRange(0, 40);
    QTRY_COMPARE(gather.model()->rowCount(), 25);
    gather.waitTicks(2);
    QCOMPARE(gather.cdpn(), names(0, 25));
    writer.push(40);
    QTRY_COMPARE(gather.cdpn().last(), QString("N40"));
    QCOMPARE(gather.cdpn().first(), QString("N1"));
}

void TestGather::thirtyOverSeveralTicksKeepTheLast25()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    writer.pushRange(0, 10);
    QTRY_COMPARE(gather.model()->rowCount(), 10);
    writer.pushRange(10, 20);
    QTRY_COMPARE(gather.model()->rowCount(), 20);
    writer.pushRange(20, 30);
    QTRY_COMPARE(gather.cdpn().last(), QString("N29"));
    QCOMPARE(gather.cdpn(), names(5, 30));
}

void TestGather::headWrapsBetweenTicks()
{
    // A data area of 1000 bytes: records of 12 + 7..10 bytes wrap every few dozen.
    Writer writer(path(), 260 + 1000);
    writer.pushRange(0, 30);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    const std::uint32_t before = writer.ring.header()->head();
    writer.pushRange(30, 45);
    QVERIFY(writer.ring.header()->head() < before);
    QTRY_COMPARE(gather.model()->rowCount(), 15);
    QCOMPARE(gather.cdpn(), names(30, 45));
}

void TestGather::badLengthIsSkippedWithResync_data()
{
    QTest::addColumn<quint16>("bodySize");
    QTest::newRow("body 289, one past the largest record") << quint16(289);
    QTest::newRow("body 0xFFFF") << quint16(0xFFFF);
}

void TestGather::badLengthIsSkippedWithResync()
{
    QFETCH(quint16, bodySize);
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    const std::uint32_t at = writer.ring.header()->head();
    writer.pushBroken(bodySize);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("RtPacketQueue::fetch: bad record at %1, resync").arg(at)));
    gather.waitTicks(2);
    QCOMPARE(gather.model()->rowCount(), 0);
    writer.pushRange(0, 3);
    QTRY_COMPARE(gather.cdpn(), names(0, 3));
    QVERIFY(gather.view()->following());
}

void TestGather::writerLapsTheReader()
{
    Writer writer(path(), 260 + 1000);
    writer.pushRange(0, 10);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    // Well over a ring's worth before the next look.
    writer.pushRange(10, 200);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^RtPacketQueue::fetch: bad record at \\d+, resync$"));
    gather.waitTicks(2);
    writer.pushRange(200, 203);
    QTRY_COMPARE(gather.cdpn().mid(gather.model()->rowCount() - 3), names(200, 203));
    QVERIFY(gather.view()->following());
}

void TestGather::changedHeaderStopsTheView()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    QSignalSpy errors(gather.view(), &GenericListView::traceError);
    gather.waitTicks(1);
    std::memcpy(writer.file.address(), "XXXX", 4);
    QVERIFY(errors.wait(5000));
    QVERIFY(!gather.view()->following());
    gather.waitTicks(0);
    QCOMPARE(errors.count(), 1);
}

void TestGather::canFinishAfterOneInterval()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    QSignalSpy finish(gather.view(), &RtListView::canFinishRtView);
    QVERIFY(finish.wait(5000));
    QCOMPARE(finish.count(), 1);
    QCOMPARE(finish.at(0).at(0).toBool(), true);
}

void TestGather::rowsAreNotSelectableAndPlain()
{
    Writer writer(path(), 100000);
    Gather gather(path(), m_decoder.get());
    gather.waitTicks(1);
    writer.pushRange(0, 5); // packet 3 is marked, 0..2 have highlights
    QTRY_COMPARE(gather.model()->rowCount(), 5);
    const QRect r = gather.view()->visualRect(gather.model()->index(1, 1));
    QTest::mouseClick(gather.view()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(gather.view()->selectionModel()->selectedIndexes().size(), 0);
    for (int row = 0; row < 5; ++row) {
        const QModelIndex index = gather.model()->index(row, 0);
        QVERIFY(!index.data(Qt::ForegroundRole).isValid());
        QVERIFY(!index.data(Qt::BackgroundRole).isValid());
        QVERIFY(!index.data(PacketWindowModel::MarkedRole).toBool());
        QVERIFY(!(index.flags() & Qt::ItemIsSelectable));
    }
}

QTEST_MAIN(TestGather)
#include "tst_gather.moc"
