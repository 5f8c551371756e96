// The main window: states, opening and its failure boxes, recent files, geometry,
// saving, the busy state and closing.

#include "WindowTest.h"

#include "FileMenu.h"
#include "FindImpl.h"
#include "RtListView.h"
#include "WaitWnd.h"

#include <QLabel>
#include <QSettings>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

using namespace win;

namespace {
const QString Suffix = QStringLiteral(" - Tarvel-E1: Protocol analysis");
const QString Plain = QStringLiteral("Tarvel-E1: Protocol analysis");
const QString NotTrace = QStringLiteral("Error|File:\n%1\nis not a trace file|Dismiss");
const QString CannotOpen = QStringLiteral("Error|Cannot open file: %1|Dismiss");
const QString Invalid = QStringLiteral("Error|File:\n%1\nis invalid trace file|Dismiss");

} // namespace

class TestMonWindow : public WindowTestCase {
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void openShowsWaitPanelThenRows();
    void badInput_data();
    void badInput();
    void cancelledOpenChangesNothing();
    void recentFiles();
    void geometry_data();
    void geometry();
    void cancelledSaveKeepsLastDir();
    void proposedSaveName();
    void save_data();
    void save();
    void saveFailures_data();
    void saveFailures();
    void busyDuringSave();
    void closeDuringLongSave();
    void closeWritesSettings();
    void busyDuringFindThenClose();
    void traceErrorWhilePaging();
    void gatherThroughWindow();

private:
    QString trace(unsigned count, const QString& name = QStringLiteral("t.dat"))
    {
        const QString path = home->path(name);
        fixture::writeTrace(path, count);
        return path;
    }
    bool openView(MonImpl& w, const QString& path)
    {
        openThroughMenu(w, *dialogs, path);
        return QTest::qWaitFor([&]() { return !w.waitPanel() && w.listView() != nullptr; }, 3000);
    }
};

void TestMonWindow::states_data()
{
    QTest::addColumn<QString>("steps");
    // go, decode, filter, file, view, fdecode, Save, Open
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("caption");
    QTest::newRow("start") << "" << "go file open" << Plain;
    QTest::newRow("opening") << "opening" << "file open" << Plain;
    QTest::newRow("view") << "view" << "go filter file view fdecode save open" << "%1" + Suffix;
    QTest::newRow("view with a selection") << "view select"
                                           << "go decode filter file view fdecode save open" << "%1" + Suffix;
    QTest::newRow("failed open") << "fail" << "go file open" << Plain;
    QTest::newRow("gather, before the interval") << "gather" << "file open" << "%1" + Suffix;
    QTest::newRow("gather, after the interval") << "gather wait" << "go file open" << "%1" + Suffix;
}

void TestMonWindow::states()
{
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    QFETCH(QString, caption);
    const QString path = trace(20);
    auto w = makeWindow();
    w->setGatherInterval(200);
    if (steps.startsWith("opening")) {
        w->setViewDelay(60000);
        openThroughMenu(*w, *dialogs, path);
    } else if (steps.startsWith("view")) {
        QVERIFY(openView(*w, path));
        if (steps.contains("select")) {
            w->listView()->setFocus();
            const QRect r = w->listView()->visualRect(w->listView()->model()->index(1, 0));
            QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
            QCOMPARE(w->listView()->selection(), QList<int>{1});
        }
    } else if (steps == "fail") {
        const QString bad = home->path("bad.dat");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a trace at all, just some text that is long enough");
        f.close();
        openThroughMenu(*w, *dialogs, bad);
        QTRY_COMPARE(dialogs->boxTexts(), QStringList{NotTrace.arg(bad)});
    } else if (steps.startsWith("gather")) {
        dialogs->files << path;
        QTest::mouseClick(button(*w, "goButton"), Qt::LeftButton);
        QVERIFY(w->gatherView());
        if (steps.contains("wait"))
            QTRY_VERIFY(button(*w, "goButton")->isEnabled());
    }
    QStringList actual;
    const auto note = [&](bool on, const char* name) {
        if (on)
            actual << QString::fromLatin1(name);
    };
    note(button(*w, "goButton")->isEnabled(), "go");
    note(button(*w, "decodeButton")->isEnabled(), "decode");
    note(button(*w, "filterButton")->isEnabled(), "filter");
    note(button(*w, "fileButton")->isEnabled(), "file");
    note(button(*w, "viewButton")->isEnabled(), "view");
    note(button(*w, "fdecodeButton")->isEnabled(), "fdecode");
    note(w->fileMenu()->saveAction()->isEnabled(), "save");
    note(w->fileMenu()->openAction()->isEnabled(), "open");
    QCOMPARE(actual.join(' '), enabled);
    QCOMPARE(w->windowTitle(), caption.contains("%1") ? caption.arg(path) : caption);
}

