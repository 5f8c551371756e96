// The ISUP oracle: the frames of ss7frames (written from Q.763, not from our description)
// decoded by the installed isupcodec.so and by Debian's tshark; the fields must agree.
// Also an IAM encoded by ISUPProtocol::encodeMessage must read back in tshark.

#include "CodecCollection.h"
#include "Decoder.h"
#include "ListingText.h"
#include "OracleMismatch.h"
#include "TsharkRunner.h"
#include "TsharkTables.h"
#include "InstalledDecoder.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "isupframes.h"
#include "layer.h"
#include "mtpfixture.h"
#include "protocol.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ss7frames;

namespace {

// The tshark columns the test reads, in this order.
const QStringList& tsharkFields()
{
    // The order must match enum Column, whose values index the rows that tshark returns for this
    // list. A name added here needs its enumerator at the same position.
    static const QStringList names{
        QStringLiteral("mtp3.opc"), QStringLiteral("mtp3.dpc"),
        QStringLiteral("mtp3.network_indicator"), QStringLiteral("isup.cic"),
        QStringLiteral("isup.cause_indicator"), QStringLiteral("isup.calling"),
        QStringLiteral("isup.called"), QStringLiteral("isup.message_type"),
        QStringLiteral("_ws.col.Info"), QStringLiteral("mtp3.service_indicator"),
        QStringLiteral("mtp3.sls"),
    };
    return names;
}
enum Column { Opc, Dpc, Ni, Cic, Cause, Calling, Called, MessageType, Info, Si, Sls };

// Field keys of the codec's list.
enum Key { KType = 1, KNi = 2, KOpc = 3, KDpc = 4, KCic = 5, KCgpn = 6, KCdpn = 7, KCv = 8 };

// The QByteArray constructor copies the data, so the result stays valid after the local vector is
// gone.
QByteArray pcapBytes(const std::vector<NamedFrame>& frames)
{
    const Bytes pcap = pcapFile(frames);
    return QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size()));
}

// "-" and empty are the same; numbers compare by value (tshark writes NI in hex).
bool sameNumber(const QString& ours, const QString& theirs)
{
    const QString a = ours == QLatin1String("-") ? QString() : ours;
    const QString b = theirs == QLatin1String("-") ? QString() : theirs;
    // A value on one side only is a difference; two absent values agree.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    bool okA = false;
    bool okB = false;
    // Base 0 accepts a 0x prefix, so "2" and "0x02" are equal.
    const qlonglong x = a.toLongLong(&okA, 0);
    const qlonglong y = b.toLongLong(&okB, 0);
    // If either side is not a number the texts are compared, so a message name that could not be
    // turned into a code shows up as a mismatch and is not lost.
    return okA && okB ? x == y : a == b;
}

// Numbers of subscribers are compared as text: leading zeros count, so "012" and "12" differ, and
// a long number cannot overflow. Case is ignored for digits written as letters.
bool sameDigits(const QString& ours, const QString& theirs)
{
    const QString a = ours == QLatin1String("-") ? QString() : ours;
    const QString b = theirs == QLatin1String("-") ? QString() : theirs;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}


} // namespace

// Compares two independent decoders over the same frames, first field by field through the codec's
// interface, then through the output of the isupdump program. Qt Test runs initTestCase first and
// skips the other functions if it fails, so they may use m_decoder without checking it. Each test
// writes its own capture into a temporary directory.
class TestIsupOracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fieldsAgreeWithTshark();
    void everyParameterCodeIsUsed();
    void encodedIamReadsBackInTshark();
    void isupdump_data();
    void isupdump();
    void isupdumpDamagedPcap_data();
    void isupdumpDamagedPcap();
    void isupdumpSiAndSlsAsListed_data();
    void isupdumpSiAndSlsAsListed();

