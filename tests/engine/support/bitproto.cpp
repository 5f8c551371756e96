#include "bitproto.h"

#include "attribute.h"
#include "bitchoice.h"
#include "bitset.h"
#include "container.h"
#include "field.h"
#include "strcond.h"

using namespace engine;

namespace enginetest {

namespace {

int field(TProtocol& p, const char* name, int format, int32_t width, int id = -1)
{
    if (id < 0)
        id = p.addDeclaredName(name);
    else
        p.setPredefinedName(id, name);
    FieldSpec spec;
    spec.format = format;
    spec.width = width;
    spec.text = name;
    spec.name = name;
    spec.id = id;
    p.AddComponent(std::make_unique<Field>(&p, spec));
    return id;
}

std::unique_ptr<TExpression> constant(int32_t v) { return std::make_unique<TConstExpr>(v); }

std::unique_ptr<TAttribute> selector(int32_t v) { return TAttribute::tag(-1, constant(v)); }

} // namespace

BitProtocol makeBitProtocol(int bitOrder)
{
    BitProtocol b;
    b.protocol = std::make_unique<TProtocol>(bitOrder == 1 ? "BITLSB" : "BITMSB", 7, "BIT",
                                             nullptr, nullptr);
    TProtocol& p = *b.protocol;
    p.setBitOrder(bitOrder);
    b.main = p.addDeclaredName("MAIN");

    b.mtype = field(p, "MType", Field::String, 8);
    auto table = std::make_unique<StrCond>(StrCond::Equal, 1, "Setup", nullptr, 0);
    table->append(std::make_unique<StrCond>(StrCond::Equal, 2, "Release", nullptr, 0));
    static_cast<Field*>(p.getComponent(b.mtype))->setValueTable(std::move(table));
    b.cic = field(p, "CIC", Field::Dec, 12);
    b.count = field(p, "Count", Field::Dec, 4);
    b.digits = field(p, "Digits", Field::Dec, 4);
    b.parTag = field(p, "ParTag", Field::Dec, 8);
    b.parLen = field(p, "ParLen", Field::Dec, 8);
    b.pval = field(p, "PVal", Field::Hex, 16);
    b.param = 10;
    p.setPredefinedName(b.param, "Param");
    {
        auto c = std::make_unique<TContainer>(&p, "Parameter", b.param, true, false, 0, nullptr);
        c->addSubcomponent(b.pval, nullptr);
        p.AddComponent(std::move(c));
    }
    b.sel = field(p, "Sel", Field::Dec, 8);
    b.alt0 = field(p, "Alt0", Field::Dec, 8);
    b.alt1 = field(p, "Alt1", Field::Hex, 16);
    b.altD = field(p, "AltD", Field::Dec, 8);
    b.choice = p.addDeclaredName("Choice");
    {
        auto c = std::make_unique<tChoice>(&p, b.choice, b.sel, "");
        c->addSubcomponent(b.alt0, selector(0));
        c->addSubcomponent(b.alt1, selector(1));
        c->addSubcomponent(b.altD, TAttribute::tag(-1, nullptr));
        p.AddComponent(std::move(c));
    }
    b.setTag = field(p, "SetTag", Field::Dec, 8);
    b.setLen = field(p, "SetLen", Field::Dec, 8);
    b.setA = field(p, "SetA", Field::Dec, 8);
    b.setB = field(p, "SetB", Field::Hex, 16);
    b.set = p.addDeclaredName("Set");
    {
        auto s = std::make_unique<TSet>(&p, b.set, b.setTag, "");
        for (auto [id, v] : {std::pair{b.setA, 1}, std::pair{b.setB, 2}}) {
            auto a = selector(v);
            a->append(TAttribute::withExpression(TAttribute::Optional, nullptr));
            a->append(TAttribute::lengthIdent(b.setLen));
            s->addSubcomponent(id, std::move(a));
        }
        p.AddComponent(std::move(s));
    }
    {
        auto m = std::make_unique<TContainer>(&p, "", b.main, false, true, 0, nullptr);
        m->addSubcomponent(b.mtype, TAttribute::tableString(ColumnItem{6, 1, 1, ""}));
        m->addSubcomponent(b.cic, TAttribute::tableString(ColumnItem{5, 1, 1, ""}));
        m->addSubcomponent(b.count, nullptr);
        m->addSubcomponent(b.digits,
                           TAttribute::multiple("", true, 0,
                                                std::make_unique<TComponentRef>(b.count, 0, false)));
        auto pa = TAttribute::withExpression(TAttribute::Optional, nullptr);
        pa->append(TAttribute::tag(b.parTag, nullptr));
        pa->append(TAttribute::lengthIdent(b.parLen));
        m->addSubcomponent(b.param, std::move(pa));
        m->addSubcomponent(b.choice, nullptr);
        m->addSubcomponent(b.set, nullptr);
        p.AddComponent(std::move(m));
    }
    return b;
}

std::vector<std::vector<uint8_t>> canonicalFrames()
{
    return {
        {0x01, 0x23, 0x22, 0x43, 0x0A, 0x02, 0x34, 0x12, 0x00, 0x05, 0x01, 0x01, 0x07, 0x02,
         0x02, 0xCD, 0xAB},
        {0x02, 0x45, 0x44, 0x21, 0x43, 0x01, 0xCD, 0xAB, 0x02, 0x02, 0xEF, 0xBE},
        {0x01, 0x00, 0x00, 0xFF, 0x09},
        {0x02, 0x10, 0x00, 0x0A, 0x02, 0x00, 0x01, 0x00, 0x07, 0x01, 0x01, 0x05, 0x01, 0x01,
         0x06, 0x02, 0x02, 0x11, 0x22},
    };
}

} // namespace enginetest