void TestMonWindow::openShowsWaitPanelThenRows()
{
    const QString path = trace(20);
    auto w = makeWindow();
    w->setViewDelay(MonImpl::ViewDelayMs);
    QElapsedTimer clock;
    clock.start();
    openThroughMenu(*w, *dialogs, path);
    QVERIFY(w->waitPanel());
    QVERIFY(w->waitPanel()->isVisible());
    QVERIFY(!w->listView());
    QTRY_VERIFY_WITH_TIMEOUT(w->listView(), 5000);
    QVERIFY(clock.elapsed() >= MonImpl::ViewDelayMs);
    QVERIFY(!w->waitPanel());
    QCOMPARE(w->windowTitle(), path + Suffix);
    QCOMPARE(w->findChild<QLabel*>("statusLine")->text(), QString("Total: 20 Selected: 0"));
    QCOMPARE(w->listView()->model()->rowCount() > 0, true);
    QCOMPARE(dialogs->asked.size(), 1);
    QCOMPARE(dialogs->asked[0].caption, QString("Open trace"));
    QCOMPARE(dialogs->asked[0].text, QDir::homePath() + "/ZR/");
}

void TestMonWindow::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("viewBuilt");
    QTest::newRow("missing file") << "missing" << QStringList{CannotOpen, NotTrace} << false;
    QTest::newRow("directory") << "directory" << QStringList{CannotOpen, NotTrace} << false;
    QTest::newRow("0-byte file") << "empty" << QStringList{CannotOpen, NotTrace} << false;
    QTest::newRow("unreadable file") << "unreadable" << QStringList{CannotOpen, NotTrace} << false;
    // Root reads a file without read permission; a FIFO it cannot map either, and the
    // open must not wait for a writer.
    QTest::newRow("FIFO with the trace's name") << "fifo" << QStringList{CannotOpen, NotTrace} << false;
    QTest::newRow("wrong signature") << "signature" << QStringList{NotTrace} << false;
    QTest::newRow("size past the file end") << "size" << QStringList{NotTrace} << false;
    QTest::newRow("tail at the size") << "tail" << QStringList{NotTrace} << false;
    QTest::newRow("record corrupt at packet 5") << "corrupt" << QStringList{Invalid} << false;
    QTest::newRow("empty trace of size 299") << "emptyTrace" << QStringList{} << true;
}

void TestMonWindow::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, boxes);
    QFETCH(bool, viewBuilt);
    QString path = home->path("in.dat");
    if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "unreadable") {
        if (geteuid() == 0)
            QSKIP("root reads any file");
        fixture::writeTrace(path, 3);
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "signature") {
        fixture::writeTrace(path, 3);
        fixture::patchBytes(path, 0, "abcd");
    } else if (kind == "size") {
        fixture::writeTrace(path, 3);
        fixture::patchWord(path, 12, 1000000);
    } else if (kind == "tail") {
        fixture::writeTrace(path, 3);
        QFile f(path);
        const std::uint32_t size = static_cast<std::uint32_t>(f.size() - 260);
        fixture::patchWord(path, 8, size);
    } else if (kind == "corrupt") {
        fixture::writeTrace(path, 10);
        fixture::patchBytes(path, 260 + fixture::offsetOf(5, fixture::standard) + 10, QByteArray("\xff\x7f", 2));
    } else if (kind == "emptyTrace") {
        fixture::writeTrace(path, 0);
        // The empty linear image: the header and 299 zeros.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(expectedImage({}));
    }
    QStringList expected;
    for (const QString& b : boxes)
        expected << b.arg(path);
    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    if (expected.isEmpty())
        QTRY_VERIFY(w->listView());
    else
        QTRY_COMPARE(dialogs->boxTexts(), expected);
    QTest::qWait(20);
    QCOMPARE(dialogs->boxTexts(), expected);
    QCOMPARE(w->listView() != nullptr, viewBuilt);
    QCOMPARE(button(*w, "viewButton")->isEnabled(), viewBuilt);
    QCOMPARE(button(*w, "filterButton")->isEnabled(), viewBuilt);
    QCOMPARE(button(*w, "fdecodeButton")->isEnabled(), viewBuilt);
    QVERIFY(button(*w, "goButton")->isEnabled());
    if (viewBuilt)
        QCOMPARE(w->findChild<QLabel*>("statusLine")->text(), QString("Total: 0 Selected: 0"));
}

