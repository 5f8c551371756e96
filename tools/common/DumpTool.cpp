#include "DumpTool.h"

#include "CodecCollection.h"
#include "Fields.h"
#include "PcapReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace zrtool {

namespace {

int usage(QTextStream& out, const DumpTool& tool, int code)
{
    out << tool.usage;
    return code;
}

// -1 to go on; otherwise the exit status, with the usage printed.
int parseArgs(const DumpTool& tool, DumpArgs* args, QTextStream& out, QTextStream& err)
{
    args->codecsDir = QDir(QCoreApplication::applicationDirPath())
                          .absoluteFilePath(QStringLiteral("../bin/codecs"));
    const QStringList list = QCoreApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i) {
        const QString& a = list[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(out, tool, 0);
        if (a == QLatin1String("--codecs") && i + 1 < list.size()) {
            args->codecsDir = QFileInfo(list[++i]).absoluteFilePath();
        } else if (tool.valueOptions.contains(a) && i + 1 < list.size()) {
            args->values.insert(a, list[++i]);
        } else if (a == QLatin1String("--text")) {
            args->text = true;
        } else if (!a.startsWith(QLatin1Char('-')) && args->input.isEmpty()) {
            args->input = a;
        } else {
            err << tool.program << ": unexpected argument \"" << a << "\"\n";
            return usage(err, tool, 2);
        }
    }
    if (args->input.isEmpty())
        return usage(err, tool, 2);
    return -1;
}

void writeHeader(QTextStream& out, const Codec::Fields& fields, const DumpTool& tool)
{
    out << "frame";
    for (int k = 0; k < fields.count(); ++k) {
        const Codec::FieldDescription* f = fields.at(k);
        out << "," << csvCell(f ? f->getName() : QString());
    }
    for (const QString& column : tool.extraColumns)
        out << "," << csvCell(column);
    out << ",result\n";
}

} // namespace

QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString numberText(long value)
{
    return value < 0 ? QString() : QString::number(value);
}

const Codec::CodecInfo* findCodec(const QString& codecsDir, const QString& codecName, QString* error)
{
    Codec::CollectionRegister::loadAll(QStringLiteral("codecs.conf"), QDir::cleanPath(codecsDir));
    const Codec::CodecInfo* info = Codec::CollectionRegister::collection
        ? (*Codec::CollectionRegister::collection)[codecName]
        : nullptr;
    if (!info) {
        *error = QStringLiteral("no codec %1 in %2/codecs.conf").arg(codecName, codecsDir);
        if (!Codec::CollectionRegister::dlerror.isEmpty())
            *error += QStringLiteral(": ") + Codec::CollectionRegister::dlerror;
    }
    return info;
}

std::unique_ptr<Codec::Decoder> newReadyDecoder(const Codec::CodecInfo& info, QString* error)
{
    std::unique_ptr<Codec::Decoder> decoder(info.newDecoder());
    if (!decoder || !decoder->isReady()) {
        *error = QStringLiteral("decoder not ready: ") + (decoder ? decoder->errorMessage() : QString());
        return nullptr;
    }
    return decoder;
}

int runDump(const DumpTool& tool)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    DumpArgs args;
    if (const int status = parseArgs(tool, &args, out, err); status >= 0)
        return status;

    PcapFrames pcap;
    QString error;
    if (!readPcap(args.input, &pcap, &error)) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }
    if (pcap.linkType != tool.linkType) {
        err << tool.program << ": \"" << args.input << "\": link type " << pcap.linkType << ", not "
            << tool.linkName << " (" << tool.linkType << ")\n";
        return 1;
    }
    const QString codecName = args.values.value(QStringLiteral("--codec"), tool.codecName);
    const Codec::CodecInfo* found = findCodec(args.codecsDir, codecName, &error);
    if (!found) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }
    std::unique_ptr<Codec::CodecInfo> tuned;
    if (tool.tuneInfo && !(tuned = tool.tuneInfo(*found, args, &error))) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }
    const Codec::CodecInfo& info = tuned ? *tuned : *found;
    const std::unique_ptr<Codec::Decoder> decoder = newReadyDecoder(info, &error);
    if (!decoder) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }

    const int fieldCount = info.getFields().count();
    if (!args.text)
        writeHeader(out, info.getFields(), tool);
    for (qsizetype n = 0; n < pcap.frames.size(); ++n) {
        const QByteArray& frame = pcap.frames[n];
        const bool ok = decoder->decode(frame.constData(), static_cast<unsigned>(frame.size()));
        if (args.text) {
            out << "Frame " << (n + 1) << (ok ? "" : " (marked)") << "\n"
                << decoder->getAllAsText() << "\n";
            continue;
        }
        out << (n + 1);
        for (long k = 0; k < fieldCount; ++k)
            out << "," << csvCell(decoder->getField(k));
        if (tool.extraCells) {
            for (const QString& cell : tool.extraCells(*decoder, frame))
                out << "," << csvCell(cell);
        }
        out << "," << (ok ? "ok" : "marked") << "\n";
    }
    out.flush();
    if (!pcap.warning.isEmpty())
        err << tool.program << ": " << pcap.warning << "\n";
    if (!pcap.damage.isEmpty()) {
        err << tool.program << ": " << pcap.damage << "\n";
        return 1;
    }
    return 0;
}

} // namespace zrtool
