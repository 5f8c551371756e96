#include "CBData.h"
#include "PacketsCache.h"
#include "TraceTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tracetest;

namespace {

// The records of one walk with the shared cursor.
std::vector<const BinPacket*> walk(CBData& data)
{
    std::vector<const BinPacket*> out;
    data.first();
    for (const BinPacket* p = data.current(); p && out.size() < 10000000; p = data.next() ? data.current() : nullptr)
        out.push_back(p);
    return out;
}

} // namespace

class TestCBData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void countAndWalk_data();
    void countAndWalk();
    void parkingRule_data();
    void parkingRule();
    void seekEqualsWalk_data();
    void seekEqualsWalk();
    void seekAfterHeaderChange();
    void cursorsAreIndependent();
    void cursorSeekSequence();
    void createConstructor();
    void ringEndAgreesWithTracegen_data();
    void ringEndAgreesWithTracegen();
    void seekAgreesWithTracegenDump_data();
    void seekAgreesWithTracegenDump();

private:
    QByteArray state(const QString& name)
    {
        const QString file = m_dir.filePath(QString(name).replace('=', '_') + ".dat");
        if (!QFile::exists(file) && !makeState(name, file))
            return QByteArray();
        return readAll(file);
    }
    QByteArray bulkWrapped()
    {
        const QString file = m_dir.filePath("bulk.dat");
        if (!QFile::exists(file)
            && tracegen({"bulk", file, "--records", "3000", "--wrap"}).exitCode != 0)
            return QByteArray();
        return readAll(file);
    }
    QTemporaryDir m_dir;
};

void TestCBData::countAndWalk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << "empty" << 0;
    QTest::newRow("one record") << "n=1" << 1;
    QTest::newRow("full") << "full" << 3;
    QTest::newRow("wrapped") << "wrapped" << -1;
}

void TestCBData::countAndWalk()
{
    QFETCH(QString, name);
    QFETCH(int, records);
    const QByteArray bytes = state(name);
    QVERIFY(!bytes.isEmpty());
    Image image(bytes);
    CBData data(image.memory(), image.length);
    QCOMPARE(data.current(), nullptr); // no cursor before first()
    QCOMPARE(data.next(), false);
    const int n = data.count();
    if (records >= 0)
        QCOMPARE(n, records);
    QCOMPARE(static_cast<int>(walk(data).size()), n);
    QCOMPARE(data.count(), n); // counting twice gives the same
    data.first();
    QCOMPARE(data.current() != nullptr, n > 0);
    QCOMPARE(data.noFreeSpace(), name == "full");
    QCOMPARE(data.indexBytes(), std::size_t(n > 0 ? 4 : 0));
}

void TestCBData::parkingRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("full");
    QTest::newRow("not full: nothing under the parked cursor") << "n=5" << false;
    QTest::newRow("wrapped: nothing under the parked cursor") << "wrapped" << false;
    QTest::newRow("full: the parked cursor shows the oldest again") << "full" << true;
}

// next() parks at head; loops stop on its result, so a full ring is walked once.
void TestCBData::parkingRule()
{
    QFETCH(QString, name);
    QFETCH(bool, full);
    Image image(state(name));
    CBData data(image.memory(), image.length);
    const std::vector<const BinPacket*> records = walk(data);
    QVERIFY(!records.empty());
    QCOMPARE(data.current(), full ? records.front() : nullptr);
    QCOMPARE(data.count(), static_cast<int>(records.size()));
    QCOMPARE(data.current(), full ? records.front() : nullptr);
    // Parked at head: on a full ring that is the oldest record, so next() goes round
    // again; otherwise it stays parked.
    QCOMPARE(data.next(), full);
    QCOMPARE(data.current(), full ? records[1] : nullptr);
}

void TestCBData::seekEqualsWalk_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wrapped") << "wrapped";
    QTest::newRow("full") << "full";
    QTest::newRow("wrap-at-end") << "wrap-at-end";
    QTest::newRow("n=1000, four index entries") << "n=1000";
    QTest::newRow("bulk wrapped") << "bulk";
}

