#include "carray.h"
#include "error.h"
#include "protocol.h"
#include "support/testcomponent.h"
#include "support/treedump.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <optional>
#include <random>

using engine::CTree;
using engine::TError;
using engine::TProtocol;

namespace {

const char* const kNames[] = {"A", "B", "C", "D", "E", "F"};

// A protocol with the six names A-F (ids 256-261), "MAIN" and "NInd", each with a component.
struct Fixture {
    TProtocol protocol{"TEST", 1, "TEST", nullptr, nullptr};
    Fixture()
    {
        for (const char* n : kNames)
            add(n);
        add("MAIN");
        add("NInd");
        protocol.setPredefinedName(3, "P3");
        protocol.AddComponent(std::make_unique<enginetest::TestComponent>(&protocol, 0, 3));
    }
    void add(const char* name)
    {
        const int id = protocol.addDeclaredName(name);
        protocol.AddComponent(std::make_unique<enginetest::TestComponent>(&protocol, 0, id));
    }
    int id(const char* name) const { return protocol.findIdByName(name); }
};

// The value tree as its description reads, written apart from CTree: a plain vector of
// (id, value, removed, child) with linear searches.
struct Model {
    struct Entry {
        int id;
        uint32_t value;
        bool removed = false;
        std::unique_ptr<Model> branch;
    };
    std::vector<Entry> entries;
    Model* parent = nullptr;

    std::string append(int id, uint32_t value)
    {
        if (entries.size() >= 400)
            return "Codec internal error / Error adding element in CTREE: Array limits exceeded!";
        entries.push_back(Entry{id, value, false, nullptr});
        if (entries.size() >= 400)
            return "Codec internal error / Error adding element in CTREE: Array limits exceeded!";
        return std::to_string(entries.size() - 1);
    }
    int first(int id) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].removed && entries[i].id == id)
                return int(i);
        return -1;
    }
    Model* branchOf(int id) const
    {
        const int i = first(id);
        return i < 0 ? nullptr : entries[std::size_t(i)].branch.get();
    }
    std::string createBranch(int id, Model** made = nullptr)
    {
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].removed || entries[i].id != id)
                continue;
            if (entries[i].branch)
                return "Codec internal error / CTree : duplicate branch";
            entries[i].branch = std::make_unique<Model>();
            entries[i].branch->parent = this;
            if (made)
                *made = entries[i].branch.get();
            return "ok";
        }
        return "Codec internal error / CTree : cannot create branch";
    }
    void remove(int id)
    {
        for (Entry& e : entries)
            if (e.id == id)
                e.removed = true;
    }
    const Model* walk(const std::vector<int>& ids) const
    {
        if (ids.empty())
            return nullptr;
        const Model* m = this;
        for (std::size_t i = 0; m && i + 1 < ids.size(); ++i)
            m = m->branchOf(ids[i]);
        return m;
    }
    int32_t value(const std::vector<int>& ids) const
    {
        const Model* m = walk(ids);
        if (!m)
            return -1;
        const int i = m->first(ids.back());
        return i < 0 ? -1 : int32_t(m->entries[std::size_t(i)].value);
    }
    int count(const std::vector<int>& ids) const
    {
        const Model* m = walk(ids);
        int n = 0;
        if (m)
            for (const Entry& e : m->entries)
                n += !e.removed && e.id == ids.back();
        return n;
    }
    std::string digits(const std::vector<int>& ids) const
    {
        const Model* m = walk(ids);
        if (!m)
            return "<null>";
        std::string s;
        for (const Entry& e : m->entries) {
            if (e.removed || e.id != ids.back())
                continue;
            if (int32_t(e.value) < 0)
                s += std::to_string(int32_t(e.value));
            else if (e.value < 10)
                s += char('0' + e.value);
            else
                s += char((e.value + 87) % 256);
        }
        return s;
    }
    int32_t valueUp(int id) const
    {
        for (const Model* m = this; m; m = m->parent) {
            const int i = m->first(id);
            if (i >= 0)
                return int32_t(m->entries[std::size_t(i)].value);
        }
        return -1;
    }
    std::string setByPath(const std::vector<int>& ids, uint32_t value)
    {
        Model* m = this;
        for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
            Model* b = m->branchOf(ids[i]);
            if (!b) {
                if (m->first(ids[i]) < 0) {
                    const std::string r = m->append(ids[i], 0);
                    if (r.starts_with("Codec"))
                        return r;
                }
                const std::string r = m->createBranch(ids[i], &b);
                if (r != "ok")
                    return r;
            }
            m = b;
        }
        m->remove(ids.back());
        return m->append(ids.back(), value);
    }
};

} // namespace

