// The DSS oracle: the corpus mixes of dssframes (written from the standards, not from
// our descriptions) decoded by the installed dsscodec.so and by Debian's tshark; the
// fields must agree. Also a SETUP encoded by DSS1Protocol::encodeMessage must read back
// in tshark, and dssdump must show what the decoder lists.

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "ListingText.h"
#include "OracleMismatch.h"
#include "PcapFile.h"
#include "TsharkRunner.h"
#include "VariantTuning.h"

#include "dss.h"
#include "dsscorpus.h"
#include "dssframes.h"
#include "dssprotocols.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

#include "dssfixture.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

namespace f = dssframes;
using dssframes::operator+;

namespace {

// Identifiers from this value up are elements of one octet; multiOctet() drops them before the
// lists are compared.
constexpr long kSingleOctet = 0x80;

// Keys for Decoder::getField(). They must stay equal to the decoder's own field numbers, since a
// wrong one would read another field without any error.
enum Key { KType = 1, KTei = 2, KCic = 3, KInfo = 4, KCgpn = 5, KCdpn = 6, KCv = 7 };

// The order gives the column order of each tshark row, and Column below indexes it. A field added
// or moved here needs the same change there, or every later check reads its neighbour's value.
const QStringList kFields = {
    "lapd.sapi", "lapd.cr", "lapd.tei", "lapd.control.ftype", "lapd.control.s_ftype",
    "lapd.control.u_modifier_cmd", "lapd.control.u_modifier_resp", "tei.msg", "tei.reference",
    "tei.action", "q931.call_ref_len", "q931.call_ref_flag", "q931.call_ref", "q931.message_type",
    "q931.calling_party_number.digits", "q931.called_party_number.digits", "q931.cause_value",
    "q931.channel.map", "q931.channel.number", "q931.information_element", "q932.ie.type",
    "gsm_abis_rsl.msg_dsc", "gsm_abis_rsl.T_bit", "gsm_abis_rsl.msg_type", "gsm_abis_rsl.ie_id",
    "gsm_abis_oml.msg_dsc", "gsm_abis_oml.placement", "gsm_abis_oml.sequence",
    "gsm_abis_oml.fom.msg_type", "gsm_abis_oml.fom.obj_class", "gsm_abis_oml.fom.obj_inst.bts",
    "gsm_abis_oml.fom.obj_inst.trx", "gsm_abis_oml.fom.obj_inst.ts", "_ws.malformed",
    "_ws.expert.severity"};
// Positions in a row, one for each entry of kFields in the same order: Sapi is 0 and Severity is
// 34.
enum Column {
    Sapi, Cr, Tei, Ftype, SFtype, UCmd, UResp, TeiMsg, TeiRef, TeiAction, RefLen, RefFlag, Ref,
    MsgType, Calling, Called, Cause, ChanMap, ChanNumber, Elements, Q932Elements, RslDisc, RslT, RslType,
    RslIes, OmlDisc, OmlPlacement, OmlSeq, OmlType, OmlClass, OmlBts, OmlTrx, OmlTs, Malformed,
    Severity
};

// Keeps the order of the frames, so row i of tshark's output belongs to frames[i]. The QByteArray
// copies the octets and stays valid after the local buffer is gone.
QByteArray pcapBytes(const std::vector<f::NamedFrame>& frames)
{
    const zrtool::Bytes pcap = zrtool::pcapFile(frames, f::kLinkTypeLapd);
    return QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size()));
}

// Numbers compare by value in any base; "True"/"False" as 1/0; empty only with empty.
long number(const QString& text, bool hex = false)
{
    if (text.isEmpty())
        return -1;
    if (text == QLatin1String("True"))
        return 1;
    if (text == QLatin1String("False"))
        return 0;
    bool ok = false;
    // Base 0 follows the prefix: "0x10" is 16, "16" is 16 and "010" is octal 8. The call reference
    // is therefore read with hex set, where "0010" gives 16 and not 8. Text that is no number
    // gives -2, which keeps it apart from the -1 of an empty field.
    const long v = hex ? text.toLong(&ok, 16) : text.toLong(&ok, 0);
    return ok ? v : -2;
}