void TestCBData::seekEqualsWalk()
{
    QFETCH(QString, name);
    const QByteArray bytes = name == "bulk" ? bulkWrapped() : state(name);
    QVERIFY(!bytes.isEmpty());
    Image image(bytes);
    CBData data(image.memory(), image.length);
    const std::vector<const BinPacket*> records = walk(data);
    const int n = data.count();
    QCOMPARE(static_cast<std::size_t>(n), records.size());
    QCOMPARE(data.indexBytes(), std::size_t((n + 255) / 256 * 4));
    for (int i = n - 1; i >= 0; --i) {
        QVERIFY2(data.seek(static_cast<unsigned>(i)), qPrintable(QString::number(i)));
        QCOMPARE(data.current(), records[static_cast<std::size_t>(i)]);
        QCOMPARE(data.cursorAt(static_cast<unsigned>(i)).current(), records[static_cast<std::size_t>(i)]);
    }
    // From a seek the shared cursor walks on as usual.
    QVERIFY(data.seek(static_cast<unsigned>(n / 2)));
    for (int i = n / 2 + 1; i < n; ++i) {
        QVERIFY(data.next());
        QCOMPARE(data.current(), records[static_cast<std::size_t>(i)]);
    }
    QVERIFY(!data.next());
    QVERIFY(!data.seek(static_cast<unsigned>(n)));
    QVERIFY(!data.seek(4000000000u));
    QCOMPARE(data.cursorAt(static_cast<unsigned>(n)).current(), nullptr);
}

// After count() the header changes: seek walks from tail and still finds the n-th.
void TestCBData::seekAfterHeaderChange()
{
    Image image(bulkWrapped());
    CBData data(image.memory(), image.length);
    const int n = data.count();
    QVERIFY(n > 600);
    data.buffer().drop();
    data.buffer().drop();
    const std::vector<const BinPacket*> records = walk(data);
    QCOMPARE(static_cast<int>(records.size()), n - 2);
    for (unsigned i : {0u, 1u, 255u, 256u, 300u, 511u, static_cast<unsigned>(n - 3)}) {
        QVERIFY(data.seek(i));
        QCOMPARE(data.current(), records[i]);
        QCOMPARE(data.cursorAt(i).current(), records[i]);
    }
    QVERIFY(!data.seek(static_cast<unsigned>(n - 2)));
    QCOMPARE(data.count(), n - 2); // a new count indexes the new state
    QVERIFY(data.seek(300));
    QCOMPARE(data.current(), records[300]);
}

void TestCBData::cursorsAreIndependent()
{
    Image image(bulkWrapped());
    CBData data(image.memory(), image.length);
    const std::vector<const BinPacket*> records = walk(data);
    QCOMPARE(static_cast<std::size_t>(data.count()), records.size());
    QVERIFY(data.seek(10));
    CBData::Cursor a = data.cursorAt(0);
    CBData::Cursor b = data.cursorAt(700);
    std::size_t ia = 0;
    std::size_t ib = 700;
    bool moreA = true;
    bool moreB = true;
    while (moreA || moreB) {
        if (moreA) {
            QCOMPARE(a.current(), records[ia]);
            moreA = a.next();
            ++ia;
        }
        if (moreB) {
            QCOMPARE(b.current(), records[ib]);
            moreB = b.next() && b.next();
            ib += 2;
        }
    }
    QCOMPARE(ia, records.size());
    QCOMPARE(a.current(), nullptr);
    QCOMPARE(a.next(), false);
    QCOMPARE(data.current(), records[10]);
    QVERIFY(a.seek(5));
    QCOMPARE(a.current(), records[5]);
    QCOMPARE(data.current(), records[10]);
}

// One cursor's seeks, forward within an entry, across entries, back and after
// next(), land where the walk does; also once the header has changed.
void TestCBData::cursorSeekSequence()
{
    Image image(bulkWrapped());
    CBData data(image.memory(), image.length);
    const int n = data.count();
    QVERIFY(n > 1300);
    const unsigned last = static_cast<unsigned>(n - 1);
    const std::vector<unsigned> targets = {0, 3, 3, 200, 255, 256, 257, 511, 600, 1290, 1291, 40, 41, 300, last};
    for (int round = 0; round < 2; ++round) {
        const std::vector<const BinPacket*> records = walk(data);
        QCOMPARE(static_cast<int>(records.size()), n - round);
        CBData::Cursor c = data.cursorAt(1);
        for (unsigned t : targets) {
            const unsigned target = std::min(t, static_cast<unsigned>(records.size() - 1));
            QVERIFY2(c.seek(target), qPrintable(QString::number(target)));
            QCOMPARE(c.current(), records[target]);
            if (target + 1 < records.size()) {
                QVERIFY(c.next());
                QCOMPARE(c.current(), records[target + 1]);
            }
        }
        QVERIFY(!c.seek(static_cast<unsigned>(records.size())));
        QVERIFY(c.seek(2));
        QCOMPARE(c.current(), records[2]);
        data.buffer().drop(); // the second round: the index no longer matches
    }
}

