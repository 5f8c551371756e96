#include "CyclicBuffer.h"
#include "zrtrace_packet.h"

#include <QtTest>

#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <vector>

using Ring = CyclicBuffer<zrtrace_packet>;
using Trigger = std::function<void()>;
Q_DECLARE_METATYPE(Trigger)

namespace {

// Ring memory with the header's alignment.
struct Memory {
    explicit Memory(std::size_t bytes)
        : words((bytes + 3) / 4, 0)
        , length(bytes)
    {
    }
    CBInfo* info() { return reinterpret_cast<CBInfo*>(words.data()); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words.data()); }
    QByteArray header() { return QByteArray(reinterpret_cast<const char*>(bytes()), CBInfo::Size); }
    std::vector<std::uint32_t> words;
    std::size_t length;
};

std::vector<unsigned char> makeRecord(unsigned length, unsigned char fill = 0x5a, std::uint8_t link = 0)
{
    std::vector<unsigned char> r(length, fill);
    zrtrace_packet::writeHeader(r.data(), 1000 + fill, fill, link, static_cast<std::uint16_t>(length - 12));
    return r;
}

void push(Ring& ring, const std::vector<unsigned char>& record)
{
    ring.push(reinterpret_cast<const zrtrace_packet*>(record.data()));
}

// Offsets of the records a walk visits, with a bound so a broken walk cannot hang the test.
std::vector<std::uint32_t> walkOffsets(const Ring& ring)
{
    std::vector<std::uint32_t> out;
    for (Ring::iterator it = ring.begin(); it.packet() && out.size() < 100000; it.advance())
        out.push_back(it.pos);
    return out;
}

QString textOf(const Trigger& trigger)
{
    try {
        trigger();
    } catch (const velmo::exception& e) {
        return QString::fromLatin1(e.what());
    }
    return QString();
}

} // namespace

class TestCyclicBuffer : public QObject {
    Q_OBJECT
private slots:
    void exceptions_data();
    void exceptions();

    void createTooSmallAndSmallest();
    void pushTooBigEvenIntoEmpty();
    void overflowLeavesRingUnchanged();
    void overwriteDropsOldestOneByOne();
    void dropOnEmpty();
    void lockedRefusesChangesButReads();
    void attachChecksSignature();
    void truncateEmpty();
    void truncateLinearises();
    void headWrappedOntoTailIsFull();
    void headWrapsWhenTooLittleRemains();
    void createWritesHeaderKeepsReserved();

    void model_data();
    void model();
};

void TestCyclicBuffer::exceptions_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("text");

    static Memory mem(1000 + 260);
    static Memory bad(600);
    std::memcpy(bad.bytes(), "wz4j", 4);
    auto fresh = [] { return Ring(mem.info(), 1260u); };
    auto lockedRing = [fresh] {
        Ring r = fresh();
        r.header()->setLocked(1);
        return r;
    };

    QTest::newRow("InvalidCBInfo") << Trigger([] { Ring(static_cast<void*>(bad.bytes()), bad.length); })
                                   << "InvalidCBInfo" << "CBInfo signature mismatch";
    QTest::newRow("BufferTooSmall") << Trigger([] { Ring(mem.info(), 559u); }) << "BufferTooSmall"
                                    << "Requested CBuffer size too small";
    QTest::newRow("PacketTooBig") << Trigger([fresh] { Ring r = fresh(); push(r, makeRecord(301)); })
                                  << "PacketTooBig" << "CBuffer.push: packet size too big";
    QTest::newRow("IntegrityError over head") << Trigger([fresh] {
        Ring r = fresh();
        push(r, makeRecord(100));
        r.next_position(50, 60);
    }) << "IntegrityError" << "Integrity error: new tail passing over head";
    QTest::newRow("IntegrityError over EOB") << Trigger([fresh] {
        Ring r = fresh();
        push(r, makeRecord(100));
        r.next_position(950, 60);
    }) << "IntegrityError" << "Integrity error: new tail passing over EOB";
    QTest::newRow("BufferLocked push") << Trigger([lockedRing] { Ring r = lockedRing(); push(r, makeRecord(20)); })
                                       << "BufferLocked" << "CBuffer.push: buffer locked";
    QTest::newRow("BufferLocked drop") << Trigger([lockedRing] { lockedRing().drop(); }) << "BufferLocked"
                                       << "CBuffer.drop: buffer locked";
    QTest::newRow("BufferLocked drop_until") << Trigger([lockedRing] { lockedRing().drop_until(10); })
                                             << "BufferLocked" << "CBuffer.drop_until: buffer locked";
    QTest::newRow("BufferLocked truncate") << Trigger([lockedRing] { lockedRing().truncate(); }) << "BufferLocked"
                                           << "CBuffer.truncate: buffer locked";
    QTest::newRow("BufferOverflow") << Trigger([fresh] {
        Ring r = fresh();
        for (int i = 0; i < 10; ++i)
            push(r, makeRecord(300));
    }) << "BufferOverflow" << "CBuffer.push: buffer overflow";
    QTest::newRow("BufferUnderflow") << Trigger([fresh] { fresh().drop(); }) << "BufferUnderflow"
                                     << "CBuffer.drop: buffer underflow";
}

