// Benchmarks of the filter widgets: list pages and the Advanced dialog over long code
// lists, widget cycles through the loaded plug-ins, and the list texts against plain
// QString split and join. ZR_BENCH_SMALL=1 leaves out the 65536-code page.

#include "AdvancedImpl.h"
#include "InfofieldImpl.h"
#include "ResidentSet.h"
#include "filterlisttext.h"
#include "filterwidgetinterface.h"

#include <QApplication>
#include <QPluginLoader>
#include <QStringList>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

bool smallRun()
{
    return qgetenv("ZR_BENCH_SMALL") == "1";
}

QStringList someNames(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("Message type %1").arg(i));
    return names;
}

// A list part of count codes, every other one selected.
QMap<QString, QString> listPart(int count)
{
    QList<unsigned> codes, selected;
    for (int i = 0; i < count; ++i) {
        codes.append(unsigned(i));
        if (i % 2 == 0)
            selected.append(unsigned(i));
    }
    return {{QStringLiteral("name"), QStringLiteral("Messages")},
            {QStringLiteral("list"), joinNames(someNames(count))},
            {QStringLiteral("list_numbers"), joinCodes(codes)},
            {QStringLiteral("numbers_selected"), joinCodes(selected)},
            {QStringLiteral("in_use"), QStringLiteral("1")},
            {QStringLiteral("show_unknown"), QStringLiteral("0")}};
}

void BM_InfofieldRoundTrip(benchmark::State& state)
{
    const auto part = listPart(int(state.range(0)));
    for (auto _ : state) {
        InfofieldImpl page;
        page.setFields(part);
        benchmark::DoNotOptimize(page.fields());
    }
}

void BM_AdvancedBuild(benchmark::State& state)
{
    FilterFieldMap parts;
    int order = 10;
    for (const char* name : {"v5lap_subsystems", "v5ptstn_messages", "v5control_messages", "v5protection_messages",
                             "v5bcc_messages", "v5link_control_messages"}) {
        auto part = listPart(256);
        part.insert(QStringLiteral("order"), QString::number(order));
        order += 10;
        parts.insert(QString::fromLatin1(name), part);
    }
    for (auto _ : state) {
        AdvancedImpl dialog;
        dialog.setFields(parts);
        benchmark::DoNotOptimize(dialog.fields());
    }
}

FilterWidgetInterface* plugin(const char* file)
{
    QPluginLoader loader(QStringLiteral(ZR_WIDGET_DIR "/") + QString::fromLatin1(file));
    return qobject_cast<FilterWidgetInterface*>(loader.instance());
}

void widgetCycle(FilterWidgetInterface* p, QWidget* parent, const FilterFieldMap& map)
{
    QWidget* w = p->widget(parent);
    p->fields(map);
    benchmark::DoNotOptimize(p->fields());
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_WidgetCycle(benchmark::State& state, const char* file)
{
    FilterWidgetInterface* p = plugin(file);
    if (!p) {
        state.SkipWithError("plug-in does not load");
        return;
    }
    QWidget parent;
    FilterFieldMap map{{QStringLiteral("__basename"),
                        {{QStringLiteral("cgpn"), QStringLiteral("0612*")}, {QStringLiteral("opc"), QStringLiteral("12*")},
                         {QStringLiteral("tei"), QStringLiteral("5")}, {QStringLiteral("v5_showl2"), QStringLiteral("1")}}},
                       {QStringLiteral("messages"), listPart(64)},
                       {QStringLiteral("cv"), listPart(32)}};
    for (auto _ : state)
        widgetCycle(p, &parent, map);

    for (int i = 0; i < 100; ++i)
        widgetCycle(p, &parent, map);
    const long before = zrbench::rssAnonKb();
    for (int i = 0; i < 1000; ++i)
        widgetCycle(p, &parent, map);
    state.counters["rss_anon_delta"] = double(zrbench::rssAnonKb() - before) * 1024;
}

void BM_SplitNames(benchmark::State& state)
{
    const QString text = someNames(int(state.range(0))).join(QLatin1Char(','));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitNames(text));
}

void BM_SplitPlain(benchmark::State& state)
{
    const QString text = someNames(int(state.range(0))).join(QLatin1Char(','));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.split(QLatin1Char(',')));
}

void BM_JoinNames(benchmark::State& state)
{
    const QStringList names = someNames(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(joinNames(names));
}

void BM_JoinPlain(benchmark::State& state)
{
    const QStringList names = someNames(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(names.join(QLatin1Char(',')));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto* roundTrip = benchmark::RegisterBenchmark("BM_InfofieldRoundTrip", BM_InfofieldRoundTrip);
    roundTrip->Arg(256)->Unit(benchmark::kMillisecond);
    if (!smallRun())
        roundTrip->Arg(65536);
    benchmark::RegisterBenchmark("BM_AdvancedBuild/V5", BM_AdvancedBuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WidgetCycle/dss", BM_WidgetCycle, "zrwidget_dss.so")->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WidgetCycle/v5", BM_WidgetCycle, "zrwidget_v5.so")->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WidgetCycle/isup", BM_WidgetCycle, "zrwidget_isup.so")->Unit(benchmark::kMicrosecond);
    const std::pair<const char*, void (*)(benchmark::State&)> texts[] = {
        {"BM_SplitNames", BM_SplitNames}, {"BM_SplitPlain", BM_SplitPlain},
        {"BM_JoinNames", BM_JoinNames}, {"BM_JoinPlain", BM_JoinPlain}};
    for (const auto& [name, fn] : texts)
        benchmark::RegisterBenchmark(name, fn)->Arg(10000)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