void TestCBData::createConstructor()
{
    Image image(QByteArray(4096, '\x77'));
    CBData data(reinterpret_cast<CBInfo*>(image.memory()), 4096);
    QCOMPARE(data.count(), 0);
    unsigned char record[40] = {};
    zrtrace_packet::writeHeader(record, 5, 6, 1, 28);
    for (int i = 0; i < 3; ++i)
        data.buffer().push(reinterpret_cast<const zrtrace_packet*>(record));
    QCOMPARE(data.count(), 3);
    QVERIFY(data.seek(2));
    QCOMPARE(data.current()->hdlc(), std::uint8_t(1));
    QVERIFY_THROWS_EXCEPTION(CyclicBufferBase::BufferTooSmall,
                             CBData(reinterpret_cast<CBInfo*>(image.memory()), 559));
}

namespace {

// tracegen dump's numbers and offsets of a trace file; empty with the exit status
// in *status when it refuses the file.
std::vector<std::uint32_t> dumpOffsets(const QString& file, int* status)
{
    const Run run = tracegen({QStringLiteral("dump"), file});
    *status = run.exitCode;
    std::vector<std::uint32_t> offsets;
    if (run.exitCode != 0)
        return offsets;
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split(' ');
        if (cells.value(0).toUInt() != offsets.size())
            return {};
        offsets.push_back(cells.value(1).toUInt());
    }
    return offsets;
}

std::uint32_t offsetOf(const CBData& data, const BinPacket* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(p) - data.buffer().data());
}

} // namespace

void TestCBData::ringEndAgreesWithTracegen_data()
{
    // Data area size, the bodies pushed (a record is 12 bytes more), and a size word
    // one byte smaller afterwards with the tail on the newest record, which then ends
    // one byte past the area.
    QTest::addColumn<unsigned>("dataSize");
    QTest::addColumn<QList<int>>("bodies");
    QTest::addColumn<bool>("sizeCut");

    QTest::newRow("smallest ring: one record ends on the last byte") << 300u << QList<int>{288} << false;
    QTest::newRow("600: the second record ends on the last byte") << 600u << QList<int>{288, 288} << false;
    QTest::newRow("600: a third drops the oldest, tail on the last valid offset")
        << 600u << QList<int>{288, 288, 288} << false;
    QTest::newRow("599: head on the last valid offset 299") << 599u << QList<int>{287, 288} << false;
    QTest::newRow("601: 301 bytes left after the first, then the wrap") << 601u << QList<int>{288, 288, 8} << false;
    QTest::newRow("601: small records fill up to the wrap")
        << 601u << QList<int>{88, 88, 88, 88, 88, 88, 88, 88} << false;
    QTest::newRow("600 read as 599: a record one byte past the end") << 600u << QList<int>{288, 288} << true;
    QTest::newRow("smallest ring read as 299: one byte past the end") << 300u << QList<int>{288} << true;
}