void TestCyclicBuffer::exceptions()
{
    QFETCH(Trigger, trigger);
    QFETCH(QString, cls);
    QFETCH(QString, text);
    bool caught = false;
    try {
        trigger();
    } catch (const std::exception& e) {
        caught = true;
        QCOMPARE(QString::fromLatin1(e.what()), text);
        const auto* v = dynamic_cast<const velmo::exception*>(&e);
        QVERIFY(v);
        const bool isLogic = cls == "InvalidCBInfo" || cls == "BufferTooSmall" || cls == "PacketTooBig";
        QCOMPARE(dynamic_cast<const velmo::invalid_argument*>(&e) != nullptr, isLogic);
        QCOMPARE(dynamic_cast<const velmo::logic_error*>(&e) != nullptr, isLogic);
        QCOMPARE(dynamic_cast<const velmo::runtime_error*>(&e) != nullptr, !isLogic);
        QCOMPARE(dynamic_cast<const velmo::range_error*>(&e) != nullptr, cls == "IntegrityError");
        QCOMPARE(dynamic_cast<const Ring::InvalidCBInfo*>(&e) != nullptr, cls == "InvalidCBInfo");
        QCOMPARE(dynamic_cast<const Ring::BufferTooSmall*>(&e) != nullptr, cls == "BufferTooSmall");
        QCOMPARE(dynamic_cast<const Ring::PacketTooBig*>(&e) != nullptr, cls == "PacketTooBig");
        QCOMPARE(dynamic_cast<const Ring::IntegrityError*>(&e) != nullptr, cls == "IntegrityError");
        QCOMPARE(dynamic_cast<const Ring::BufferLocked*>(&e) != nullptr, cls == "BufferLocked");
        QCOMPARE(dynamic_cast<const Ring::BufferOverflow*>(&e) != nullptr, cls == "BufferOverflow");
        QCOMPARE(dynamic_cast<const Ring::BufferUnderflow*>(&e) != nullptr, cls == "BufferUnderflow");
        // Every instantiation throws the same type.
        QCOMPARE(dynamic_cast<const CyclicBuffer<char>::IntegrityError*>(&e) != nullptr, cls == "IntegrityError");
        const velmo::exception copy(*v);
        QCOMPARE(QString::fromLatin1(copy.what()), text);
    }
    QVERIFY(caught);
}

void TestCyclicBuffer::createTooSmallAndSmallest()
{
    Memory mem(560);
    QCOMPARE(textOf([&] { Ring(mem.info(), 559u); }), QString("Requested CBuffer size too small"));
    Ring ring(mem.info(), 560u);
    QCOMPARE(ring.header()->size(), 300u);
    push(ring, makeRecord(300, 0x11));
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(int(ring.header()->full()), 1);
    QCOMPARE(ring.free_space(), 0u);
    QCOMPARE(walkOffsets(ring), std::vector<std::uint32_t>{0});
    QCOMPARE(int(ring.begin().packet()->data()[0]), 0x11);
}

void TestCyclicBuffer::pushTooBigEvenIntoEmpty()
{
    Memory mem(4096);
    Ring ring(mem.info(), 4096u);
    const QByteArray before = mem.header();
    QCOMPARE(textOf([&] { push(ring, makeRecord(301)); }), QString("CBuffer.push: packet size too big"));
    QCOMPARE(mem.header(), before);
    push(ring, makeRecord(300));
    QCOMPARE(walkOffsets(ring).size(), std::size_t(1));
}

