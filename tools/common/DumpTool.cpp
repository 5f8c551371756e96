/*
 * Decodes the frames of a pcap file with a codec chosen by name and writes a CSV row or a listing
 * for each to standard output. runDump goes through arguments, pcap, link type, codec, optional
 * tuning and decoder in that order, and a failure in any of them ends the program before the first
 * row. One decoder and one list of field texts serve all frames, so what a DumpFrame refers to
 * holds only while its own row is being built.
 */
#include "DumpTool.h"

#include "CodecCollection.h"
#include "Fields.h"
#include "PcapReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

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
    // The default is relative to the program's directory, whereas a --codecs value is resolved
    // against the current directory.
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
            // A repeated option replaces its earlier value.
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

void appendHeader(QString& out, const Codec::Fields& fields, const DumpTool& tool)
{
    out += QLatin1String("frame");
    for (int k = 0; k < fields.count(); ++k) {
        // A key without a description still gets a column, with an empty name, because the rows
        // write a cell for every key and would otherwise shift against the header.
        const Codec::FieldDescription* f = fields.at(k);
        out += QLatin1Char(',');
        appendCsvCell(out, f ? f->getName() : QString());
    }
    for (const QString& column : tool.extraColumns) {
        out += QLatin1Char(',');
        appendCsvCell(out, column);
    }
    out += QLatin1String(",result\n");
}

// Standard output in large UTF-8 writes: a million rows go out in a few hundred calls.
class ChunkedOutput {
public:
    // Leaves room for 65536 + 16384 = 81920 characters, so the row that crosses the chunk size
    // normally fits without a reallocation.
    ChunkedOutput() { m_text.reserve(kChunk + kChunk / 4); }
    QString& text() { return m_text; }
    // Writes the text once it has grown past a chunk.
    void rowDone()
    {
        if (m_text.size() >= kChunk)
            write();
    }
    // False when a write failed.
    bool finish()
    {
        // Sends the last, partly filled chunk before the flush; m_ok still remembers a failure of
        // any earlier chunk.
        write();
        return std::fflush(stdout) == 0 && m_ok;
    }

private:
    // Counted in UTF-16 units, so the UTF-8 bytes of one write can be more.
    static constexpr qsizetype kChunk = 1 << 16;

    void write()
    {
        const QByteArray utf8 = m_text.toUtf8();
        if (std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout) != std::size_t(utf8.size()))
            m_ok = false;
        // Keeps the capacity for the next chunk, which assigning a new string would give up.
        m_text.resize(0);
    }

    QString m_text;
    bool m_ok = true;
};

} // namespace

void appendCsvCell(QString& out, QStringView text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += text;
        return;
    }
    // For example, a"b,c goes out as "a""b,c".
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString csvCell(const QString& text)
{
    QString cell;
    appendCsvCell(cell, text);
    // For empty text the argument itself goes back, so a null string stays null and an empty one
    // stays empty.
    return cell.isEmpty() ? text : cell;
}

QString DumpFrame::field(const QString& name) const
{
    const Codec::FieldDescription* f = names.find(name);
    // The description converts to its key, which is the position in fields. An unknown name gets
    // -1 and fails the range check below, as does a key past the end.
    const long key = f ? static_cast<long>(*f) : -1;
    return key >= 0 && key < fields.size() ? fields[key] : QString();
}

QString numberText(long value)
{
    return value < 0 ? QString() : QString::number(value);
}

const Codec::CodecInfo* findCodec(const QString& codecsDir, const QString& codecName, QString* error)
{
    Codec::CollectionRegister::loadAll(QStringLiteral("codecs.conf"), QDir::cleanPath(codecsDir));
    // With no collection loaded, the lookup is skipped and the caller gets the same "no codec"
    // error, followed by the loader's reason if there is one.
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
    // The message is copied out before the return destroys a decoder that is not ready; a null
    // decoder leaves the reason empty.
    if (!decoder || !decoder->isReady()) {
        *error = QStringLiteral("decoder not ready: ") + (decoder ? decoder->errorMessage() : QString());
        return nullptr;
    }
    return decoder;
}

int runDump(const DumpTool& tool)
{
    QTextStream err(stderr);
    DumpArgs args;
    {
        // This stream is flushed and gone at the end of the block, before ChunkedOutput starts
        // writing to the same stdout through stdio.
        QTextStream out(stdout);
        if (const int status = parseArgs(tool, &args, out, err); status >= 0)
            return status;
    }

    PcapImage pcap;
    QString error;
    if (!readPcapImage(args.input, &pcap, &error)) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }
    if (pcap.linkType != tool.linkType) {
        err << tool.program << ": \"" << args.input << "\": link type " << pcap.linkType << ", not "
            << tool.linkName << " (" << tool.linkType << ")\n";
        return 1;
    }
    // "--codec" can be among the values only if the tool lists it in valueOptions; otherwise
    // parseArgs has already refused it and the tool's own codec applies.
    const QString codecName = args.values.value(QStringLiteral("--codec"), tool.codecName);
    const Codec::CodecInfo* found = findCodec(args.codecsDir, codecName, &error);
    if (!found) {
        err << tool.program << ": " << error << "\n";
        return 1;
    }
    // Declared ahead of the decoder and so destroyed after it; info and names may refer to this
    // object until the end of the function.
    std::unique_ptr<Codec::CodecInfo> tuned;
    // The condition also assigns: without a hook tuned stays null and the codec's own info is
    // used, while a null from the hook is a failure.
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

    ChunkedOutput output;
    // Rows are appended straight to the buffer that rowDone() writes out and empties.
    QString& out = output.text();
    const Codec::Fields& names = info.getFields();
    QList<QString> fields(names.count());
    QStringList cells;
    if (!args.text)
        appendHeader(out, names, tool);
    for (std::size_t n = 0; n < pcap.frames.size(); ++n) {
        const QByteArrayView frame = pcap.frames[n];
        // A false result does not drop the frame: its texts are printed all the same and only the
        // marker differs.
        const bool ok = decoder->decode(frame.data(), static_cast<unsigned>(frame.size()));
        if (args.text) {
            out += QLatin1String("Frame ");
            out += QString::number(n + 1);
            out += ok ? QLatin1String("\n") : QLatin1String(" (marked)\n");
            out += decoder->getAllAsText();
            out += QLatin1Char('\n');
            output.rowDone();
            continue;
        }
        out += QString::number(n + 1);
        for (qsizetype k = 0; k < fields.size(); ++k) {
            fields[k] = decoder->getField(static_cast<long>(k));
            out += QLatin1Char(',');
            appendCsvCell(out, fields[k]);
        }
        // The hook runs once the frame's fields are filled in. It has to append one cell for each
        // of extraColumns, since the row is neither padded nor cut to match the header.
        if (tool.extraCells) {
            cells.clear();
            tool.extraCells(DumpFrame{*decoder, frame, fields, names}, cells);
            for (const QString& cell : cells) {
                out += QLatin1Char(',');
                appendCsvCell(out, cell);
            }
        }
        out += ok ? QLatin1String(",ok\n") : QLatin1String(",marked\n");
        output.rowDone();
    }
    // The rows go out before the pcap's own messages, so those ahead of a damaged record are
    // printed although the status is then 1. A warning alone leaves the status at 0.
    if (!output.finish()) {
        err << tool.program << ": cannot write the output\n";
        return 1;
    }
    if (!pcap.warning.isEmpty())
        err << tool.program << ": " << pcap.warning << "\n";
    if (!pcap.damage.isEmpty()) {
        err << tool.program << ": " << pcap.damage << "\n";
        return 1;
    }
    return 0;
}

} // namespace zrtool
