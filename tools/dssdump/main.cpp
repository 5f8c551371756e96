// dssdump: decodes a pcap of LAPD frames (link type 203) through the "DSS1/PRI" or
// "EDSS1/PRI" codec and prints one CSV row per frame, or the listing of each frame with
// --text. The oracle columns are read from the frame's listing by field label.

#include "DumpTool.h"
#include "ListingText.h"
#include "VariantTuning.h"

#include <QCoreApplication>
#include <QStringView>

namespace {

constexpr uint32_t kLinkTypeLapd = 203;
// Single-octet information elements have bit 8 set; tshark lists them apart.
constexpr long kSingleOctet = 0x80;

const QStringList kColumns = {
    "sapi", "cr", "tei", "ftype", "tei_msg", "ri", "ai",
    "ref_len", "ref_flag", "ref", "mtype", "nm", "channel", "ies",
    "group", "tbit", "abis_type", "abis_ies",
    "mdisc", "placement", "seq", "oml_type", "oml_class", "bts", "trx", "ts",
};

// The text after the label's dots on the first line that carries it; empty when none.
QString listingText(const QString& listing, const QString& label)
{
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(label);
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

// The multi-octet element identifiers of the listing, in order.
QString multiOctetIdentifiers(const QString& listing, const QString& label)
{
    QStringList out;
    for (const QString& n : listingNumbers(listing, label).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (n.toLong() < kSingleOctet)
            out << n;
    return out.join(QLatin1Char(','));
}

void oracleCells(const zrtool::DumpFrame& frame, QStringList& cells)
{
    const QString listing = frame.decoder.getAllAsText();
    const auto number = [&](const char* label) {
        return zrtool::numberText(listingNumber(listing, QString::fromLatin1(label)));
    };
    cells << number("SAPI") << number("C/R") << number("TEI") << listingText(listing, "Frame type")
          << number("TEI management message") << number("Reference number (Ri)")
          << number("Action indicator (Ai)");
    cells << number("Call reference length") << number("Call reference flag")
          << number("Call reference value");
    const bool abis = listingNumber(listing, "Message group") >= 0;
    const bool oml = listingNumber(listing, "Message discriminator") >= 0;
    cells << ((abis || oml) ? QString() : number("Message type")) << number("Number/map")
          << number("Channel number") << multiOctetIdentifiers(listing, "Information element");
    if (abis)
        cells << number("Message group") << number("T bit") << number("Message type")
              << listingNumbers(listing, "Element identifier");
    else
        cells << QString() << QString() << QString() << QString();
    if (oml)
        cells << number("Message discriminator") << number("Placement indicator")
              << number("Sequence number") << number("Message type") << number("Object class")
              << number("BTS number") << number("TRX number") << number("Time slot number");
    else
        for (int i = 0; i < 8; ++i)
            cells << QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zrtool::DumpTool tool;
    tool.program = QStringLiteral("dssdump");
    tool.usage = QStringLiteral(
        "Usage: dssdump [--codecs DIR] [--codec DSS1/PRI|EDSS1/PRI] [--specs \"v1|v2\"] [--text] FILE.pcap\n"
        "Decodes LAPD frames (pcap link type 203) with the DSS1/PRI or EDSS1/PRI codec.\n"
        "\n"
        "  --codecs DIR  the codecs directory holding codecs.conf (default: ../bin/codecs\n"
        "                beside this program)\n"
        "  --codec NAME  DSS1/PRI (default) or EDSS1/PRI\n"
        "  --specs TEXT  the variant titles of the two subsystems, joined with \"|\"\n"
        "                (\"None\" keeps the default), for example \"None|GSM A-bis\"\n"
        "  --text        print each frame's listing instead of CSV rows\n");
    tool.codecName = QStringLiteral("DSS1/PRI");
    tool.linkType = kLinkTypeLapd;
    tool.linkName = QStringLiteral("LAPD");
    tool.valueOptions = {QStringLiteral("--codec"), QStringLiteral("--specs")};
    tool.tuneInfo = [](const Codec::CodecInfo& info, const zrtool::DumpArgs& args, QString* error) {
        return Codec::tuneCodecSpecs(&info, args.values.value(QStringLiteral("--specs")), error);
    };
    tool.extraColumns = kColumns;
    tool.extraCells = oracleCells;
    return zrtool::runDump(tool);
}