void TestMonWindow::cancelledOpenChangesNothing()
{
    const QString path = trace(5);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    IListView* before = w->listView();
    w->fileMenu()->openAction()->trigger(); // no answer queued: cancelled
    QTest::qWait(20);
    QCOMPARE(w->listView(), before);
    QCOMPARE(w->fileMenu()->recent(), QStringList{path});
    QCOMPARE(w->windowTitle(), path + Suffix);
}

void TestMonWindow::recentFiles()
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << trace(3, QString("r%1.dat").arg(i));
    {
        auto w = makeWindow();
        for (const QString& p : paths)
            QVERIFY(openView(*w, p));
        QCOMPARE(w->fileMenu()->recent(), paths.mid(1));
        QVERIFY(openView(*w, paths[2]));
        QCOMPARE(w->fileMenu()->recent(), paths.mid(1));
        // Clicking an entry opens it.
        const QList<QAction*> items = w->fileMenu()->actions();
        QAction* first = nullptr;
        for (QAction* a : items)
            if (a->text() == paths[1])
                first = a;
        QVERIFY(first);
        first->trigger();
        QTRY_COMPARE(w->windowTitle(), paths[1] + Suffix);
        w->close();
    }
    QSettings stored(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
    QCOMPARE(stored.value("main/recent_files").toString(), paths.mid(1).join('|'));
    // Empty parts are dropped when read back.
    {
        QSettings edit(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
        edit.setValue("main/recent_files", "||" + paths[0] + "||");
    }
    auto again = makeWindow();
    QCOMPARE(again->fileMenu()->recent(), QStringList{paths[0]});
}

void TestMonWindow::geometry_data()
{
    QTest::addColumn<QString>("sizeX");
    QTest::addColumn<QString>("sizeY");
    QTest::addColumn<QString>("posX");
    QTest::addColumn<QString>("posY");
    QTest::addColumn<bool>("sizeApplied");
    QTest::addColumn<bool>("posApplied");
    QTest::newRow("640x480 at 10,10") << "640" << "480" << "10" << "10" << true << true;
    QTest::newRow("40x400 is not applied") << "40" << "400" << "10" << "10" << false << true;
    QTest::newRow("position -1,0 is not applied") << "640" << "480" << "-1" << "0" << true << false;
    QTest::newRow("a size of abc reads as the default") << "abc" << "480" << "10" << "10" << true << true;
}

void TestMonWindow::geometry()
{
    QFETCH(QString, sizeX);
    QFETCH(QString, sizeY);
    QFETCH(QString, posX);
    QFETCH(QString, posY);
    QFETCH(bool, sizeApplied);
    QFETCH(bool, posApplied);
    {
        Config mon("zrmon", Config::User);
        mon.setGroup("MainForm");
        mon.writeEntry("MonSizeX", sizeX);
        mon.writeEntry("MonSizeY", sizeY);
        mon.writeEntry("MonPosX", posX);
        mon.writeEntry("MonPosY", posY);
        mon.sync();
    }
    fixture::writeCodecStore("zr");
    MonImpl w(gui::CodecDir + "/codecs.conf", gui::CodecDir);
    const int expectedX = sizeX == "abc" ? 200 : sizeX.toInt();
    if (sizeApplied)
        QCOMPARE(w.size(), QSize(qMax(expectedX, 308), sizeY.toInt()));
    else
        QVERIFY(w.size() != QSize(308, 400));
    if (posApplied)
        QCOMPARE(w.pos(), QPoint(posX.toInt(), posY.toInt()));
    else
        QCOMPARE(w.pos(), QPoint(0, 0));
    w.show();
    w.resize(500, 420);
    w.close();
    QSettings stored(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
    QCOMPARE(stored.value("MainForm/MonSizeX").toInt(), 500);
    QCOMPARE(stored.value("MainForm/MonSizeY").toInt(), 420);
    QCOMPARE(stored.value("MainForm/MonPosX").toInt(), w.frameGeometry().x());
}

void TestMonWindow::cancelledSaveKeepsLastDir()
{
    const QString path = trace(5);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    const QString lastDir = Config("zr", Config::User).readEntry("MonLastDir");
    QCOMPARE(lastDir, home->dir.path());
    w->fileMenu()->saveAction()->trigger();
    QCOMPARE(Config("zr", Config::User).readEntry("MonLastDir"), lastDir);
    QCOMPARE(dialogs->asked.last().kind, QString("save"));
    QCOMPARE(dialogs->asked.last().caption, QString("Save trace as..."));
}

void TestMonWindow::proposedSaveName()
{
    const QString path = trace(5);
    auto w = makeWindow();
    // A recent entry opens without touching "MonLastDir".
    w->openTrace(path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    QVERIFY(!QFileInfo::exists(QDir::homePath() + "/ZR"));
    w->fileMenu()->saveAction()->trigger();
    QVERIFY(QFileInfo(QDir::homePath() + "/ZR").isDir());
    const QString proposed = dialogs->asked.last().text;
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(QDir::homePath() + "/ZR/") + R"(\d{8}-\d{4}\.dat$)")
                 .match(proposed)
                 .hasMatch(),
             qPrintable(proposed));
    QCOMPARE(Config("zr", Config::User).readEntry("MonLastDir"), QString());
}

void TestMonWindow::save_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("boxes");
    const QString question = QStringLiteral("Warning|File\n%1\nalready exists.\n\nOverwrite?|Yes,No");
    QTest::newRow("empty selection: all packets") << QList<int>{} << 6u << QByteArray() << QList<int>{} << true
                                                  << QStringList{};
    QTest::newRow("selection {0, 2}: two records")
        << QList<int>{0, 2} << 6u << QByteArray() << QList<int>{} << true << QStringList{};
    QTest::newRow("an empty trace") << QList<int>{} << 0u << QByteArray() << QList<int>{} << true << QStringList{};
    QTest::newRow("an existing larger file, Yes: replaced whole")
        << QList<int>{} << 4u << QByteArray(100000, 'x') << QList<int>{0} << true << QStringList{question};
    QTest::newRow("an existing file, No: untouched")
        << QList<int>{} << 4u << QByteArray("old") << QList<int>{1} << false << QStringList{question};
}