private:
    // Frames whose decode tshark finishes without "Malformed" or an expert error.
    std::optional<QList<bool>> cleanInTshark(const QString& pcapPath);

    TsharkRunner m_tshark;
    // Keeps the result of the last decode() call. getField and getTextBySubsystem read that
    // result, so they must be called before the next frame is decoded.
    std::unique_ptr<Codec::Decoder> m_decoder;
};

void TestIsupOracle::initTestCase()
{
    // The oracle is part of the suite: a missing tshark is a failure, not a skip.
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    QString why;
    m_decoder = installedDecoder(QStringLiteral("SS7/ISUP"), &why);
    QVERIFY2(m_decoder, qPrintable(why));
}

// Returns one entry per frame in capture order, or nullopt when the tshark run fails; the reason
// is then in m_tshark.errorString().
std::optional<QList<bool>> TestIsupOracle::cleanInTshark(const QString& pcapPath)
{
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), pcapPath};
    args += TsharkRunner::pinnedOptions();
    // Asks for all occurrences of both fields, as a frame may carry several expert entries. The
    // tab separates the two cells that are split below.
    args += {QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"),
             QStringLiteral("_ws.malformed"), QStringLiteral("-e"),
             QStringLiteral("_ws.expert.severity"), QStringLiteral("-E"),
             QStringLiteral("occurrence=a"), QStringLiteral("-E"),
             QStringLiteral("separator=/t")};
    const std::optional<QByteArray> out = m_tshark.run(args);
    if (!out)
        return std::nullopt;
    QList<bool> clean;
    for (const QByteArray& line : out->split('\n')) {
        // Skips the empty piece after the last newline. A frame with neither field still prints
        // the tab, so its line is not empty and the count stays right.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split('\t');
        // value() gives an empty array for a cell that is not there, where an index would assert.
        clean.append(tsharkClean(QString::fromUtf8(cells.value(0)), QString::fromUtf8(cells.value(1))));
    }
    return clean;
}

