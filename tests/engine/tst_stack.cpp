#include "error.h"
#include "message.h"
#include "protocol.h"
#include "stack.h"
#include "support/testcomponent.h"
#include "support/teststack.h"

#include <QtTest>

using engine::TError;
using engine::TProtocol;
using enginetest::TestComponent;
using enginetest::TestStack;

class TstStack : public QObject {
    Q_OBJECT

private slots:
    void addRemark_data();
    void addRemark();
    void baseSlots();
    void testStackForwards();
    void protocolConstruction();
    void nameTables_data();
    void nameTables();
    void addComponent_data();
    void addComponent();
    void componentBase();
};

void TstStack::addRemark_data()
{
    QTest::addColumn<QStringList>("remarks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none gives empty") << QStringList() << QString();
    QTest::newRow("one remark opens with a newline") << QStringList{"a"} << QString("\na");
    QTest::newRow("two remarks separated by newlines")
        << QStringList{"a", "b"} << QString("\na\nb");
    QTest::newRow("an empty remark is a newline") << QStringList{""} << QString("\n");
}

void TstStack::addRemark()
{
    QFETCH(QStringList, remarks);
    QFETCH(QString, expected);
    engine::TProtocolStack stack;
    for (const QString& r : remarks)
        stack.AddRemark(r.toUtf8().constData());
    stack.AddRemark(nullptr);
    QCOMPARE(QString::fromStdString(stack.remark()), expected);
}

void TstStack::baseSlots()
{
    engine::TProtocolStack stack;
    engine::CTree* tree = nullptr;
    engine::TLayerNode* layers = nullptr;
    std::string remark = "kept";
    const uint8_t frame[] = {1, 2, 3};
    QCOMPARE(stack.Decode(frame, 3, nullptr, &tree, &remark, &layers), 0);
    QCOMPARE(tree, nullptr);
    QCOMPARE(layers, nullptr);
    QCOMPARE(remark, std::string("kept"));
    QCOMPARE(stack.CreateProtocol(1, "ISUP", 2, "isup.db"), nullptr);
    QVERIFY(!stack.IsProtocolLoaded("isup.db"));
    QCOMPARE(stack.protocolForKind(0), nullptr);
    stack.KillProtocol(1);
    stack.AddComponent(1, nullptr);
    engine::TProtocol owner("P", 1, "P", nullptr, nullptr);
    stack.AddMessage(1, std::make_unique<enginetest::TestMessage>(&owner, 1));
    stack.DuplicateComponent(1, 2, 3, nullptr);
    const engine::TDecodeContext& c = stack.context();
    QCOMPARE(c.remaining + c.startBit + c.depth + c.endFlag + c.groupCode, 0);
}

void TstStack::testStackForwards()
{
    TestStack stack;
    TProtocol* p = stack.CreateProtocol(2, "ISUP", 7, "isup.db");
    QVERIFY(p);
    QCOMPARE(p->context(), &stack.context());
    QVERIFY(stack.IsProtocolLoaded("isup.db"));
    QVERIFY(!stack.IsProtocolLoaded("mtp3.db"));
    stack.AddComponent(2, std::make_unique<TestComponent>(p, 1, 300));
    QVERIFY(p->getComponent(300));
    try {
        stack.AddComponent(5, std::make_unique<TestComponent>(p, 1, 301));
        QFAIL("no throw");
    } catch (const TError& e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("No protocol with id 5"));
    }
    TProtocol* again = stack.CreateProtocol(2, "ISUP2", 8, "isup2.db");
    QCOMPARE(stack.protocol(2), again);
    QVERIFY(!stack.IsProtocolLoaded("isup.db"));
    stack.KillProtocol(2);
    QCOMPARE(stack.protocol(2), nullptr);
}

void TstStack::protocolConstruction()
{
    try {
        TProtocol p(nullptr, 1, "X", nullptr, nullptr);
        QFAIL("no throw");
    } catch (const TError& e) {
        QCOMPARE(e.code(), 0);
        QCOMPARE(QByteArray(e.where()), QByteArray("Protocol constructor"));
        QCOMPARE(QByteArray(e.what()), QByteArray("Invalid arguments"));
    }
    const std::string longLayer(70, 'L');
    TProtocol p("MTP3", 3, longLayer.c_str(), nullptr, nullptr);
    QCOMPARE(p.layerName(), std::string(63, 'L'));
    QCOMPARE(p.bitOrder(), 1);
    QCOMPARE(p.sourceFile(), nullptr);
    QVERIFY(p.context());
    QCOMPARE(p.context()->depth, 0);
    p.setLayerName(nullptr);
    QCOMPARE(p.layerName(), std::string(63, 'L'));
    p.setLayerName("SNM");
    QCOMPARE(p.layerName(), std::string("SNM"));
}

