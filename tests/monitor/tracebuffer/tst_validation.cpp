#include "CBData.h"
#include "MMFile.h"
#include "TraceTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace tracetest;

class TestValidation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void goodStates_data();
    void goodStates();
    void badStates_data();
    void badStates();
    void misalignedMemory();
    void damagedFixtures_data();
    void damagedFixtures();

private:
    QString fixture(const QString& state)
    {
        const QString file = m_dir.filePath(QString(state).replace('=', '_') + ".dat");
        if (!QFile::exists(file) && !makeState(state, file))
            return QString();
        return file;
    }
    QTemporaryDir m_dir;
};

void TestValidation::goodStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << "empty" << 0;
    QTest::newRow("n=0") << "n=0" << 0;
    QTest::newRow("n=1") << "n=1" << 1;
    QTest::newRow("n=37") << "n=37" << 37;
    QTest::newRow("wrapped") << "wrapped" << -1;
    QTest::newRow("full") << "full" << 3;
    QTest::newRow("one-300-in-560") << "one-300-in-560" << 1;
    QTest::newRow("wrap-at-end") << "wrap-at-end" << -1;
    QTest::newRow("truncated-image") << "truncated-image" << 10;
    // Odd content is still a well-formed record.
    QTest::newRow("body-1") << "body-1" << 10;
    QTest::newRow("link-4") << "link-4" << 10;
}

// Every good state attaches through a real mapping and walks as tracegen dumps it.
void TestValidation::goodStates()
{
    QFETCH(QString, state);
    QFETCH(int, records);
    const QString file = fixture(state);
    QVERIFY(!file.isEmpty());
    const Run dump = tracegen({"dump", file});
    QCOMPARE(dump.exitCode, 0);
    MMFile map(QFile::encodeName(file).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const int n = data.count();
    QCOMPARE(n, static_cast<int>(dump.out.count('\n')));
    if (records >= 0)
        QCOMPARE(n, records);
    QCOMPARE(walkDump(data), dump.out);
}

void TestValidation::badStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("text");
    QTest::newRow("bad-signature") << "bad-signature" << "InvalidCBInfo" << "CBInfo signature mismatch";
    QTest::newRow("short-file") << "short-file" << "InvalidCBInfo" << "CBInfo: mapped length 100 shorter than the header";
    QTest::newRow("size-beyond-file") << "size-beyond-file" << "InvalidCBInfo" << "CBInfo: size %1 beyond the mapped length %2";
    QTest::newRow("head-out-of-range") << "head-out-of-range" << "InvalidCBInfo" << "CBInfo: head %3 out of range";
    QTest::newRow("tail-out-of-range") << "tail-out-of-range" << "InvalidCBInfo" << "CBInfo: tail %3 out of range";
    QTest::newRow("max-not-300") << "max-not-300" << "InvalidCBInfo" << "CBInfo: max_packet_size 256 is not 300";
    QTest::newRow("body-289") << "body-289" << "IntegrityError" << "Integrity error: bad record at offset 66";
    QTest::newRow("body-65535") << "body-65535" << "IntegrityError" << "Integrity error: bad record at offset 66";
    QTest::newRow("header-straddles-end") << "header-straddles-end" << "IntegrityError"
                                          << "Integrity error: bad record at offset 3830";
}

void TestValidation::badStates()
{
    QFETCH(QString, state);
    QFETCH(QString, cls);
    QFETCH(QString, text);
    const QString file = fixture(state);
    QVERIFY(!file.isEmpty());
    QCOMPARE(tracegen({"dump", file}).exitCode, 1);
    const QByteArray bytes = readAll(file);
    Image image(bytes);
    if (bytes.size() >= 16) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + 12, 4);
        text = text.arg(size).arg(bytes.size()).arg(size);
    }
    MMFile map(QFile::encodeName(file).constData(), MMFile::ReadOnly, MMFile::Private);
    QString got;
    QString gotClass;
    try {
        CBData data(map.address(), map.length());
        data.count();
    } catch (const CyclicBufferBase::InvalidCBInfo& e) {
        gotClass = "InvalidCBInfo";
        got = e.what();
    } catch (const CyclicBufferBase::IntegrityError& e) {
        gotClass = "IntegrityError";
        got = e.what();
    }
    QCOMPARE(gotClass, cls);
    QCOMPARE(got, text);
}

void TestValidation::misalignedMemory()
{
    const QByteArray bytes = readAll(fixture("n=3"));
    QVERIFY(!bytes.isEmpty());
    Image image(bytes + QByteArray(4, '\0'));
    std::memmove(image.bytes() + 2, image.bytes(), static_cast<std::size_t>(bytes.size()));
    QString got;
    try {
        CBData data(image.bytes() + 2, static_cast<std::size_t>(bytes.size()));
    } catch (const CyclicBufferBase::InvalidCBInfo& e) {
        got = e.what();
    }
    QCOMPARE(got, QString("CBInfo: memory not 4-byte aligned"));
}

void TestValidation::damagedFixtures_data()
{
    QTest::addColumn<QString>("state");
    for (const char* s : {"n=40", "wrapped", "full", "wrap-at-end", "truncated-image", "one-300-in-560"})
        QTest::newRow(s) << s;
}

// Bit flips and truncations end in a result or a velmo exception: never a crash, a
// read outside the memory (ASan) or a hang.
void TestValidation::damagedFixtures()
{
    QFETCH(QString, state);
    const QByteArray good = readAll(fixture(state));
    QVERIFY(!good.isEmpty());
    std::mt19937 rng(0x7ace);
    int results = 0;
    int exceptions = 0;
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes = good;
        const int kind = round % 4;
        if (kind == 3) {
            bytes.truncate(static_cast<int>(rng() % static_cast<unsigned>(good.size())));
        } else {
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int f = 0; f < flips; ++f) {
                // Half the flips hit the header words, where they do the most damage.
                const unsigned at = kind == 0 ? rng() % 29 : rng() % static_cast<unsigned>(bytes.size());
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
            }
        }
        try {
            Image image(bytes);
            CBData data(image.memory(), image.length);
            const int n = data.count();
            QVERIFY(n >= 0);
            QVERIFY(static_cast<std::size_t>(n) <= image.length / 14);
            for (unsigned k : {0u, 1u, static_cast<unsigned>(n / 2), static_cast<unsigned>(n), 1000000u})
                data.seek(k);
            CBData::Cursor c = data.cursorAt(static_cast<unsigned>(n > 0 ? n - 1 : 0));
            c.next();
            ++results;
        } catch (const velmo::exception&) {
            ++exceptions;
        }
    }
    QVERIFY(results > 0);
    QVERIFY(exceptions > 0);
}

QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
