#pragma once
// What the dump tools (isupdump and the later codec dumps) share: the codec loaded from a
// codecs directory through the codec collection, CSV quoting, and the program itself:
// its arguments, the pcap, and one CSV row (or the listing) per frame through the
// plug-in interface.

#include "CodecInfo.h"
#include "Decoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace zrtool {

// The text as one CSV cell: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break.
QString csvCell(const QString& text);
// The same, appended to out.
void appendCsvCell(QString& out, QStringView text);

// The number in decimal; empty for a negative one (not found).
QString numberText(long value);

// The codec of that name from DIR/codecs.conf, through the codec collection; null with
// *error set ("no codec <name> in <DIR>/codecs.conf", and the loader's reason).
const Codec::CodecInfo* findCodec(const QString& codecsDir, const QString& codecName, QString* error);
// A new decoder of the codec; null with *error set ("decoder not ready: <why>") when it
// is not ready.
std::unique_ptr<Codec::Decoder> newReadyDecoder(const Codec::CodecInfo& info, QString* error);

// The options a dump tool was given.
struct DumpArgs {
    QString codecsDir;
    QString input;
    bool text = false;
    // The tool's own options that take a value ("--specs" -> "v1|v2"); absent when not given.
    QMap<QString, QString> values;
};

// The frame just decoded, for a tool's extra cells.
struct DumpFrame {
    const Codec::Decoder& decoder;
    QByteArrayView bytes;
    // The texts of the codec's fields, by key, as the row shows them.
    const QList<QString>& fields;
    const Codec::Fields& names;

    // The text of the field of that name; null when the codec has none.
    QString field(const QString& name) const;
};

struct DumpTool {
    // "isupdump": the prefix of every error line.
    QString program;
    // Printed for --help (to stdout) and for bad arguments (to stderr).
    QString usage;
    // The codec; a tool with a "--codec" value option takes the codec named there.
    QString codecName;
    // The pcap link type the frames must have, and its name for the error text.
    uint32_t linkType = 0;
    QString linkName;
    // Options of the tool's own that take a value, such as "--specs".
    QStringList valueOptions;
    // When set, the decoder is made from the codec info this returns (for example one
    // with other variants chosen); null with *error set to fail.
    std::function<std::unique_ptr<Codec::CodecInfo>(const Codec::CodecInfo& info, const DumpArgs& args,
                                                    QString* error)>
        tuneInfo;
    // CSV columns after the codec's fields, before "result", and their cells for the
    // frame just decoded, appended to cells (quoted by the tool).
    QStringList extraColumns;
    std::function<void(const DumpFrame& frame, QStringList& cells)> extraCells;
};

// The whole program over QCoreApplication::arguments():
//   PROGRAM [--codecs DIR] [--text] [tool options] FILE.pcap
// --codecs defaults to ../bin/codecs beside the program. CSV: a header "frame", the
// codec's field names, the extra columns and "result", then one row per frame ("ok" or
// "marked"). --text: "Frame <n>[ (marked)]", the listing and a blank line per frame.
// A last record the pcap ends inside is left out with a warning on stderr; a damaged
// record ends the rows with an error on stderr.
// Exit status 0, 1 for a file, codec or decoder that fails, a damaged record or output
// that cannot be written, 2 for bad arguments.
int runDump(const DumpTool& tool);

} // namespace zrtool
