#include "zrtrace_packet.h"

#include <QtTest>

#include <cstring>
#include <vector>

class TestZrtracePacket : public QObject {
    Q_OBJECT
private slots:
    void accessors_data()
    {
        QTest::addColumn<int>("at");
        QTest::newRow("aligned") << 0;
        QTest::newRow("odd address 1") << 1;
        QTest::newRow("odd address 3") << 3;
        QTest::newRow("odd address 7") << 7;
    }
    void accessors()
    {
        QFETCH(int, at);
        // seconds 0x65a1b2c3, µs 999999 (0x000f423f), link 2, reserved 0, body 0x0105,
        // then the first body bytes.
        const unsigned char record[] = {0xc3, 0xb2, 0xa1, 0x65, 0x3f, 0x42, 0x0f, 0x00,
                                        0x02, 0x00, 0x05, 0x01, 0xaa, 0xbb};
        std::vector<unsigned char> memory(64, 0xee);
        std::memcpy(memory.data() + at, record, sizeof record);
        const auto* p = reinterpret_cast<const zrtrace_packet*>(memory.data() + at);

        QCOMPARE(p->seconds(), 0x65a1b2c3u);
        QCOMPARE(p->microseconds(), 999999u);
        const timeval tv = p->timestamp();
        QCOMPARE(static_cast<long long>(tv.tv_sec), 0x65a1b2c3LL);
        QCOMPARE(static_cast<long long>(tv.tv_usec), 999999LL);
        QCOMPARE(p->hdlc(), std::uint8_t(2));
        QCOMPARE(p->body_size(), std::uint16_t(0x0105));
        QCOMPARE(p->data_length(), 0x0105u);
        QCOMPARE(p->record_size(), std::size_t(12 + 0x0105));
        QCOMPARE(static_cast<const void*>(p->data()), static_cast<const void*>(memory.data() + at + 12));
        QCOMPARE(p->data()[0], std::uint8_t(0xaa));
        QCOMPARE(p->data()[1], std::uint8_t(0xbb));
    }

    void highBitsAreUnsigned()
    {
        const unsigned char record[12] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0xff, 0xff};
        const auto* p = reinterpret_cast<const zrtrace_packet*>(record);
        QCOMPARE(p->seconds(), 0xffffffffu);
        QCOMPARE(p->hdlc(), std::uint8_t(255));
        QCOMPARE(p->body_size(), std::uint16_t(65535));
    }

    void writeHeaderRoundTrip()
    {
        unsigned char out[13] = {};
        zrtrace_packet::writeHeader(out + 1, 1700000000u, 123456u, 3, 288);
        const unsigned char expected[12] = {0x00, 0xf1, 0x53, 0x65, 0x40, 0xe2, 0x01, 0x00, 0x03, 0x00, 0x20, 0x01};
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out + 1), 12),
                 QByteArray(reinterpret_cast<const char*>(expected), 12));
        const auto* p = reinterpret_cast<const zrtrace_packet*>(out + 1);
        QCOMPARE(p->seconds(), 1700000000u);
        QCOMPARE(p->microseconds(), 123456u);
        QCOMPARE(p->hdlc(), std::uint8_t(3));
        QCOMPARE(p->body_size(), std::uint16_t(288));
    }
};

QTEST_APPLESS_MAIN(TestZrtracePacket)
#include "tst_zrtrace_packet.moc"
