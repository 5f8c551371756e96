// The CCS7 root: slots and their errors, component duplication, loaded files and the
// layer-by-layer decode.

#include "ccs7.h"
#include "ss7protocols.h"
#include "stackfixture.h"
#include "StackRoot.h"

#include "asn1/ber.h"
#include "asn1/primitive.h"
#include "asn1/constructor.h"
#include "db/loaddb.h"
#include "field.h"
#include "layer.h"
#include "support/leveldump.h"
#include "listing.h"
#include "message.h"
#include "protocol.h"
#include "support/qtcheck.h"
#include "support/testcomponent.h"
#include "tree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using engine::CTree;
using engine::LevelMessage;
using engine::TLayerNode;
using ss7::CCS7;
using ss7test::descriptionPath;
using ss7test::octets;
using ss7test::rootWith;

namespace {

// One decode with its listing, trees and layer tree.
struct Decoded : zrtest::StackDecode {
    using StackDecode::StackDecode;

    // Follows the chain from top through next(). A level without a title adds an empty string, so
    // index n in the list is the same level that level(n) returns.
    QStringList titles() const
    {
        QStringList out;
        for (const LevelMessage* l = &top; l; l = l->next())
            out << QString::fromUtf8(l->title() ? l->title() : "");
        return out;
    }
    // Lists the nodes directly under the layer root, in sibling order. The root's own key is left
    // out, so a frame that stops in MTP2 gives an empty list, as does a null layer tree.
    QList<int> childKeys() const
    {
        QList<int> out;
        for (const TLayerNode* n = layers ? layers->firstChild() : nullptr; n;
             n = n->nextSibling())
            out << n->key();
        return out;
    }
    // Renders each level in Full mode and keeps the lines that start with '!', the mark of an
    // error line. The level a line came from is not recorded.
    QStringList marked() const
    {
        QStringList out;
        for (const LevelMessage* l = &top; l; l = l->next())
            for (const QString& s : toList(enginetest::levelLines(l, LevelMessage::Full)))
                if (s.startsWith('!'))
                    out << s;
        return out;
    }
    // Counts from zero: level(0) is top and level(2) is two next() steps on. Returns null when the
    // chain is shorter, so callers check the pointer before using it.
    const LevelMessage* level(int n) const
    {
        const LevelMessage* l = &top;
        while (l && n-- > 0)
            l = l->next();
        return l;
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot named x_data supplies the rows for x. Each
// test obtains its root inside its own body, so no protocol or decode state passes from one to the
// next.
class TestSs7Root : public QObject {
    Q_OBJECT
private slots:
    void slotErrors_data();
    void slotErrors();
    void classTable_data();
    void classTable();
    void createTwiceReplaces();
    void protocolForKind();
    void duplicateIgnoredOutsideTcapMap();
    void duplicateCopies_data();
    void duplicateCopies();
    void duplicateErrors_data();
    void duplicateErrors();
    void isProtocolLoaded();
    void decodeLayers_data();
    void decodeLayers();
    void unknownUserPartDump();
    void treeOwnership();
    void invalidArguments();
    void remarkRestartsPerFrame();
    void robustPrefixesAndFlips();
};

// op selects the call that slotErrors makes: 0 creates, 1 kills, 2 adds a component, 3 adds a
// message. A null error string means that the call must not throw.
void TestSs7Root::slotErrors_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("error");
    const QString invalidCreate = "CCS7 :: Create Protocol / Invalid protocol Id";
    const QString invalidKill = "CCS7 :: Kill Protocol / Invalid protocol Id";
    // Slots run from 0 to 13, so 14 and -1 are the nearest ids outside the range on either side.
    QTest::newRow("create 14") << 0 << 14 << invalidCreate;
    QTest::newRow("create -1") << 0 << -1 << invalidCreate;
    QTest::newRow("kill -1") << 1 << -1 << invalidKill;
    QTest::newRow("kill 14") << 1 << 14 << invalidKill;
    // Killing a slot that is in range but empty does nothing and is no error; only an id out of
    // range is.
    QTest::newRow("kill empty slot") << 1 << 3 << QString();
    QTest::newRow("component to empty slot")
        << 2 << 2 << "CCS7 add component / Required protocol not exist";
    // When adding, an id out of range gives the same text as an empty slot. There is no separate
    // range error as there is for create and kill.
    QTest::newRow("component to id 20")
        << 2 << 20 << "CCS7 add component / Required protocol not exist";
    QTest::newRow("message to empty slot")
        << 3 << 2 << "CCS7 add message / Required protocol not exist";
    QTest::newRow("message to id -1")
        << 3 << -1 << "CCS7 add message / Required protocol not exist";
}

void TestSs7Root::slotErrors()
{
    QFETCH(int, op);
    QFETCH(int, id);
    QFETCH(QString, error);
    CCS7 root;
    // A protocol in another slot gives the component and message an owner to be built on.
    engine::TProtocol* other = root.CreateProtocol(CCS7::MTP3, "MTP3", 1, nullptr);
    const QString got = thrown([&] {
        switch (op) {
        case 0: root.CreateProtocol(id, "X", 0, nullptr); break;
        case 1: root.KillProtocol(id); break;
        case 2: {
            engine::FieldSpec spec;
            spec.name = "F";
            spec.text = "F";
            spec.id = other->addDeclaredName("F");
            // The unique_ptr hands the field over, so the test has nothing to delete after the
            // call throws.
            root.AddComponent(id, std::make_unique<engine::Field>(other, spec));
            break;
        }
        case 3: root.AddMessage(id, std::make_unique<enginetest::TestMessage>(other, 1)); break;
        }
    });
    QCOMPARE(got, error);
}

// cls is the C++ class and layer the name the protocol reports; they vary independently. Slots 1,
// 11, 12 and 13 share the plain class but report different layers, while 5 and 9 agree in both.
// The offset -1 is a filler, as classTable compares offsets for MsgType rows only.
void TestSs7Root::classTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("offset");
    QTest::newRow("0") << 0 << "MTP2" << "MTP2" << -1;
    QTest::newRow("1") << 1 << "TProtocol" << "MTP3" << -1;
    QTest::newRow("2") << 2 << "ISUP" << "ISUP" << -1;
    QTest::newRow("3") << 3 << "SCCP" << "SCCP" << -1;
    QTest::newRow("4") << 4 << "TCAP" << "TCAP" << -1;
    QTest::newRow("5") << 5 << "MAP" << "MAP" << -1;
    QTest::newRow("6") << 6 << "MsgType" << "MTP3" << 12;
    QTest::newRow("7") << 7 << "MsgType" << "MTP3" << 0;
    QTest::newRow("8") << 8 << "MsgType" << "MTP3" << 0;
    QTest::newRow("9") << 9 << "MAP" << "MAP" << -1;
    QTest::newRow("10") << 10 << "MsgType" << "MTP3" << 32;
    QTest::newRow("11") << 11 << "TProtocol" << "TEST" << -1;
    QTest::newRow("12") << 12 << "TProtocol" << "INAP" << -1;
    QTest::newRow("13") << 13 << "TProtocol" << "MAP" << -1;
}

void TestSs7Root::classTable()
{
    QFETCH(int, id);
    QFETCH(QString, cls);
    QFETCH(QString, layer);
    QFETCH(int, offset);
    CCS7 root;
    // 77 lies outside the slot range on purpose of the check: for id 5, protocol(5) must find the
    // object while its protocolId() is 77, so the slot number and the protocol id are separate
    // values.
    engine::TProtocol* p = root.CreateProtocol(id, "Name", 77, "file.db");
    QVERIFY(p);
    QCOMPARE(root.protocol(id), p);
    QCOMPARE(p->name(), std::string("Name"));
    QCOMPARE(p->protocolId(), 77);
    QCOMPARE(QString::fromStdString(p->layerName()), layer);
    QCOMPARE(QString(p->sourceFile()), QString("file.db"));
    QCOMPARE(p->context(), &root.context());
    // Starts from the base name, which stays if no cast below succeeds. A dynamic_cast also
    // accepts derived classes and the first match wins, so the order of the chain matters if one
    // of these classes is ever derived from another.
    QString got = "TProtocol";
    if (dynamic_cast<ss7::MTP2Protocol*>(p))
        got = "MTP2";
    else if (dynamic_cast<ss7::ISUPProtocol*>(p))
        got = "ISUP";
    else if (dynamic_cast<ss7::SCCPProtocol*>(p))
        got = "SCCP";
    else if (dynamic_cast<ss7::TCAPProtocol*>(p))
        got = "TCAP";
    else if (dynamic_cast<ss7::MAPProtocol*>(p))
        got = "MAP";
    else if (auto* m = dynamic_cast<ss7::MsgTypeProtocol*>(p)) {
        got = "MsgType";
        QCOMPARE(m->typeOffset(), offset);
    }
    QCOMPARE(got, cls);
    // Creating one protocol must leave the other slots empty, and killing it must empty its own
    // slot again.
    for (int other = 0; other < CCS7::kSlots; ++other)
        if (other != id)
            QVERIFY(!root.protocol(other));
    root.KillProtocol(id);
    QVERIFY(!root.protocol(id));
}

void TestSs7Root::createTwiceReplaces()
{
    CCS7 root;
    engine::TProtocol* first = root.CreateProtocol(CCS7::ISUP, "First", 2, nullptr);
    // Creating in an occupied slot is no error: the old protocol is destroyed and the new one
    // takes its place. From here on first dangles and must not be dereferenced. Comparing it with
    // second would prove nothing, since the allocator may reuse the address.
    engine::TProtocol* second = root.CreateProtocol(CCS7::ISUP, "Second", 2, nullptr);
    QCOMPARE(root.protocol(CCS7::ISUP), second);
    QCOMPARE(second->name(), std::string("Second"));
    QVERIFY(dynamic_cast<ss7::ISUPProtocol*>(second));
    Q_UNUSED(first); // destroyed; ASan reports a leak or a double free otherwise
}

void TestSs7Root::protocolForKind()
{
    auto root = rootWith({"mtp2", "mtp3"});
    QVERIFY(root);
    QCOMPARE(root->protocolForKind(0), root->protocol(0));
    QCOMPARE(root->protocolForKind(1), root->protocol(1));
    QVERIFY(root->protocolForKind(0));
    // Kind 2 gives null because nothing was loaded into its slot. Kinds 64 and -1, and slot 14
    // below, are out of range and also give null instead of throwing.
    QVERIFY(!root->protocolForKind(2));
    QVERIFY(!root->protocolForKind(64));
    QVERIFY(!root->protocolForKind(-1));
    QVERIFY(!root->protocol(14));
}

void TestSs7Root::duplicateIgnoredOutsideTcapMap()
{
    CCS7 root;
    const engine::TBerItem tag(engine::TBerItem::ContextSpecific, 0, 5);
    // The list holds the slots other than 4, 5 and 9, plus two ids out of range. For these the
    // call returns silently even though the slot is empty, whereas an empty MAP slot throws, as
    // duplicateErrors checks.
    for (int id : {0, 1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 14, -1})
        QCOMPARE(thrown([&] { root.DuplicateComponent(id, 1999, 1998, &tag); }), QString());
    // Repeats the check with the slot filled, so the silence can't be put down to a missing
    // protocol. Component 701 must not appear.
    root.CreateProtocol(CCS7::SCCP, "SCCP", 3, nullptr);
    QCOMPARE(thrown([&] { root.DuplicateComponent(3, 700, 701, &tag); }), QString());
    QVERIFY(!root.protocol(3)->getComponent(701));
}

namespace {

// A description of kind `kind` holding a PRIMITIVE, a CONSTRUCTOR and a FIELD.
std::unique_ptr<CCS7> asnRoot(const QTemporaryDir& dir, const QString& kind)
{
    // Returns null if the file can't be written, which callers check first. The kind word replaces
    // %1 in the PROTOCOL line and so decides which slot LoadDB fills: TCAP goes to 4, MAP to 5 and
    // INAP to 9.
    const QString path = dir.filePath("asn.db");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(QString("PROTOCOL %1 \"X\"\n"
                    "  PRIMITIVE TAG: [UNIVERSAL, 2] NAME: Prim TEXT: \"Prim\" TYPE: DEC END\n"
                    "  CONSTRUCTOR TAG: [CONTEXT, 1] NAME: Cons TEXT: \"Cons\"\n"
                    "    COMPONENTS: Prim; END\n"
                    "  FIELD SHORT: NO NAME: Fld TEXT: \"Fld\" LENGTH: 8 TYPE: DEC END\n"
                    "  MESSAGE CHOICE { Prim; } END\n"
                    "END_PROTOCOL\n")
                .arg(kind)
                .toUtf8());
    // LoadDB opens the file by its path, so the buffered text has to be flushed to disk first;
    // otherwise it could read an incomplete description.
    f.close();
    auto root = std::make_unique<CCS7>();
    engine::LoadDB(path.toUtf8().constData(), root.get(), 0, nullptr);
    return root;
}

} // namespace

// These are the three slots in which DuplicateComponent really copies;
// duplicateIgnoredOutsideTcapMap covers the rest.
void TestSs7Root::duplicateCopies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::newRow("TCAP") << "TCAP" << 4;
    QTest::newRow("MAP") << "MAP" << 5;
    QTest::newRow("INAP") << "INAP" << 9;
}