// Returns the text value of the first line with this label, or an empty string if there is none.
// In a line such as "  Frame type....SABME" the label "Frame type" gives "SABME".
QString listingText(const QString& listing, const QString& label)
{
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(label);
        // The space before and the dot after keep a label from matching inside a longer one. The
        // first test also covers a label that was not found (-1), and the length test must come
        // before the index it protects.
        if (at <= 0 || line[at - 1] != QLatin1Char(' ') || at + label.size() >= line.size() ||
            line[at + label.size()] != QLatin1Char('.'))
            continue;
        qsizetype i = at + label.size();
        while (i < line.size() && line[i] == QLatin1Char('.'))
            ++i;
        return line.mid(i).trimmed().toString();
    }
    return QString();
}

// tshark's (ftype, s_ftype, u_modifier) of a frame type name.
QString expectedFrameType(const QStringList& row)
{
    const long ftype = number(row.at(Ftype));
    if (ftype == 0)
        return "I";
    if (ftype == 1) {
        static const char* s[] = {"RR", "RNR", "REJ"};
        const long v = number(row.at(SFtype));
        return v >= 0 && v < 3 ? s[v] : "?";
    }
    // tshark has one field for the modifier of a command and another for that of a response, so
    // the response is read when the command is empty. The values are the control octet without its
    // poll/final bit, shifted right by two: SABME 0x6F gives 0x1B and UA 0x63 gives 0x18.
    const long u = number(row.at(UCmd).isEmpty() ? row.at(UResp) : row.at(UCmd));
    switch (u) {
    case 0x1B: return "SABME";
    case 0x03: return "DM";
    case 0x00: return "UI";
    case 0x10: return "DISC";
    case 0x18: return "UA";
    case 0x21: return "FRMR";
    case 0x2B: return "XID";
    default: return "?";
    }
}

// Keeps the listing's order and drops the identifiers of one octet: "4,161,24" becomes "4,24", as
// 161 is 0xA1.
QString multiOctet(const QString& listing)
{
    QStringList out;
    for (const QString& n : listingNumbers(listing, "Information element").split(',', Qt::SkipEmptyParts))
        if (n.toLong() < kSingleOctet)
            out << n;
    return out.join(',');
}

// tshark writes element lists in decimal or hex; both to decimal.
QString decimalList(const QString& list)
{
    QStringList out;
    // "0x04,0x18" becomes "4,24". The lists are then compared as strings, so the order and the
    // number of elements must agree as well as the values.
    for (const QString& n : list.split(',', Qt::SkipEmptyParts))
        out << QString::number(number(n));
    return out.join(',');
}


} // namespace

// Two slots compare the codec with tshark, one by decoding and one by encoding; the other two run
// the command line tools as separate processes. Only initTestCase() and the slots are run by Qt
// Test, decoder() being a plain helper.
class TstDssOracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fieldsAgreeWithTshark_data();
    void fieldsAgreeWithTshark();
    void encodedSetupReadsBackInTshark();
    void dssdumpText();
    void dsscorpusManifest();

private:
    std::unique_ptr<Codec::Decoder> decoder(const QString& codec, const QString& specs);
    TsharkRunner m_tshark;
};

void TstDssOracle::initTestCase()
{
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
}

// Returns null after a warning when the codec cannot be loaded or the specs are refused, so
// callers must check the result. Empty specs give the installed decoder as it is; others give a
// new decoder made from the tuned codec info.
std::unique_ptr<Codec::Decoder> TstDssOracle::decoder(const QString& codec, const QString& specs)
{
    QString why;
    std::unique_ptr<Codec::Decoder> installed = installedDecoder(codec, &why);
    if (!installed) {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }
    if (specs.isEmpty())
        return installed;
    std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(installed->codecInfo(), specs, &why);
    if (!tuned) {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }
    return std::unique_ptr<Codec::Decoder>(tuned->newDecoder());
}

