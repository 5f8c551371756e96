// BER decode of an in-code TCAP-like protocol: every input ends in listing lines or in a
// TError, never in a crash, a hang or a read outside the frame.
#include "asn1/asnchoice.h"
#include "asn1/asnmessage.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "asn1/sequence.h"
#include "container.h"
#include "error.h"
#include "field.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace engine;

namespace {

struct Tcap {
    TProtocol p{"TCAP", 13, "TCAP/MAP", nullptr, nullptr};
    std::unique_ptr<TCAPMessage> tcap;
    std::unique_ptr<TMAPMessage> map;

    void prim(int id, int cls, int tag, int format)
    {
        auto table = std::make_unique<StrCond>(StrCond::Equal, 1, "One", nullptr, 0);
        p.AddComponent(std::make_unique<TPrimitive>(&p, std::make_unique<TBerItem>(cls, 0, tag), id,
                                                    "p", "Primitive", format, std::move(table), 6,
                                                    id % 2));
    }
    Constructor* constr(int id, int cls, int tag)
    {
        auto c = std::make_unique<Constructor>(&p, std::make_unique<TBerItem>(cls, 1, tag), id,
                                               "c", "Constructed");
        Constructor* raw = c.get();
        p.AddComponent(std::move(c));
        return raw;
    }
    Tcap()
    {
        prim(300, 1, 8, 2);
        prim(301, 0, 2, 1);
        prim(302, 0, 2, 3);
        for (int i = 0; i < 4; ++i)
            prim(310 + i, 2, i, 1 + i % 3);
        p.AddComponent(std::make_unique<TPrimitive>(&p, std::make_unique<TBerItem>(), 314, "u", "U",
                                                    1, nullptr, -1, 1));
        FieldSpec s;
        s.width = 4;
        s.text = "Nibble";
        s.name = "Nibble";
        s.id = 320;
        p.AddComponent(std::make_unique<Field>(&p, s));
        auto k = std::make_unique<TContainer>(&p, "K", 321, true, false, 0, nullptr);
        k->addSubcomponent(320, nullptr);
        k->addSubcomponent(320, nullptr);
        p.AddComponent(std::move(k));
        p.AddComponent(std::make_unique<TPrimitive>(&p, std::make_unique<TBerItem>(2, 0, 9), 322, 321,
                                                    "Contained", -1, 1));
        Constructor* param = constr(330, 0, 16);
        for (int i = 0; i < 4; ++i)
            param->addElement(310 + i, true);
        param->addElement(322, true);
        param->addElement(314, true);
        auto alts = std::make_unique<TChoice>(&p, 331);
        alts->addElement(310);
        alts->addElement(330);
        p.AddComponent(std::move(alts));
        p.AddComponent(std::make_unique<Sequence>(&p, 332, 331, nullptr));
        Constructor* invoke = constr(333, 2, 1);
        invoke->addElement(301, false);
        invoke->addElement(302, std::make_unique<TExpression>(
                                    TExpression::Greater, std::make_unique<TComponentRef>(301, 0, false),
                                    std::make_unique<TConstExpr>(0)));
        invoke->addElement(332, false);
        p.AddComponent(std::make_unique<Sequence>(&p, 334, 333, nullptr));
        Constructor* comps = constr(335, 1, 12);
        comps->addElement(334, false);
        Constructor* begin = constr(336, 1, 2);
        begin->addElement(300, false);
        begin->addElement(335, true);
        Constructor* end = constr(337, 1, 4);
        end->addElement(300, false);
        end->addElement(335, false);
        auto ch = std::make_unique<TChoice>(&p, 340);
        ch->addElement(336);
        ch->addElement(337);
        ch->addElement(311);
        p.AddComponent(std::move(ch));
        tcap = std::make_unique<TCAPMessage>(&p, 340);
        map = std::make_unique<TMAPMessage>(&p, 340);
    }
};

void readAll(const LevelMessage* level)
{
    for (const LevelMessage* l = level; l; l = l->next())
        for (int n = 0; n < 3; ++n)
            for (const TString* s = l->list(n); s; s = s->getNext())
                (void)s->getText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Tcap proto;
    if (size > 4096)
        return 0;
    const int32_t length = int32_t(size);
    for (int pass = 0; pass < 3; ++pass) {
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&proto.p);
        int32_t pos = 0;
        try {
            TMessage& m = pass == 1 ? static_cast<TMessage&>(*proto.map) : *proto.tcap;
            m.decode(data, length, &pos, pass == 2 ? nullptr : &level, &tree);
            if (pos < 0 || pos > length * 8)
                __builtin_trap();
        } catch (const TError&) {
        }
        readAll(&level);
    }
    TBerItem item;
    int32_t pos = 0;
    TSummaryRow row;
    LevelMessage level(&row);
    try {
        if (size > 0)
            item.dumpItem(&proto.p, data, length, &pos, &level, (data[0] >> 5) & 1,
                          int64_t(length) * 8);
    } catch (const TError&) {
    }
    readAll(&level);
    return 0;
}
