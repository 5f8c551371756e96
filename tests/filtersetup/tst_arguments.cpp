// The command line: store name, domain and the no-file switch.

#include "Arguments.h"

#include <QtTest>

using namespace zrfilterconf;

// Compares the parsed arguments with a table of command lines. Without -f the store is "zr" in
// domain 1; with it the domain is 0.
class TestArguments : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("domain");
        QTest::addColumn<bool>("noFile");
        QTest::addColumn<bool>("missing");
        QTest::newRow("none") << QStringList{} << "zr" << 1 << false << false;
        QTest::newRow("a file") << QStringList{"-f", "x"} << "x" << 0 << false << false;
        // A later -f and its name are passed over.
        QTest::newRow("the first -f wins") << QStringList{"-f", "a", "-f", "b"} << "a" << 0 << false << false;
        QTest::newRow("-nofile") << QStringList{"-nofile"} << "zr" << 1 << true << false;
        // The switch has to match the whole argument, including case.
        QTest::newRow("-NOFILE is no switch") << QStringList{"-NOFILE"} << "zr" << 1 << false << false;
        QTest::newRow("x-nofile is no switch") << QStringList{"x-nofile"} << "zr" << 1 << false << false;
        // The word after -f is taken as the name and still counts as the switch, so both results
        // are set.
        QTest::newRow("-nofile after -f is the name") << QStringList{"-f", "-nofile"} << "-nofile" << 0 << true
                                                      << false;
        // With nothing after -f the name is empty and missing is set, but the domain is already 0
        // and the earlier -nofile still counts.
        QTest::newRow("-f last") << QStringList{"-nofile", "-f"} << "" << 0 << true << true;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, store);
        QFETCH(int, domain);
        QFETCH(bool, noFile);
        QFETCH(bool, missing);
        const Arguments parsed = parseArguments(args);
        QCOMPARE(parsed.storeName, store);
        QCOMPARE(parsed.domain, domain);
        QCOMPARE(parsed.noFile, noFile);
        QCOMPARE(parsed.missingFileName, missing);
    }
};

QTEST_APPLESS_MAIN(TestArguments)
#include "tst_arguments.moc"
