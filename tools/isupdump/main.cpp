// isupdump: decodes a pcap of MTP2 frames (link type 140) through the "SS7/ISUP" codec
// and prints one CSV row per frame, or the listing of each frame with --text.

#include "CodecCollection.h"
#include "Decoder.h"
#include "Fields.h"
#include "PcapReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t kLinkTypeMtp2 = 140;
const char kCodecName[] = "SS7/ISUP";

QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString number(long v)
{
    return v < 0 ? QString() : QString::number(v);
}

int usage(QTextStream& out, int code)
{
    out << "Usage: isupdump [--codecs DIR] [--text] FILE.pcap\n"
           "Decodes MTP2 frames (pcap link type 140) with the SS7/ISUP codec.\n"
           "\n"
           "  --codecs DIR  the codecs directory holding codecs.conf (default: ../bin/codecs\n"
           "                beside this program)\n"
           "  --text        print each frame's listing instead of CSV rows\n";
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString codecs = QDir(QCoreApplication::applicationDirPath())
                         .absoluteFilePath(QStringLiteral("../bin/codecs"));
    QString input;
    bool text = false;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(out, 0);
        if (a == QLatin1String("--codecs") && i + 1 < args.size()) {
            codecs = QFileInfo(args[++i]).absoluteFilePath();
        } else if (a == QLatin1String("--text")) {
            text = true;
        } else if (!a.startsWith(QLatin1Char('-')) && input.isEmpty()) {
            input = a;
        } else {
            err << "isupdump: unexpected argument \"" << a << "\"\n";
            return usage(err, 2);
        }
    }
    if (input.isEmpty())
        return usage(err, 2);

    PcapFrames pcap;
    QString error;
    if (!readPcap(input, &pcap, &error)) {
        err << "isupdump: " << error << "\n";
        return 1;
    }
    if (pcap.linkType != kLinkTypeMtp2) {
        err << "isupdump: \"" << input << "\": link type " << pcap.linkType << ", not MTP2 (140)\n";
        return 1;
    }
    Codec::CollectionRegister::loadAll(QStringLiteral("codecs.conf"), QDir::cleanPath(codecs));
    const Codec::CodecInfo* info = Codec::CollectionRegister::collection
        ? (*Codec::CollectionRegister::collection)[QLatin1String(kCodecName)]
        : nullptr;
    if (!info) {
        err << "isupdump: no codec " << kCodecName << " in " << codecs << "/codecs.conf";
        if (!Codec::CollectionRegister::dlerror.isEmpty())
            err << ": " << Codec::CollectionRegister::dlerror;
        err << "\n";
        return 1;
    }
    const std::unique_ptr<Codec::Decoder> decoder(info->newDecoder());
    if (!decoder || !decoder->isReady()) {
        err << "isupdump: decoder not ready: " << (decoder ? decoder->errorMessage() : QString())
            << "\n";
        return 1;
    }

    const Codec::Fields& fields = info->getFields();
    const int fieldCount = fields.count();
    if (!text) {
        out << "frame";
        for (int k = 0; k < fieldCount; ++k) {
            const Codec::FieldDescription* f = fields.at(k);
            out << "," << csvCell(f ? f->getName() : QString());
        }
        out << ",SI,SLS,result\n";
    }
    for (qsizetype n = 0; n < pcap.frames.size(); ++n) {
        const QByteArray& frame = pcap.frames[n];
        const bool ok = decoder->decode(frame.constData(), static_cast<unsigned>(frame.size()));
        if (text) {
            out << "Frame " << (n + 1) << (ok ? "" : " (marked)") << "\n"
                << decoder->getAllAsText() << "\n";
            continue;
        }
        out << (n + 1);
        for (long k = 0; k < fieldCount; ++k)
            out << "," << csvCell(decoder->getField(k));
        const QString mtp3 = decoder->getTextBySubsystem(QStringLiteral("MTP3"));
        out << "," << number(listingNumber(mtp3, QStringLiteral("Service indicator")))
            << "," << number(listingNumber(mtp3, QStringLiteral("Signalling link selection")))
            << "," << (ok ? "ok" : "marked") << "\n";
    }
    return 0;
}