void TestCyclicBuffer::overflowLeavesRingUnchanged()
{
    Memory mem(260 + 1000);
    Ring ring(mem.info(), 1260u);
    for (unsigned char i = 1; i <= 3; ++i)
        push(ring, makeRecord(200, i));
    ring.drop();
    push(ring, makeRecord(300, 4)); // 700..999, head wraps to 0
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(ring.free_space(), 200u);
    const QByteArray before = mem.header();
    const std::vector<unsigned char> data(mem.bytes() + 260, mem.bytes() + 1260);
    QCOMPARE(textOf([&] { push(ring, makeRecord(250)); }), QString("CBuffer.push: buffer overflow"));
    QCOMPARE(mem.header(), before);
    QVERIFY(std::equal(data.begin(), data.end(), mem.bytes() + 260));
    push(ring, makeRecord(200, 5));
    QCOMPARE(int(ring.header()->full()), 1);
}

void TestCyclicBuffer::overwriteDropsOldestOneByOne()
{
    Memory mem(260 + 1000);
    Ring ring(mem.info(), 1260u);
    ring.header()->setOverwrite(1);
    for (unsigned char i = 1; i <= 7; ++i)
        push(ring, makeRecord(100, i)); // 0..600
    QCOMPARE(ring.header()->head(), 700u);
    push(ring, makeRecord(300, 8)); // ends at the end: head wraps onto tail
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(int(ring.header()->full()), 1);
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{0, 100, 200, 300, 400, 500, 600, 700}));
    // 120 bytes wanted: the two oldest go, not more.
    push(ring, makeRecord(120, 9));
    QCOMPARE(ring.header()->tail(), 200u);
    QCOMPARE(int(ring.header()->full()), 0);
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{200, 300, 400, 500, 600, 700, 0}));
    push(ring, makeRecord(250, 10));
    QCOMPARE(ring.header()->tail(), 400u);
    QCOMPARE(ring.header()->head(), 370u);
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{400, 500, 600, 700, 0, 120}));
    QCOMPARE(int(ring.begin().packet()->data()[0]), 5);
}

void TestCyclicBuffer::dropOnEmpty()
{
    Memory mem(1000);
    Ring ring(mem.info(), 1000u);
    QCOMPARE(textOf([&] { ring.drop(); }), QString("CBuffer.drop: buffer underflow"));
    push(ring, makeRecord(40));
    ring.drop();
    QVERIFY(ring.empty());
    QCOMPARE(ring.header()->tail(), 40u);
    QCOMPARE(int(ring.header()->full()), 0);
}

void TestCyclicBuffer::lockedRefusesChangesButReads()
{
    Memory mem(2000);
    Ring ring(mem.info(), 2000u);
    push(ring, makeRecord(50));
    push(ring, makeRecord(60));
    ring.header()->setLocked(7);
    const QByteArray before = mem.header();
    QCOMPARE(textOf([&] { push(ring, makeRecord(20)); }), QString("CBuffer.push: buffer locked"));
    QCOMPARE(textOf([&] { ring.drop(); }), QString("CBuffer.drop: buffer locked"));
    QCOMPARE(textOf([&] { ring.drop_until(1000); }), QString("CBuffer.drop_until: buffer locked"));
    QCOMPARE(textOf([&] { ring.truncate(); }), QString("CBuffer.truncate: buffer locked"));
    QCOMPARE(mem.header(), before);
    QCOMPARE(ring.free_space(), 1740u - 110u);
    QVERIFY(ring.valid(50));
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{0, 50}));
}

void TestCyclicBuffer::attachChecksSignature()
{
    Memory mem(1000);
    { Ring created(mem.info(), 1000u); }
    Ring attached(static_cast<void*>(mem.bytes()), mem.length);
    QVERIFY(attached.empty());
    for (const char* sig : {"wz4K", "WZ4K", "\0\0\0\0", "kz4w"}) {
        std::memcpy(mem.bytes(), sig, 4);
        QCOMPARE(textOf([&] { Ring(static_cast<void*>(mem.bytes()), mem.length); }),
                 QString("CBInfo signature mismatch"));
    }
}

void TestCyclicBuffer::truncateEmpty()
{
    Memory mem(1000);
    Ring ring(mem.info(), 1000u);
    push(ring, makeRecord(40));
    ring.drop();
    QCOMPARE(ring.truncate(), 299u);
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(ring.header()->tail(), 0u);
    QCOMPARE(int(ring.header()->full()), 0);
    QVERIFY(walkOffsets(ring).empty());
    Ring attached(static_cast<void*>(mem.bytes()), mem.length);
    QVERIFY(attached.empty());
}

