// Remote::Command: a line split at its first blank, nothing trimmed.

#include <Command.h>

#include <QtTest>

class TestCommand : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
};

void TestCommand::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("arg");
    QTest::newRow("word and argument") << "DATA 12" << "DATA" << "12";
    QTest::newRow("second blank stays in the argument") << "DATA  12" << "DATA" << " 12";
    QTest::newRow("no blank: argument empty") << "STOP" << "STOP" << "";
    QTest::newRow("empty line") << "" << "" << "";
    QTest::newRow("leading blank: empty word") << " x" << "" << "x";
    QTest::newRow("CR stays in the argument") << "FILE 5\r" << "FILE" << "5\r";
}

void TestCommand::split()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    QFETCH(QString, arg);
    const Remote::Command c(line);
    QCOMPARE(c.word, word);
    QCOMPARE(c.arg, arg);
    QVERIFY(!c.arg.isNull());
}

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
