// Find over the packet list: the table of searches, cancelling, input while busy,
// the progress and its 64-bit arithmetic.

#include "FindImpl.h"
#include "GuiTest.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using namespace gui;

namespace {

// Closes every message box that comes up and records "title|text".
class BoxCatcher : public QObject {
public:
    BoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    boxes << box->windowTitle() + "|" + box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(5);
    }
    QStringList boxes;

private:
    QTimer m_timer;
};

} // namespace

class TestFind : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void find_data();
    void find();
    void doubleClickShowsTheDialog();
    void stopDuringTheSearch_data();
    void stopDuringTheSearch();
    void inputIsIgnoredWhileBusy();
    void progressIn64Bits_data();
    void progressIn64Bits();
    void dialogDoesNotKeepTheApplication();
    void closeAndEscapeCancelOnce_data();
    void closeAndEscapeCancelOnce();
    void viewClosedDuringTheSearch();

private:
    QString trace(int packets) const { return m_traces.filePath(QString("t%1.dat").arg(packets)); }
    // Starts a search through the dialog as the user does.
    void startFind(ShownList& shown, const QString& pattern)
    {
        FindImpl* dialog = shown.list()->findDialog();
        shown.list()->showFindDialog();
        dialog->stringEdit()->setText(pattern);
        QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    }

    QTemporaryDir m_traces;
    std::unique_ptr<PrivateHome> m_home;
    std::unique_ptr<MDecoder> m_decoder;
};

void TestFind::initTestCase()
{
    setUpApplication();
    for (int n : {0, 1, 10, 100000})
        fixture::writeTrace(trace(n), static_cast<unsigned>(n));
}

void TestFind::init()
{
    m_home = std::make_unique<PrivateHome>();
    m_decoder = fixture::makeDecoder("zr", CodecDir);
}

void TestFind::cleanup()
{
    m_decoder.reset();
    m_home.reset();
}

void TestFind::find_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("found");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<int>>("progress");

    const QString notFound = "Find|String is not found";
    QTest::newRow("one packet, match") << 1 << 0 << "N0" << 0 << "" << QList<int>{100};
    QTest::newRow("one packet, no match") << 1 << 0 << "X" << 0 << notFound << QList<int>{100};
    QTest::newRow("an empty pattern finds the next packet") << 10 << 2 << "" << 3 << "" << QList<int>{10};
    QTest::newRow("the wrong case finds nothing") << 10 << 0 << "n5" << 0 << notFound
                                                  << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    QTest::newRow("a regular expression, not a wildcard") << 10 << 0 << "^N[7-9]$" << 7 << ""
                                                          << QList<int>{10, 20, 30, 40, 50, 60, 70};
    QTest::newRow("from the last packet it goes on at 0") << 10 << 9 << "^N0$" << 0 << "" << QList<int>{10};
    QTest::newRow("only the current packet matches: found last") << 10 << 4 << "^N4$" << 4 << ""
                                                                << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    QTest::newRow("an invalid pattern") << 10 << 0 << "(" << 0
                                        << "Find|Invalid pattern: " + QRegularExpression("(").errorString()
                                        << QList<int>{};
    QTest::newRow("an empty trace gives the box without a walk") << 0 << 0 << "" << 0 << notFound
                                                                 << QList<int>{100};
}

void TestFind::find()
{
    QFETCH(int, packets);
    QFETCH(int, current);
    QFETCH(QString, pattern);
    QFETCH(int, found);
    QFETCH(QString, box);
    QFETCH(QList<int>, progress);

    ShownList shown(trace(packets), m_decoder.get());
    shown.list()->setCurrent(current, false, false);
    FindImpl* dialog = shown.list()->findDialog();
    QList<int> values;
    connect(dialog->progressBar(), &QProgressBar::valueChanged, this, [&values](int v) {
        if (v > 0)
            values << v;
    });
    BoxCatcher catcher;
    startFind(shown, pattern);
    QCOMPARE(catcher.boxes, box.isEmpty() ? QStringList{} : QStringList{box});
    QCOMPARE(shown.list()->position().current, found);
    if (box.isEmpty() && packets > 0)
        QCOMPARE(shown.currentRowNumber(), found);
    QCOMPARE(values, progress);
    QCOMPARE(dialog->findNextButton()->text(), QString("Find next"));
    QVERIFY(!dialog->findNextButton()->isChecked());
    QVERIFY(dialog->stringEdit()->isEnabled());
    QVERIFY(!shown.list()->busy());
}