class TstTree : public QObject {
    Q_OBJECT

private slots:
    void entryLimit();
    void paths_data();
    void paths();
    void pathErrors_data();
    void pathErrors();
    void lookups();
    void branches();
    void removeThenSetByPath();
    void rawOctets();
    void carray();
    void oracle_data();
    void oracle();
};

void TstTree::entryLimit()
{
    Fixture f;
    CTree t(&f.protocol);
    for (int i = 0; i < 399; ++i)
        QCOMPARE(t.AddComponent(f.id("A"), uint32_t(i)), i);
    const QString full = "Codec internal error / Error adding element in CTREE: Array limits exceeded!";
    QCOMPARE(thrown([&] { t.AddComponent(f.id("B"), 7); }), full);
    QCOMPARE(t.count(), 400);
    QCOMPARE(t.GetValueOfComponentByTreeId(399), 7);
    QCOMPARE(thrown([&] { t.AddComponent(f.protocol.getComponent(f.id("B")), 8); }), full);
    QCOMPARE(t.count(), 400);
    QCOMPARE(t.GetCountById(f.id("B")), 1);
}

void TstTree::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("branch");
    QTest::newRow("MAIN without branch: MAIN.NInd absent")
        << "MAIN.NInd" << -1 << 0 << "<null>" << false;
    QTest::newRow("top value") << "MAIN" << 1 << 1 << "1" << false;
    QTest::newRow("first equal id without branch hides the second's")
        << "A.B" << -1 << 0 << "<null>" << false;
    QTest::newRow("digits 4 9 10 15") << "C.D" << 4 << 4 << "49af" << false;
    QTest::newRow("no entries give empty digits") << "C.E" << -1 << 0 << "" << false;
    QTest::newRow("all ones reads absent, digits signed") << "C.F" << -1 << 2 << "-1-2" << false;
    QTest::newRow("empty parts are skipped") << ".C..D." << 4 << 4 << "49af" << false;
    QTest::newRow("branch at path") << "C" << 0 << 1 << "0" << true;
    QTest::newRow("predefined name") << "P3" << 33 << 1 << "x" << false;
    QTest::newRow("no parts is absent") << "..." << -1 << 0 << "<null>" << false;
}

void TstTree::paths()
{
    QFETCH(QString, path);
    QFETCH(int, value);
    QFETCH(int, count);
    QFETCH(QString, digits);
    QFETCH(bool, branch);
    Fixture f;
    CTree t(&f.protocol);
    t.AddComponent(f.id("MAIN"), 1);
    t.AddComponent(f.id("A"), 2);
    const int a2 = t.AddComponent(f.id("A"), 3);
    t.CreateBranchByTreeId(a2)->AddComponent(f.id("B"), 9);
    CTree* c = t.CreateBranchByTreeId(t.AddComponent(f.id("C"), 0));
    for (uint32_t v : {4u, 9u, 10u, 15u})
        c->AddComponent(f.id("D"), v);
    c->AddComponent(f.id("F"), 0xFFFFFFFFu);
    c->AddComponent(f.id("F"), 0xFFFFFFFEu);
    t.AddComponent(3, 33);

    const std::string p = path.toStdString();
    QCOMPARE(t.GetValueByPath(p), value);
    QCOMPARE(t.GetCountByPath(p), count);
    const std::optional<std::string> d = t.GetDigitsByPath(p);
    QCOMPARE(d ? QString::fromStdString(*d) : QString("<null>"), digits);
    QCOMPARE(t.GetBranchByPath(p) != nullptr, branch);
    const std::vector<int> ids = t.ParsePath(p);
    QCOMPARE(t.GetValueByPath(std::span<const int>(ids)), value);
    QCOMPARE(t.GetCountByPath(std::span<const int>(ids)), count);
    QCOMPARE(t.GetBranchByPath(std::span<const int>(ids)), t.GetBranchByPath(p));
}

void TstTree::pathErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown name") << "MAIN.Foo.B" << "CTree. / Unknown identifier: Foo";
    QTest::newRow("255 parts are fine") << QString("A.").repeated(254) + "A" << QString();
    QTest::newRow("256 parts are too long")
        << QString("A.").repeated(255) + "A" << "CTree. / Path too long";
}

void TstTree::pathErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    Fixture f;
    CTree t(&f.protocol);
    const std::string p = path.toStdString();
    QCOMPARE(thrown([&] { t.GetValueByPath(p); }), error);
    QCOMPARE(thrown([&] { t.GetDigitsByPath(p); }), error);
    QCOMPARE(thrown([&] { t.SetValueByPath(p, 1); }), error);
    CTree none(nullptr);
    QVERIFY(thrown([&] { none.ParsePath("A"); }).startsWith("CTree. / Unknown identifier: A"));
}

