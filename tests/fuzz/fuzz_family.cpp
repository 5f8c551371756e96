// Family message decode: the first octet picks the layout (ISUP, SCCP, DSS, V5, A-bis,
// A-bis NM, HUP), the rest is the message.
#include "container.h"
#include "error.h"
#include "field.h"
#include "listing.h"
#include "messages/abismessage.h"
#include "messages/abisnmmessage.h"
#include "messages/dssmessage.h"
#include "messages/hupmessage.h"
#include "messages/isupmessage.h"
#include "messages/sccpmessage.h"
#include "messages/v5message.h"
#include "protocol.h"
#include "tree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace engine;

namespace {

struct Family {
    TProtocol p;
    int next = 600;
    std::unique_ptr<FamilyMessage> m;

    Family(int bitOrder) : p("F", 1, "F", nullptr, nullptr) { p.setBitOrder(bitOrder); }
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
    void header(const char* name, int width = 8) { field(name, width, p.addDeclaredName(name)); }
    void parameter(int id, std::vector<int> widths, bool fixed = false)
    {
        auto c = std::make_unique<TContainer>(&p, "P", id, true, fixed, 0, nullptr);
        for (int w : widths)
            c->addSubcomponent(field("Field", w), nullptr);
        p.AddComponent(std::move(c));
    }
};

std::unique_ptr<Family> make(int layout)
{
    auto f = std::make_unique<Family>(layout >= 2 && layout <= 5 ? 2 : 1);
    switch (layout) {
    case 0:
    case 1:
        for (const char* n : {"Param", "SCCP_param", "Length", "Point", "MType", "Mtype_SCCP"})
            f->header(n);
        f->header("CIC", 12);
        f->header("SP4", 4);
        f->parameter(6, {8});
        f->parameter(4, {8, 8, 4, 4});
        f->parameter(15, {8, 8});
        f->parameter(57, {8});
        f->parameter(49, {16});
        if (layout == 0)
            f->m = std::make_unique<ISUPMessage>(&f->p, 1);
        else
            f->m = std::make_unique<SCCPMessage>(&f->p, 9);
        f->m->AddComponent(0, 6);
        f->m->AddComponent(1, 4);
        f->m->AddComponent(1, 15);
        f->m->AddComponent(2, 57);
        f->m->AddComponent(2, 49);
        f->m->AddComponent(2, 15);
        break;
    case 2:
    case 3:
        f->header(layout == 2 ? "INFO_ELEM" : "InfoElement");
        f->header(layout == 2 ? "Param_Length" : "LengthOfContext");
        f->parameter(4, {8, 8});
        f->parameter(0x70, {8, 8, 8});
        if (layout == 2)
            f->m = std::make_unique<DSSMessage>(&f->p, 5);
        else
            f->m = std::make_unique<V5Message>(&f->p, 5);
        f->m->AddComponent(0, 4);
        f->m->AddComponent(2, 0x70);
        break;
    case 4:
    case 5:
        f->header(layout == 4 ? "InfoElem" : "Param");
        f->header(layout == 4 ? "Param_Length" : "LengthIndicator");
        f->parameter(11, {16, 8});
        f->parameter(5, {8}, true);
        f->parameter(7, {8, 8});
        if (layout == 4)
            f->m = std::make_unique<A_BISMessage>(&f->p, 1);
        else
            f->m = std::make_unique<A_BIS_NMMessage>(&f->p, 1);
        for (int id : {11, 5, 7})
            f->m->AddComponent(0, id);
        break;
    default:
        f->parameter(1, {8, 16});
        f->m = std::make_unique<HUPMessage>(&f->p, 1);
        f->m->AddComponent(0, 1);
        f->m->AddComponent(0, f->field("Last", 8));
        break;
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<std::unique_ptr<Family>> layouts = [] {
        std::vector<std::unique_ptr<Family>> v;
        for (int i = 0; i < 7; ++i)
            v.push_back(make(i));
        return v;
    }();
    if (size < 1 || size > 4096)
        return 0;
    Family& f = *layouts[data[0] % 7];
    const int32_t length = int32_t(size - 1);
    for (bool listing : {true, false}) {
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&f.p);
        int32_t pos = 0;
        try {
            f.m->decode(data + 1, length, &pos, listing ? &level : nullptr, &tree);
            uint8_t buffer[512];
            f.m->encode(buffer, sizeof buffer, &tree);
        } catch (const TError&) {
        }
        for (int n = 0; n < 3; ++n)
            for (const TString* s = level.list(n); s; s = s->getNext())
                (void)s->getText();
    }
    return 0;
}
