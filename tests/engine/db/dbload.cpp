// Loads a description into the recording test stack and prints the stack calls and the
// model, or the error (code, number, text, extra); exits non-zero on an error.

#include "dbload.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbload <file.db> [include path]\n");
        return 2;
    }
    dbtest::RecordingStack stack;
    const dbtest::Outcome o =
        dbtest::loadPath(QString::fromLocal8Bit(argv[1]), &stack, 0, argc > 2 ? argv[2] : nullptr);
    for (const std::string& line : stack.log)
        std::printf("%s\n", line.c_str());
    if (o.thrown) {
        std::printf("error code=%d data=%lld extra=\"%s\"\n%s\n", o.code, static_cast<long long>(o.data),
                    qPrintable(o.extra), qPrintable(o.text));
        return 1;
    }
    std::printf("runame=\"%s\" engname=\"%s\" protocol=%d\n", o.info.runame.c_str(),
                o.info.engname.c_str(), o.info.protocolId);
    for (int id = 0; id < 256; ++id)
        if (const engine::TProtocol* p = stack.protocol(id))
            std::printf("%s", dbtest::dumpProtocol(*p).c_str());
    return 0;
}