void TestSs7Root::duplicateCopies()
{
    QFETCH(QString, kind);
    QFETCH(int, id);
    QTemporaryDir dir;
    auto root = asnRoot(dir, kind);
    QVERIFY(root);
    engine::TProtocol* p = root->protocol(id);
    QVERIFY(p);
    // The loader assigns the component ids, so they are looked up by name. The copies get the
    // fixed ids 1500 and 1501, which must still be free.
    const int prim = p->findIdByName("Prim");
    const int cons = p->findIdByName("Cons");
    const engine::TBerItem tag5(engine::TBerItem::ContextSpecific, engine::TBerItem::Primitive, 5);
    const engine::TBerItem tag6(engine::TBerItem::ContextSpecific, engine::TBerItem::Constructed,
                                6);
    root->DuplicateComponent(id, prim, 1500, &tag5);
    root->DuplicateComponent(id, cons, 1501, &tag6);
    // The casts check that a copy keeps the class of its source: a primitive stays a primitive and
    // a constructor a constructor.
    const auto* primCopy = dynamic_cast<const engine::TPrimitive*>(p->getComponent(1500));
    const auto* consCopy = dynamic_cast<const engine::Constructor*>(p->getComponent(1501));
    QVERIFY(primCopy);
    QVERIFY(consCopy);
    QCOMPARE(primCopy->id(), 1500);
    // Prim was declared as UNIVERSAL 2, so context class and number 5 can only come from the tag
    // passed in. The copy takes that tag in place of the declared one.
    QCOMPARE(primCopy->expectedTag().berClass(), int(engine::TBerItem::ContextSpecific));
    QCOMPARE(primCopy->expectedTag().tagNumber(), 5);
    QCOMPARE(consCopy->expectedTag().tagNumber(), 6);
    QCOMPARE(consCopy->expectedTag().form(), int(engine::TBerItem::Constructed));
    // Only the tag changes. The one element that Cons lists, Prim, is carried over to the copy.
    QCOMPARE(consCopy->elementCount(), 1);
    // The source stays as it was.
    const auto* source = dynamic_cast<const engine::TPrimitive*>(p->getComponent(prim));
    QCOMPARE(source->expectedTag().tagNumber(), 2);
    // The new id is taken now.
    QVERIFY(!thrown([&] { root->DuplicateComponent(id, prim, 1500, &tag5); }).isNull());
}

