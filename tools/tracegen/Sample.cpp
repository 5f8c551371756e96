#include "Sample.h"

#include "SampleTypes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tg {

namespace {

constexpr std::uint32_t kStartSeconds = 1718013600; // 2024-06-10 10:00:00 UTC
constexpr std::uint64_t kSeed = 20240610;
constexpr std::uint64_t kDurationUs = 720ull * 1000000; // the ring keeps the last ~10 min
constexpr std::size_t kKeptRecords = 3000;

std::uint32_t recordLength(const SampleFrame& f)
{
    return kRecordHeaderSize + std::uint32_t(f.frame.size()) + 2;
}

Record toRecord(const SampleFrame& f)
{
    Record r;
    r.seconds = kStartSeconds + std::uint32_t(f.timeUs / 1000000);
    r.micros = std::uint32_t(f.timeUs % 1000000);
    r.link = f.link;
    r.body = f.frame;
    appendFcs(r.body);
    return r;
}

// Pushes every frame through a ring that keeps about kKeptRecords, as a capture does.
Ring capture(const SampleFrames& frames)
{
    std::uint32_t size = kMaxPacketSize;
    for (std::size_t i = frames.size() - std::min(frames.size(), kKeptRecords); i < frames.size(); ++i)
        size += recordLength(frames[i]);
    for (;; ++size) {
        Ring ring(kHeaderSize + size);
        ring.setOverwrite(true);
        for (const SampleFrame& f : frames)
            ring.push(toRecord(f));
        if (!ring.full() && ring.tail() > ring.head())
            return ring;
    }
}

std::string hexLines(const Bytes& b)
{
    std::string s;
    char buf[24];
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i % 16 == 0) {
            std::snprintf(buf, sizeof buf, "%s%06zx", i ? "\n" : "", i);
            s += buf;
        }
        std::snprintf(buf, sizeof buf, " %02x", b[i]);
        s += buf;
    }
    return s + "\n";
}

// What tshark reads per link: MTP2 with its FCS, LAPD without it, LAPV5-DL without
// the envelope address and FCS.
Bytes hexdumpFrame(const SampleFrame& f)
{
    Bytes b = f.frame;
    if (f.link <= 1)
        appendFcs(b);
    else if (f.link == 3)
        b.erase(b.begin(), b.begin() + 2);
    return b;
}

bool writeText(const std::string& path, const std::string& text, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool writeSample(const std::string& out, const std::string& manifest,
                 const std::string& hexdumpDir, std::string* error)
{
    SampleFrames frames;
    Random rnd(kSeed);
    addIsupTraffic(frames, rnd, kDurationUs);
    addTcapTraffic(frames, rnd, kDurationUs);
    addPriTraffic(frames, rnd, kDurationUs);
    addV5Traffic(frames, rnd, kDurationUs);
    // Calls still in progress when the capture stops lose their later messages.
    std::erase_if(frames, [](const SampleFrame& f) { return f.timeUs >= kDurationUs; });
    std::stable_sort(frames.begin(), frames.end(), [](const SampleFrame& a, const SampleFrame& b) {
        return a.timeUs < b.timeUs;
    });
    for (const SampleFrame& f : frames) {
        if (f.frame.size() + 2 > kMaxBody) {
            *error = "sample frame too long: " + f.protocol + " " + f.message;
            return false;
        }
    }
    const Ring ring = capture(frames);
    if (!writeFile(out, ring.bytes(), error))
        return false;
    const std::size_t first = frames.size() - ring.recordCount();

    if (!manifest.empty()) {
        std::string text = "number\tseconds\tmicroseconds\tlink\tprotocol\tmessage\tinfo\topc\tdpc\t"
                           "cic_or_callref\tcgpn\tcdpn\tcause\n";
        for (std::size_t i = first; i < frames.size(); ++i) {
            const SampleFrame& f = frames[i];
            const Record r = toRecord(f);
            text += std::to_string(i - first) + '\t' + std::to_string(r.seconds) + '\t'
                + std::to_string(r.micros) + '\t' + std::to_string(f.link) + '\t' + f.protocol
                + '\t' + f.message + '\t' + f.info + '\t' + f.opc + '\t' + f.dpc + '\t' + f.ref
                + '\t' + f.cgpn + '\t' + f.cdpn + '\t' + f.cause + '\n';
        }
        if (!writeText(manifest, text, error))
            return false;
    }
    if (!hexdumpDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(hexdumpDir, ec);
        if (ec) {
            *error = "cannot create " + hexdumpDir + ": " + ec.message();
            return false;
        }
        std::string text[4];
        for (std::size_t i = first; i < frames.size(); ++i) {
            const SampleFrame& f = frames[i];
            text[f.link] += "# record " + std::to_string(i - first) + "\n" + hexLines(hexdumpFrame(f));
        }
        for (int link = 0; link < 4; ++link) {
            const std::string path = hexdumpDir + "/link" + std::to_string(link) + ".txt";
            if (!writeText(path, text[link], error))
                return false;
        }
    }
    return true;
}

} // namespace tg
