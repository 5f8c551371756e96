// The installed descriptions as the classes and fronts use them: protocol names equal
// the variant titles, every name and path read resolves, the message type tables hold
// the standards' codes, and the filter setup's lists equal the tables.

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "TsharkRunner.h"
#include "TsharkTables.h"

#include "dss.h"
#include "dsscorpus.h"
#include "dssprotocols.h"
#include "error.h"
#include "protocol.h"
#include "tree.h"

#include "dssfixture.h"

#include <QtTest>

#include <set>

class TstDssConformance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void protocolNames_data();
    void protocolNames();
    void paths_data();
    void paths();
    void messageTypes();
    void infoFieldLists();
};

// dss1 and edss1 use the same protocol id, so the loaded file decides which title appears. The
// abis file holds two protocols, RSL and OML, under one title.
void TstDssConformance::protocolNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("lapd") << "lapd" << int(dss::DSS::LAPD) << "LAPD";
    QTest::newRow("dss1") << "dss1" << int(dss::DSS::DSS1) << "DSS1";
    QTest::newRow("edss1") << "edss1" << int(dss::DSS::DSS1) << "EDSS1";
    QTest::newRow("abis RSL") << "abis" << int(dss::DSS::ABIS) << "GSM A-bis";
    QTest::newRow("abis OML") << "abis" << int(dss::DSS::ABIS_OM) << "GSM A-bis";
}

// Loads a single description into a fresh root, so a name cannot come from another file.
void TstDssConformance::protocolNames()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, title);
    auto root = dsstest::rootWith({file});
    QVERIFY(root);
    QVERIFY(root->protocol(id));
    QCOMPARE(QString::fromStdString(root->protocol(id)->name()), title);
}

void TstDssConformance::paths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("lapd") << "lapd" << int(dss::DSS::LAPD)
                          << QStringList{"Iformat.SAPI", "Sformat.SAPI", "Uformat.SAPI", "Iformat.TEI"};
    // Paths common to DSS1 and EDSS1. The two differ in where the channel number is found, so each
    // row adds its own path for it.
    const QStringList l3{"PD", "CallReferenceValue", "MType", "INFO_ELEM", "Param_Length",
                         "pChannelIdentification.fNumberMap", "pCause.CV",
                         "pCallingPartyNumber.fNumberDigits_CgPN",
                         "pCalledPartyNumber.fNumberDigits_CdPN"};
    QTest::newRow("dss1") << "dss1" << int(dss::DSS::DSS1)
                          << l3 + QStringList{"pChannelIdentification.fChannelNumber"};
    QTest::newRow("edss1") << "edss1" << int(dss::DSS::DSS1)
                           << l3 + QStringList{"pChannelIdentification.fChannelNumberSlotMap"};
    QTest::newRow("abis RSL") << "abis" << int(dss::DSS::ABIS)
                              << QStringList{"Tbit", "MessageGroup", "Mtype", "InfoElem", "Param_Length"};
    QTest::newRow("abis OML") << "abis" << int(dss::DSS::ABIS_OM)
                              << QStringList{"MAIN", "Param", "LengthIndicator"};
}

// Resolves each path against the loaded description, so a renamed element shows up here by name
// and not as an empty field in a decoder.
void TstDssConformance::paths()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QStringList, paths);
    auto root = dsstest::rootWith({file});
    QVERIFY(root);
    engine::CTree tree(root->protocol(id));
    for (const QString& path : paths) {
        // ParsePath throws on a name it cannot resolve. Catching it turns the exception into a
        // failure that names the path.
        try {
            const std::vector<int> ids = tree.ParsePath(path.toStdString());
            QVERIFY2(!ids.empty(), qPrintable(path));
        } catch (const engine::TError& e) {
            QFAIL(qPrintable(path + ": " + e.what()));
        }
    }
}

// Compares code sets, not names. The dss1 table must equal tshark's Q.931 list exactly; edss1 must
// equal the corpus list and be a subset of tshark's.
void TstDssConformance::messageTypes()
{
    TsharkRunner tshark;
    // Without tshark there is nothing to compare with, so the test fails here instead of passing
    // unnoticed.
    QVERIFY2(tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    const std::optional<QString> values = tshark.glossary("values");
    QVERIFY(values);
    std::set<int> theirs;
    for (const auto& [code, name] : valueTable(*values, "q931.message_type"))
        theirs.insert(code);
    // Collects the codes that have a name by asking for all 256. If the file does not load or the
    // protocol has another class, the set stays empty and the comparison with a filled list fails.
    const auto named = [](const QString& file) {
        std::set<int> out;
        auto root = dsstest::rootWith({file});
        const auto* l3 = root ? dynamic_cast<const dss::DSS1Protocol*>(root->protocol(dss::DSS::DSS1)) : nullptr;
        for (int t = 0; l3 && t < 256; ++t)
            if (l3->messageName(t))
                out.insert(t);
        return out;
    };
    QCOMPARE(named("dss1"), theirs);
    const std::set<int> edss1 = named("edss1");
    const std::vector<int>& en = dssframes::edss1MessageTypes();
    QCOMPARE(edss1, std::set<int>(en.begin(), en.end()));
    // Goes code by code so that a failure prints the one that tshark does not know.
    for (int t : edss1)
        QVERIFY2(theirs.count(t), qPrintable(QString::number(t)));
}

// The lists offered for setting up a filter must agree with the descriptions: causes are compared
// between three codecs, messages with a table rebuilt from dss1.
void TstDssConformance::infoFieldLists()
{
    QString why;
    auto dss1 = installedDecoder("DSS1/PRI", &why);
    QVERIFY2(dss1, qPrintable(why));
    auto edss1 = installedDecoder("EDSS1/PRI", &why);
    QVERIFY2(edss1, qPrintable(why));
    auto isup = installedDecoder("SS7/ISUP", &why);
    QVERIFY2(isup, qPrintable(why));
    // One source for the causes: the Q.850 names as the ISUP codec lists them.
    const auto causes = isup->getInfoFieldList().value("cv");
    // Checked first, because empty lists would compare equal and the next two checks would prove
    // nothing.
    QVERIFY(!causes.isEmpty());
    QCOMPARE(dss1->getInfoFieldList().value("cv"), causes);
    QCOMPARE(edss1->getInfoFieldList().value("cv"), causes);
    auto root = dsstest::rootWith({"dss1"});
    QVERIFY(root);
    const auto* l3 = dynamic_cast<const dss::DSS1Protocol*>(root->protocol(dss::DSS::DSS1));
    Codec::Decoder::InfoFieldList messages;
    // messageName gives null for a code without a name; such codes are left out, so an extra entry
    // in the decoder's list fails the comparison too.
    for (int t = 0; t < 256; ++t)
        if (const std::string* n = l3->messageName(t))
            messages.insert(unsigned(t), QString::fromStdString(*n));
    QCOMPARE(dss1->getInfoFieldList().value("messages"), messages);
    // A fixed sample, code 90, that holds even if both sides were built from the same wrong table.
    QCOMPARE(dss1->getInfoFieldList().value("messages").value(0x5A), QStringLiteral("RELEASE COMPLETE"));
}

QTEST_GUILESS_MAIN(TstDssConformance)
#include "tst_dss_conformance.moc"
