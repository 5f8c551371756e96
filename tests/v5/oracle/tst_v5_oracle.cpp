// The V5 codec against tshark and the corpus manifest: every oracle frame of v5frames
// through the installed plug-in, the V5 data-link feed (147) and the LAPD feed (203)
// through tshark. Frames tshark flags as malformed or with an error are judged by the
// manifest alone.

#include "v5frames.h"

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "ListingText.h"
#include "OracleMismatch.h"
#include "TsharkRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using v5frames::V5Frame;

QByteArray pcapOf(const std::vector<v5frames::Bytes>& frames, uint32_t linkType)
{
    const v5frames::Bytes b = zrtool::pcapFile(frames, linkType);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// A tshark value in decimal ("0x1b" -> "27"); lists stay lists.
QString decimal(const QString& value)
{
    if (value.isEmpty())
        return value;
    QStringList out;
    for (const QString& part : value.split(QLatin1Char(','))) {
        bool ok = false;
        const long n = part.toLong(&ok, 0);
        out << (ok ? QString::number(n) : part);
    }
    return out.join(QLatin1Char(','));
}

QString num(long n)
{
    return n < 0 ? QString() : QString::number(n);
}

// What our decoder shows for a frame, read from its listing as v5dump reads it.
struct Ours {
    bool ok = false;
    QString ef, dladdr, cr, ftype, ns, nr, sapi, tei, pd, address, mtype, elements, tsl;
};

Ours decodeOurs(Codec::Decoder& d, const v5frames::Bytes& bytes)
{
    Ours o;
    o.ok = d.decode(bytes.data(), unsigned(bytes.size()));
    const QString lap = d.getTextBySubsystem(QStringLiteral("LAPV5"));
    const QString l3 = d.getTextBySubsystem(QStringLiteral("V5"));
    const long h = listingNumber(lap, "EFaddr (upper)"), l = listingNumber(lap, "EFaddr (lower)");
    o.ef = num(h < 0 || l < 0 ? -1 : h * 128 + l);
    const long dh = listingNumber(lap, "V5DLaddr (upper)"), dl = listingNumber(lap, "V5DLaddr (lower)");
    o.dladdr = num(dh < 0 || dl < 0 ? -1 : dh * 128 + dl);
    o.cr = num(listingNumber(lap, "C/R"));
    o.ftype = lap.contains(QStringLiteral("-- I format")) ? QStringLiteral("I") : d.getField(QStringLiteral("Type"));
    o.ns = num(listingNumber(lap, "N(S)"));
    o.nr = num(listingNumber(lap, "N(R)"));
    o.sapi = num(listingNumber(lap, "SAPI"));
    o.tei = num(listingNumber(lap, "TEI"));
    o.pd = num(listingNumber(l3, "Protocol discriminator"));
    o.address = l3.isEmpty() ? QString() : d.getField(QStringLiteral("Info"));
    o.mtype = num(listingNumber(l3, "Message type"));
    o.elements = listingNumbers(l3, "Information element");
    o.tsl = num(listingNumber(l3, "V5 time slot number"));
    return o;
}

QString manifest(const V5Frame& f, const char* key)
{
    return QString::fromStdString(f.field(key));
}

// Multi-octet element identifiers of a comma list: tshark lists only those.
QString multiOctet(const QString& ids)
{
    QStringList out;
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (id.toInt() < 128)
            out << id;
    return out.join(QLatin1Char(','));
}

uint8_t uModifier(const QString& name)
{
    using v5frames::UType;
    for (UType k : {UType::UI, UType::DM, UType::DISC, UType::UA, UType::SABME, UType::FRMR, UType::XID})
        if (name == QLatin1String(v5frames::kindName(k)))
            return uint8_t((v5frames::uCode(k) & 0xEC) >> 2);
    return 0xFF;
}

const QStringList kV5dlFields = {
    "v5dl.ef", "v5dl.cr", "v5dl.control.ftype", "v5dl.control.s_ftype", "v5dl.control.u_modifier_cmd",
    "v5dl.control.u_modifier_resp", "v5dl.control.n_s", "v5dl.control.n_r", "v52.disc", "v52.msg_type",
    "v52.pstn_address", "v52.pstn_low_address", "v52.isdn_address", "v52.isdn_low_address",
    "v52.bcc_address", "v52.bcc_low_address", "v52.link_address", "v52.link_low_address",
    "v52.prot_address", "v52.prot_low_address", "v52.info_element", "v52.v5_time_slot", "_ws.malformed",
    "_ws.expert.severity"};

} // namespace