void TestMonWindow::save()
{
    QFETCH(QList<int>, selection);
    QFETCH(unsigned, count);
    QFETCH(QByteArray, existing);
    QFETCH(QList<int>, answers);
    QFETCH(bool, written);
    QFETCH(QStringList, boxes);
    const QString path = home->path("src.dat");
    if (count == 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(expectedImage({}));
    } else {
        fixture::writeTrace(path, count);
    }
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    for (int n : selection) {
        const QRect r = w->listView()->visualRect(w->listView()->model()->index(n, 0));
        QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    }
    QCOMPARE(w->listView()->selection(), selection);
    const QString target = home->path("out/saved.dat");
    QVERIFY(QDir().mkpath(home->path("out")));
    if (!existing.isNull()) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    dialogs->files << target;
    dialogs->answers = answers;
    dialogs->asked.clear();
    w->fileMenu()->saveAction()->trigger();
    QStringList expectedBoxes;
    for (const QString& b : boxes)
        expectedBoxes << b.arg(target);
    QCOMPARE(dialogs->boxTexts(), expectedBoxes);
    QList<unsigned> packets;
    if (selection.isEmpty())
        for (unsigned k = 0; k < count; ++k)
            packets << k;
    for (int n : selection)
        packets << unsigned(n);
    QCOMPARE(readAll(target), written ? expectedImage(packets) : existing);
    if (written)
        QCOMPARE(Config("zr", Config::User).readEntry("MonLastDir"), home->path("out"));
}

void TestMonWindow::saveFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("an existing file and a write that fails") << "existing";
    QTest::newRow("a new file and a write that fails") << "new";
    QTest::newRow("a parent path that is a regular file") << "parent";
}