void TestCyclicBuffer::truncateLinearises()
{
    Memory mem(4096);
    Ring ring(mem.info(), 4096u);
    for (unsigned len : {20u, 300u, 45u})
        push(ring, makeRecord(len));
    QCOMPARE(ring.truncate(), 365u + 299u);
    QCOMPARE(int(ring.header()->full()), 1);
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{0, 20, 320}));
    // A wrapped ring is left as it is.
    Memory mem2(960);
    Ring wrapped(mem2.info(), 960u);
    wrapped.header()->setOverwrite(1);
    for (int i = 0; i < 5; ++i)
        push(wrapped, makeRecord(200));
    const QByteArray before = mem2.header();
    QCOMPARE(wrapped.truncate(), 700u);
    QCOMPARE(mem2.header(), before);
}

void TestCyclicBuffer::headWrappedOntoTailIsFull()
{
    Memory mem(260 + 650);
    Ring ring(mem.info(), 910u);
    push(ring, makeRecord(200));
    push(ring, makeRecord(200)); // 650 - 400 < 300: head wraps to 0 = tail
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(ring.header()->tail(), 0u);
    QCOMPARE(int(ring.header()->full()), 1);
    QCOMPARE(ring.free_space(), 0u);
    QVERIFY(!ring.empty());
    for (unsigned pos = 0; pos < 650; ++pos)
        QVERIFY(ring.valid(pos));
    QVERIFY(!ring.valid(650));
    QCOMPARE(walkOffsets(ring), (std::vector<std::uint32_t>{0, 200}));
}

void TestCyclicBuffer::headWrapsWhenTooLittleRemains()
{
    Memory mem(1260);
    Ring ring(mem.info(), 1260u);
    ring.header()->setHead(650);
    ring.header()->setTail(650);
    push(ring, makeRecord(60));
    QCOMPARE(ring.header()->head(), 0u);
    QCOMPARE(walkOffsets(ring), std::vector<std::uint32_t>{650});
    QCOMPARE(ring.next_head(60), 60u);
}

void TestCyclicBuffer::createWritesHeaderKeepsReserved()
{
    Memory mem(600);
    std::memset(mem.bytes(), 0xab, 600);
    Ring ring(mem.info(), 600u);
    const unsigned char expected[29] = {'w', 'z', '4', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0x54, 0x01, 0, 0,
                                        0x2c, 0x01, 0, 0, 0, 0, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, 0};
    QCOMPARE(mem.header().left(29), QByteArray(reinterpret_cast<const char*>(expected), 29));
    QCOMPARE(mem.header().mid(29), QByteArray(231, char(0xab)));
}

// The reference model: the records in a deque, each with its own offset, and the
// offsets kept by the model's own arithmetic.
namespace {

struct ModelRecord {
    std::uint32_t pos;
    std::vector<unsigned char> bytes;
};

struct Model {
    std::uint32_t size = 0;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    bool full = false;
    bool overwrite = false;
    bool locked = false;
    std::deque<ModelRecord> records;

    std::uint32_t following(std::uint32_t end) const { return size - end < 300 ? 0 : end; }
    bool empty() const { return records.empty(); }
    std::uint32_t freeSpace() const
    {
        if (full)
            return 0;
        return head < tail ? tail - head : size - head + tail;
    }
    enum Result { Ok, Locked, TooBig, Overflow, Underflow };
    Result drop()
    {
        if (locked)
            return Locked;
        if (records.empty())
            return Underflow;
        records.pop_front();
        tail = records.empty() ? head : records.front().pos;
        full = false;
        return Ok;
    }
    Result dropUntil(std::uint32_t n)
    {
        if (locked)
            return Locked;
        n = std::min(n, size);
        while (freeSpace() < n)
            drop();
        return Ok;
    }
    Result push(const std::vector<unsigned char>& r)
    {
        if (locked)
            return Locked;
        const auto length = static_cast<std::uint32_t>(r.size());
        if (length > 300)
            return TooBig;
        if (length > size)
            return Overflow;
        if (freeSpace() < length) {
            if (!overwrite)
                return Overflow;
            dropUntil(length);
        }
        records.push_back({head, r});
        head = following(head + length);
        full = head == tail;
        return Ok;
    }
    Result truncate()
    {
        if (locked)
            return Locked;
        if (records.empty()) {
            head = tail = 0;
            size = 299;
        } else if (tail < head) {
            size = head + 299;
            head = tail = 0;
            full = true;
        }
        return Ok;
    }
};

} // namespace

void TestCyclicBuffer::model_data()
{
    QTest::addColumn<int>("firstSeed");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwrite 0") << 1000 << false;
    QTest::newRow("overwrite 1") << 2000 << true;
}