void TestIsupOracle::fieldsAgreeWithTshark()
{
    const std::vector<NamedFrame> corpus = isup::oracleCorpus();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("isup.pcap"));
    {
        // The inner block closes the file, which writes out its buffer before tshark opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcapBytes(corpus)) > 0);
    }
    const std::optional<QList<QStringList>> rows = m_tshark.fields(path, tsharkFields());
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    // Rows and frames are matched by index from here on, so a single lost or extra row would
    // compare the wrong pairs. The same holds for the list of clean frames.
    QCOMPARE(rows->size(), qsizetype(corpus.size()));
    const std::optional<QList<bool>> clean = cleanInTshark(path);
    QVERIFY2(clean, qPrintable(m_tshark.errorString()));
    QCOMPARE(clean->size(), qsizetype(corpus.size()));

    // Message type codes from the decoder's own message-name list.
    QHash<QString, unsigned> codeByName;
    const Codec::Decoder::InfoFieldList names =
        m_decoder->getInfoFieldList().value(QStringLiteral("messages"));
    // Turns the code-to-name list round: getField(KType) gives a name such as "IAM", while
    // tshark's column holds the number.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        codeByName.insert(it.value(), it.key());
    QVERIFY(!codeByName.isEmpty());

    QList<OracleMismatch> mismatches;
    int isupFrames = 0;
    int comparisons = 0;
    for (size_t i = 0; i < corpus.size(); ++i) {
        const NamedFrame& f = corpus[i];
        const QStringList& row = rows->at(qsizetype(i));
        const int frame = int(i) + 1;
        const QString name = QString::fromStdString(f.name);
        // Records a difference and goes on, so that one run prints all mismatches and the test
        // fails only at the end.
        auto check = [&](const char* field, const QString& ours, const QString& theirs, bool same) {
            ++comparisons;
            if (!same)
                mismatches.append({frame, name, QLatin1String(field), ours, theirs});
        };
        const bool ok = m_decoder->decode(f.bytes.data(), unsigned(f.bytes.size()));
        const QString mtp3 = m_decoder->getTextBySubsystem(QStringLiteral("MTP3"));
        // A negative number means that the listing has no such line. It becomes an empty text,
        // which sameNumber treats as absent.
        const long si = listingNumber(mtp3, QStringLiteral("Service indicator"));
        const long sls = listingNumber(mtp3, QStringLiteral("Signalling link selection"));
        const QString siText = si < 0 ? QString() : QString::number(si);
        const QString slsText = sls < 0 ? QString() : QString::number(sls);
        // tshark writes the service indicator in hex.
        bool hasSi = false;
        // Base 0 reads the hex text. An empty cell leaves hasSi false, which marks a frame without
        // a service indicator, such as a FISU.
        const int theirSiValue = row.at(Si).toInt(&hasSi, 0);
        const QString theirSi = hasSi ? QString::number(theirSiValue) : QString();
        const bool isMsu = hasSi;

        auto checkNumber = [&](const char* field, long key, Column column) {
            const QString ours = m_decoder->getField(key);
            check(field, ours, row.at(column), sameNumber(ours, row.at(column)));
        };
        auto checkDigits = [&](const char* field, long key, Column column) {
            const QString ours = m_decoder->getField(key);
            check(field, ours, row.at(column), sameDigits(ours, row.at(column)));
        };
        // The mismatch shows tshark's raw cell, but the comparison uses the converted number.
        check("SI", siText, row.at(Si), sameNumber(siText, theirSi));
        check("SLS", slsText, row.at(Sls), sameNumber(slsText, row.at(Sls)));
        checkNumber("OPC", KOpc, Opc);
        checkNumber("DPC", KDpc, Dpc);
        checkNumber("NI", KNi, Ni);

        // Other user parts (SCCP, TUP, ...) have no description here and are marked by
        // design: only their MTP fields are compared.
        if (isMsu && !QStringList{"0", "1", "2", "5"}.contains(theirSi))
            continue;
        // Reached by MSUs with service indicator 0, 1, 2 or 5 and by frames that have none.
        const QString type = m_decoder->getField(KType);
        // PAM and CRG end in the description's "Message too long" remainder, a marked
        // line: the rest of the message cannot be said in the description language.
        const bool remainderByDesign =
            theirSi == QLatin1String("5") &&
            (type == QLatin1String("PAM") || type == QLatin1String("CRG"));
        // decode() must succeed only where tshark finds nothing wrong. For a frame that tshark
        // marks, either result is accepted, while its fields are still compared.
        if (clean->at(qsizetype(i)) && !remainderByDesign)
            check("decode()", ok ? "true" : "false", "clean", ok);
        if (theirSi == QLatin1String("5")) {
            ++isupFrames;
            // The name becomes a code for the comparison with tshark's number: "IAM" gives "1". An
            // unknown name is passed on as it is and then fails as text.
            const QString code =
                codeByName.contains(type) ? QString::number(codeByName.value(type)) : type;
            check("message type", code, row.at(MessageType), sameNumber(code, row.at(MessageType)));
            checkNumber("CIC", KCic, Cic);
            checkNumber("CV", KCv, Cause);
            checkDigits("CgPN", KCgpn, Calling);
            checkDigits("CdPN", KCdpn, Called);
        } else {
            // Outside ISUP there is no message type column to compare, so the first word of the
            // Info column stands for the type.
            const QString info = row.at(Info).trimmed().section(QLatin1Char(' '), 0, 0);
            check("Type / Info", type, row.at(Info), type == info);
        }
    }
    // Without this the test could pass on a corpus or a column that yields no ISUP frames at all.
    QVERIFY(isupFrames >= 49);
    printMismatches(mismatches, {42, 14, 24});
    qInfo("%zu frames, %d values compared, %lld mismatches", corpus.size(), comparisons,
          qlonglong(mismatches.size()));
    QCOMPARE(mismatches.size(), 0);
}