void TstTree::lookups()
{
    Fixture f;
    CTree t(&f.protocol);
    const int a = f.id("A"), b = f.id("B");
    t.AddComponent(a, 1);
    t.AddComponent(b, 2);
    t.AddComponent(a, 3);
    QCOMPARE(t.GetTreeIdById(a), 0);
    QCOMPARE(t.GetNextTreeIdById(a, 0), 2);
    QCOMPARE(t.GetNextTreeIdById(a, 2), -1);
    QCOMPARE(t.GetNextTreeIdById(a, -1), 0);
    QCOMPARE(t.GetNextTreeIdById(a, 77), -1);
    QCOMPARE(t.GetCountById(a), 2);
    QCOMPARE(t.GetValueOfComponentByTreeId(3), -1);
    QCOMPARE(t.GetValueOfComponentByTreeId(-1), -1);
    QCOMPARE(t.SetValueOfComponentByTreeId(1, 5), 1);
    QCOMPARE(t.GetValueOfComponentById(b), 5);
    QCOMPARE(thrown([&] { t.SetValueOfComponentByTreeId(3, 1); }),
             QString("Codec internal error / CTree :: SetValueOfComponentByTreeId : Invalid Component Id"));
    QCOMPARE(thrown([&] { t.AddComponent(1999, 1); }),
             QString("Codec internal error / (CTree :: AddComponent(int Id, ulong val)): Component 1999 not found."));
    QCOMPARE(thrown([&] { t.AddComponent(nullptr, 1); }),
             QString("Codec internal error / (CTree :: AddComponent(TComponent *comp, ulong val)): Invalid arguments."));
    QCOMPARE(t.count(), 3);
    CTree* branch = t.CreateBranchByTreeId(2);
    branch->AddComponent(f.id("C"), 8);
    QCOMPARE(branch->GetValueOfComponentById(b), 5);
    QCOMPARE(branch->GetValueOfComponentById(f.id("C")), 8);
    QCOMPARE(branch->GetValueOfComponentById(f.id("D")), -1);
    QCOMPARE(branch->parent(), &t);
    QCOMPARE(branch->indexInParent(), 2);
    QCOMPARE(branch->protocol(), &f.protocol);
}

void TstTree::branches()
{
    Fixture f;
    CTree t(&f.protocol);
    const int a = f.id("A");
    QCOMPARE(thrown([&] { t.CreateBranchById(a); }),
             QString("Codec internal error / CTree : cannot create branch"));
    t.AddComponent(a, 1);
    t.AddComponent(a, 2);
    CTree* last = t.CreateBranchById(a);
    QCOMPARE(last->indexInParent(), 1);
    QCOMPARE(t.GetBranchById(a), nullptr);
    QCOMPARE(t.GetBranchByTreeId(1), last);
    QCOMPARE(thrown([&] { t.CreateBranchById(a); }),
             QString("Codec internal error / CTree : duplicate branch"));
    QCOMPARE(thrown([&] { t.CreateBranchByTreeId(2); }),
             QString("Codec internal error / CTree  :: CreateBranchByTreeId : Invalid Component Id"));
    last->AddComponent(f.id("B"), 4);
    CTree* fresh = t.CreateBranchByTreeId(1);
    QCOMPARE(fresh->count(), 0);
    QCOMPARE(t.GetBranchByTreeId(7), nullptr);
}

void TstTree::removeThenSetByPath()
{
    Fixture f;
    CTree t(&f.protocol);
    QCOMPARE(t.SetValueByPath("A.B", 5), 0);
    QCOMPARE(enginetest::dumpTree(&t), std::string("A=0{B=5}"));
    QCOMPARE(t.SetValueByPath("A.B", 6), 1);
    QCOMPARE(enginetest::dumpTree(&t), std::string("A=0{~=5,B=6}"));
    t.RemoveById(f.id("A"));
    QCOMPARE(t.count(), 1);
    QCOMPARE(t.GetTreeIdById(f.id("A")), -1);
    QCOMPARE(t.GetValueByPath("A.B"), -1);
    QCOMPARE(t.GetComponentByTreeId(0), nullptr);
    QCOMPARE(t.SetValueByPath("A.B", 7), 0);
    QCOMPARE(enginetest::dumpTree(&t), std::string("~=0{~=5,B=6},A=0{B=7}"));
    QCOMPARE(t.SetValueByPath("...", 7), -1);
}

void TstTree::rawOctets()
{
    Fixture f;
    CTree t(&f.protocol);
    QCOMPARE(t.rawOctets().size(), size_t(0));
    std::vector<uint8_t> octets(300);
    for (size_t i = 0; i < octets.size(); ++i)
        octets[i] = uint8_t(i);
    t.setRawOctets(octets);
    QCOMPARE(t.rawOctets().size(), size_t(250));
    QCOMPARE(int(t.rawOctets()[249]), 249);
}