void TstStack::nameTables_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("byGet");
    QTest::addColumn<int>("byFind");
    QTest::newRow("declared before predefined") << QByteArray("MAIN") << false << 256 << 256;
    QTest::newRow("first equal declared name wins") << QByteArray("CIC") << false << 257 << 257;
    QTest::newRow("predefined only") << QByteArray("SIO") << false << 5 << 5;
    QTest::newRow("first equal predefined name wins") << QByteArray("OPC") << false << 7 << 7;
    QTest::newRow("unknown") << QByteArray("nothing") << false << 0 << -1;
    QTest::newRow("null") << QByteArray() << true << 0 << -1;
}

void TstStack::nameTables()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, isNull);
    QFETCH(int, byGet);
    QFETCH(int, byFind);
    TProtocol p("ISUP", 2, "ISUP", nullptr, nullptr);
    p.setPredefinedName(3, "MAIN");
    p.setPredefinedName(5, "SIO");
    p.setPredefinedName(9, "OPC");
    p.setPredefinedName(7, "OPC");
    p.setPredefinedName(300, "ignored");
    QCOMPARE(p.addDeclaredName("MAIN"), 256);
    QCOMPARE(p.addDeclaredName("CIC"), 257);
    QCOMPARE(p.addDeclaredName("CIC"), 258);
    QCOMPARE(p.getIdByName(isNull ? nullptr : name.constData()), byGet);
    if (!isNull)
        QCOMPARE(p.findIdByName(name.toStdString()), byFind);
}

void TstStack::addComponent_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QByteArray>("what");
    QTest::newRow("null") << 0 << true << QByteArray("Invalid arguments");
    QTest::newRow("duplicate")
        << 300 << false << QByteArray("Duplicate component with id 300. DB line 12 class=1");
    QTest::newRow("id 2000 out of range")
        << 2000 << false << QByteArray("Component id 2000 out of range. DB line 12");
    QTest::newRow("negative id out of range")
        << -1 << false << QByteArray("Component id -1 out of range. DB line 12");
}

void TstStack::addComponent()
{
    QFETCH(int, id);
    QFETCH(bool, null);
    QFETCH(QByteArray, what);
    TProtocol p("ISUP", 2, "ISUP", nullptr, nullptr);
    p.AddComponent(std::make_unique<TestComponent>(&p, 1, 300));
    engine::reporter().setCurrentDbLine(12);
    try {
        p.AddComponent(null ? nullptr : std::make_unique<TestComponent>(&p, 1, id));
        engine::reporter().setCurrentDbLine(0);
        QFAIL("no throw");
    } catch (const TError& e) {
        engine::reporter().setCurrentDbLine(0);
        QCOMPARE(QByteArray(e.where()), QByteArray("Protocol::AddComponent"));
        QCOMPARE(QByteArray(e.what()), what);
        QCOMPARE(e.code(), 0);
    }
    QCOMPARE(p.getComponent(300)->componentClass(), 1);
    QCOMPARE(p.getComponent(2000), nullptr);
    QCOMPARE(p.getComponent(-1), nullptr);
    QCOMPARE(p.getComponent(1999), nullptr);
    QCOMPARE(p.getComponentIdOfName(300), 300);
}

void TstStack::componentBase()
{
    try {
        TestComponent c(nullptr, 0, 1);
        QFAIL("no throw");
    } catch (const TError& e) {
        QCOMPARE(QByteArray(e.where()), QByteArray("Component constructor"));
        QCOMPARE(QByteArray(e.what()), QByteArray("Invalid arguments"));
    }
    TProtocol p("X", 1, "X", nullptr, nullptr);
    TestComponent c(&p, 4, 260, 1);
    QCOMPARE(c.tag(), -1);
    QCOMPARE(c.id(), 260);
    QCOMPARE(c.protocol(), &p);
    QCOMPARE(c.kind(), 1);
    uint8_t buf[4] = {};
    int32_t pos = 0;
    QCOMPARE(c.encode(buf, 4, &pos, nullptr, 0), 0);
    QCOMPARE(c.encodeValue(buf, 4, &pos, 5), 0);
    QCOMPARE(pos, 0);
}

QTEST_APPLESS_MAIN(TstStack)
#include "tst_stack.moc"