void TestSs7Root::duplicateErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    QTest::newRow("field") << "Fld"
                           << "C7::Duplicate component / Invalid class of component. DB line 0";
    QTest::newRow("missing") << ""
                             << "C7::Duplicate component / Required component not found. DB "
                                "line 0";
}

void TestSs7Root::duplicateErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    QTemporaryDir dir;
    auto root = asnRoot(dir, "TCAP");
    QVERIFY(root);
    engine::TProtocol* p = root->protocol(CCS7::TCAP);
    // An empty source stands for a component that doesn't exist, so a fixed id is used instead of
    // a name lookup.
    const int id = source.isEmpty() ? 1777 : p->findIdByName(source.toStdString());
    const engine::TBerItem tag(engine::TBerItem::ContextSpecific, 0, 5);
    QCOMPARE(thrown([&] { root->DuplicateComponent(CCS7::TCAP, id, 1500, &tag); }), error);
    // A failed copy must leave nothing behind under the new id.
    QVERIFY(!p->getComponent(1500));
    // An empty TCAP or MAP slot has no component to copy.
    CCS7 empty;
    QCOMPARE(thrown([&] { empty.DuplicateComponent(CCS7::MAP, 1, 2, &tag); }),
             QString("C7::Duplicate component / Required protocol not exist"));
}