void TestMonWindow::saveFailures()
{
    QFETCH(QString, kind);
    const QString path = trace(400);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    QString target = home->path("saved.dat");
    const QByteArray old("the old content");
    if (kind == "existing") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        dialogs->answers << 0;
    } else if (kind == "parent") {
        QFile f(home->path("plain"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        target = home->path("plain/saved.dat");
    }
    dialogs->files << target;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (kind != "parent")
            limit = std::make_unique<FileSizeLimit>(4096);
        w->fileMenu()->saveAction()->trigger();
    }
    const QStringList boxes = dialogs->boxTexts();
    QVERIFY(!boxes.isEmpty());
    QVERIFY2(boxes.last().startsWith("Error|Cannot write file:\n" + target + "\n"), qPrintable(boxes.last()));
    QVERIFY(boxes.last().endsWith("|Dismiss"));
    if (kind == "existing")
        QCOMPARE(readAll(target), old);
    else
        QVERIFY(!QFileInfo::exists(target));
    // Nothing but the trace (and the old file) is left in the folder.
    QStringList left = QDir(home->dir.path()).entryList(QDir::Files);
    left.removeAll("t.dat");
    left.removeAll("plain");
    QCOMPARE(left, kind == "existing" ? QStringList{"saved.dat"} : QStringList{});
}

void TestMonWindow::busyDuringSave()
{
    const QString path = trace(20000);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    w->listView()->setFocus();
    const int current = w->listView()->position().current;
    dialogs->files << home->path("busy.dat");
    bool checked = false;
    w->onServeEvents = [&]() {
        if (checked)
            return;
        checked = true;
            QVERIFY(w->busy());
        QVERIFY(!button(*w, "goButton")->isEnabled());
        QVERIFY(!button(*w, "filterButton")->isEnabled());
        QVERIFY(!button(*w, "viewButton")->isEnabled());
        QVERIFY(!button(*w, "fileButton")->isEnabled());
        QVERIFY(!w->fileMenu()->openAction()->isEnabled());
        QVERIFY(!w->fileMenu()->saveAction()->isEnabled());
        for (QAction* a : w->fileMenu()->actions())
            if (a->text() == path)
                QVERIFY(!a->isEnabled());
        const int asked = dialogs->asked.size();
        w->openTrace();
        w->gatherModeOn();
        w->startFilter();
        w->saveTrace();
        w->openTrace(path);
        QCOMPARE(dialogs->asked.size(), asked);
        QTest::keyClick(w->listView(), Qt::Key_PageDown);
        QCOMPARE(w->listView()->position().current, current);
    };
    w->fileMenu()->saveAction()->trigger();
    QVERIFY(checked);
    QVERIFY(!w->busy());
    QVERIFY(button(*w, "filterButton")->isEnabled());
    QList<unsigned> all;
    for (unsigned k = 0; k < 20000; ++k)
        all << k;
    QCOMPARE(readAll(home->path("busy.dat")), expectedImage(all));
}

void TestMonWindow::closeDuringLongSave()
{
    const QString path = trace(100000);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    const QString target = home->path("long.dat");
    dialogs->files << target;
    bool closed = false;
    w->onServeEvents = [&]() {
        if (!closed) {
            closed = true;
            QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
        }
    };
    w->fileMenu()->saveAction()->trigger();
    QVERIFY(closed);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!w->listView());
}

void TestMonWindow::closeWritesSettings()
{
    const QString path = trace(10);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    QTest::mouseClick(button(*w, "fdecodeButton"), Qt::LeftButton);
    QVERIFY(w->floatWindow() && w->floatWindow()->isVisible());
    w->listView()->showFindDialog();
    QVERIFY(w->listView()->findDialog());
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->floatWindow());
    QSettings stored(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
    QVERIFY(stored.childGroups().contains("MainForm"));
    QVERIFY(stored.childGroups().contains("SubsystemsShow"));
    QVERIFY(stored.childGroups().contains("col0"));
    QCOMPARE(stored.value("main/recent_files").toString(), path);
}

