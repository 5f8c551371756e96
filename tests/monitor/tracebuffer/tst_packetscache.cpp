#include "PacketsCache.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// A ring of `count` small records; wrapped rings have dropped older ones.
struct Trace {
    Trace(unsigned count, bool wrapped)
        : total(wrapped ? 260 + 100 + count * 40 : 260 + 300 + count * 40)
        , words(total / 4 + 1, 0)
    {
        CBData::Buffer ring(reinterpret_cast<CBInfo*>(words.data()), total);
        ring.header()->setOverwrite(wrapped ? 1 : 0);
        unsigned char record[40] = {};
        const unsigned pushes = wrapped ? count * 2 : count;
        for (unsigned i = 0; i < pushes; ++i) {
            zrtrace_packet::writeHeader(record, i, 0, static_cast<std::uint8_t>(i % 4), 28);
            ring.push(reinterpret_cast<const zrtrace_packet*>(record));
        }
    }
    void* memory() { return words.data(); }
    unsigned total;
    std::vector<std::uint32_t> words;
};

std::vector<const BinPacket*> walk(CBData& data)
{
    std::vector<const BinPacket*> out;
    data.first();
    for (const BinPacket* p = data.current(); p; p = data.next() ? data.current() : nullptr)
        out.push_back(p);
    return out;
}

} // namespace

class TestPacketsCache : public QObject {
    Q_OBJECT
private slots:
    void init() { g_messages.clear(); qInstallMessageHandler(collect); }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void placement_data();
    void placement();
    void emptyTrace();
    void randomAccessEqualsWalk();
    void beyondTheTrace_data();
    void beyondTheTrace();
};

void TestPacketsCache::placement_data()
{
    QTest::addColumn<unsigned>("packets");
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<unsigned>("first");
    QTest::addColumn<unsigned>("last");
    QTest::addColumn<unsigned>("held");
    QTest::newRow("2000, index 1000: centred") << 2000u << 1000u << 750u << 1249u << 500u;
    QTest::newRow("2000, index 1900: end holds capacity + 1") << 2000u << 1900u << 1499u << 1999u << 501u;
    QTest::newRow("2000, index 100: start") << 2000u << 100u << 0u << 499u << 500u;
    QTest::newRow("2000, index 250: first centred") << 2000u << 250u << 0u << 499u << 500u;
    QTest::newRow("501, index 400") << 501u << 400u << 0u << 500u << 501u;
    QTest::newRow("500, index 400: held whole") << 500u << 400u << 0u << 499u << 500u;
    QTest::newRow("500, index 0: held whole") << 500u << 0u << 0u << 499u << 500u;
    QTest::newRow("499, index 498") << 499u << 498u << 0u << 498u << 499u;
    QTest::newRow("one packet") << 1u << 0u << 0u << 0u << 1u;
}

void TestPacketsCache::placement()
{
    QFETCH(unsigned, packets);
    QFETCH(unsigned, index);
    QFETCH(unsigned, first);
    QFETCH(unsigned, last);
    QFETCH(unsigned, held);
    Trace trace(packets, false);
    CBData data(trace.memory(), trace.total);
    const std::vector<const BinPacket*> records = walk(data);
    QCOMPARE(records.size(), std::size_t(packets));
    PacketsCache cache(&data);
    QCOMPARE(cache.lastIndex(), packets - 1);
    QCOMPARE(cache.getData(index), records[index]);
    QCOMPARE(cache.first(), first);
    QCOMPARE(cache.last(), last);
    QCOMPARE(cache.held(), held);
    for (unsigned i = first; i <= last; ++i)
        QCOMPARE(cache.getData(i), records[i]);
    QCOMPARE(cache.first(), first); // inside the window: no refill
    QVERIFY(g_messages.isEmpty());
}

void TestPacketsCache::emptyTrace()
{
    Trace trace(0, false);
    CBData data(trace.memory(), trace.total);
    PacketsCache cache(&data);
    QCOMPARE(cache.lastIndex(), 0u);
    QCOMPARE(cache.getData(0), nullptr);
    QCOMPARE(cache.held(), 1u);
    QCOMPARE(cache.first(), 0u);
    QCOMPARE(cache.last(), 0u);
    QVERIFY(g_messages.isEmpty());
    QCOMPARE(cache.getData(1), nullptr);
    QCOMPARE(g_messages, QStringList("PacketsCache::getData: out of range, size: 1, requested: 1"));
}

void TestPacketsCache::randomAccessEqualsWalk()
{
    Trace trace(10000, true);
    CBData data(trace.memory(), trace.total);
    const std::vector<const BinPacket*> records = walk(data);
    QVERIFY(records.size() > 9000);
    PacketsCache cache(&data);
    QCOMPARE(cache.lastIndex(), unsigned(records.size() - 1));
    std::mt19937 rng(42);
    for (int k = 0; k < 3000; ++k) {
        const unsigned i = k % 3 == 0 ? rng() % unsigned(records.size())
                                      : (cache.first() + rng() % 600) % unsigned(records.size());
        QCOMPARE(cache.getData(i), records[i]);
        QVERIFY(cache.first() <= i && i <= cache.last());
    }
    QVERIFY(g_messages.isEmpty());
}

void TestPacketsCache::beyondTheTrace_data()
{
    QTest::addColumn<unsigned>("packets");
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("2000, index 5000") << 2000u << 5000u << "PacketsCache::getData: out of range, size: 501, requested: 3501";
    QTest::newRow("2000, index 2000") << 2000u << 2000u << "PacketsCache::getData: out of range, size: 501, requested: 501";
    QTest::newRow("300, index 300") << 300u << 300u << "PacketsCache::getData: out of range, size: 300, requested: 300";
}

void TestPacketsCache::beyondTheTrace()
{
    QFETCH(unsigned, packets);
    QFETCH(unsigned, index);
    QFETCH(QString, message);
    Trace trace(packets, false);
    CBData data(trace.memory(), trace.total);
    PacketsCache cache(&data);
    QCOMPARE(cache.getData(index), nullptr);
    QCOMPARE(g_messages, QStringList(message));
    QVERIFY(cache.getData(packets - 1) != nullptr);
}

QTEST_GUILESS_MAIN(TestPacketsCache)
#include "tst_packetscache.moc"