void TestIsupOracle::everyParameterCodeIsUsed()
{
    // tshark names the parameter codes it finds; each ITU code it knows must occur.
    const std::vector<NamedFrame> corpus = isup::isupCorpus();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("isup.pcap"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcapBytes(corpus)) > 0);
    }
    // Occurrence::All returns every parameter of a message in one cell, separated by commas.
    const std::optional<QList<QStringList>> rows =
        m_tshark.fields(path, {QStringLiteral("isup.parameter_type")}, {},
                        TsharkRunner::Occurrence::All);
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QSet<int> used;
    int listedTwice = 0;
    for (const QStringList& row : *rows) {
        const QStringList codes = row.value(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Counts rows with more than one code, as proof that the request for all occurrences took
        // effect.
        listedTwice += codes.size() > 1 ? 1 : 0;
        for (const QString& code : codes)
            used.insert(code.trimmed().toInt());
    }
    // Every occurrence, not only the first: most messages carry several parameters.
    QVERIFY(listedTwice > 0);

    const std::optional<QString> values = m_tshark.glossary(QStringLiteral("values"));
    QVERIFY2(values, qPrintable(m_tshark.errorString()));
    QList<int> missing;
    int known = 0;
    for (const auto& [code, name] : valueTable(*values, QStringLiteral("isup.parameter_type"))) {
        // Code 0 and the unused rows name no parameter that a frame could carry.
        if (code == 0 || name.contains(QLatin1String("Not used")))
            continue;
        ++known;
        if (!used.contains(code))
            missing.append(code);
    }
    // Guards against an empty or badly read glossary, with which nothing could be missing and the
    // test would pass without checking anything.
    QVERIFY(known > 80);
    if (!missing.isEmpty()) {
        QStringList codes;
        for (int c : missing)
            codes << QString::number(c);
        qWarning("parameter codes not in the corpus: %s", qPrintable(codes.join(QLatin1Char(' '))));
    }
    QVERIFY(missing.isEmpty());
}

void TestIsupOracle::encodedIamReadsBackInTshark()
{
    // An IAM decoded into a tree by a CCS7 root, encoded again behind an MTP head.
    ss7::CCS7 root;
    // The engine reports load errors by exception. Caught here, they fail the test with the place
    // and the text of the error; QFAIL also leaves the function.
    try {
        mtptest::loadIsup(root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
    const Bytes iam = isup::typicalIam(1234);
    mtptest::Decoded d = mtptest::decode(root, iam);
    QVERIFY(!d.marked());
    QVERIFY(d.layers);
    // 2 is the number under which the root holds the ISUP protocol, as in the protocol(2) call
    // below. The tree of that layer is the input of the encoder.
    engine::TLayerNode* node = d.layers->find(2);
    QVERIFY(node && node->getTree());
    engine::TProtocol* isupProtocol = root.protocol(2);
    QVERIFY(isupProtocol);

    constexpr int32_t kHead = 8; // MTP2 header, SIO and routing label
    Bytes buffer(512, 0);
    // The head is copied from the original frame because encodeMessage writes only the ISUP part
    // behind it.
    std::copy(iam.begin(), iam.begin() + kHead, buffer.begin());
    int32_t length = 0;
    try {
        // The start position is given in bits: 8 octets make 64. The returned length is in octets
        // and includes the head, which is why it is checked against kHead and used to cut the
        // buffer.
        length = isupProtocol->encodeMessage(buffer.data(), int32_t(buffer.size()), 0,
                                             node->getTree(), kHead * 8);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("encode failed: %1: %2").arg(e.where(), e.what())));
    }
    QVERIFY2(length > kHead && length <= int32_t(buffer.size()),
             qPrintable(QString::number(length)));
    buffer.resize(size_t(length));

    const std::optional<QList<QStringList>> rows = m_tshark.fields(
        pcapBytes({{"encoded IAM", buffer}}),
        {QStringLiteral("isup.cic"), QStringLiteral("isup.message_type"),
         QStringLiteral("isup.called")});
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QCOMPARE(rows->size(), 1);
    // The values come back as tshark's text: the CIC given to typicalIam, message type 1 for IAM,
    // and the called number.
    QCOMPARE(rows->at(0), QStringList({QStringLiteral("1234"), QStringLiteral("1"),
                                       QStringLiteral("4930123456")}));
}

