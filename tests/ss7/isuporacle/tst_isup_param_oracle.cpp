// The ISUP oracle at parameter level: for every frame of the oracle corpus, the values that
// users read inside the parameters (number indicators, categories, call indicators, cause
// location and coding standard, redirection, hop counter, event, range), read from the
// installed isupcodec.so's listing by parameter and label, against tshark's ISUP fields.

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "OracleMismatch.h"
#include "TsharkRunner.h"
#include "isupframes.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ss7frames;

namespace {

// One value in tshark's field and where the listing holds ours: the label within the
// listed parameters (every parameter that carries the label when none are named). A
// field that tshark uses in several parameters is compared as the whole sequence of its
// occurrences in the frame.
struct Compared {
    const char* tshark;
    QStringList parameters;
    const char* label;
    bool digits = false;
    // tshark files the number of circuits (range + 1) under its range field.
    int theirOffset = 0;
    // Frames with one of these parameters are not compared: tshark files their values
    // under the same field.
    QStringList skipWith = {};
};

// Parameters in the called party number's format and in the calling party number's.
const QStringList kCalledFormat{QStringLiteral("Called party number"), QStringLiteral("Redirection number")};
const QStringList kCallingFormat{QStringLiteral("Calling party number"), QStringLiteral("Redirecting number"),
                                 QStringLiteral("Original called number"), QStringLiteral("Location number"),
                                 QStringLiteral("Connected number")};
const QStringList kNumbers = kCalledFormat + kCallingFormat + QStringList{QStringLiteral("Subsequent number")};

const std::vector<Compared>& compared()
{
    static const std::vector<Compared> fields{
        {"isup.called_party_nature_of_address_indicator", kCalledFormat, "Nature of address indicator"},
        {"isup.calling_party_nature_of_address_indicator", kCallingFormat, "Nature of address indicator"},
        {"isup.isdn_odd_even_indicator", kNumbers, "Odd/even indicator"},
        {"isup.numbering_plan_indicator", kNumbers, "Numbering plan indicator"},
        {"isup.inn_indicator", kCalledFormat, "Internal network number ind"},
        {"isup.screening_indicator", {"Calling party number"}, "Screening indicator"},
        {"isup.address_presentation_restricted_indicator", kCallingFormat, "Address presentation restr"},
        {"isup.calling_partys_category", {"Calling party's category"}, "Calling party's category"},
        {"isup.satellite_indicator", {"Nature of connection indicators"}, "Satellite indicator"},
        {"isup.continuity_check_indicator", {"Nature of connection indicators"}, "Continuity check indicator"},
        {"isup.echo_control_device_indicator", {"Nature of connection indicators"},
         "Echo control device indicator"},
        {"isup.forw_call_natnl_inatnl_call_indicator", {"Forward call indicators"}, "National/international call"},
        {"isup.forw_call_end_to_end_method_indicator", {"Forward call indicators"}, "End-to-end method indicator"},
        {"isup.forw_call_interworking_indicator", {"Forward call indicators"}, "Interworking indicator"},
        {"isup.forw_call_end_to_end_information_indicator", {"Forward call indicators"},
         "End-to-end information ind"},
        {"isup.forw_call_isdn_user_part_indicator", {"Forward call indicators"}, "ISDN user part indicator"},
        {"isup.forw_call_preferences_indicator", {"Forward call indicators"}, "ISDN user part preference ind"},
        {"isup.forw_call_isdn_access_indicator", {"Forward call indicators"}, "ISDN access indicator"},
        {"isup.forw_call_sccp_method_indicator", {"Forward call indicators"}, "SCCP method indicator"},
        {"isup.charge_indicator", {"Backward call indicators"}, "Charge indicator"},
        {"isup.called_partys_status_indicator", {"Backward call indicators"}, "Called party's status ind"},
        {"isup.called_partys_category_indicator", {"Backward call indicators"}, "Called party's category ind"},
        {"isup.backw_call_end_to_end_method_indicator", {"Backward call indicators"}, "End-to-end method indicator"},
        {"isup.backw_call_interworking_indicator", {"Backward call indicators"}, "Interworking indicator"},
        {"isup.backw_call_isdn_user_part_indicator", {"Backward call indicators"}, "ISDN user part indicator"},
        {"isup.backw_call_isdn_access_indicator", {"Backward call indicators"}, "ISDN access indicator"},
        {"isup.backw_call_echo_control_device_indicator", {"Backward call indicators"},
         "Echo control device indicator"},
        {"isup.backw_call_sccp_method_indicator", {"Backward call indicators"}, "SCCP method indicator"},
        {"q931.cause_location", {"Cause indicators"}, "Location"},
        {"q931.coding_standard", {"Cause indicators"}, "Coding standard", false, 0,
         {"User service information", "User service information prime", "User teleservice information",
          "Access transport"}},
        {"isup.redirecting", {"Redirecting number"}, "Address signals", true},
        {"isup.original_called_number", {"Original called number"}, "Address signals", true},
        {"isup.redirecting_ind", {"Redirection information"}, "Redirecting indicator"},
        {"isup.original_redirection_reason", {"Redirection information"}, "Original redirection reason"},
        {"isup.redirection_counter", {"Redirection information"}, "Redirection counter"},
        {"isup.redirection_reason", {"Redirection information"}, "Redirecting reason"},
        {"isup.hop_counter", {"Hop counter"}, "Hop counter"},
        {"isup.event_ind", {"Event information"}, "Event indicator"},
        {"isup.event_presentation_restr_ind", {"Event information"}, "Event presentation restricted"},
        {"isup.range_indicator", {"Range and status"}, "Range", false, 1},
    };
    return fields;
}

// One line of a listing: "<offset> <bits> <label, 30 columns padded with '.'> <value>".
struct Line {
    QString parameter;
    QString label;
    QString bits;
    QString value;
};

QList<Line> listingLines(const QString& listing)
{
    static const QRegularExpression field(QStringLiteral("^ *\\d* (\\S{8}) (.{30}) ?(.*)$"));
    QList<Line> lines;
    QString parameter;
    for (const QString& text : listing.split(QLatin1Char('\n'))) {
        if (text.startsWith(QLatin1String("     -- "))) {
            parameter = text.mid(8).trimmed();
            continue;
        }
        const QRegularExpressionMatch m = field.match(text);
        if (!m.hasMatch())
            continue;
        QString label = m.captured(2);
        while (label.endsWith(QLatin1Char('.')))
            label.chop(1);
        lines.append({parameter, label.trimmed(), m.captured(1), m.captured(3)});
    }
    return lines;
}

// The value of a line: the bits of a bit field within its octet, else the leading number
// of the value text (or the whole digit text for address signals).
QString lineValue(const Line& line, bool digits)
{
    if (digits)
        return line.value.section(QLatin1Char(' '), 0, 0);
    static const QRegularExpression bitField(QStringLiteral("^[01.]{8}$"));
    if (bitField.match(line.bits).hasMatch()) {
        QString bits = line.bits;
        bits.remove(QLatin1Char('.'));
        return QString::number(bits.toUInt(nullptr, 2));
    }
    static const QRegularExpression number(QStringLiteral("^(\\d+)"));
    const QRegularExpressionMatch m = number.match(line.value);
    return m.hasMatch() ? m.captured(1) : line.value;
}

// The label also stands in a parameter outside the compared ones: tshark may file that
// occurrence under another field or under this one, so the frame says nothing here.
bool elsewhere(const QList<Line>& lines, const Compared& c)
{
    for (const Line& line : lines) {
        if (c.skipWith.contains(line.parameter))
            return true;
        // Digits have a field of their own per parameter in tshark.
        if (!c.digits && !c.parameters.isEmpty() && line.label == QLatin1String(c.label) &&
            !c.parameters.contains(line.parameter))
            return true;
    }
    return false;
}

QString ours(const QList<Line>& lines, const Compared& c)
{
    QStringList values;
    for (const Line& line : lines) {
        if (line.label != QLatin1String(c.label))
            continue;
        if (!c.parameters.isEmpty() && !c.parameters.contains(line.parameter))
            continue;
        const QString value = lineValue(line, c.digits);
        values << (c.theirOffset ? QString::number(value.toLongLong() + c.theirOffset) : value);
    }
    return values.join(QLatin1Char(','));
}

// Numbers compare by value (tshark writes some in hex, booleans as 0 and 1).
bool same(const QString& a, const QString& b, bool digits)
{
    if (digits)
        return a.compare(b, Qt::CaseInsensitive) == 0;
    const QStringList x = a.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList y = b.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        bool okA = false;
        bool okB = false;
        const qlonglong p = x[i].toLongLong(&okA, 0);
        qlonglong q = y[i].toLongLong(&okB, 0);
        if (!okB && (y[i] == QLatin1String("True") || y[i] == QLatin1String("False"))) {
            q = y[i] == QLatin1String("True");
            okB = true;
        }
        if (!okA || !okB || p != q)
            return false;
    }
    return true;
}

} // namespace

class TestIsupParamOracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parametersAgreeWithTshark();

private:
    TsharkRunner m_tshark;
    std::unique_ptr<Codec::Decoder> m_decoder;
};

void TestIsupParamOracle::initTestCase()
{
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    QString why;
    m_decoder = installedDecoder(QStringLiteral("SS7/ISUP"), &why);
    QVERIFY2(m_decoder, qPrintable(why));
}

void TestIsupParamOracle::parametersAgreeWithTshark()
{
    const std::vector<NamedFrame> corpus = isup::oracleCorpus();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("isup.pcap"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const Bytes pcap = pcapFile(corpus);
        QVERIFY(file.write(reinterpret_cast<const char*>(pcap.data()), qint64(pcap.size())) > 0);
    }
    QStringList names;
    for (const Compared& c : compared())
        names << QLatin1String(c.tshark);
    const std::optional<QList<QStringList>> rows =
        m_tshark.fields(path, names, {}, TsharkRunner::Occurrence::All);
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QCOMPARE(rows->size(), qsizetype(corpus.size()));

    QList<OracleMismatch> mismatches;
    int comparisons = 0;
    QSet<QString> seen;
    for (size_t i = 0; i < corpus.size(); ++i) {
        const NamedFrame& f = corpus[i];
        // PAM and CRG end in the description's "Message too long" remainder by design;
        // tshark leaves SDN's parameters undecoded ("Format is a national matter").
        if (f.name.starts_with("PAM") || f.name.starts_with("CRG") || f.name.starts_with("SDN"))
            continue;
        m_decoder->decode(f.bytes.data(), unsigned(f.bytes.size()));
        const QList<Line> lines = listingLines(m_decoder->getTextBySubsystem(QStringLiteral("ISUP")));
        const QStringList& row = rows->at(qsizetype(i));
        for (qsizetype k = 0; k < qsizetype(compared().size()); ++k) {
            const Compared& c = compared()[size_t(k)];
            if (elsewhere(lines, c))
                continue;
            const QString mine = ours(lines, c);
            const QString theirs = row.value(k);
            if (mine.isEmpty() && theirs.isEmpty())
                continue;
            ++comparisons;
            seen.insert(QLatin1String(c.tshark));
            if (!same(mine, theirs, c.digits))
                mismatches.append({int(i) + 1, QString::fromStdString(f.name), QLatin1String(c.tshark), mine, theirs});
        }
    }
    printMismatches(mismatches, {40, 46, 20});
    qInfo("%zu fields, %lld met in the corpus, %d values compared, %lld mismatches", compared().size(),
          qlonglong(seen.size()), comparisons, qlonglong(mismatches.size()));
    // Every field must be met at least once, or its row checks nothing.
    QStringList unmet;
    for (const Compared& c : compared()) {
        if (!seen.contains(QLatin1String(c.tshark)))
            unmet << QLatin1String(c.tshark);
    }
    QVERIFY2(unmet.isEmpty(), qPrintable(unmet.join(QLatin1Char(' '))));
    QCOMPARE(mismatches.size(), 0);
}

QTEST_GUILESS_MAIN(TestIsupParamOracle)
#include "tst_isup_param_oracle.moc"
