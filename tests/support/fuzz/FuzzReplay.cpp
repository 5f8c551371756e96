/*
 * Runs a fuzz target without libFuzzer by calling its two entry points directly: the initializer
 * once, then the test function for the frames in memory, then for the regression files in name
 * order. All inputs go through one process, so state the target keeps carries over from one to the
 * next.
 */
#include "FuzzInputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// C linkage gives these the names libFuzzer uses; the target linked into the program has to define
// both.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zrfuzz {

int replay(int argc, char** argv, const std::vector<zrtool::NamedFrame>& frames, const char* regressions)
{
    LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (const zrtool::NamedFrame& f : frames) {
        LLVMFuzzerTestOneInput(f.bytes.data(), f.bytes.size());
        ++count;
    }
    const QDir folder(QString::fromUtf8(regressions));
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (file.fileName() == QLatin1String("README"))
            continue;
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

} // namespace zrfuzz
