// isupdump: decodes a pcap of MTP2 frames (link type 140) through the "SS7/ISUP" codec
// and prints one CSV row per frame, or the listing of each frame with --text.

#include "DumpTool.h"

#include <QCoreApplication>

namespace {

constexpr uint32_t kLinkTypeMtp2 = 140;
// After the three MTP2 header octets: the service information octet, then the ITU
// routing label (DPC 14, OPC 14, SLS 4 bits, least significant first).
constexpr qsizetype kSioOctet = 3;
constexpr qsizetype kLabelLastOctet = 7;

// SI and SLS of a frame that the decoder read an MTP3 level from (its NI field is not
// empty), as that level lists them; empty cells for a frame without one.
void siAndSls(const zrtool::DumpFrame& frame, QStringList& cells)
{
    if (frame.field(QStringLiteral("NI")).isEmpty()) {
        cells << QString() << QString();
        return;
    }
    const auto octet = [&frame](qsizetype at) {
        return at < frame.bytes.size() ? long(static_cast<uint8_t>(frame.bytes[at])) : -1L;
    };
    const long sio = octet(kSioOctet);
    const long last = octet(kLabelLastOctet);
    cells << zrtool::numberText(sio < 0 ? -1 : sio & 0x0f)
          << zrtool::numberText(last < 0 ? -1 : last >> 4);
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
