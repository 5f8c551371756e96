#include "asn1/asnchoice.h"
#include "asn1/asnmessage.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "container.h"
#include "field.h"
#include "listing.h"
#include "messages/isupmessage.h"
#include "protocol.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

// An in-code ISUP layout: four fixed parameters, one variable, three optional ones.
struct IsupBench {
    TProtocol p{"ISUP", 2, "ISUP", nullptr, nullptr};
    std::unique_ptr<ISUPMessage> m;
    std::vector<uint8_t> frame;
    int next = 600;

    int field(const char* text, int width = 8, int id = -1)
    {
        FieldSpec s;
        s.width = width;
        s.text = text;
        s.name = text;
        s.id = id >= 0 ? id : next++;
        p.AddComponent(std::make_unique<Field>(&p, s));
        return s.id;
    }
    void parameter(int id, int fields, int width = 8)
    {
        auto c = std::make_unique<TContainer>(&p, "", id, false, false, 0, nullptr);
        for (int i = 0; i < fields; ++i)
            c->addSubcomponent(field("Parameter field", width), nullptr);
        p.AddComponent(std::move(c));
    }
    IsupBench()
    {
        for (const char* n : {"Param", "Length", "Point", "MType"})
            field(n, 8, p.addDeclaredName(n));
        field("CIC", 12, p.addDeclaredName("CIC"));
        field("SP4", 4, p.addDeclaredName("SP4"));
        parameter(6, 1);
        parameter(7, 1, 16);
        parameter(9, 1);
        parameter(2, 1);
        parameter(4, 10);
        parameter(10, 8);
        parameter(0x39, 3);
        parameter(0x31, 4);
        m = std::make_unique<ISUPMessage>(&p, 1);
        for (int id : {6, 7, 9, 2})
            m->AddComponent(0, id);
        m->AddComponent(1, 4);
        for (int id : {10, 0x39, 0x31})
            m->AddComponent(2, id);
        frame = {0x00, 0x20, 0x01, 0x0A, 0x00,             // fixed
                 0x02, 0x0C,                               // pointers
                 0x0A, 0x03, 0x10, 0x21, 0x43, 0x65, 0x87, 0x09, 0x21, 0x43, 0x05,
                 0x0A, 0x08, 0x03, 0x13, 0x21, 0x43, 0x65, 0x87, 0x09, 0x01,
                 0x39, 0x03, 0x01, 0x02, 0x03,
                 0x31, 0x04, 0x01, 0x02, 0x03, 0x04,
                 0x00};
    }
};

void BM_IsupIamDecode(benchmark::State& state, bool listing)
{
    IsupBench b;
    for (auto _ : state) {
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&b.p);
        int32_t pos = 0;
        b.m->decode(b.frame.data(), int32_t(b.frame.size()), &pos, listing ? &level : nullptr,
                    &tree);
        benchmark::DoNotOptimize(pos);
    }
    state.counters["octets"] = double(b.frame.size());
}

std::vector<uint8_t> tlv(uint8_t tag, const std::vector<uint8_t>& contents)
{
    std::vector<uint8_t> out{tag};
    if (contents.size() > 127)
        out.push_back(0x81);
    out.push_back(uint8_t(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Begin { otid, components { invoke { id, op, SEQUENCE { p0..p5 } } x 2 } }.
struct TcapBench {
    TProtocol p{"TCAP", 13, "TCAP/MAP", nullptr, nullptr};
    std::unique_ptr<TCAPMessage> m;
    std::vector<uint8_t> frame;
    int items = 0;

    void prim(int id, int cls, int tag, const char* text, int format)
    {
        p.AddComponent(std::make_unique<TPrimitive>(&p, std::make_unique<TBerItem>(cls, 0, tag), id,
                                                    text, text, format, nullptr, -1, 1));
    }
    Constructor* constr(int id, int cls, int tag, const char* text)
    {
        auto c = std::make_unique<Constructor>(&p, std::make_unique<TBerItem>(cls, 1, tag), id,
                                               text, text);
        Constructor* raw = c.get();
        p.AddComponent(std::move(c));
        return raw;
    }
    TcapBench()
    {
        prim(300, 1, 8, "Originating transaction id", 2);
        prim(301, 0, 2, "Invoke id", 1);
        prim(302, 0, 2, "Operation code", 1);
        for (int i = 0; i < 6; ++i)
            prim(310 + i, 2, i, "Parameter", i % 2 ? 1 : 2);
        Constructor* param = constr(320, 0, 16, "Parameters");
        for (int i = 0; i < 6; ++i)
            param->addElement(310 + i, true);
        Constructor* invoke = constr(321, 2, 1, "Invoke");
        invoke->addElement(301, false);
        invoke->addElement(302, false);
        invoke->addElement(320, true);
        Constructor* comps = constr(322, 1, 12, "Components");
        comps->addElement(321, false);
        comps->addElement(321, true);
        Constructor* begin = constr(323, 1, 2, "Begin");
        begin->addElement(300, false);
        begin->addElement(322, false);
        auto ch = std::make_unique<TChoice>(&p, 324);
        ch->addElement(323);
        p.AddComponent(std::move(ch));
        m = std::make_unique<TCAPMessage>(&p, 324);

        auto params = [](uint8_t base) {
            std::vector<uint8_t> out;
            for (uint8_t i = 0; i < 6; ++i)
                out = cat({out, tlv(uint8_t(0x80 + i), std::vector<uint8_t>(i % 2 ? 3 : 7, base))});
            return tlv(0x30, out);
        };
        auto inv = [&](uint8_t id) {
            return tlv(0xA1, cat({tlv(0x02, {id}), tlv(0x02, {0x2E}), params(id)}));
        };
        frame = tlv(0x62, cat({tlv(0x48, {1, 2, 3, 4}), tlv(0x6C, cat({inv(1), inv(2)}))}));
        items = 4 + 2 * 10;
    }
};

void BM_TcapBeginDecode(benchmark::State& state, bool listing)
{
    TcapBench b;
    for (auto _ : state) {
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&b.p);
        int32_t pos = 0;
        b.m->decode(b.frame.data(), int32_t(b.frame.size()), &pos, listing ? &level : nullptr,
                    &tree);
        benchmark::DoNotOptimize(pos);
    }
    state.counters["octets"] = double(b.frame.size());
    state.counters["items"] = double(b.items);
}

} // namespace

BENCHMARK_CAPTURE(BM_IsupIamDecode, Level, true);
BENCHMARK_CAPTURE(BM_IsupIamDecode, NoLevel, false);
BENCHMARK_CAPTURE(BM_TcapBeginDecode, Level, true);
BENCHMARK_CAPTURE(BM_TcapBeginDecode, NoLevel, false);