void TestSs7Root::isProtocolLoaded()
{
    auto root = rootWith({"mtp2", "mtp3"});
    QVERIFY(root);
    // The loader records the file name as it opened it.
    QCOMPARE(QByteArray(root->protocol(0)->sourceFile()), QByteArray("mtp2.db"));
    QCOMPARE(QByteArray(root->protocol(1)->sourceFile()), QByteArray("stack_mtp3.db"));
    // The name recorded in slot 0 is not reported as loaded, while the one in slot 1 is.
    QVERIFY(!root->IsProtocolLoaded("mtp2.db"));
    QVERIFY(root->IsProtocolLoaded("stack_mtp3.db"));
    // The comparison is exact: a change of case or a trailing space is enough to miss. An empty or
    // null name matches nothing.
    QVERIFY(!root->IsProtocolLoaded("STACK_MTP3.db"));
    QVERIFY(!root->IsProtocolLoaded("stack_mtp3.db "));
    QVERIFY(!root->IsProtocolLoaded(""));
    QVERIFY(!root->IsProtocolLoaded(nullptr));
    // The loader skips a file already loaded.
    engine::TProtocol* p1 = root->protocol(1);
    // Loading again would create slot 1 anew and destroy the protocol that p1 points to, so an
    // unchanged pointer shows that the file was skipped.
    engine::LoadDB(descriptionPath("mtp3").toUtf8().constData(), root.get(), 1, nullptr);
    QCOMPARE(root->protocol(1), p1);
}

// MTP2 header "85 86 LI", SIO, the routing label of DPC 200, OPC 100 and SLS 5, then
// the user part.
#define RL "c8 00 19 50"
// An SCCP unitdata message. Each of the pointers 03 04 05 counts from its own octet: to the called
// address of one octet (ssn), the calling address of one octet (08) and the data. The data length
// is fixed at 05, so data must be five octets. That makes 15 octets, and with the SIO and the
// label 20, the LI of 14 hex used in the frames. Both arguments must be string literals, as the
// pieces are joined by concatenation.
#define UDT_SSN(ssn, data) \
    "09 00 03 04 05 01 " ssn " 01 08 05 " data