void TstTree::carray()
{
    Fixture f;
    engine::CArray<engine::TComponent> a(70);
    QCOMPARE(a.capacity(), 70);
    for (int i = 0; i < 70; ++i)
        QCOMPARE(a.AddElement(f.protocol.getComponent(256)), i);
    QCOMPARE(thrown([&] { a.AddElement(nullptr); }),
             QString("Codec internal error / CArray: AddElement : Array limits exceeded!"));
    QCOMPARE(a.count(), 70);
    QCOMPARE(a[69], f.protocol.getComponent(256));
    QCOMPARE(a[70], nullptr);
    QCOMPARE(a[-1], nullptr);
    engine::CArray<engine::TComponent> owning(2);
    owning.AddElement(new enginetest::TestComponent(&f.protocol, 0, 5));
    owning.AddElement(nullptr);
    owning.DeleteElements();
    engine::CArray<engine::TComponent> empty(0);
    QCOMPARE(thrown([&] { empty.AddElement(nullptr); }),
             QString("Codec internal error / CArray: AddElement : Array limits exceeded!"));
}

void TstTree::oracle_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned s : {1u, 2u, 3u, 17u, 4242u, 90001u})
        QTest::newRow(qPrintable(QString("seed %1").arg(s))) << s;
}

void TstTree::oracle()
{
    QFETCH(unsigned, seed);
    Fixture f;
    CTree tree(&f.protocol);
    Model model;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto randomIds = [&](int parts) {
        std::vector<int> ids;
        for (int i = 0; i < parts; ++i)
            ids.push_back(256 + pick(6));
        return ids;
    };
    auto pathOf = [&](const std::vector<int>& ids) {
        std::string p;
        for (int id : ids)
            p += (p.empty() ? "" : ".") + *f.protocol.nameOfId(id);
        return p;
    };
    auto values = std::array<uint32_t, 6>{0u, 1u, 9u, 12u, 0xFFFFFFFFu, 0x80000001u};
    for (int step = 0; step < 3000; ++step) {
        const std::vector<int> ids = randomIds(1 + pick(3));
        const std::string path = pathOf(ids);
        // The node for the structural operations: the tree at a 0-2 part path.
        const std::vector<int> at(ids.begin(), ids.end() - 1);
        CTree* node = at.empty() ? &tree : tree.GetBranchByPath(at);
        const Model* mnodeC = at.empty() ? &model : model.walk(at);
        Model* mnode = nullptr;
        if (!at.empty() && mnodeC)
            mnode = mnodeC->branchOf(at.back());
        else if (at.empty())
            mnode = &model;
        QCOMPARE(node != nullptr, mnode != nullptr);
        const int id = ids.back();
        const uint32_t v = values[std::size_t(pick(6))];
        std::string got, want;
        switch (pick(9)) {
        case 0:
        case 1:
            if (!node)
                continue;
            try {
                got = std::to_string(node->AddComponent(id, v));
            } catch (const TError& e) {
                got = std::string(e.where()) + " / " + e.what();
            }
            want = mnode->append(id, v);
            break;
        case 2:
            if (!node)
                continue;
            node->RemoveById(id);
            mnode->remove(id);
            break;
        case 3:
            if (!node)
                continue;
            try {
                node->CreateBranchById(id);
                got = "ok";
            } catch (const TError& e) {
                got = std::string(e.where()) + " / " + e.what();
            }
            want = mnode->createBranch(id);
            break;
        case 4:
            try {
                got = std::to_string(tree.SetValueByPath(path, v));
            } catch (const TError& e) {
                got = std::string(e.where()) + " / " + e.what();
            }
            want = model.setByPath(ids, v);
            break;
        case 5:
            got = std::to_string(tree.GetValueByPath(path)) + "/" +
                  std::to_string(tree.GetCountByPath(path));
            want = std::to_string(model.value(ids)) + "/" + std::to_string(model.count(ids));
            break;
        case 6:
            got = tree.GetDigitsByPath(path).value_or("<null>");
            want = model.digits(ids);
            break;
        case 7:
            got = tree.GetBranchByPath(path) ? "branch" : "none";
            want = model.walk(ids) && model.walk(ids)->branchOf(id) ? "branch" : "none";
            break;
        default:
            if (!node)
                continue;
            got = std::to_string(node->GetValueOfComponentById(id));
            want = std::to_string(mnode->valueUp(id));
            break;
        }
        if (got != want)
            QFAIL(qPrintable(QString("step %1 path %2: tree %3, model %4")
                                 .arg(step)
                                 .arg(QString::fromStdString(path), QString::fromStdString(got),
                                      QString::fromStdString(want))));
    }
}

QTEST_APPLESS_MAIN(TstTree)
#include "tst_tree.moc"