void TestFind::doubleClickShowsTheDialog()
{
    ShownList shown(trace(10), m_decoder.get());
    const QRect r = shown.list()->visualRect(shown.model()->index(2, 1));
    QSignalSpy dbl(shown.list(), &QAbstractItemView::doubleClicked);
    QTest::mouseClick(shown.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(shown.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(dbl.count(), 1);
    QVERIFY(shown.list()->findDialog()->isVisible());
    QCOMPARE(shown.list()->findDialog()->windowTitle(), QString("Find"));
    QCOMPARE(shown.list()->findDialog()->parent(), nullptr);
}

void TestFind::stopDuringTheSearch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop") << "stop";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestFind::stopDuringTheSearch()
{
    QFETCH(QString, how);
    ShownList shown(trace(100000), m_decoder.get());
    FindImpl* dialog = shown.list()->findDialog();
    QList<int> values;
    connect(dialog->progressBar(), &QProgressBar::valueChanged, this, [&values](int v) { values << v; });
    bool wasBusy = false;
    QString buttonText;
    QTimer::singleShot(30, this, [&] {
        wasBusy = shown.list()->busy();
        buttonText = dialog->findNextButton()->text();
        if (how == "stop")
            QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    BoxCatcher catcher;
    startFind(shown, "no such text");
    QVERIFY(wasBusy);
    QCOMPARE(buttonText, QString("Stop"));
    QCOMPARE(catcher.boxes, QStringList{});
    QCOMPARE(dialog->findNextButton()->text(), QString("Find next"));
    QVERIFY(dialog->stringEdit()->isEnabled());
    QVERIFY(!dialog->findNextButton()->isChecked());
    QCOMPARE(shown.list()->position().current, 0);
    QVERIFY(!values.isEmpty());
    QVERIFY(values.last() < 100);
    if (how != "stop")
        QVERIFY(!dialog->isVisible());
}

void TestFind::inputIsIgnoredWhileBusy()
{
    ShownList shown(trace(100000), m_decoder.get());
    FindImpl* dialog = shown.list()->findDialog();
    QList<int> values;
    connect(dialog->progressBar(), &QProgressBar::valueChanged, this, [&values](int v) {
        if (v > 0)
            values << v;
    });
    QSignalSpy busy(shown.list(), &IListView::busyChanged);
    int during = -1;
    int findsWhileBusy = 0;
    QTimer::singleShot(20, this, [&] {
        QTest::keyClick(shown.list(), Qt::Key_PageDown);
        QTest::keyClick(shown.list(), Qt::Key_End);
        shown.host.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const QRect r = shown.list()->visualRect(shown.model()->index(3, 1));
        QTest::mouseClick(shown.list()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        // A second search is ignored.
        shown.list()->findString("N1");
        findsWhileBusy = shown.list()->position().current;
        during = shown.list()->position().current;
    });
    BoxCatcher catcher;
    // Packet 99 999 is the only match and the search runs through the whole trace.
    startFind(shown, "^N99999$");
    QCOMPARE(during, 0);
    QCOMPARE(findsWhileBusy, 0);
    QCOMPARE(shown.list()->selection(), QList<int>{});
    QCOMPARE(catcher.boxes, QStringList{});
    QCOMPARE(shown.list()->position().current, 99999);
    QCOMPARE(busy.count(), 2);
    QVERIFY(!values.isEmpty());
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values[i] > values[i - 1], qPrintable(QString::number(values[i - 1]) + " " + QString::number(values[i])));
    QVERIFY(values.last() <= 100);
}

void TestFind::progressIn64Bits_data()
{
    QTest::addColumn<quint64>("examined");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<int>("percent");
    const quint64 n = 3000000000ULL;
    QTest::newRow("1 of 3e9") << quint64(1) << n << 0;
    QTest::newRow("half of 3e9") << n / 2 << n << 50;
    QTest::newRow("all but one of 3e9") << n - 1 << n << 99;
    QTest::newRow("all of 3e9") << n << n << 100;
    QTest::newRow("past 21 M packets") << quint64(21500000) << quint64(22000000) << 97;
}

void TestFind::progressIn64Bits()
{
    QFETCH(quint64, examined);
    QFETCH(quint64, total);
    QFETCH(int, percent);
    QCOMPARE(IListView::findProgress(examined, total), percent);
}

void TestFind::dialogDoesNotKeepTheApplication()
{
    QPointer<FindImpl> dialog;
    {
        ShownList shown(trace(10), m_decoder.get());
        dialog = shown.list()->findDialog();
        shown.list()->showFindDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->testAttribute(Qt::WA_QuitOnClose));
    }
    QVERIFY(dialog.isNull());
}

void TestFind::closeAndEscapeCancelOnce_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close") << false;
    QTest::newRow("Escape") << true;
}

void TestFind::closeAndEscapeCancelOnce()
{
    QFETCH(bool, escape);
    FindImpl dialog;
    dialog.show();
    QSignalSpy cancel(&dialog, &FindImpl::cancel);
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QCOMPARE(cancel.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.findNextButton()->text(), QString("Find next"));
}

void TestFind::viewClosedDuringTheSearch()
{
    fixture::OpenTrace opened(trace(100000));
    auto* host = new ListHost(&opened.data, m_decoder.get());
    host->show();
    QPointer<FindImpl> dialog = host->list()->findDialog();
    host->list()->showFindDialog();
    dialog->stringEdit()->setText("no such text");
    QTimer::singleShot(20, host, [host] { delete host; });
    BoxCatcher catcher;
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(catcher.boxes, QStringList{});
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"