void TestIsupOracle::isupdump_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A piece of text that the output must contain, not the whole output.
    QTest::addColumn<QString>("output");

    const QString corpus = QStringLiteral("isup.pcap");
    QTest::newRow("CSV header") << QStringList{corpus} << 0
                                << "frame,Proto,Type,NI,OPC,DPC,CIC,CgPN,CdPN,CV,Info,SI,SLS,result\n";
    // The newlines at both ends pin the piece to one complete row. CV and Info are empty for an
    // IAM, hence the three commas in a row before SI 5 and SLS 1.
    QTest::newRow("first IAM row: fields, SI, SLS, result")
        << QStringList{corpus} << 0 << "\n1,SS7/ISUP,IAM,0,200,1,1,4940123456,4930123456,,,5,1,ok\n";
    QTest::newRow("a REL: cause value and name")
        << QStringList{corpus} << 0 << ",REL,1,100,1234,0,,,16,Normal call clearing,5,0,ok\n";
    QTest::newRow("--text lists every level")
        << QStringList{"--text", corpus} << 0 << "Layer: ISUP";
    // The rows tell two kinds of failure apart: exit code 1 when the input or the codec can't be
    // had, 2 for wrong usage.
    QTest::newRow("missing file") << QStringList{"nosuch.pcap"} << 1 << "Cannot open";
    QTest::newRow("no input") << QStringList{} << 2 << "Usage: isupdump";
    // isupdump() puts its own --codecs in front of these arguments, so this row also relies on the
    // later option winning.
    QTest::newRow("wrong codecs directory")
        << QStringList{"--codecs", "nosuch", corpus} << 1 << "no codec SS7/ISUP";
}

void TestIsupOracle::isupdump()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile file(dir.filePath(QStringLiteral("isup.pcap")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcapBytes(isup::isupCorpus())) > 0);
    }
    QProcess tool;
    // The rows give bare file names, which the tool resolves against this directory.
    tool.setWorkingDirectory(dir.path());
    tool.start(QStringLiteral(ISUPDUMP), QStringList{"--codecs", ZR_CODEC_DIR} + arguments);
    // False if the program could not start or is still running after 60 seconds.
    QVERIFY(tool.waitForFinished(60000));
    // Both streams are joined, so one column can hold either normal output or an error text.
    const QString text =
        QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2(text.contains(output), qPrintable(text.left(2000)));
    // One header line and one line for each frame. With --text a frame takes many lines, so that
    // row is left out.
    if (exitCode == 0 && !arguments.contains(QLatin1String("--text")))
        QCOMPARE(text.count(QLatin1Char('\n')), qsizetype(isup::isupCorpus().size()) + 1);
}

