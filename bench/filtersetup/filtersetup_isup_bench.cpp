// The uncached information lists over the real ISUP codec, against a bare
// newDecoder() + getInfoFieldList(): the window's share is the ratio of the two.

#include "CodecCollection.h"
#include "Config.h"
#include "FilterConfImpl.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zrfilterconf;

namespace {

struct Environment {
    Environment()
    {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        Config zr("zr", Config::User);
        zr.writeEntry("codecs_path", ZR_CODEC_DIR);
        zr.writeEntry("widgets_path", ZR_WIDGET_DIR);
        zr.setGroup("group0");
        zr.writeEntry("name", "ISUP");
        zr.writeEntry("links", "0");
        zr.writeEntry("codec", "SS7/ISUP");
        zr.sync();
        window = std::make_unique<FilterConfImpl>(Arguments());
    }
    QTemporaryDir home;
    std::unique_ptr<FilterConfImpl> window;
};

Environment& environment()
{
    static Environment env;
    return env;
}

void BM_FillInfoLists_uncached(benchmark::State& state)
{
    FilterConfImpl& w = *environment().window;
    for (auto _ : state) {
        w.forgetInfoLists();
        w.fillInfoLists(0);
    }
}
BENCHMARK(BM_FillInfoLists_uncached)->Name("BM_FillInfoLists/uncached")->Unit(benchmark::kMillisecond);

void BM_BareDecoder(benchmark::State& state)
{
    environment();
    const Codec::CodecInfo* info = (*Codec::CollectionRegister::collection)["SS7/ISUP"];
    if (!info) {
        state.SkipWithError("no SS7/ISUP codec");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Codec::Decoder> d(info->newDecoder());
        benchmark::DoNotOptimize(d->getInfoFieldList().size());
    }
}
BENCHMARK(BM_BareDecoder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
