// FileChoose through its dialog seam.

#include <filechoose.h>

#include <QHBoxLayout>
#include <QtTest>

namespace {

struct DialogCall {
    int count = 0;
    QString caption;
    QString start;
    QString filter;
    QFileDialog::Options options;
    bool save = false;
};

} // namespace

class TestFileChoose : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FileChoose::setDialogFunction(nullptr); }
    void answerReplacesText_data();
    void answerReplacesText();
    void layoutAndTitle();
};

void TestFileChoose::answerReplacesText_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("save dialog answer") << true << "/tmp/new.dat" << "/tmp/new.dat";
    QTest::newRow("save dialog cancelled") << true << "" << "/old/trace.dat";
    QTest::newRow("open dialog answer") << false << "/tmp/other" << "/tmp/other";
    QTest::newRow("open dialog cancelled") << false << "" << "/old/trace.dat";
}

void TestFileChoose::answerReplacesText()
{
    QFETCH(bool, save);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    DialogCall call;
    FileChoose::setDialogFunction([&](QWidget* parent, const QString& caption, const QString& start,
                                      const QString& filter, QFileDialog::Options options, bool isSave) {
        ++call.count;
        call.caption = caption;
        call.start = start;
        call.filter = filter;
        call.options = options;
        call.save = isSave;
        Q_UNUSED(parent);
        return answer;
    });
    FileChoose chooser;
    chooser.setSave(save);
    chooser.line().setText(QStringLiteral("/old/trace.dat"));
    chooser.findChild<QPushButton*>()->click();
    QCOMPARE(call.count, 1);
    QCOMPARE(call.save, save);
    QCOMPARE(call.start, QStringLiteral("/old/trace.dat"));
    QCOMPARE(call.filter, QStringLiteral("any (*)"));
    QCOMPARE(call.caption, QStringLiteral("Choose a filename to save under"));
    QCOMPARE(call.options.testFlag(QFileDialog::DontConfirmOverwrite), save);
    QCOMPARE(chooser.line().text(), text);
}

void TestFileChoose::layoutAndTitle()
{
    QString caption;
    FileChoose::setDialogFunction([&](QWidget*, const QString& c, const QString&, const QString&,
                                      QFileDialog::Options, bool) {
        caption = c;
        return QString();
    });
    FileChoose chooser(nullptr, "fileChoose");
    QCOMPARE(chooser.objectName(), QStringLiteral("fileChoose"));
    QVERIFY(qobject_cast<QHBoxLayout*>(chooser.layout()));
    QCOMPARE(chooser.findChild<QPushButton*>()->text(), QStringLiteral("..."));
    chooser.setTitle(QStringLiteral("Pick"));
    chooser.findChild<QPushButton*>()->click();
    QCOMPARE(caption, QStringLiteral("Pick"));
}

QTEST_MAIN(TestFileChoose)
#include "tst_filechoose.moc"