void TstDssOracle::fieldsAgreeWithTshark_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("specs");
    QTest::addColumn<QStringList>("mixes");
    QTest::addColumn<bool>("gsmSapis");
    QTest::newRow("DSS1") << "DSS1/PRI" << "" << QStringList{"lapd", "q931", "faults"} << false;
    QTest::newRow("EDSS1") << "EDSS1/PRI" << "" << QStringList{"lapd", "edss1", "faults"} << false;
    // Runs the plain DSS1 codec over the frames of the EDSS1 mix, so the two variants are held to
    // the same tshark values.
    QTest::newRow("DSS1 over the shared messages") << "DSS1/PRI" << "" << QStringList{"edss1"} << false;
    // The specs and the last column belong together: the specs put A-bis on our side, and true
    // makes tshark use the GSM meaning of the SAPIs. With only one of them set, the two would
    // decode different protocols.
    QTest::newRow("A-bis") << "DSS1/PRI" << "None|GSM A-bis" << QStringList{"abis"} << true;
    QTest::newRow("A-bis under EDSS1") << "EDSS1/PRI" << "None|GSM A-bis" << QStringList{"abis"} << true;
}

void TstDssOracle::fieldsAgreeWithTshark()
{
    QFETCH(QString, codec);
    QFETCH(QString, specs);
    QFETCH(QStringList, mixes);
    QFETCH(bool, gsmSapis);
    std::unique_ptr<Codec::Decoder> d = decoder(codec, specs);
    QVERIFY(d && d->isReady());
    std::vector<f::NamedFrame> corpus;
    for (const QString& m : mixes) {
        const f::Mix* mix = f::findMix(m.toStdString());
        QVERIFY(mix);
        // The frames of all mixes go into one list and one capture; the position in this list is
        // what ties a frame to its tshark row.
        for (f::NamedFrame& fr : mix->build({}))
            corpus.push_back(std::move(fr));
    }
    const QStringList extra{"-o", gsmSapis ? "lapd.use_gsm_sapi_values:TRUE" : "lapd.use_gsm_sapi_values:FALSE"};
    const std::optional<QList<QStringList>> rows =
        m_tshark.fields(pcapBytes(corpus), kFields, extra, TsharkRunner::Occurrence::All);
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    // A missing or extra row would shift every later comparison to the wrong frame, so the counts
    // must match before rows are paired by index.
    QCOMPARE(rows->size(), qsizetype(corpus.size()));

    // Turns the decoder's code-to-name list around, because the Type field shows a name while
    // tshark gives a number. If two codes share a name, the one inserted last is kept.
    QHash<QString, unsigned> codeByName;
    const Codec::Decoder::InfoFieldList names = d->getInfoFieldList().value("messages");
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        codeByName.insert(it.value(), it.key());

    // Mismatches are collected and reported together after the loop, so one wrong field does not
    // hide the rest of the corpus.
    QList<OracleMismatch> mismatches;
    int comparisons = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const f::NamedFrame& fr = corpus[i];
        const QStringList& row = rows->at(qsizetype(i));
        const QString name = QString::fromStdString(fr.name);
        // The single place that counts comparisons and records failures. The frame number is i +
        // 1, the number tshark gives the same frame.
        const auto check = [&](const char* field, const QString& ours, const QString& theirs, bool same) {
            ++comparisons;
            if (!same)
                mismatches.append({int(i) + 1, name, QLatin1String(field), ours, theirs});
        };
        const auto checkNumber = [&](const char* field, long ours, Column column, bool hex = false) {
            const long theirs = number(row.at(column), hex);
            check(field, QString::number(ours), row.at(column), ours == theirs);
        };
        // The listing and each getField() below describe the frame decoded here, so this call has
        // to come first in every pass.
        const bool ok = d->decode(fr.bytes.data(), unsigned(fr.bytes.size()));
        const QString listing = d->getAllAsText();
        // Checked in one direction only: a frame tshark finds clean must decode as true. Frames
        // named "fault" are left out, and so are those tshark complains about, whatever decode()
        // says of them.
        if (tsharkClean(row.at(Malformed), row.at(Severity)) && !name.startsWith("fault"))
            check("decode()", ok ? "true" : "false", "clean", ok);

        checkNumber("SAPI", listingNumber(listing, "SAPI"), Sapi);
        checkNumber("C/R", listingNumber(listing, "C/R"), Cr);
        checkNumber("TEI", number(d->getField(long(KTei))), Tei);
        check("frame type", listingText(listing, "Frame type"), expectedFrameType(row),
              listingText(listing, "Frame type") == expectedFrameType(row));
        checkNumber("TEI message", listingNumber(listing, "TEI management message"), TeiMsg);
        checkNumber("Ri", listingNumber(listing, "Reference number (Ri)"), TeiRef);
        checkNumber("Ai", listingNumber(listing, "Action indicator (Ai)"), TeiAction);

        // tshark gives a Q.931 message type only where it dissected such a message, so this column
        // decides whether the group applies. Frames with "pd=9" in their name are left out of it.
        const bool q931 = !row.at(MsgType).isEmpty();
        if (q931 && !name.contains("pd=9")) {
            checkNumber("ref length", listingNumber(listing, "Call reference length"), RefLen);
            checkNumber("ref flag", listingNumber(listing, "Call reference flag"), RefFlag);
            checkNumber("ref value", listingNumber(listing, "Call reference value"), Ref, true);
            const QString type = d->getField(long(KType));
            // When the Type text is not a known message name, the code is taken from the "Message
            // type" line of the listing.
            const long code = codeByName.contains(type) ? long(codeByName.value(type))
                                                        : listingNumber(listing, "Message type");
            checkNumber("message type", code, MsgType);
            check("CgPN", d->getField(long(KCgpn)), row.at(Calling), d->getField(long(KCgpn)) == row.at(Calling));
            check("CdPN", d->getField(long(KCdpn)), row.at(Called), d->getField(long(KCdpn)) == row.at(Called));
            checkNumber("CV", number(d->getField(long(KCv))), Cause);
            const QString info = d->getField(long(KInfo));
            const qsizetype ts = info.indexOf(" TS:");
            // The channel number counts only if tshark says that the field is not a slot map. With
            // a map, or with no channel element at all, our side must show no " TS:" either. The
            // marker has four characters, so "TS:3" after a space gives "3".
            const QString theirTs = number(row.at(ChanMap)) == 0 ? row.at(ChanNumber) : QString();
            const QString ourTs = ts < 0 ? QString() : info.mid(ts + 4);
            check(" TS:", ourTs, theirTs, ourTs == theirTs);
            // tshark hands the Q.932 elements (facility, notification) to their own
            // dissector and lists them apart.
            const QStringList q932 = decimalList(row.at(Q932Elements)).split(',', Qt::SkipEmptyParts);
            QStringList ours = multiOctet(listing).split(',', Qt::SkipEmptyParts);
            bool q932Listed = true;
            // The presence test must run before the removal below, which takes these identifiers
            // out of our list. With ours "4,24,28" and a Q.932 list of "28", the test passes and
            // "4,24" is left to compare with tshark's Q.931 elements.
            for (const QString& id : q932)
                q932Listed = q932Listed && ours.contains(id);
            ours.removeIf([&](const QString& id) { return q932.contains(id); });
            if (!name.startsWith("fault")) {
                check("elements", ours.join(','), decimalList(row.at(Elements)),
                      ours.join(',') == decimalList(row.at(Elements)));
                check("Q.932 elements", multiOctet(listing), q932.join(','), q932Listed);
            }
        }
        // An empty type means that tshark saw no RSL message in the frame, and the group is
        // skipped. The "Message type" label also serves Q.931 and OML, so the tshark column
        // decides which of them it is compared with.
        if (!row.at(RslType).isEmpty()) {
            checkNumber("RSL group", listingNumber(listing, "Message group"), RslDisc);
            checkNumber("RSL T bit", listingNumber(listing, "T bit"), RslT);
            checkNumber("RSL type", listingNumber(listing, "Message type"), RslType);
            check("RSL elements", listingNumbers(listing, "Element identifier"), decimalList(row.at(RslIes)),
                  listingNumbers(listing, "Element identifier") == decimalList(row.at(RslIes)));
        }
        // The discriminator decides here, not the message type, so an OML header is compared even
        // when tshark got no further than that.
        if (!row.at(OmlDisc).isEmpty()) {
            checkNumber("OML discriminator", listingNumber(listing, "Message discriminator"), OmlDisc);
            checkNumber("OML placement", listingNumber(listing, "Placement indicator"), OmlPlacement);
            checkNumber("OML sequence", listingNumber(listing, "Sequence number"), OmlSeq);
            checkNumber("OML type", listingNumber(listing, "Message type"), OmlType);
            checkNumber("OML class", listingNumber(listing, "Object class"), OmlClass);
            checkNumber("OML BTS", listingNumber(listing, "BTS number"), OmlBts);
            checkNumber("OML TRX", listingNumber(listing, "TRX number"), OmlTrx);
            checkNumber("OML TS", listingNumber(listing, "Time slot number"), OmlTs);
        }
    }
    // Must come before the final QCOMPARE, which returns on failure and knows only the number of
    // mismatches.
    printMismatches(mismatches, {44, 16, 20});
    qInfo("%zu frames, %d values compared, %lld mismatches", corpus.size(), comparisons,
          qlonglong(mismatches.size()));
    QCOMPARE(mismatches.size(), 0);
}