void TestIsupOracle::isupdumpDamagedPcap_data()
{
    // Three corpus frames; the record headers sit at 24, 40 + n1 and 56 + n1 + n2.
    QTest::addColumn<int>("record");
    // A positive value removes that many octets from the end of the file. A negative one keeps
    // that many octets from the start of the chosen record: -10 leaves 10 of the 16 header octets.
    QTest::addColumn<int>("cut");
    // Overwrites the length in the header of the chosen record; 0 leaves it as it is.
    QTest::addColumn<quint32>("length");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");

    // A capture that merely ends early still gives exit code 0 and its complete rows, with a
    // message. A wrong length in a header, as in the rows further down, gives 1.
    QTest::newRow("cut last record") << 3 << 1 << 0u << 0 << 2 << "%1: record 3 at offset %2 is cut short";
    QTest::newRow("cut inside the last header") << 3 << -10 << 0u << 0 << 2
                                                << "%1: record 3 at offset %2 is cut short";
    QTest::newRow("length past the end, more records after")
        << 2 << 0 << 5000u << 1 << 1 << "%1: record 2 at offset %2: length 5000 runs past the end of the file";
    // This length also runs past the end of the file, as 5000 does above, so the expected text
    // shows that the size limit is tested first.
    QTest::newRow("length too large") << 2 << 0 << 262145u << 1 << 1
                                      << "%1: record 2 at offset %2: length 262145 is too large";
    QTest::newRow("first record too large") << 1 << 0 << 0x7fffffffu << 1 << 0
                                            << "%1: record 1 at offset 24: length 2147483647 is too large";
}

void TestIsupOracle::isupdumpDamagedPcap()
{
    QFETCH(int, record);
    QFETCH(int, cut);
    QFETCH(quint32, length);
    QFETCH(int, exitCode);
    QFETCH(int, rows);
    QFETCH(QString, message);

    const std::vector<NamedFrame> all = isup::isupCorpus();
    const std::vector<NamedFrame> frames(all.begin(), all.begin() + 3);
    QByteArray pcap = pcapBytes(frames);
    // 24 octets of file header, then for each earlier record a 16-octet header and its frame. For
    // record 3 that is 24 + 16 + n1 + 16 + n2.
    qsizetype offset = 24;
    for (int i = 0; i + 1 < record; ++i)
        offset += 16 + qsizetype(frames[size_t(i)].bytes.size());
    if (cut > 0)
        pcap.chop(cut);
    else if (cut < 0)
        pcap.truncate(offset - cut);
    // The captured length follows two 4-octet time fields in the record header, hence offset + 8.
    // It is written low octet first: 5000 is 0x1388 and becomes 88 13 00 00.
    if (length != 0) {
        for (int i = 0; i < 4; ++i)
            pcap[offset + 8 + i] = char(length >> (8 * i));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile file(dir.filePath(QStringLiteral("cut.pcap")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcap) == pcap.size());
    }
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(QStringLiteral(ISUPDUMP), QStringList{"--codecs", ZR_CODEC_DIR, "cut.pcap"});
    QVERIFY(tool.waitForFinished(60000));
    // The streams are read separately here, as the rows and the message are each counted on their
    // own.
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    // The header, then a row for each record before the damaged or cut one.
    QCOMPARE(out.count(QLatin1Char('\n')), rows + 1);
    const QString expected = QStringLiteral("isupdump: ") + message.arg(QStringLiteral("cut.pcap")).arg(offset);
    QVERIFY2(err.startsWith(expected), qPrintable(err));
    // Exactly one message: the tool must stop at the damaged record and not report the ones after
    // it.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
}

void TestIsupOracle::isupdumpSiAndSlsAsListed_data()
{
    // Names the set of frames that the test builds; any name other than "oracle" and "flips" gives
    // the prefixes.
    QTest::addColumn<QString>("corpus");
    QTest::newRow("ISUP oracle corpus") << QStringLiteral("oracle");
    QTest::newRow("every prefix of the ISUP frames") << QStringLiteral("prefixes");
    QTest::newRow("one bit flipped in the MTP head of each") << QStringLiteral("flips");
}

