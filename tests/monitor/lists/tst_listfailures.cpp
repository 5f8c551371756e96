// A trace that goes bad under a shown list: every entry point that walks it reports
// one traceError, keeps its rows and does not crash.

#include "FindImpl.h"
#include "GuiTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using namespace gui;

namespace {
constexpr unsigned Packets = 2000;
constexpr unsigned Corrupt = 1700;
} // namespace

class TestListFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void corruptRecord_data();
    void corruptRecord();
    void link4AndShortBodiesGetMarkedRows();
    void unreadableTraceFailsTheConstruction();

private:
    std::unique_ptr<PrivateHome> m_home;
    std::unique_ptr<MDecoder> m_decoder;
};

void TestListFailures::initTestCase()
{
    setUpApplication();
}

void TestListFailures::init()
{
    m_home = std::make_unique<PrivateHome>();
    m_decoder = fixture::makeDecoder("zr", CodecDir);
}

void TestListFailures::cleanup()
{
    m_decoder.reset();
    m_home.reset();
}

void TestListFailures::corruptRecord_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<quint16>("bodySize");
    for (const char* action : {"End", "slider", "PgDn", "find"}) {
        QTest::newRow(qPrintable(QString(action) + ", body 0xFFFF")) << QString(action) << quint16(0xFFFF);
        QTest::newRow(qPrintable(QString(action) + ", body 289")) << QString(action) << quint16(289);
    }
}

void TestListFailures::corruptRecord()
{
    QFETCH(QString, action);
    QFETCH(quint16, bodySize);
    const QString path = m_home->path("bad.dat");
    fixture::writeTrace(path, Packets);
    ShownList shown(path, m_decoder.get());
    IListView* list = shown.list();
    if (action == "PgDn")
        list->setCurrent(int(Corrupt) - 1, false, false);
    if (action == "find")
        list->setCurrent(1600, false, false);
    QSignalSpy errors(list, &GenericListView::traceError);

    const qint64 at = CBInfo::Size + fixture::offsetOf(Corrupt, fixture::standard) + 10;
    fixture::patchBytes(path, at, QByteArray(1, char(bodySize & 0xff)) + QByteArray(1, char(bodySize >> 8)));

    QList<int> before;
    for (int r = 0; r < shown.model()->rowCount(); ++r)
        before << shown.model()->numberAt(r);
    if (action == "End") {
        QTest::keyClick(list, Qt::Key_End);
    } else if (action == "slider") {
        QScrollBar* bar = shown.host.scrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(int(Corrupt));
        bar->setSliderDown(false);
    } else if (action == "PgDn") {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_PageDown);
    } else {
        list->showFindDialog();
        list->findDialog()->stringEdit()->setText("no such text");
        QTest::mouseClick(list->findDialog()->findNextButton(), Qt::LeftButton);
        QCOMPARE(list->findDialog()->findNextButton()->text(), QString("Find next"));
        QVERIFY(!list->busy());
    }
    QCOMPARE(errors.count(), 1);
    QList<int> after;
    for (int r = 0; r < shown.model()->rowCount(); ++r)
        after << shown.model()->numberAt(r);
    QCOMPARE(after, before);
    QVERIFY(shown.model()->rowOf(list->position().current) >= 0);

    // The view walks the trace no more: paging moves among the rows held.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_PageDown);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->position().current, before.last());
    QCOMPARE(errors.count(), 1);
    after.clear();
    for (int r = 0; r < shown.model()->rowCount(); ++r)
        after << shown.model()->numberAt(r);
    QCOMPARE(after, before);
}

void TestListFailures::link4AndShortBodiesGetMarkedRows()
{
    const QString path = m_home->path("odd.dat");
    const auto content = [](unsigned k) { return fixture::odd(k); };
    fixture::writeTrace(path, 6, content);
    QTest::ignoreMessage(QtDebugMsg, "MDecoder::shortDecode: Invalid HDLC reference");
    ShownList shown(path, m_decoder.get());
    QCOMPARE(shown.model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(shown.model()->numberAt(r), r);
    QVERIFY(!shown.model()->index(0, 0).data(PacketWindowModel::MarkedRole).toBool());
    for (int r : {1, 2, 3})
        QVERIFY(shown.model()->index(r, 0).data(PacketWindowModel::MarkedRole).toBool());
    QCOMPARE(shown.model()->index(1, 2).data().toString(), QString("4"));
    QCOMPARE(shown.model()->index(1, 4).data().toString(), QString("-"));
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: 6 Selected: 0"));
}

void TestListFailures::unreadableTraceFailsTheConstruction()
{
    const QString path = m_home->path("bad.dat");
    fixture::writeTrace(path, 20);
    const qint64 at = CBInfo::Size + fixture::offsetOf(7, fixture::standard) + 10;
    fixture::patchBytes(path, at, QByteArray("\xff\xff", 2));
    fixture::OpenTrace opened(path);
    QString what;
    try {
        ListHost host(&opened.data, m_decoder.get());
    } catch (const velmo::exception& e) {
        what = QString::fromLatin1(e.what());
    }
    QVERIFY(!what.isEmpty());
}

QTEST_MAIN(TestListFailures)
#include "tst_listfailures.moc"