void TstDssOracle::encodedSetupReadsBackInTshark()
{
    auto root = dsstest::rootWith({"lapd", "dss1"});
    QVERIFY(root);
    const f::Bytes frame = f::iFrame({0, 0, 0}, 0, 0, 0,
                                     f::q931({2, 0, 0x1234}, f::mt::SETUP,
                                             f::bearerSpeech() + f::channelId(3) + f::calledNumber("4711")));
    engine::CTree* tree = nullptr;
    engine::TLayerNode* layers = nullptr;
    root->Decode(frame.data(), int32_t(frame.size()), nullptr, &tree, nullptr, &layers);
    // Takes over the layer list before the first check, because a failing QVERIFY returns from the
    // function and would otherwise leave the list unfreed.
    std::unique_ptr<engine::TLayerNode> own(layers);
    QVERIFY(own && own->find(dss::DSS::DSS1));
    engine::CTree* l3 = own->find(dss::DSS::DSS1)->getTree();
    std::vector<uint8_t> buffer(300, 0);
    // The message is written from bit 32, that is after 4 octets, which leaves room for the LAPD
    // address and control fields. The returned length counts these octets too, hence the test for
    // more than 4.
    const int32_t n = root->protocol(dss::DSS::DSS1)->encodeMessage(buffer.data(), int32_t(buffer.size()), 0, l3, 32);
    QVERIFY(n > 4);
    // encodeMessage() was asked for layer 3 only, so the LAPD header is taken from the original
    // frame. Without it tshark would see four zero octets in its place.
    std::copy(frame.begin(), frame.begin() + 4, buffer.begin());
    // Cuts the 300 octets down to the encoded length; otherwise the zeros behind the message would
    // go into the capture as part of the frame.
    buffer.resize(std::size_t(n));
    const std::optional<QList<QStringList>> rows = m_tshark.fields(
        pcapBytes({{"encoded", buffer}}),
        {"q931.call_ref", "q931.message_type", "q931.called_party_number.digits", "_ws.malformed"},
        {"-o", "lapd.use_gsm_sapi_values:FALSE"});
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QCOMPARE(rows->size(), 1);
    // The reference is read as hex, like in the field comparison. Its value needs two octets, so a
    // lost or swapped octet would show.
    QCOMPARE(number(rows->at(0).at(0), true), 0x1234L);
    QCOMPARE(number(rows->at(0).at(1)), long(f::mt::SETUP));
    QCOMPARE(rows->at(0).at(2), QStringLiteral("4711"));
    QCOMPARE(rows->at(0).at(3), QString());
}