// isupdump reads SI and SLS from the frame's octets; each row must show what the
// decoder's MTP3 listing of that frame says.
constexpr size_t kLabelEnd = 8; // MTP2 header, SIO and the 4-octet routing label
void TestIsupOracle::isupdumpSiAndSlsAsListed()
{
    QFETCH(QString, corpus);
    std::vector<NamedFrame> frames;
    if (corpus == QLatin1String("oracle")) {
        frames = isup::oracleCorpus();
    } else if (corpus == QLatin1String("flips")) {
        // Every bit of the MTP2 header, SIO and routing label: LI, SI and SLS change.
        for (const NamedFrame& f : isup::isupCorpus()) {
            // Makes 64 frames out of each one, so every corpus frame needs at least kLabelEnd
            // octets. Bit 25, for example, is mask 0x02 in octet 3, the SIO, and turns service
            // indicator 5 into 7.
            for (size_t bit = 0; bit < kLabelEnd * 8; ++bit) {
                Bytes b = f.bytes;
                b[bit / 8] ^= uint8_t(1u << (bit % 8));
                frames.push_back({f.name + " bit " + std::to_string(bit), b});
            }
        }
    } else {
        for (const NamedFrame& f : isup::isupCorpus()) {
            // Both ends are included, the empty frame and the whole one, so a frame of 12 octets
            // gives 13 prefixes.
            for (size_t n = 0; n <= f.bytes.size(); ++n)
                frames.push_back({f.name + " cut " + std::to_string(n),
                                  Bytes(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(n))});
        }
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("frames.pcap"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcapBytes(frames)) > 0);
    }
    QProcess tool;
    tool.start(QStringLiteral(ISUPDUMP), QStringList{"--codecs", ZR_CODEC_DIR, path});
    // Allows more time than the other tests, as the derived sets hold many times the frames of the
    // corpus.
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitCode(), 0);
    QList<QByteArray> lines = tool.readAllStandardOutput().split('\n');
    // takeFirst() also removes the header line from the list. The size is tested first, so that
    // there is still an element for takeLast() below.
    QVERIFY(lines.size() >= 2 && lines.takeFirst().endsWith(",SI,SLS,result"));
    // The output ends with a newline, so the split leaves one empty piece at the end. It has to go
    // before lines and frames are counted.
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), qsizetype(frames.size()));

    QList<OracleMismatch> mismatches;
    int withSi = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const QString row = QString::fromUtf8(lines[qsizetype(i)]);
        // The result is ignored on purpose: many of these frames are damaged, and only what the
        // listing says about them matters.
        m_decoder->decode(frames[i].bytes.data(), unsigned(frames[i].bytes.size()));
        const QString mtp3 = m_decoder->getTextBySubsystem(QStringLiteral("MTP3"));
        const long si = listingNumber(mtp3, QStringLiteral("Service indicator"));
        const long sls = listingNumber(mtp3, QStringLiteral("Signalling link selection"));
        const QString listedSi = si < 0 ? QString() : QString::number(si);
        // A routing label cut short is listed marked, its SLS read from the bits that are
        // there; isupdump shows no SLS for a frame without its whole label.
        const QString listedSls =
            sls < 0 || frames[i].bytes.size() < kLabelEnd ? QString() : QString::number(sls);
        const QString name = QString::fromStdString(frames[i].name);
        // Counts the rows that have a service indicator, so the test can't pass by comparing empty
        // texts only.
        if (!listedSi.isEmpty())
            ++withSi;
        // Columns are counted from the end, where result is -1, SLS -2 and SI -3. A comma inside
        // an earlier column, such as Info, then can't shift them.
        if (row.section(QLatin1Char(','), -3, -3) != listedSi)
            mismatches.append({int(i) + 1, name, "SI", row.section(QLatin1Char(','), -3, -3), listedSi});
        if (row.section(QLatin1Char(','), -2, -2) != listedSls)
            mismatches.append({int(i) + 1, name, "SLS", row.section(QLatin1Char(','), -2, -2), listedSls});
    }
    // Printed before the checks, because a failing check leaves the function and the list would be
    // lost.
    printMismatches(mismatches, {42, 14, 24});
    QVERIFY(withSi > 0);
    QCOMPARE(mismatches.size(), 0);
}

QTEST_GUILESS_MAIN(TestIsupOracle)
#include "tst_isup_oracle.moc"