void TestMonWindow::busyDuringFindThenClose()
{
    const QString path = trace(100000);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    bool checked = false;
    QTimer probe;
    probe.setInterval(1);
    connect(&probe, &QTimer::timeout, this, [&]() {
        if (checked || !w->busy())
            return;
        checked = true;
        QVERIFY(!button(*w, "goButton")->isEnabled());
        QVERIFY(!button(*w, "filterButton")->isEnabled());
        QVERIFY(!button(*w, "fileButton")->isEnabled());
        QVERIFY(!w->fileMenu()->openAction()->isEnabled());
        QVERIFY(!w->fileMenu()->saveAction()->isEnabled());
        const int asked = dialogs->asked.size();
        w->fileMenu()->openAction()->trigger();
        w->fileMenu()->saveAction()->trigger();
        w->gatherModeOn();
        w->startFilter();
        QCOMPARE(dialogs->asked.size(), asked);
        QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    });
    probe.start();
    w->listView()->findString(QStringLiteral("no such text anywhere"));
    probe.stop();
    QVERIFY(checked);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->listView());
}

void TestMonWindow::traceErrorWhilePaging()
{
    const QString path = trace(3000);
    auto w = makeWindow();
    QVERIFY(openView(*w, path));
    // Another process breaks a record near the end after the open.
    fixture::patchBytes(path, 260 + fixture::offsetOf(2990, fixture::standard) + 10, QByteArray("\xff\x7f", 2));
    w->listView()->setFocus();
    QTest::keyClick(w->listView(), Qt::Key_End);
    QTRY_COMPARE(dialogs->boxTexts(), QStringList{Invalid.arg(path)});
    QTRY_VERIFY(!w->listView());
    QVERIFY(!button(*w, "filterButton")->isEnabled());
    QVERIFY(!w->fileMenu()->saveAction()->isEnabled());
    QVERIFY(button(*w, "goButton")->isEnabled());
}

void TestMonWindow::gatherThroughWindow()
{
    const QString path = home->path("g.dat");
    fixture::writeRing(path, 5, 4000);
    auto w = makeWindow();
    w->setGatherInterval(100);
    dialogs->files << path;
    QTest::mouseClick(button(*w, "goButton"), Qt::LeftButton);
    QCOMPARE(dialogs->asked.last().caption, QString("Open trace as..."));
    QVERIFY(w->gatherView());
    QVERIFY(!w->fileMenu()->saveAction()->isEnabled());
    QVERIFY(!button(*w, "goButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button(*w, "goButton")->isEnabled(), 30000);
    // Records that a writer pushes meanwhile arrive as rows.
    {
        MMFile file(QFile::encodeName(path).constData(), MMFile::ReadWrite, MMFile::Shared,
                    static_cast<unsigned>(QFileInfo(path).size()));
        CyclicBuffer<BinPacket> ring(file.address(), file.length());
        for (unsigned k = 5; k < 8; ++k) {
            const auto bytes = fixture::recordBytes(k, fixture::standard(k));
            ring.push(reinterpret_cast<const BinPacket*>(bytes.data()));
        }
    }
    // Slack for sanitizer builds on a loaded machine; rows normally arrive on the next tick.
    QTRY_COMPARE_WITH_TIMEOUT(w->gatherView()->model()->rowCount(), 3, 30000);
    QPointer<RtListView> first = w->gatherView();
    // Go again replaces the view.
    const QString other = trace(7, "other.dat");
    dialogs->files << other;
    QTest::mouseClick(button(*w, "goButton"), Qt::LeftButton);
    QVERIFY(!first);
    QVERIFY(w->gatherView());
    QCOMPARE(w->windowTitle(), other + Suffix);
    // A file that is no trace gives the boxes, and no view stays.
    const QString bad = home->path("passwd");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("root:x:0:0:root:/root:/bin/bash\n");
    f.close();
    QTRY_VERIFY_WITH_TIMEOUT(button(*w, "goButton")->isEnabled(), 30000);
    dialogs->files << bad;
    QTest::mouseClick(button(*w, "goButton"), Qt::LeftButton);
    QCOMPARE(dialogs->boxTexts(), QStringList{NotTrace.arg(bad)});
    QVERIFY(!w->gatherView());
    QVERIFY(button(*w, "goButton")->isEnabled());
}

QTEST_MAIN(TestMonWindow)
#include "tst_monwindow.moc"
