#include "Commands.h"

#include "Fixtures.h"
#include "Sample.h"
#include "TraceReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

namespace tg {

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "tracegen: %s\n", message.c_str());
    return 1;
}

// Opens, validates and walks in; false after printing the reason.
bool load(const std::string& in, TraceFile& file, std::vector<std::uint32_t>* offsets)
{
    std::string error;
    if (!file.open(in, &error) || !file.validateHeader(&error) || !file.walk(offsets, &error)) {
        fail(error);
        return false;
    }
    return true;
}

} // namespace

int cmdSample(const std::string& out, const std::string& manifest, const std::string& hexdumpDir)
{
    std::string error;
    if (!writeSample(out, manifest, hexdumpDir, &error))
        return fail(error);
    return 0;
}

int cmdState(const std::string& name, const std::string& out)
{
    Bytes bytes;
    std::string error;
    if (!buildFixture(name, &bytes, &error)) {
        fail(error);
        return 2;
    }
    if (!writeFile(out, bytes, &error))
        return fail(error);
    return 0;
}

int cmdBulk(const std::string& out, const BulkOptions& opt)
{
    std::string error;
    if (!writeBulk(out, opt, &error))
        return fail(error);
    return 0;
}

int cmdLinear(const std::string& in, const std::string& out,
              const std::vector<std::uint32_t>& selection)
{
    TraceFile file;
    std::vector<std::uint32_t> offsets;
    if (!load(in, file, &offsets))
        return 1;
    std::vector<std::uint32_t> chosen;
    if (selection.empty()) {
        chosen = offsets;
    } else {
        std::vector<std::uint32_t> numbers = selection;
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (std::uint32_t n : numbers)
            if (n < offsets.size())
                chosen.push_back(offsets[n]);
    }
    std::uint64_t total = kLinearSlack;
    for (std::uint32_t off : chosen)
        total += kRecordHeaderSize + file.bodySize(off);
    if (total > 0xffffffffull)
        return fail("trace too large to save");
    Bytes image = linearHeader(std::uint32_t(total), !chosen.empty());
    image.reserve(kHeaderSize + total);
    for (std::uint32_t off : chosen) {
        const std::uint8_t* rec = file.dataArea() + off;
        image.insert(image.end(), rec, rec + kRecordHeaderSize + file.bodySize(off));
    }
    image.resize(kHeaderSize + total, 0);
    std::string error;
    if (!writeFile(out, image, &error))
        return fail(error);
    return 0;
}

int cmdDump(const std::string& in)
{
    TraceFile file;
    std::vector<std::uint32_t> offsets;
    if (!load(in, file, &offsets))
        return 1;
    static const char hex[] = "0123456789abcdef";
    std::string line;
    for (std::size_t n = 0; n < offsets.size(); ++n) {
        const std::uint32_t off = offsets[n];
        char head[96];
        std::snprintf(head, sizeof head, "%zu %u %u %u %u %u ", n, off, file.seconds(off),
                      file.micros(off), unsigned(file.link(off)), unsigned(file.bodySize(off)));
        line = head;
        const std::uint8_t* body = file.body(off);
        for (std::uint16_t k = 0; k < file.bodySize(off); ++k) {
            line += hex[body[k] >> 4];
            line += hex[body[k] & 15];
        }
        line += '\n';
        std::fputs(line.c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the dump");
}

int cmdInfo(const std::string& in)
{
    TraceFile file;
    std::vector<std::uint32_t> offsets;
    if (!load(in, file, &offsets))
        return 1;
    std::map<unsigned, std::uint64_t> perLink;
    for (unsigned link = 0; link < 4; ++link)
        perLink[link] = 0;
    for (std::uint32_t off : offsets)
        ++perLink[file.link(off)];
    std::printf("file %s\n", in.c_str());
    std::printf("length %zu\n", file.length());
    std::printf("head %u\n", file.head());
    std::printf("tail %u\n", file.tail());
    std::printf("size %u\n", file.size());
    std::printf("max_packet_size %u\n", file.maxPacketSize());
    std::printf("overwrite %u\n", unsigned(file.overwrite()));
    std::printf("full %u\n", unsigned(file.full()));
    std::printf("locked %u\n", unsigned(file.locked()));
    std::printf("wrapped %s\n", file.tail() > file.head() || (file.full() == 1 && file.tail() != 0) ? "yes" : "no");
    std::printf("records %zu\n", offsets.size());
    for (const auto& [link, count] : perLink)
        std::printf("link %u records %" PRIu64 "\n", link, count);
    if (!offsets.empty()) {
        std::printf("first %u.%06u\n", file.seconds(offsets.front()), file.micros(offsets.front()));
        std::printf("last %u.%06u\n", file.seconds(offsets.back()), file.micros(offsets.back()));
    }
    return 0;
}

} // namespace tg
