// The two example descriptions: the stack calls and the model they build. Generated names
// count over the process's life, so the TCAP fixture is also loaded twice here.

#include "dbload.h"

#include "asn1/asnchoice.h"
#include "asn1/asnmessage.h"
#include "messages/familymessage.h"
#include "scenario/scenario.h"
#include "format.h"
#include "tree.h"

#include <QtTest>

using namespace dbtest;

class TstFixtures : public QObject {
    Q_OBJECT

private slots:
    void isupMini();
    void tcapMiniTwice();
    void lengthOutOfRange();
};

void TstFixtures::isupMini()
{
    const QString path = QFINDTESTDATA("data/isup-mini.db");
    QVERIFY(!path.isEmpty());
    RecordingStack stack;
    const Outcome o = loadPath(path, &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    QCOMPARE(QString::fromStdString(o.info.runame), QStringLiteral("ISUP (ru)"));
    QCOMPARE(QString::fromStdString(o.info.engname), QStringLiteral("ISUP example"));
    QCOMPARE(o.info.protocolId, 1);
    const std::vector<std::string> log = {
        "KillProtocol(2)",
        "CreateProtocol(2, \"ISUP\", 2, \"isup-mini.db\")",
        "AddComponent(2, 256 class=0)",
        "AddComponent(2, 257 class=0)",
        "AddComponent(2, 259 class=1)",
        "AddComponent(2, 260 class=0)",
        "AddComponent(2, 261 class=1)",
        "AddComponent(2, 18 class=1)",
        "AddComponent(2, 258 class=6)",
        "AddMessage(2, 12)",
        "KillProtocol(1)",
        "CreateProtocol(1, \"MTP3\", 2, \"isup-mini.db\")",
        "AddComponent(1, 256 class=0)",
        "protocolForKind(2)",
    };
    QCOMPARE(stack.log, log);

    engine::TProtocol* isup = stack.protocol(2);
    const std::string model =
        "protocol \"ISUP\" id=2 layer=\"ISUP\"\n"
        "name 18 CauseInd\n"
        "name 256 MsgType\n"
        "name 257 Cause\n"
        "name 258 Body\n"
        "name 259 Frame\n"
        "name 260 Ext\n"
        "name 261 Spare\n"
        "name 262 RelSig\n"
        "name 263 T1\n"
        "component 18 class=1 \"Cause indicators\" indent=0 heading=1 fixed=1 order=0 (261) "
        "(257 [1 expr] [9 col=2 mode=1 kind=1 \"\"])\n"
        "component 256 class=0 field \"MsgType\" \"Message type..................\" width=8 "
        "format=3 {2 1 \"IAM\" 0} {2 12 \"REL\" 0} {4 0 \"unknown\" 1}\n"
        "component 257 class=0 field \"Cause\" \"Cause value...................\" width=7 format=1\n"
        "component 258 class=6 \"\" indent=0 tag=256 (18 [7 expr]) (261 [7])\n"
        "component 259 class=1 \"Frame\" indent=0 heading=0 fixed=1 order=0 (256) (258)\n"
        "component 260 class=0 field \"Ext\" \"Extension.....................\" width=1 format=2\n"
        "component 261 class=1 \"Spare bits\" indent=0 heading=1 fixed=1 order=2 (260)\n";
    QCOMPARE(QString::fromStdString(dumpProtocol(*isup)), QString::fromStdString(model));

    // The ISUP message of type 12: part 0 [18], part 2 [Spare].
    const auto* m = dynamic_cast<const engine::FamilyMessage*>(isup->getMessage(12));
    QVERIFY(m);
    QCOMPARE(m->fixedList().count(), 1);
    QCOMPARE(m->fixedList().at(0)->id(), 18);
    QCOMPARE(m->variableList().count(), 0);
    QCOMPARE(m->optionalList().count(), 1);
    QCOMPARE(m->optionalList().at(0)->id(), 261);

    // Scenario: the signal, the timer and the numbered statements.
    std::unique_ptr<engine::CTree> signalTree = isup->makeSignalTree(262);
    QVERIFY(signalTree);
    QCOMPARE(signalTree->GetValueOfComponentById(257), 16);
    QCOMPARE(isup->matchSignal(262, signalTree.get()), 1);
    QCOMPARE(isup->timers().size(), std::size_t(1));
    QCOMPARE(isup->timers()[0]->timerId(), 263);
    QCOMPARE(isup->timers()[0]->duration(), 30);
    QCOMPARE(QString::fromStdString(isup->timers()[0]->name()), QStringLiteral("T1"));
    const engine::tOperator* s = isup->instanceList();
    QStringList statements;
    for (; s; s = s->next()) {
        statements << QStringLiteral("%1 %2 \"%3\"").arg(s->kind()).arg(s->number()).arg(QString::fromStdString(s->text()));
        for (const engine::tOperator* c = s->firstChild(); c; c = c->next()) {
            statements << QStringLiteral(" %1 %2 \"%3\"").arg(c->kind()).arg(c->number()).arg(QString::fromStdString(c->text()));
            for (const engine::tOperator* d = c->firstChild(); d; d = d->next())
                statements << QStringLiteral("  %1 %2 \"%3\"").arg(d->kind()).arg(d->number()).arg(QString::fromStdString(d->text()));
        }
    }
    QCOMPARE(statements, QStringList({"10 5 \"START:T1\"", "1 4 \"Tx:RelSig\"", "4 3 \"SWITCH\"",
                                      " 4 2 \"Rx:RelSig\"", "  12 1 \"PASS:\""}));

    // MTP3's next-protocol pairs.
    engine::TProtocol* mtp3 = stack.protocol(1);
    QCOMPARE(mtp3->protocolId(), 2);
    for (const auto& [si, next] : {std::pair{5, 2}, {3, 3}, {4, -1}}) {
        engine::CTree tree(mtp3);
        tree.AddComponent(256, uint32_t(si));
        QCOMPARE(mtp3->getNextProtocol(&tree), next);
    }

    // The output item borrows MsgType's table.
    engine::CTree tree(isup);
    tree.AddComponent(256, 12);
    isup->emitOutputItems(&tree);
    QCOMPARE(QString::fromStdString(isup->remark()), QStringLiteral("\n\nISUP:TypeOut:12:\"REL\""));
}

void TstFixtures::tcapMiniTwice()
{
    const QString path = QFINDTESTDATA("data/tcap-mini.db");
    QVERIFY(!path.isEmpty());
    for (int round = 1; round <= 2; ++round) {
        // A PROTOCOL_ID of an earlier load never reaches this one.
        RecordingStack before;
        QCOMPARE(loadPath(QFINDTESTDATA("data/isup-mini.db"), &before).thrown, false);

        RecordingStack stack;
        const Outcome o = loadPath(path, &stack);
        QVERIFY2(!o.thrown, qPrintable(o.text));
        QCOMPARE(o.info.protocolId, 4);
        QCOMPARE(QString::fromStdString(o.info.engname), QStringLiteral("TCAP example"));
        QCOMPARE(QString::fromStdString(o.info.runame), QString());
        const std::vector<std::string> log = {
            "KillProtocol(4)",
            "CreateProtocol(4, \"TCAP\", 0, \"tcap-mini.db\")",
            "AddComponent(4, 256 class=3)",
            "AddComponent(4, 257 class=3)",
            "AddComponent(4, 258 class=3)",
            "DuplicateComponent(4, 258, 260, [2 5])",
            "AddComponent(4, 259 class=4)",
            "AddComponent(4, 261 class=5)",
            "AddComponent(4, 263 class=2)",
            "DuplicateComponent(4, 258, 265, [2 6])",
            "AddComponent(4, 264 class=2)",
            "AddComponent(4, 262 class=4)",
            "DuplicateComponent(4, 259, 267, [2 3])",
            "AddComponent(4, 266 class=2)",
            "DuplicateComponent(4, 259, 269, [2 4])",
            "AddComponent(4, 268 class=2)",
            "AddMessage(4, 0)",
        };
        QCOMPARE(stack.log, log);
        const int a = round;           // overloaded23tag counter
        const int b = 3 * round - 2;   // first overloadedtag of this load
        const std::string names = engine::format(
            "name 256 OrigTID\nname 257 InvokeId\nname 258 OpCode\nname 259 Invoke\n"
            "name 260 overloaded23tag%d\nname 261 Components\nname 262 Begin\n"
            "name 263 choice9\nname 264 choice9_2\nname 265 overloadedtag%d\n"
            "name 266 Dialogue\nname 267 overloadedtag%d\nname 268 choice12\n"
            "name 269 overloadedtag%d\n",
            a, b, b + 1, b + 2);
        const std::string dump = dumpProtocol(*stack.protocol(4));
        QVERIFY2(dump.find(names) != std::string::npos, dump.c_str());
        const std::string components =
            "component 256 class=3 asn \"OrigTID\" \"Originating transaction id\" tag=[1 8 0] format=2\n"
            "component 257 class=3 asn \"InvokeId\" \"Invoke id\" tag=[0 2 0] format=1\n"
            "component 258 class=3 asn \"OpCode\" \"Operation\" tag=[0 2 0] format=3 "
            "{2 2 \"updateLocation\" 0} {2 22 \"sendRoutingInfo\" 0}\n"
            "component 259 class=4 asn \"Invoke\" \"Invoke\" tag=[2 1 1] (257) (260 optional)\n"
            "component 260 class=3 asn \"OpCode\" \"Operation\" tag=[2 5 0] format=3 "
            "{2 2 \"updateLocation\" 0} {2 22 \"sendRoutingInfo\" 0}\n"
            "component 261 class=5 of=259 size=(1, 16)\n"
            "component 262 class=4 asn \"Begin\" \"Begin\" tag=[1 2 1] (256) (261 expr) (263) (264)\n"
            "component 263 class=2 alternatives=1\n"
            "component 264 class=2 alternatives=1\n"
            "component 265 class=3 asn \"OpCode\" \"Operation\" tag=[2 6 0] format=3 "
            "{2 2 \"updateLocation\" 0} {2 22 \"sendRoutingInfo\" 0}\n"
            "component 266 class=2 alternatives=2\n"
            "component 267 class=4 asn \"Invoke\" \"Invoke\" tag=[2 3 1] (257) (260 optional)\n"
            "component 268 class=2 alternatives=2\n"
            "component 269 class=4 asn \"Invoke\" \"Invoke\" tag=[2 4 1] (257) (260 optional)\n";
        QVERIFY2(dump.find(components) != std::string::npos, dump.c_str());
        const auto* m = dynamic_cast<const engine::TCAPMessage*>(stack.protocol(4)->getMessage(0));
        QVERIFY(m);
        QCOMPARE(m->messageChoice()->id(), 268);
    }
}

// A copy of isup-mini.db with LENGTH: 33 on Cause.
void TstFixtures::lengthOutOfRange()
{
    QTemporaryDir dir;
    QFile in(QFINDTESTDATA("data/isup-mini.db"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    const QByteArray from = "INDENT: 2 LENGTH: 7";
    QVERIFY(text.contains(from));
    text.replace(from, "INDENT: 2 LENGTH: 33");
    writeText(dir.filePath(QStringLiteral("isup-mini.db")), text);
    QFile::copy(QFINDTESTDATA("data/ss7-common.db"), dir.filePath(QStringLiteral("ss7-common.db")));
    RecordingStack stack;
    const Outcome o = loadPath(dir.filePath(QStringLiteral("isup-mini.db")), &stack);
    QCOMPARE(int(o.data), 7033);
    QCOMPARE(o.text, QStringLiteral("INVALID FIELD LENGTH in file \"isup-mini.db\" at line 7 column 61"));
}

QTEST_GUILESS_MAIN(TstFixtures)
#include "tst_fixtures.moc"