class TestV5Oracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_tshark.isAvailable(), "tshark is required");
        QString error;
        m_decoder = installedDecoder(QStringLiteral("V5"), &error);
        QVERIFY2(m_decoder && m_decoder->isReady(), qPrintable(error));
        m_frames = v5frames::oracleFrames();
    }

    // Ours against the manifest, for every frame.
    void manifestFields()
    {
        QStringList mismatches;
        for (const V5Frame& f : m_frames) {
            const Ours o = decodeOurs(*m_decoder, f.bytes);
            auto check = [&](const char* key, const QString& ours) {
                const QString want = manifest(f, key);
                if (!want.isEmpty() && want != ours)
                    mismatches << QStringLiteral("%1: %2 %3 ours %4").arg(QString::fromStdString(f.name), key, want, ours);
            };
            if (o.ok == f.fault)
                mismatches << QStringLiteral("%1: decode %2").arg(QString::fromStdString(f.name)).arg(o.ok);
            check("ef", o.ef);
            check("ftype", o.ftype);
            check("nr", o.nr);
            if (f.feed == V5Frame::Feed::V5dl) {
                check("dladdr", o.dladdr);
                check("cr", o.cr);
                check("ns", o.ns);
                check("pd", o.pd);
                check("address", o.address);
                check("mtype", o.mtype);
                if (!f.fault)
                    check("elements", o.elements);
            } else {
                check("sapi", o.sapi);
                check("tei", o.tei);
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
        qInfo("manifest: %d frames, 0 mismatches", int(m_frames.size()));
    }

    void v5dlAgainstTshark()
    {
        std::vector<v5frames::Bytes> feed;
        std::vector<const V5Frame*> frames;
        for (const V5Frame& f : m_frames)
            if (f.feed == V5Frame::Feed::V5dl) {
                feed.push_back(v5frames::feedBytes(f));
                frames.push_back(&f);
            }
        const auto rows = m_tshark.fields(pcapOf(feed, v5frames::kLinkTypeV5dl), kV5dlFields, {},
                                          TsharkRunner::Occurrence::All);
        QVERIFY2(rows, qPrintable(m_tshark.errorString()));
        QCOMPARE(rows->size(), qsizetype(feed.size()));
        QStringList mismatches;
        int compared = 0, judgedByManifest = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const V5Frame& f = *frames[i];
            const QStringList& t = (*rows)[qsizetype(i)];
            const Ours o = decodeOurs(*m_decoder, f.bytes);
            const QString name = QString::fromStdString(f.name);
            auto same = [&](const char* what, const QString& theirs, const QString& ours) {
                if (theirs != ours)
                    mismatches << QStringLiteral("%1: %2 tshark %3 ours %4").arg(name, what, theirs, ours);
            };
            // The envelope address never reaches tshark: the manifest judges it.
            same("envelope", manifest(f, "ef"), o.ef);
            if (!tsharkClean(t[22], t[23])) {
                ++judgedByManifest;
                continue;
            }
            ++compared;
            if (!f.fault && !o.ok)
                mismatches << name + QStringLiteral(": clean in tshark, marked by us");
            same("v5dl.ef", decimal(t[0]), o.dladdr);
            same("v5dl.cr", decimal(t[1]), o.cr);
            const int ftype = t[2].toInt(nullptr, 0);
            if (o.ftype == QLatin1String("I")) {
                same("ftype", QString::number(ftype), QStringLiteral("0"));
                same("n_s", decimal(t[6]), o.ns);
                same("n_r", decimal(t[7]), o.nr);
            } else if (ftype == 1) {
                const QString s[] = {"RR", "RNR", "REJ"};
                same("s_ftype", s[t[3].toInt(nullptr, 0) & 3], o.ftype);
                same("n_r", decimal(t[7]), o.nr);
            } else {
                const QString mod = t[4].isEmpty() ? t[5] : t[4];
                same("u_modifier", decimal(mod), QString::number(uModifier(o.ftype)));
            }
            if (o.ftype != QLatin1String("I"))
                continue;
            same("v52.disc", decimal(t[8]), o.pd);
            same("v52.msg_type", decimal(t[9]).section(',', 0, 0), o.mtype);
            // The address from the high and low parts of its group.
            QString address;
            auto join = [&](int hi, int lo, int factor) {
                if (!t[hi].isEmpty() && !t[lo].isEmpty())
                    address = QString::number(t[hi].toInt(nullptr, 0) * factor + t[lo].toInt(nullptr, 0));
            };
            join(10, 11, 256);
            join(12, 13, 128);
            join(14, 15, 64);
            join(18, 19, 256);
            if (!t[16].isEmpty())
                address = decimal(t[16]);
            if (!f.fault) {
                same("address", address, o.address);
                same("v52.info_element", decimal(t[20]), multiOctet(o.elements));
                same("v52.v5_time_slot", decimal(t[21]), o.tsl);
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
        qInfo("v5dl: %d frames compared with tshark, %d judged by the manifest, 0 mismatches", compared,
              judgedByManifest);
    }

    void lapdAgainstTshark()
    {
        std::vector<v5frames::Bytes> feed;
        std::vector<const V5Frame*> frames;
        for (const V5Frame& f : m_frames)
            if (f.feed == V5Frame::Feed::Lapd) {
                feed.push_back(v5frames::feedBytes(f));
                frames.push_back(&f);
            }
        const auto rows = m_tshark.fields(pcapOf(feed, v5frames::kLinkTypeLapd),
                                          {"lapd.sapi", "lapd.tei", "lapd.control.ftype", "_ws.malformed"});
        QVERIFY2(rows, qPrintable(m_tshark.errorString()));
        QCOMPARE(rows->size(), qsizetype(feed.size()));
        QStringList mismatches;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const QStringList& t = (*rows)[qsizetype(i)];
            const Ours o = decodeOurs(*m_decoder, frames[i]->bytes);
            const QString name = QString::fromStdString(frames[i]->name);
            if (!t[3].isEmpty())
                mismatches << name + QStringLiteral(": malformed in tshark");
            if (!o.ok)
                mismatches << name + QStringLiteral(": marked by us");
            if (decimal(t[0]) != o.sapi || decimal(t[1]) != o.tei)
                mismatches << QStringLiteral("%1: SAPI/TEI tshark %2/%3 ours %4/%5").arg(name, t[0], t[1], o.sapi, o.tei);
            const int ftype = t[2].toInt(nullptr, 0);
            const bool oursI = o.ftype == QLatin1String("I");
            const bool oursS = o.ftype == QLatin1String("RR") || o.ftype == QLatin1String("RNR") ||
                               o.ftype == QLatin1String("REJ");
            if ((ftype == 0) != oursI || (ftype == 1) != oursS)
                mismatches << QStringLiteral("%1: ftype tshark %2 ours %3").arg(name, t[2], o.ftype);
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
        qInfo("lapd: %d frames, 0 mismatches", int(frames.size()));
    }

    void v5dump_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<uint32_t>("linkType");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("output");
        QTest::newRow("csv") << QStringList{"v5.pcap"} << v5frames::kLinkTypeV5 << 0
                             << QStringList{"frame,Proto,Type,Info,EFaddr,DLaddr,CR,FrameType,NS,NR,SAPI,TEI,"
                                            "PD,Address,MType,Elements,TimeSlot,result",
                                            "1,V5,ESTABLISH,1,8176,8176,0,ESTABLISH,0,3,,,72,1,0,\"128,1\",,ok"};
        QTest::newRow("text") << QStringList{"--text", "v5.pcap"} << v5frames::kLinkTypeV5 << 0
                              << QStringList{"Layer: LAPV5\n", "Layer: V5\n", "ESTABLISH", "----------\n"};
        QTest::newRow("other link type") << QStringList{"v5.pcap"} << v5frames::kLinkTypeV5dl << 1
                                         << QStringList{"147"};
    }
    void v5dump()
    {
        QFETCH(QStringList, arguments);
        QFETCH(uint32_t, linkType);
        QFETCH(int, exitCode);
        QFETCH(QStringList, output);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile file(dir.filePath(QStringLiteral("v5.pcap")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            std::vector<v5frames::Bytes> frames;
            for (const V5Frame& f : m_frames)
                frames.push_back(f.bytes);
            QVERIFY(file.write(pcapOf(frames, linkType)) > 0);
        }
        QProcess tool;
        tool.setWorkingDirectory(dir.path());
        tool.start(QStringLiteral(V5DUMP), QStringList{"--codecs", ZR_CODEC_DIR} + arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        for (const QString& piece : output)
            QVERIFY2(text.contains(piece), qPrintable(piece + "\n" + text.left(1500)));
        if (!arguments.contains(QLatin1String("--text")) && exitCode == 0)
            QCOMPARE(text.count(QLatin1Char('\n')), qsizetype(m_frames.size()) + 1);
        if (arguments.contains(QLatin1String("--text")))
            QVERIFY(text.trimmed().endsWith(QLatin1String("----------")));
    }

private:
    TsharkRunner m_tshark;
    std::unique_ptr<Codec::Decoder> m_decoder;
    std::vector<V5Frame> m_frames;
};

QTEST_GUILESS_MAIN(TestV5Oracle)
#include "tst_v5_oracle.moc"
