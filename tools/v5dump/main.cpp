// v5dump: decodes a pcap of V5 frames (link type 149, envelope address first) through
// the "V5" codec and prints one CSV row per frame, or the listing of each frame with
// --text.

#include "DumpTool.h"
#include "ListingText.h"

#include <QCoreApplication>

namespace {

constexpr uint32_t kLinkTypeV5 = 149;

QString number(long n)
{
    return zrtool::numberText(n);
}

// The oracle columns, read from the levels' listing lines by label.
void oracleCells(const zrtool::DumpFrame& frame, QStringList& cells)
{
    const Codec::Decoder& decoder = frame.decoder;
    const QString lap = decoder.getTextBySubsystem(QStringLiteral("LAPV5"));
    const QString l3 = decoder.getTextBySubsystem(QStringLiteral("V5"));
    const long high = listingNumber(lap, QStringLiteral("EFaddr (upper)"));
    const long low = listingNumber(lap, QStringLiteral("EFaddr (lower)"));
    const long dlHigh = listingNumber(lap, QStringLiteral("V5DLaddr (upper)"));
    const long dlLow = listingNumber(lap, QStringLiteral("V5DLaddr (lower)"));
    cells << number(high < 0 || low < 0 ? -1 : high * 128 + low)
          << number(dlHigh < 0 || dlLow < 0 ? -1 : dlHigh * 128 + dlLow)
          << number(listingNumber(lap, QStringLiteral("C/R"))) << frame.field(QStringLiteral("Type"))
          << number(listingNumber(lap, QStringLiteral("N(S)")))
          << number(listingNumber(lap, QStringLiteral("N(R)")))
          << number(listingNumber(lap, QStringLiteral("SAPI")))
          << number(listingNumber(lap, QStringLiteral("TEI")))
          << number(listingNumber(l3, QStringLiteral("Protocol discriminator")))
          << (l3.isEmpty() ? QString(QLatin1String("")) : frame.field(QStringLiteral("Info")))
          << number(listingNumber(l3, QStringLiteral("Message type")))
          << listingNumbers(l3, QStringLiteral("Information element"))
          << number(listingNumber(l3, QStringLiteral("V5 time slot number")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zrtool::DumpTool tool;
    tool.program = QStringLiteral("v5dump");
    tool.usage = QStringLiteral(
        "Usage: v5dump [--codecs DIR] [--text] FILE.pcap\n"
        "Decodes V5 frames (pcap link type 149, envelope address first) with the V5 codec.\n"
        "\n"
        "  --codecs DIR  the codecs directory holding codecs.conf (default: ../bin/codecs\n"
        "                beside this program)\n"
        "  --text        print each frame's listing instead of CSV rows\n");
    tool.codecName = QStringLiteral("V5");
    tool.linkType = kLinkTypeV5;
    tool.linkName = QStringLiteral("V5 (USER2)");
    tool.extraColumns = {"EFaddr", "DLaddr", "CR", "FrameType", "NS", "NR", "SAPI", "TEI",
                         "PD", "Address", "MType", "Elements", "TimeSlot"};
    tool.extraCells = oracleCells;
    return zrtool::runDump(tool);
}
