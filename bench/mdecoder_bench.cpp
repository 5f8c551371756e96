// MDecoder against direct decoder calls over 500 packets of the sample trace,
// repeated loadAll, and building the codec groups of a 4-group store.
// Targets: BM_ShortDecodePage within 2x BM_DirectCalls and under 2 ms per page;
// BM_LoadAllRepeat under 10 us; BM_CodecGroupBuild within 5 ms of BM_DecoderConstruction.
// Stores live in a private temporary XDG_CONFIG_HOME. ZR_BENCH_SMALL=1 changes
// nothing here: the corpus is one page already.

#include "CBData.h"
#include "CodecCollection.h"
#include "CodecGroup.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"
#include "VariantTuning.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int PageSize = 500;
const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

struct Corpus {
    std::unique_ptr<MMFile> file;
    std::unique_ptr<CBData> data;
    std::vector<const BinPacket*> page;
    QString error;
};

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus made;
        try {
            made.file = std::make_unique<MMFile>(QFile::encodeName(QStringLiteral(ZR_SAMPLE_TRACE)).constData(), 0,
                                                 MMFile::Private);
            made.data = std::make_unique<CBData>(made.file->address(), made.file->length());
            made.data->count();
            CBData::Cursor cursor = made.data->cursorAt(0);
            for (const BinPacket* p = cursor.current(); p && static_cast<int>(made.page.size()) < PageSize;
                 p = cursor.next() ? cursor.current() : nullptr)
                made.page.push_back(p);
        } catch (const std::exception& e) {
            made.error = QString::fromLocal8Bit(e.what());
        }
        return made;
    }();
    return c;
}

void writeStore(int groups)
{
    Config store("zr", Config::User);
    for (int i = 0; i < 4; ++i) {
        store.setGroup(QStringLiteral("group%1").arg(i));
        if (groups == 1) {
            store.writeEntry("name", i == 0 ? "all" : "");
            store.writeEntry("links", i == 0 ? QStringList{"0", "1", "2", "3"} : QStringList(), ',');
        } else {
            store.writeEntry("name", QStringLiteral("G%1").arg(i));
            store.writeEntry("links", QStringList{QString::number(i)}, ',');
        }
        store.writeEntry("codec", i % 2 && groups > 1 ? "TEST/B" : "TEST/A");
        store.writeEntry("use_filter", "1");
        store.writeEntry("cic", "1,2,3");
    }
    store.sync();
}

bool ready(benchmark::State& state)
{
    if (!corpus().error.isEmpty() || corpus().page.empty()) {
        state.SkipWithError(("no sample trace: " + corpus().error).toStdString().c_str());
        return false;
    }
    return true;
}

void BM_DirectCalls(benchmark::State& state)
{
    if (!ready(state))
        return;
    const Codec::CodecInfo* info = (*Codec::CollectionRegister::collection)["TEST/A"];
    const std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(info, "");
    const std::unique_ptr<Codec::Decoder> decoder(tuned->newDecoder());
    std::vector<long> keys;
    for (const Codec::FieldDescription* field : info->getFields())
        keys.push_back(*field);
    QStringList row;
    QDateTime dateTime;
    for (auto _ : state) {
        for (const BinPacket* packet : corpus().page) {
            row.clear();
            dateTime.setSecsSinceEpoch(packet->seconds());
            row << dateTime.date().toString(Qt::TextDate)
                << dateTime.time().toString(Qt::TextDate) + '.'
                       + QStringLiteral("%1").arg(packet->microseconds(), 6, 10, QLatin1Char('0'))
                << QString::number(packet->hdlc());
            decoder->decode(packet->data(), packet->data_length() - 2);
            benchmark::DoNotOptimize(decoder->highlight());
            for (long key : keys) {
                const QString text = decoder->getField(key);
                row << (text.isEmpty() ? QStringLiteral("-") : text);
            }
            benchmark::DoNotOptimize(row);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(corpus().page.size()));
}

void BM_ShortDecodePage(benchmark::State& state)
{
    if (!ready(state))
        return;
    writeStore(1);
    MDecoder decoder("zr", FixtureDir + "/codecs.conf", FixtureDir);
    decoder.buildColumns();
    for (auto _ : state) {
        for (const BinPacket* packet : corpus().page)
            benchmark::DoNotOptimize(decoder.shortDecode(packet));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(corpus().page.size()));
}

void BM_LoadAllRepeat(benchmark::State& state)
{
    const QString conf = FixtureDir + "/codecs.conf";
    for (auto _ : state)
        benchmark::DoNotOptimize(Codec::CollectionRegister::loadAll(conf, FixtureDir));
}

void BM_DecoderConstruction(benchmark::State& state)
{
    const char* codecs[4] = {"TEST/A", "TEST/B", "TEST/A", "TEST/B"};
    for (auto _ : state) {
        for (const char* name : codecs) {
            const Codec::CodecInfo* info = (*Codec::CollectionRegister::collection)[QString::fromLatin1(name)];
            std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(info, "");
            std::unique_ptr<Codec::Decoder> decoder(tuned->newDecoder());
            benchmark::DoNotOptimize(decoder.get());
        }
    }
}

void BM_CodecGroupBuild(benchmark::State& state)
{
    writeStore(4);
    for (auto _ : state) {
        Config store("zr", Config::User);
        CodecGroup groups(store, true);
        benchmark::DoNotOptimize(groups.decoder(3));
    }
}

BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortDecodePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAllRepeat);
BENCHMARK(BM_DecoderConstruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodecGroupBuild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "mdecoder_bench: cannot create a temporary store directory\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    Codec::CollectionRegister::loadAll(FixtureDir + "/codecs.conf", FixtureDir);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