// loaded names the descriptions to load and result is the return value of Decode. titles lists the
// levels from the top, and keys the slots that got a node under the MTP2 node. The two differ
// where a level is shown without a node. column2 is column 2 of the summary row.
void TestSs7Root::decodeLayers_data()
{
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("column2");

    const QStringList mtp = {"mtp2", "mtp3"};
    const QStringList none;
    // The LI picks the kind of signal unit: 0 is a FISU, 1 or 2 an LSSU, 3 or more an MSU. The
    // first two never reach MTP3, so they have no child nodes although mtp3 is loaded.
    QTest::newRow("FISU") << mtp << QByteArray("85 86 00") << 0 << QStringList{"MTP2"}
                          << QList<int>{} << none << "MTP2";
    QTest::newRow("LSSU SIOS stops") << mtp << QByteArray("85 86 01 03") << 4
                                     << QStringList{"MTP2"} << QList<int>{} << none << "MTP2";
    QTest::newRow("LSSU LI 2") << mtp << QByteArray("85 86 02 03 00") << -1
                               << QStringList{"MTP2"} << QList<int>{} << none << "MTP2";
    QTest::newRow("MSU of 3 octets") << mtp << QByteArray("85 86 03") << 7
                                     << QStringList{"MTP2"} << QList<int>{} << none << "MTP2";
    // The low four bits of the SIO select the user part: 80 gives 0 (SNM, slot 8) and 81 gives 1
    // (SNT, slot 7). Both are shown within the MTP3 level, so they add a key but no title. The snm
    // description serves both rows.
    QTest::newRow("SNM COO in MTP3")
        << (mtp + QStringList{"snm"}) << QByteArray("85 86 07 80 " RL " 11 05") << 7
        << QStringList{"MTP2", "MTP3"} << QList<int>{1, 8} << none << "MTP2";
    QTest::newRow("SNT SLTM in MTP3")
        << (mtp + QStringList{"snm"}) << QByteArray("85 86 07 81 " RL " 11 00") << 7
        << QStringList{"MTP2", "MTP3"} << QList<int>{1, 7} << none << "MTP2";
    QTest::newRow("SNM missing") << mtp << QByteArray("85 86 07 80 " RL " 11 05") << 7
                                 << QStringList{"MTP2", "MTP3"} << QList<int>{1}
                                 << QStringList{"!Sorry. SNM not currently supported."} << "MTP2";
    QTest::newRow("SNT missing") << mtp << QByteArray("85 86 07 81 " RL " 11 00") << 7
                                 << QStringList{"MTP2", "MTP3"} << QList<int>{1}
                                 << QStringList{"!Sorry. SNT not currently supported."} << "MTP2";
    // A missing SCCP, ISUP or HUP still gets a level with its title to carry the error line, but
    // no node. A missing SNM or SNT adds neither.
    QTest::newRow("SCCP missing")
        << mtp << QByteArray("85 86 0a 83 " RL " 09 00 03") << 7
        << QStringList{"MTP2", "MTP3", "SCCP"} << QList<int>{1}
        << QStringList{"!Sorry. SCCP not supported in this version."} << "MTP2";
    QTest::newRow("SI 4 unknown") << mtp << QByteArray("85 86 0a 84 " RL " 01 02 03") << 7
                                  << QStringList{"MTP2", "MTP3", "????"} << QList<int>{1}
                                  << QStringList{"!Unknown user part"} << "MTP2";
    // A user part that is loaded replaces the text in column 2. In the next row, with ISUP
    // missing, the column keeps the value MTP2.
    QTest::newRow("ISUP") << (mtp + QStringList{"isup"})
                          << QByteArray("85 86 0c 85 " RL " 01 00 06 12") << 7
                          << QStringList{"MTP2", "MTP3", "ISUP"} << QList<int>{1, 2} << none
                          << "ISUP";
    QTest::newRow("ISUP missing") << mtp << QByteArray("85 86 0c 85 " RL " 01 00 06 12") << 7
                                  << QStringList{"MTP2", "MTP3", "ISUP"} << QList<int>{1}
                                  << QStringList{"!Sorry. ISUP not currently supported."}
                                  << "MTP2";
    QTest::newRow("HUP missing") << mtp << QByteArray("85 86 0c 86 " RL " 01 00 06 12") << 7
                                 << QStringList{"MTP2", "MTP3", "HUP"} << QList<int>{1}
                                 << QStringList{"!Sorry. HUP not currently supported."} << "MTP2";
    // Without MTP2 nothing is decoded: the result is 0 as for a FISU, and only the error line and
    // the column value "-" tell the two apart.
    QTest::newRow("no MTP2") << none << QByteArray("85 86 07 80 " RL " 11 05") << 0
                             << QStringList{"MTP2"} << QList<int>{}
                             << QStringList{"!Sorry. MTP2 not currently supported."} << "-";
    // Without MTP3 the service indicator is not used, so even SNM, known in the rows above, ends
    // as an unknown user part. This gives two error lines, one for each level below MTP2.
    QTest::newRow("no MTP3") << QStringList{"mtp2"} << QByteArray("85 86 07 80 " RL " 11 05")
                             << 7 << QStringList{"MTP2", "MTP3", "????"} << QList<int>{}
                             << QStringList{"!Sorry. MTP3 not currently supported.",
                                            "!Unknown user part"}
                             << "MTP2";

    // The same frame is used for four rows while the loaded set shrinks, which shows the order of
    // preference: slot 13, then MAP, then TCAP, then no user level at all. Only slot 13 gets a
    // node; MAP and TCAP add just a title.
    const QByteArray map6 = "85 86 14 83 " RL " " UDT_SSN("06", "02 03 01 02 03");
    QTest::newRow("SCCP user data to 13")
        << (mtp + QStringList{"sccp", "tcapmap", "map", "tcap"}) << map6 << 7
        << QStringList{"MTP2", "MTP3", "SCCP", "TCAP/MAP"} << QList<int>{1, 3, 13} << none
        << "TCAP/MAP";
    QTest::newRow("SCCP user data to MAP, no node")
        << (mtp + QStringList{"sccp", "map", "tcap"}) << map6 << 7
        << QStringList{"MTP2", "MTP3", "SCCP", "MAP"} << QList<int>{1, 3} << none << "TCAP/MAP";
    QTest::newRow("SCCP user data to TCAP, no node")
        << (mtp + QStringList{"sccp", "tcap"}) << map6 << 7
        << QStringList{"MTP2", "MTP3", "SCCP", "TCAP"} << QList<int>{1, 3} << none << "TCAP";
    QTest::newRow("SCCP user data, no user protocol")
        << (mtp + QStringList{"sccp"}) << map6 << 7 << QStringList{"MTP2", "MTP3", "SCCP"}
        << QList<int>{1, 3} << none << "SCCP";
    // With SSN 09 and no INAP loaded, the data goes to TCAP although MAP is loaded too, unlike SSN
    // 06, which prefers MAP.
    QTest::newRow("SCCP INAP falls back to TCAP")
        << (mtp + QStringList{"sccp", "tcap", "map"})
        << QByteArray("85 86 14 83 " RL " " UDT_SSN("09", "02 03 01 02 03")) << 7
        << QStringList{"MTP2", "MTP3", "SCCP", "TCAP"} << QList<int>{1, 3} << none << "TCAP";
    QTest::newRow("SCCP MUP")
        << (mtp + QStringList{"sccp", "mup"})
        << QByteArray("85 86 14 83 " RL " " UDT_SSN("0a", "01 02 03 04 07")) << 7
        << QStringList{"MTP2", "MTP3", "SCCP", "MUP"} << QList<int>{1, 3, 10} << none << "MUP";
    // MUP has no fallback: the loaded MAP is not tried, and the chain ends at SCCP without an
    // error line.
    QTest::newRow("SCCP MUP missing")
        << (mtp + QStringList{"sccp", "map"})
        << QByteArray("85 86 14 83 " RL " " UDT_SSN("0a", "01 02 03 04 07")) << 7
        << QStringList{"MTP2", "MTP3", "SCCP"} << QList<int>{1, 3} << none << "SCCP";
}

