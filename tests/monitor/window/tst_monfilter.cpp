// The filter pass, run directly and through the main window.

#include "WindowTest.h"

#include <QPushButton>
#include <QTemporaryFile>

#include <sys/stat.h>

using namespace win;

namespace {

constexpr unsigned char FilterFails = 0x02;

// Packet k: a test-codec frame padded to a body of size(k) bytes; it fails the
// filter when fails(k).
fixture::Content content(std::function<int(unsigned)> size, std::function<bool(unsigned)> fails)
{
    return [size, fails](unsigned k) {
        QByteArray f = fixture::frame(k);
        if (fails(k))
            f[1] = char(f[1] | FilterFails);
        const int body = size(k);
        if (body > 0 && f.size() + 2 < body)
            f.append(QByteArray(body - 2 - f.size(), 'p'));
        return fixture::Record{0, f + fixture::Fcs};
    };
}

struct Outcome {
    std::unique_ptr<QTemporaryFile> file;
    QList<int> progress;
    QList<unsigned> modes;
};

} // namespace

class TestMonFilter : public WindowTestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        dialogs.reset();
        QCOMPARE(leftovers(), QStringList{});
        home.reset();
    }

    void threePassingPackets();
    void verdicts_data();
    void verdicts();
    void emptyTrace();
    void escapeMidway();
    void reservationFailure();
    void throughTheWindow();
    void cancelledKeepsTheView();

private:
    // Runs MonFilter::run over path; the hook sees every progress step.
    Outcome runFilter(const QString& path, const std::function<void(MonFilter&, int)>& hook = {})
    {
        fixture::OpenTrace trace(path);
        Outcome out;
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<MonFilter*>(QApplication::activeModalWidget());
            if (!dialog)
                qFatal("no filter dialog");
            dialog->onProgress = [&, dialog](int percent) {
                out.progress << percent;
                struct stat st {};
                if (::stat(QFile::encodeName(leftoverPath()).constData(), &st) == 0)
                    out.modes << (st.st_mode & 0777);
                if (hook)
                    hook(*dialog, percent);
            };
            QTest::mouseClick(dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        });
        out.file = MonFilter::run(&trace.data, nullptr, {gui::CodecDir + "/codecs.conf", gui::CodecDir});
        return out;
    }
    static QString leftoverPath()
    {
        const QStringList left = leftovers();
        return left.isEmpty() ? QString() : QDir::tempPath() + "/" + left.first();
    }
};

void TestMonFilter::threePassingPackets()
{
    writeFilterStore(true);
    const auto c = content([](unsigned k) { return 50 + 10 * int(k); }, [](unsigned) { return false; });
    const QString path = home->path("three.dat");
    fixture::writeTrace(path, 3, c);
    Outcome out = runFilter(path);
    QVERIFY(out.file);
    QCOMPARE(out.progress, (QList<int>{33, 66, 100}));
    // The file may stay unnamed until its name is asked for; seen or not, it is 0600.
    for (unsigned mode : out.modes)
        QCOMPARE(mode, 0600u);
    QVERIFY(out.file->fileName().startsWith(QDir::tempPath() + "/zrflt."));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(out.file->fileName()).constData(), &st), 0);
    QCOMPARE(unsigned(st.st_mode & 0777), 0600u);
    QCOMPARE(out.file->size(), qint64(776));
    const QByteArray bytes = readAll(out.file->fileName());
    const QByteArray image = expectedImage({0, 1, 2}, c);
    QCOMPARE(bytes.left(image.size()), image);
    QCOMPARE(bytes.mid(image.size()), QByteArray(776 - image.size(), 0));
    QCOMPARE(dialogs->boxTexts(), QStringList{});
}

void TestMonFilter::verdicts_data()
{
    QTest::addColumn<bool>("useFilter");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("failEvery"); // 0: none fails, 1: all fail
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("none passing: Nothing found") << true << 1000 << 1
                                                 << QStringList{"Search result|Nothing found|OK"};
    QTest::newRow("every third fails") << true << 30 << 3 << QStringList{};
    QTest::newRow("filter disabled: a copy") << false << 30 << 1 << QStringList{};
}

