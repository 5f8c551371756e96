// Replays the fuzz target over its seeds (the SCCP/TCAP oracle frames) and over every
// file in its regressions folder: a crash found by the fuzzer is added there as a file.

#include "sccpframes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (const ss7frames::NamedFrame& f : ss7frames::sccp::sccpCorpus()) {
        LLVMFuzzerTestOneInput(f.bytes.data(), f.bytes.size());
        ++count;
    }
    const QDir regressions(QStringLiteral(ZR_FUZZ_REGRESSIONS));
    for (const QFileInfo& file : regressions.entryInfoList(QDir::Files, QDir::Name)) {
        QFile in(file.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.absoluteFilePath()));
            return 1;
        }
        const QByteArray data = in.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                               static_cast<size_t>(data.size()));
        ++count;
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