void TestSs7Root::decodeLayers()
{
    QFETCH(QStringList, loaded);
    QFETCH(QByteArray, frame);
    QFETCH(int, result);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, marked);
    QFETCH(QString, column2);
    auto root = rootWith(loaded);
    QVERIFY(root);
    Decoded d(*root, octets(frame.constData()));
    QCOMPARE(d.result, result);
    QCOMPARE(d.titles(), titles);
    QVERIFY(d.layers);
    QCOMPARE(d.layers->key(), 0);
    QCOMPARE(d.childKeys(), keys);
    QCOMPARE(d.marked(), marked);
    // The mark reaches the top level from any depth. In the row "SI 4 unknown" the error line sits
    // two levels down, yet top reports it.
    QCOMPARE(d.top.isMarked(), !marked.isEmpty());
    QCOMPARE(QString(d.row.getColumn(2)), column2);
    // The tree handed out is the newest layer's, owned by its node.
    if (!root->protocol(0)) {
        // With slot 0 empty there is a layer node but no tree, so the checks below have nothing to
        // look at.
        QVERIFY(!d.tree);
        QVERIFY(!d.layers->getTree());
        return;
    }
    // The last key belongs to the newest node, and with no children the root's own key 0 is used.
    // When SCCP data goes to MAP without a node, the keys are 1 and 3, so the tree handed out is
    // still that of SCCP.
    const int lastKey = keys.isEmpty() ? 0 : keys.last();
    QCOMPARE(d.tree, d.layers->find(lastKey)->getTree());
    QVERIFY(d.tree);
    // A node's key is the slot number of the protocol that decoded its tree.
    for (int k : keys)
        QCOMPARE(d.layers->find(k)->getTree()->protocol(), root->protocol(k));
    // The row without MTP2 also has result 0 but has returned above, so only the FISU gets here.
    if (result == 0)
        QCOMPARE(QString(d.row.getColumn(6)), QString("FISU"));
}