// Pushes at the end of the data area; tracegen's reader gives the records that the
// ring's walk, CBData's walk, seek and cursors and the packet cache must find.
void TestCBData::ringEndAgreesWithTracegen()
{
    QFETCH(unsigned, dataSize);
    QFETCH(QList<int>, bodies);
    QFETCH(bool, sizeCut);

    const unsigned total = CyclicBufferBase::HeaderSize + dataSize;
    std::vector<std::uint32_t> words(total / 4 + 1, 0);
    auto* memory = reinterpret_cast<unsigned char*>(words.data());
    {
        CBData::Buffer ring(reinterpret_cast<CBInfo*>(memory), total);
        ring.header()->setOverwrite(1);
        std::vector<unsigned char> record(12 + 300);
        std::uint32_t newest = 0;
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            zrtrace_packet::writeHeader(record.data(), std::uint32_t(1000 + i), 0, 0, std::uint16_t(bodies[i]));
            newest = ring.header()->head();
            ring.push(reinterpret_cast<const BinPacket*>(record.data()));
        }
        if (sizeCut) {
            // The walk starts at the newest record, which now ends one byte past the area.
            ring.header()->setSize(dataSize - 1);
            if (newest != ring.header()->head()) {
                ring.header()->setTail(newest);
                ring.header()->setFull(0);
            }
        }
    }
    const QString file = m_dir.filePath(QStringLiteral("ring-end.dat"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(reinterpret_cast<const char*>(memory), total), qint64(total));
    }
    int status = -1;
    const std::vector<std::uint32_t> expected = dumpOffsets(file, &status);

    Image image(readAll(file));
    CBData data(image.memory(), image.length);
    if (sizeCut) {
        QCOMPARE(status, 1);
        QVERIFY_THROWS_EXCEPTION(CyclicBufferBase::IntegrityError, data.count());
        const CBData::Buffer& ring = data.buffer();
        bool refused = false;
        try {
            for (auto it = ring.begin(); it.valid(); it.advance())
                (void)it.packet();
        } catch (const CyclicBufferBase::IntegrityError&) {
            refused = true;
        }
        QVERIFY(refused);
        return;
    }
    QCOMPARE(status, 0);
    QVERIFY(!expected.empty());

    std::vector<std::uint32_t> ringWalk;
    for (auto it = data.buffer().begin(); it.valid() && ringWalk.size() <= expected.size(); it.advance())
        ringWalk.push_back(offsetOf(data, it.packet()));
    QCOMPARE(ringWalk, expected);

    std::vector<std::uint32_t> cursorWalk;
    for (const BinPacket* p : walk(data))
        cursorWalk.push_back(offsetOf(data, p));
    QCOMPARE(cursorWalk, expected);

    QCOMPARE(data.count(), int(expected.size()));
    PacketsCache cache(&data);
    for (std::size_t i = expected.size(); i-- > 0;) {
        const unsigned n = unsigned(i);
        QVERIFY(data.seek(n));
        QCOMPARE(offsetOf(data, data.current()), expected[i]);
        QCOMPARE(offsetOf(data, data.cursorAt(n).current()), expected[i]);
        QCOMPARE(offsetOf(data, cache.getData(n)), expected[i]);
    }
    QVERIFY(!data.seek(unsigned(expected.size())));
    QCOMPARE(data.cursorAt(unsigned(expected.size())).current(), nullptr);
}

void TestCBData::seekAgreesWithTracegenDump_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wrapped") << "wrapped";
    QTest::newRow("full") << "full";
    QTest::newRow("wrap-at-end") << "wrap-at-end";
    QTest::newRow("one-300-in-560") << "one-300-in-560";
    QTest::newRow("n=1000, four index entries") << "n=1000";
    QTest::newRow("bulk wrapped") << "bulk";
}

// seek and cursorAt against tracegen dump of the same file: numbers and offsets.
void TestCBData::seekAgreesWithTracegenDump()
{
    QFETCH(QString, name);
    if (name == "bulk")
        QVERIFY(!bulkWrapped().isEmpty());
    else
        QVERIFY(!state(name).isEmpty());
    const QString file =
        m_dir.filePath(name == "bulk" ? QStringLiteral("bulk.dat") : QString(name).replace('=', '_') + ".dat");
    int status = -1;
    const std::vector<std::uint32_t> expected = dumpOffsets(file, &status);
    QCOMPARE(status, 0);
    QVERIFY(!expected.empty());

    Image image(readAll(file));
    CBData data(image.memory(), image.length);
    QCOMPARE(data.count(), int(expected.size()));
    // Backwards, then in a stride, so that each seek starts from an index entry.
    for (std::size_t i = expected.size(); i-- > 0;) {
        QVERIFY(data.seek(unsigned(i)));
        QCOMPARE(offsetOf(data, data.current()), expected[i]);
    }
    for (std::size_t i = 0; i < expected.size(); i += 7)
        QCOMPARE(offsetOf(data, data.cursorAt(unsigned(i)).current()), expected[i]);
    QCOMPARE(offsetOf(data, data.cursorAt(unsigned(expected.size() - 1)).current()), expected.back());
}

QTEST_GUILESS_MAIN(TestCBData)
#include "tst_cbdata.moc"
