#include "bitio.h"
#include "error.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <memory>
#include <random>

using namespace engine;

namespace {

// A frame allocated at its exact size, so the sanitizer sees any read past its end.
std::unique_ptr<uint8_t[]> frame(std::initializer_list<uint8_t> octets)
{
    auto p = std::make_unique<uint8_t[]>(octets.size());
    std::copy(octets.begin(), octets.end(), p.get());
    return p;
}

int streamBit(const uint8_t* d, int k, int order)
{
    const int bit = order == 1 ? k % 8 : 7 - k % 8;
    return (d[k / 8] >> bit) & 1;
}

// One stream bit at a time.
uint32_t naiveRead(const uint8_t* d, int pos, int n, int order)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (order == 1)
            v |= uint32_t(streamBit(d, pos + i, 1)) << i;
        else
            v = (v << 1) | uint32_t(streamBit(d, pos + i, 2));
    }
    return v;
}

} // namespace

class TstBitio : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("n");
        QTest::addColumn<uint>("expected");
        QTest::newRow("A5 lsb") << 1 << 4 << 4 << 0xAu;
        QTest::newRow("A5 msb") << 2 << 4 << 4 << 0x5u;
        QTest::newRow("28 lsb") << 1 << 4 << 28 << 0x8765432u;
        QTest::newRow("32 lsb") << 1 << 4 << 32 << 0xF8765432u;
        QTest::newRow("28 msb") << 2 << 4 << 28 << 0x1436587u;
        QTest::newRow("0 lsb") << 1 << 4 << 0 << 0u;
    }
    void rows()
    {
        QFETCH(int, order);
        QFETCH(int, pos);
        QFETCH(int, n);
        QFETCH(uint, expected);
        auto a5 = frame({0xA5});
        auto five = frame({0x21, 0x43, 0x65, 0x87, 0x9F});
        const uint8_t* d = n == 4 ? a5.get() : five.get();
        const int len = n == 4 ? 1 : 5;
        QCOMPARE(uint(readBits(order, d, len, pos, n)), expected);
    }

    void errors_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("error");
        const QString dec = "Decoder internal error / ";
        QTest::newRow("33 lsb") << 1 << 0 << 33 << dec + "Read:Invalid arguments";
        QTest::newRow("33 msb") << 2 << 0 << 33 << dec + "Read:Too much bits requested";
        QTest::newRow("0 msb") << 2 << 0 << 0 << dec + "Read:Invalid arguments";
        QTest::newRow("-1 lsb") << 1 << 0 << -1 << dec + "Read:Invalid arguments";
        QTest::newRow("past lsb") << 1 << 23 << 2 << dec + "Read:Stream limits exceeded!";
        QTest::newRow("past msb") << 2 << 24 << 1 << dec + "Read:Stream limits exceeded!";
        QTest::newRow("negative pos") << 1 << -1 << 1 << dec + "Read:Stream limits exceeded!";
        QTest::newRow("huge pos") << 2 << INT32_MAX << 32 << dec + "Read:Stream limits exceeded!";
    }
    void errors()
    {
        QFETCH(int, order);
        QFETCH(int, pos);
        QFETCH(int, n);
        QFETCH(QString, error);
        auto d = frame({1, 2, 3});
        QCOMPARE(thrown([&] { readBits(order, d.get(), 3, pos, n); }), error);
    }

    void lastBit()
    {
        auto d = frame({0, 0, 0x80});
        QCOMPARE(readBitsLsb(d.get(), 3, 23, 1), 1u);
        auto m = frame({0, 0, 0x01});
        QCOMPARE(readBitsMsb(m.get(), 3, 23, 1), 1u);
        QCOMPARE(thrown([&] { readBitsLsb(d.get(), 3, 24, 1); }),
                 QString("Decoder internal error / Read:Stream limits exceeded!"));
        QCOMPARE(thrown([&] { readBitsLsb(d.get(), -3, 0, 1); }),
                 QString("Decoder internal error / Read:Stream limits exceeded!"));
    }

    void oracle()
    {
        std::mt19937 rng(7);
        for (int round = 0; round < 20; ++round) {
            auto d = std::make_unique<uint8_t[]>(12);
            for (int i = 0; i < 12; ++i)
                d[i] = uint8_t(rng());
            for (int order : {1, 2}) {
                for (int n = 1; n <= 32; ++n) {
                    for (int pos = 0; pos + n <= 96; ++pos) {
                        const uint32_t got = readBits(order, d.get(), 12, pos, n);
                        if (got != naiveRead(d.get(), pos, n, order))
                            QFAIL(qPrintable(QString("order %1 pos %2 n %3").arg(order).arg(pos).arg(n)));
                    }
                }
            }
        }
    }

    void writerRoundTrip()
    {
        std::mt19937 rng(11);
        const int size = 12;
        for (int order : {1, 2}) {
            for (int pos : {0, 1, 2, 3, 4, 5, 6, 7, 13, 29, 40}) {
                for (int n = 1; n <= 32; ++n) {
                    if (pos + n > size * 8)
                        continue;
                    auto before = std::make_unique<uint8_t[]>(size);
                    for (int i = 0; i < size; ++i)
                        before[i] = uint8_t(rng());
                    auto after = std::make_unique<uint8_t[]>(size);
                    std::copy(before.get(), before.get() + size, after.get());
                    const uint32_t value = uint32_t(rng());
                    writeBits(order, after.get(), size, pos, n, value);
                    const uint32_t masked = n == 32 ? value : value & ((1u << n) - 1);
                    QCOMPARE(naiveRead(after.get(), pos, n, order), masked);
                    for (int k = 0; k < size * 8; ++k) {
                        if (k >= pos && k < pos + n)
                            continue;
                        if (streamBit(after.get(), k, order) != streamBit(before.get(), k, order))
                            QFAIL(qPrintable(QString("bit %1 changed (order %2 pos %3 n %4)")
                                                 .arg(k).arg(order).arg(pos).arg(n)));
                    }
                }
            }
        }
    }

    void writerLimits()
    {
        auto d = std::make_unique<uint8_t[]>(2);
        d[0] = d[1] = 0x5A;
        const QString space = "Encoder internal error / Encoding:Out of stream space";
        QCOMPARE(thrown([&] { writeBitsLsb(d.get(), 2, 9, 8, 0xFF); }), space);
        QCOMPARE(thrown([&] { writeBitsMsb(d.get(), 2, -1, 1, 1); }), space);
        QCOMPARE(thrown([&] { writeBitsMsb(d.get(), 2, 0, 33, 1); }),
                 QString("Encoder internal error / Write:Invalid arguments"));
        writeBitsLsb(d.get(), 2, 100, 0, 0xFF);
        writeBitsMsb(d.get(), 2, 100, -4, 0xFF);
        QCOMPARE(int(d[0]), 0x5A);
        QCOMPARE(int(d[1]), 0x5A);
        writeBitsMsb(d.get(), 2, 8, 8, 0xC3);
        QCOMPARE(int(d[1]), 0xC3);
    }
};

QTEST_APPLESS_MAIN(TstBitio)
#include "tst_bitio.moc"