void TestSs7Root::unknownUserPartDump()
{
    auto root = rootWith({"mtp2", "mtp3"});
    QVERIFY(root);
    Decoded d(*root, octets("85 86 0a 84 " RL " 01 02 03"));
    // Level 0 is MTP2, 1 is MTP3 and 2 the unknown part.
    const LevelMessage* unknown = d.level(2);
    QVERIFY(unknown);
    QCOMPARE(toList(enginetest::levelLines(unknown, LevelMessage::Full)),
             (QStringList{"????", "!Unknown user part", "Contents:01 02 03 "}));
    QCOMPARE(toList(enginetest::levelLines(unknown, LevelMessage::Short)),
             (QStringList{"????", "     ", "!Unknown user part", "Contents:01 02 03 "}));
    // Hex mode leaves out the error line and the "Contents:" prefix and shows only the octets.
    QCOMPARE(toList(enginetest::levelLines(unknown, LevelMessage::Hex)),
             (QStringList{"????", "   01 02 03 "}));

    // Without MTP3 the label octets are dumped in the MTP3 level.
    auto bare = rootWith({"mtp2"});
    QVERIFY(bare);
    Decoded m(*bare, octets("85 86 0a 84 " RL " 01 02 03"));
    // The octets are split by position: the SIO and the four label octets go to the MTP3 level,
    // and the remaining three to the unknown part, so none is lost or shown twice.
    QCOMPARE(toList(enginetest::levelLines(m.level(1), LevelMessage::Full)),
             (QStringList{"MTP3", "!Sorry. MTP3 not currently supported.", "   84 C8 00 19 50 "}));
    QCOMPARE(toList(enginetest::levelLines(m.level(2), LevelMessage::Full)),
             (QStringList{"????", "!Unknown user part", "Contents:01 02 03 "}));
}

void TestSs7Root::treeOwnership()
{
    auto root = rootWith({"mtp2", "mtp3", "snm"});
    QVERIFY(root);
    const auto frame = octets("85 86 07 80 " RL " 11 05");
    // Without a layer tree the trees are gone, and *tree says so.
    CTree* tree = reinterpret_cast<CTree*>(uintptr_t(1));
    root->Decode(frame.data(), int32_t(frame.size()), nullptr, &tree, nullptr, nullptr);
    QVERIFY(!tree);
    // Without a level everything still decodes into the trees.
    TLayerNode* raw = nullptr;
    root->Decode(frame.data(), int32_t(frame.size()), nullptr, &tree, nullptr, &raw);
    // The caller owns the layer tree and must free it. The pointer in tree is only borrowed from
    // the newest node and is valid as long as layers lives.
    std::unique_ptr<TLayerNode> layers(raw);
    QVERIFY(layers);
    QCOMPARE(tree, layers->find(8)->getTree());
    // The label c8 00 19 50, read low octet first, is 0x501900C8. Its low 14 bits are 200 (DPC),
    // the next 14 are 100 (OPC) and the top four are 5 (SLS).
    QCOMPARE(layers->find(1)->getTree()->GetValueByPath("MAIN.OPC"), 100);
    QCOMPARE(layers->find(1)->getTree()->GetValueByPath("MAIN.DPC"), 200);
    // The LI of 7 covers the SIO, four label octets and the two octets 11 05; the last of them
    // holds the FSN.
    QCOMPARE(layers->getTree()->GetValueByPath("MSG.LI"), 7);
    QCOMPARE(tree->GetValueByPath("FSN"), 5);
    // Neither out pointer is needed.
    root->Decode(frame.data(), int32_t(frame.size()), nullptr, nullptr, nullptr, nullptr);
}

void TestSs7Root::invalidArguments()
{
    auto root = rootWith({"mtp2", "mtp3"});
    QVERIFY(root);
    const auto frame = octets("85 86 00");
    // Both start as non-null dummies, so the checks below prove that Decode clears its out
    // pointers even when it throws. A caller can then test them after an error without touching
    // stale memory.
    CTree* tree = reinterpret_cast<CTree*>(uintptr_t(1));
    TLayerNode* layers = reinterpret_cast<TLayerNode*>(uintptr_t(1));
    QCOMPARE(thrown([&] { root->Decode(frame.data(), -1, nullptr, &tree, nullptr, &layers); }),
             QString("CCS7 :: Decode / Invalid arguments"));
    QVERIFY(!tree);
    QVERIFY(!layers);
    QCOMPARE(thrown([&] { root->Decode(nullptr, 3, nullptr, &tree, nullptr, &layers); }),
             QString("CCS7 :: Decode / Invalid arguments"));
    // An empty frame is a short MTP2 header, not an error.
    Decoded d(*root, {});
    QCOMPARE(d.result, 7);
    QVERIFY(d.top.isMarked());
    QCOMPARE(d.titles(), QStringList{"MTP2"});
}

