// isupdump: decodes a pcap of MTP2 frames (link type 140) through the "SS7/ISUP" codec
// and prints one CSV row per frame, or the listing of each frame with --text.

#include "DumpTool.h"
#include "ListingText.h"

#include <QCoreApplication>

namespace {

constexpr uint32_t kLinkTypeMtp2 = 140;

QStringList siAndSls(const Codec::Decoder& decoder, const QByteArray&)
{
    const QString mtp3 = decoder.getTextBySubsystem(QStringLiteral("MTP3"));
    return {zrtool::numberText(listingNumber(mtp3, QStringLiteral("Service indicator"))),
            zrtool::numberText(listingNumber(mtp3, QStringLiteral("Signalling link selection")))};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zrtool::DumpTool tool;
    tool.program = QStringLiteral("isupdump");
    tool.usage = QStringLiteral(
        "Usage: isupdump [--codecs DIR] [--text] FILE.pcap\n"
        "Decodes MTP2 frames (pcap link type 140) with the SS7/ISUP codec.\n"
        "\n"
        "  --codecs DIR  the codecs directory holding codecs.conf (default: ../bin/codecs\n"
        "                beside this program)\n"
        "  --text        print each frame's listing instead of CSV rows\n");
    tool.codecName = QStringLiteral("SS7/ISUP");
    tool.linkType = kLinkTypeMtp2;
    tool.linkName = QStringLiteral("MTP2");
    tool.extraColumns = {QStringLiteral("SI"), QStringLiteral("SLS")};
    tool.extraCells = siAndSls;
    return zrtool::runDump(tool);
}