void TestCyclicBuffer::model()
{
    QFETCH(int, firstSeed);
    QFETCH(bool, overwrite);
    for (int seed = firstSeed; seed < firstSeed + 150; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        const unsigned total = 560 + rng() % (4096 - 560 + 1);
        Memory mem(total);
        Ring created(mem.info(), total);
        created.header()->setOverwrite(overwrite ? 1 : 0);
        Model model;
        model.size = total - 260;
        model.overwrite = overwrite;

        for (int step = 0; step < 400; ++step) {
            const unsigned op = rng() % 100;
            const QByteArray before = mem.header();
            QString thrown;
            Model::Result expected = Model::Ok;
            auto run = [&](const std::function<void()>& f) {
                try {
                    f();
                } catch (const velmo::exception& e) {
                    thrown = QString::fromLatin1(e.what());
                }
            };
            const std::string what = op < 60 ? "push" : op < 75 ? "drop" : op < 85 ? "drop_until" : op < 88 ? "truncate" : "lock";
            if (what == "push") {
                const unsigned length = rng() % 50 == 0 ? 301 : 14 + (rng() % 8 == 0 ? rng() % 287 : rng() % 60);
                std::vector<unsigned char> r(length);
                for (auto& b : r)
                    b = static_cast<unsigned char>(rng());
                zrtrace_packet::writeHeader(r.data(), rng(), rng() % 1000000, rng() % 4,
                                            static_cast<std::uint16_t>(length - 12));
                expected = model.push(r);
                run([&] { push(created, r); });
            } else if (what == "drop") {
                expected = model.drop();
                run([&] { created.drop(); });
            } else if (what == "drop_until") {
                const unsigned n = rng() % (model.size + 100);
                expected = model.dropUntil(n);
                unsigned got = 0;
                run([&] { got = created.drop_until(n); });
                if (thrown.isEmpty())
                    QCOMPARE(got, model.freeSpace());
            } else if (what == "truncate") {
                // Only a ring that was never dropped from may be linearised.
                if (!model.empty() && model.tail < model.head && model.tail != 0)
                    continue;
                expected = model.truncate();
                unsigned got = 0;
                run([&] { got = created.truncate(); });
                if (thrown.isEmpty())
                    QCOMPARE(got, model.size);
            } else {
                model.locked = !model.locked;
                created.header()->setLocked(model.locked ? static_cast<std::uint8_t>(1 + rng() % 255) : 0);
            }

            const QString ctx = QString("seed %1 step %2 %3").arg(seed).arg(step).arg(QString::fromStdString(what));
            static const char* const texts[] = {"", "buffer locked", "CBuffer.push: packet size too big",
                                                "CBuffer.push: buffer overflow", "CBuffer.drop: buffer underflow"};
            if (expected == Model::Ok) {
                QVERIFY2(thrown.isEmpty(), qPrintable(ctx + ": " + thrown));
            } else {
                QVERIFY2(thrown.endsWith(texts[expected]), qPrintable(ctx + ": " + thrown));
                QVERIFY2(mem.header() == before, qPrintable(ctx + ": refused operation changed the header"));
            }

            // Every state a writer leaves attaches and walks as the model says.
            Ring ring(static_cast<void*>(mem.bytes()), total);
            QVERIFY2(ring.header()->head() == model.head, qPrintable(ctx));
            QVERIFY2(ring.header()->tail() == model.tail, qPrintable(ctx));
            QVERIFY2(ring.header()->size() == model.size, qPrintable(ctx));
            QVERIFY2((ring.header()->full() == 1) == model.full, qPrintable(ctx));
            QVERIFY2(ring.empty() == model.empty(), qPrintable(ctx));
            QVERIFY2(ring.free_space() == model.freeSpace(), qPrintable(ctx));
            std::size_t i = 0;
            for (Ring::iterator it = ring.begin(); const zrtrace_packet* p = it.packet(); it.advance(), ++i) {
                QVERIFY2(i < model.records.size(), qPrintable(ctx + ": walk too long"));
                const ModelRecord& m = model.records[i];
                QVERIFY2(it.pos == m.pos, qPrintable(ctx + QString(": record %1 at %2, model %3").arg(i).arg(it.pos).arg(m.pos)));
                QVERIFY2(std::memcmp(p, m.bytes.data(), m.bytes.size()) == 0, qPrintable(ctx));
            }
            QVERIFY2(i == model.records.size(), qPrintable(ctx + ": walk too short"));
        }
    }
}

QTEST_APPLESS_MAIN(TestCyclicBuffer)
#include "tst_cyclicbuffer.moc"