void TstDssOracle::dssdumpText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("setup.pcap");
    {
        // The inner block closes the file at its end, which writes out buffered data before
        // dssdump opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const f::Bytes setup = f::iFrame({0, 0, 0}, 0, 0, 0,
                                         f::q931({1, 0, 3}, f::mt::SETUP, f::bearerSpeech() + f::calledNumber("1")));
        QVERIFY(file.write(pcapBytes({{"setup", setup}})) > 0);
    }
    QProcess text;
    text.start(QStringLiteral(DSSDUMP), {"--text", path});
    QVERIFY(text.waitForFinished(60000));
    QCOMPARE(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(out.contains("Layer: LAPD"));
    QVERIFY(out.contains("Layer: DSS1"));
    QVERIFY(out.trimmed().endsWith("----------"));

    QProcess csv;
    csv.start(QStringLiteral(DSSDUMP), {"--codec", "EDSS1/PRI", path});
    QVERIFY(csv.waitForFinished(60000));
    QCOMPARE(csv.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(csv.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One header line and one row, as the capture holds a single frame. In that row 0 is the TEI
    // and 3 the call reference, both set in the frame above.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith("frame,Proto,Type,TEI,CIC,Info,CgPN,CdPN,CV,sapi,"));
    QVERIFY(lines[1].startsWith("1,EDSS1/PRI,SETUP,0,3,"));
    QVERIFY(lines[1].endsWith(",ok"));

    QProcess bad;
    bad.start(QStringLiteral(DSSDUMP), {"--specs", "None|Nothing", path});
    QVERIFY(bad.waitForFinished(60000));
    // Specs that cannot be applied must end the tool with exit code 1, not with output from the
    // default variant.
    QCOMPARE(bad.exitCode(), 1);
}

// dsscorpus writes the mix as a LAPD pcap and, with --manifest, one row per frame.
void TstDssOracle::dsscorpusManifest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess corpus;
    corpus.start(QStringLiteral(DSSCORPUS),
                 {"--mix", "lapd", "--manifest", dir.filePath("m.tsv"), dir.filePath("lapd.pcap")});
    QVERIFY(corpus.waitForFinished(60000));
    QCOMPARE(corpus.exitCode(), 0);
    const std::vector<f::NamedFrame> frames = f::findMix("lapd")->build({});
    QFile pcap(dir.filePath("lapd.pcap"));
    QVERIFY(pcap.open(QIODevice::ReadOnly));
    // Compared octet for octet with a capture built in this process, so both the mix and the pcap
    // writer must give the same result on every run.
    QCOMPARE(pcap.readAll(), pcapBytes(frames));
    QFile manifest(dir.filePath("m.tsv"));
    QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), qsizetype(frames.size()) + 1);
    QCOMPARE(lines.value(1), QStringLiteral("1\t") + QString::fromStdString(frames[0].name));

    QProcess bad;
    bad.start(QStringLiteral(DSSCORPUS), {"--mix", "nothing", dir.filePath("x.pcap")});
    QVERIFY(bad.waitForFinished(60000));
    // An unknown mix name ends with exit code 2.
    QCOMPARE(bad.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TstDssOracle)
#include "tst_dss_oracle.moc"