void TestMonFilter::verdicts()
{
    QFETCH(bool, useFilter);
    QFETCH(int, count);
    QFETCH(int, failEvery);
    QFETCH(QStringList, boxes);
    writeFilterStore(useFilter);
    const auto fails = [failEvery](unsigned k) { return failEvery == 1 || (failEvery > 1 && k % failEvery == 0); };
    const auto c = content([](unsigned) { return 0; }, fails);
    const QString path = home->path("v.dat");
    fixture::writeTrace(path, unsigned(count), c);
    Outcome out = runFilter(path);
    QCOMPARE(dialogs->boxTexts(), boxes);
    QList<unsigned> expected;
    for (unsigned k = 0; k < unsigned(count); ++k)
        if (!useFilter || !fails(k))
            expected << k;
    QCOMPARE(out.file != nullptr, !expected.isEmpty());
    if (out.file) {
        const QByteArray image = expectedImage(expected, c);
        QCOMPARE(readAll(out.file->fileName()).left(image.size()), image);
    }
    QVERIFY(!out.progress.isEmpty());
    QCOMPARE(out.progress.last(), 100);
}

void TestMonFilter::emptyTrace()
{
    writeFilterStore(true);
    const QString path = home->path("empty.dat");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(expectedImage({}));
    f.close();
    Outcome out = runFilter(path);
    QVERIFY(!out.file);
    QCOMPARE(out.progress, QList<int>{});
    QCOMPARE(dialogs->boxTexts(), QStringList{"Search result|Nothing found|OK"});
}

void TestMonFilter::escapeMidway()
{
    writeFilterStore(true);
    const QString path = home->path("big.dat");
    fixture::writeTrace(path, 100000);
    bool sent = false;
    Outcome out = runFilter(path, [&](MonFilter& dialog, int percent) {
        if (percent >= 10 && !sent) {
            sent = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
    });
    QVERIFY(sent);
    QVERIFY(!out.file);
    QVERIFY(out.progress.last() < 100);
    QCOMPARE(dialogs->boxTexts(), QStringList{});
}

void TestMonFilter::reservationFailure()
{
    writeFilterStore(true);
    const QString path = home->path("limit.dat");
    fixture::writeTrace(path, 400);
    Outcome out;
    {
        FileSizeLimit limit(4096);
        out = runFilter(path);
    }
    QVERIFY(!out.file);
    QCOMPARE(dialogs->boxTexts(), QStringList{"Error|Cannot create the filter result:\nFile too large|Dismiss"});
}

void TestMonFilter::throughTheWindow()
{
    const auto fails = [](unsigned k) { return k % 4 == 1; };
    const auto c = content([](unsigned) { return 0; }, fails);
    const QString path = home->path("w.dat");
    fixture::writeTrace(path, 40, c);
    auto w = makeWindow();
    writeFilterStore(true);
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    for (int run = 0; run < 2; ++run) {
        // Watched, not compared: the new view may take the old one's address.
        QPointer<IListView> before = w->listView();
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<MonFilter*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        });
        QTest::mouseClick(button(*w, "filterButton"), Qt::LeftButton);
        QTRY_VERIFY(w->listView() && !before && !w->waitPanel());
        QCOMPARE(w->windowTitle(), QString("Filtered - Tarvel-E1: Protocol analysis"));
        // 30 pass the first time; the second pass runs over the result and keeps all.
        QCOMPARE(w->listView()->total(), 30);
        QCOMPARE(leftovers(), QStringList{});
        QVERIFY(button(*w, "filterButton")->isEnabled());
    }
    QCOMPARE(dialogs->boxTexts(), QStringList{});
}

void TestMonFilter::cancelledKeepsTheView()
{
    const QString path = home->path("c.dat");
    fixture::writeTrace(path, 10);
    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    IListView* before = w->listView();
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<MonFilter*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(button(*w, "filterButton"), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(w->listView(), before);
    QCOMPARE(w->windowTitle(), path + " - Tarvel-E1: Protocol analysis");
    QVERIFY(button(*w, "filterButton")->isEnabled());
}

QTEST_MAIN(TestMonFilter)
#include "tst_monfilter.moc"
