// sccpdump: decodes a pcap of MTP2 frames (link type 140) through the "SS7/TCAP" codec
// and prints one CSV row per frame, or the listing of each frame with --text. Besides
// the fields, every column is read from the listing by its fixed label; repeated values
// are joined with ",".

#include "DumpTool.h"
#include "ListingText.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

constexpr uint32_t kLinkTypeMtp2 = 140;

// The component kinds by their heading in the listing, as their BER tag numbers.
constexpr std::array<std::pair<const char*, int>, 5> kComponents = {{
    {"Invoke", 1}, {"ReturnResultLast", 2}, {"ReturnError", 3}, {"Reject", 4},
    {"ReturnResultNotLast", 7}}};

QString components(const QString& listing)
{
    QStringList out;
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        const QStringView text = line.trimmed();
        for (const auto& [title, code] : kComponents) {
            if (text == QLatin1String(title))
                out << QString::number(code);
        }
    }
    return out.join(QLatin1Char(','));
}

// The package by its name in the Type column: the tag of its BER header.
QString package(const QString& tcap)
{
    static constexpr std::array<std::pair<const char*, const char*>, 5> kPackages = {{
        {"Unidirectional", "97"}, {"Begin", "98"}, {"End", "100"}, {"Continue", "101"},
        {"Abort", "103"}}};
    for (const QStringView line : QStringView(tcap).split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Message type")))
            continue;
        for (const auto& [name, tag] : kPackages) {
            if (line.endsWith(QLatin1String(name)))
                return QLatin1String(tag);
        }
    }
    return {};
}

void cells(const zrtool::DumpFrame& frame, QStringList& out)
{
    const Codec::Decoder& decoder = frame.decoder;
    const QString mtp3 = decoder.getTextBySubsystem(QStringLiteral("MTP3"));
    const QString sccp = decoder.getTextBySubsystem(QStringLiteral("SCCP"));
    const QString tcap = decoder.getTextBySubsystem(QStringLiteral("TCAP"));
    const QString map = decoder.getTextBySubsystem(QStringLiteral("MAP"));
    const QString tc = tcap + map;
    out << QStringList{zrtool::numberText(listingNumber(mtp3, QStringLiteral("Service indicator"))),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("Message type"))),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("Protocol class"))),
            listingNumbers(sccp, QStringLiteral("Subsystem number")),
            listingNumbers(sccp, QStringLiteral("Signalling point code")),
            listingWords(sccp, QStringLiteral("Address signals")),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("Return cause"))),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("SCMG format identifier"))),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("Affected SSN"))),
            zrtool::numberText(listingNumber(sccp, QStringLiteral("Affected PC"))),
            package(tcap),
            listingWords(tcap, QStringLiteral("Originating transaction ID")),
            listingWords(tcap, QStringLiteral("Destination transaction ID")),
            components(tc),
            listingNumbers(tc, QStringLiteral("Invoke ID")),
            listingNumbers(tc, QStringLiteral("Operation code")),
            listingNumbers(tc, QStringLiteral("Error code")),
            listingWords(tc, QStringLiteral("IMSI")),
            listingWords(tc, QStringList{"MSISDN", "Address digits", "Called party digits",
                                         "Calling party digits", "Called BCD digits"}),
            listingNumbers(tc, QStringLiteral("Service key"))};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zrtool::DumpTool tool;
    tool.program = QStringLiteral("sccpdump");
    tool.usage = QStringLiteral(
        "Usage: sccpdump [--codecs DIR] [--text] FILE.pcap\n"
        "Decodes MTP2 frames (pcap link type 140) with the SS7/TCAP codec.\n"
        "\n"
        "  --codecs DIR  the codecs directory holding codecs.conf (default: ../bin/codecs\n"
        "                beside this program)\n"
        "  --text        print each frame's listing instead of CSV rows\n");
    tool.codecName = QStringLiteral("SS7/TCAP");
    tool.linkType = kLinkTypeMtp2;
    tool.linkName = QStringLiteral("MTP2");
    tool.extraColumns = {QStringLiteral("SI"),          QStringLiteral("Mtype"),
                         QStringLiteral("Class"),       QStringLiteral("SSN"),
                         QStringLiteral("PC"),          QStringLiteral("Digits"),
                         QStringLiteral("Return cause"), QStringLiteral("SCMG"),
                         QStringLiteral("Affected SSN"), QStringLiteral("Affected PC"),
                         QStringLiteral("Package"),     QStringLiteral("OTID"),
                         QStringLiteral("DTID"),        QStringLiteral("Component"),
                         QStringLiteral("Invoke ID"),   QStringLiteral("Operation code"),
                         QStringLiteral("Error code"),  QStringLiteral("IMSI"),
                         QStringLiteral("MSISDN"),      QStringLiteral("Service key")};
    tool.extraCells = cells;
    return zrtool::runDump(tool);
}
