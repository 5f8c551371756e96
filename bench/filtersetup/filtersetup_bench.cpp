// Benchmarks of the filter setup over the fake codecs and the real widgets: the
// configuration's writer and reader, group changes, the information lists and the
// window's start. ZR_BENCH_SMALL=1 runs fewer group changes for the memory figure.

#include "Config.h"
#include "FilterConfImpl.h"
#include "QuietDialogs.h"
#include "ResidentSet.h"
#include "filterconfigio.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zrfilterconf;

namespace {

bool smallRun()
{
    return qgetenv("ZR_BENCH_SMALL") == "1";
}

// A private store with the fake codecs' paths and four groups.
struct Environment {
    Environment()
    {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        Config zr("zr", Config::User);
        zr.writeEntry("codecs_path", ZR_FS_CODECS);
        zr.writeEntry("widgets_path", ZR_WIDGET_DIR);
        zr.writeEntry("codecs_conf", "codecs.conf");
        const char* codecs[] = {"SS7/ISUP", "DSS1/PRI", "V5", "BENCH/LISTS"};
        for (int i = 0; i < 4; ++i) {
            zr.setGroup(sectionName(i));
            zr.writeEntry("name", QStringLiteral("G%1").arg(i));
            zr.writeEntry("links", QString::number(i));
            zr.writeEntry("codec", codecs[i]);
        }
        zr.sync();
    }
    QTemporaryDir home;
    zrbench::QuietDialogs dialogs;
};

Environment& environment()
{
    static Environment env;
    return env;
}

// Four groups with the union of the parts: the six V5 lists of 256 codes, in use.
void unionMaps(GroupList& groups, SectionMaps& maps)
{
    QStringList codes;
    for (int c = 0; c < 256; ++c)
        codes << QString::number(c);
    SectionMap map;
    map[BasePart] = {{"codec", "V5"}, {"use_filter", "1"}, {"specs", ""}, {"opc", "1001"}, {"dpc", "-1"},
                     {"cgpn", "0612*"}, {"cdpn", "*"}, {"tei", "5"}, {"v5_showl2", "1"}};
    for (const char* part : {"v5lap_subsystems", "v5ptstn_messages", "v5control_messages", "v5protection_messages",
                             "v5bcc_messages", "v5link_control_messages", "messages", "cv"})
        map[QString::fromLatin1(part)] = {{"in_use", "1"}, {"numbers_selected", codes.join(',')},
                                          {"show_unknown", "0"}};
    maps.fill(map);
    for (int i = 0; i < 4; ++i) {
        groups.newGroup(QStringLiteral("G%1").arg(i), i);
        groups.addLink(QStringLiteral("G%1").arg(i), i);
    }
}

void BM_WriteFilterConfig(benchmark::State& state)
{
    QTemporaryDir dir;
    GroupList groups;
    SectionMaps maps;
    unionMaps(groups, maps);
    // The sync is Config's and runs once, at the end.
    Config c(dir.filePath("w.conf"), Config::File);
    for (auto _ : state) {
        writeFilterConfig(c, groups, maps, Paths{});
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_WriteFilterConfig)->Unit(benchmark::kMicrosecond);

void BM_ReadFilterConfig(benchmark::State& state)
{
    QTemporaryDir dir;
    GroupList groups;
    SectionMaps maps;
    unionMaps(groups, maps);
    {
        Config c(dir.filePath("r.conf"), Config::File);
        writeFilterConfig(c, groups, maps, Paths{});
        c.sync();
    }
    Config c(dir.filePath("r.conf"), Config::File);
    for (auto _ : state) {
        SectionMaps back = maps;
        readFilterConfig(c, groups, back);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ReadFilterConfig)->Unit(benchmark::kMicrosecond);

void BM_StartWindow(benchmark::State& state)
{
    environment();
    { FilterConfImpl first{Arguments()}; }
    for (auto _ : state) {
        FilterConfImpl w{Arguments()};
        benchmark::DoNotOptimize(w.currentSection());
    }
}
BENCHMARK(BM_StartWindow)->Unit(benchmark::kMillisecond);

void BM_ChangeGroup(benchmark::State& state)
{
    environment();
    FilterConfImpl w{Arguments()};
    w.changeGroup(1);
    w.changeGroup(0);
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        w.changeGroup(row);
    }
    const int changes = smallRun() ? 100 : 1000;
    const long before = zrbench::rssAnonKb();
    for (int i = 0; i < changes; ++i)
        w.changeGroup(i % 2);
    state.counters["rss_anon_delta"] = double(zrbench::rssAnonKb() - before) * 1024;
}
BENCHMARK(BM_ChangeGroup)->Unit(benchmark::kMillisecond);

void BM_FillInfoLists_cached(benchmark::State& state)
{
    environment();
    FilterConfImpl w{Arguments()};
    w.fillInfoLists(3);
    for (auto _ : state)
        w.fillInfoLists(3);
    state.counters["messages"] = double(w.sectionMap(3).value("messages").value("list_numbers").count(',') + 1);
}
BENCHMARK(BM_FillInfoLists_cached)->Name("BM_FillInfoLists/cached")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