void TestSs7Root::remarkRestartsPerFrame()
{
    auto root = rootWith({"mtp2", "mtp3", "isup"});
    QVERIFY(root);
    const auto frame = octets("85 86 0c 85 " RL " 01 00 06 12");
    Decoded first(*root, frame);
    // The 6 is the message type octet 06 of the frame, after the two octets 01 00.
    QCOMPARE(QString::fromStdString(first.remark), QString("\n\nISUP:TypeOut:6:\"ACM\""));
    Decoded second(*root, frame);
    // A remark that kept growing from frame to frame would hold the text twice here. The
    // protocol's own copy must likewise hold that of a single frame.
    QCOMPARE(second.remark, first.remark);
    QCOMPARE(root->protocol(CCS7::ISUP)->remark(), std::string("\n\nISUP:TypeOut:6:\"ACM\""));
}

void TestSs7Root::robustPrefixesAndFlips()
{
    // Every prefix and seeded bit flips of frames for every layer, through a root that
    // holds every stub: only marked lines or a TError come out (ASan checks the reads).
    auto root = rootWith({"mtp2", "mtp3", "snm", "isup", "sccp", "tcapmap", "map", "tcap",
                          "mup", "hup"});
    QVERIFY(root);
    const std::vector<std::vector<uint8_t>> frames = {
        octets("85 86 01 03"),
        octets("85 86 07 80 " RL " 11 05"),
        octets("85 86 07 81 " RL " 11 00"),
        octets("85 86 0c 85 " RL " 01 00 06 12"),
        octets("85 86 0c 86 " RL " 01 00 06 12"),
        octets("85 86 14 83 " RL " " UDT_SSN("06", "02 03 01 02 03")),
        octets("85 86 14 83 " RL " " UDT_SSN("0a", "01 02 03 04 07")),
        octets("85 86 14 83 " RL " 11 00 01 0f 05 02 03 01 02 03 00"),
    };
    // The seed is fixed, so each run of the test produces the same frames and a failure can be
    // repeated.
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after very few steps: the lowest just
        // alternates. Shifting them out matters because the callers take small remainders such as
        // % 8.
        return seed >> 8;
    };
    int decoded = 0;
    // QVERIFY returns from the function it stands in, here the lambda, so a failed check ends this
    // one decode and the loops go on. Only TError is accepted; any other exception leaves the
    // lambda and fails the test.
    auto run = [&](const std::vector<uint8_t>& frame) {
        // A copy of exactly that length, so that ASan sees any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size() + 1]);
        std::copy(frame.begin(), frame.end(), exact.get());
        engine::TSummaryRow row;
        LevelMessage top(&row);
        CTree* tree = nullptr;
        TLayerNode* raw = nullptr;
        std::string remark;
        try {
            root->Decode(exact.get(), int32_t(frame.size()), &top, &tree, &remark, &raw);
        } catch (const engine::TError&) {
            // A decode that throws must hand nothing out, or the caller would have a layer tree
            // that it doesn't know to free.
            QVERIFY(!tree);
            QVERIFY(!raw);
            return;
        }
        // Takes ownership at once, so the nodes and the trees they own are freed after each of the
        // many decodes.
        std::unique_ptr<TLayerNode> layers(raw);
        QVERIFY(layers);
        ++decoded;
    };
    for (const auto& frame : frames) {
        // The bound is inclusive: a frame of 4 octets gives 5 runs, from the empty frame to the
        // complete one.
        for (std::size_t n = 0; n <= frame.size(); ++n)
            run(std::vector<uint8_t>(frame.begin(), frame.begin() + std::ptrdiff_t(n)));
        for (int i = 0; i < 300; ++i) {
            // Starts from the intact frame each time, so flips don't pile up over the 300 rounds.
            std::vector<uint8_t> flipped = frame;
            // The number of flips, 1 to 4, is drawn once in the loop header. The same bit may be
            // hit twice and so restored. The remainder by the size is valid because none of the
            // frames is empty.
            for (int k = 0, flips = 1 + int(random() % 4); k < flips; ++k)
                flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
            run(flipped);
        }
    }
    // If each decode threw, the checks on the layer tree would never run and the test would pass
    // without them.
    QVERIFY(decoded > 0);
}

// The guiless main needs no display. The .moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSs7Root)
#include "tst_ss7_root.moc"
