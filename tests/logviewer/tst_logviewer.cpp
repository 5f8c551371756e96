// The log window and its model: the form, the fifteen actions, filling rows as the
// log grows, following the end, rebuilding after rotation, the status texts,
// minimize-to-hide and the start-up with and without a notification area.

#include "LogFile.h"
#include "ViewerTest.h"
#include "app.h"
#include "icons/log16.xpm.h"
#include "logtablemodel.h"
#include "mainformviewerimpl.h"
#include "trayicon.h"

#include <QAbstractItemModelTester>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Writes entries to a private log, refreshes the window by hand and compares the model's cells and
// signals, the scroll position, the painting and the status bar with what was written. The private
// home has to exist before a window is made, since it sets the environment that names the log.
// Viewer joins a window with a model tester and stops the refresh timer, so nothing changes behind
// a test's back. The later tests build LogViewerApp instead, whose argument says whether there is
// a notification area. Warnings pass through a message handler into this list, which
// WarningCatcher empties when it starts.
QStringList g_messages;

// A plain function, since qInstallMessageHandler cannot take a lambda with captures; hence the
// global list. Messages of other types are swallowed while it is installed.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_messages.append(text);
}

// Catches warnings while it lives.
struct WarningCatcher {
    WarningCatcher()
    {
        g_messages.clear();
        old = qInstallMessageHandler(collect);
    }
    // Puts back the handler found at the start, so nested catchers would have to end in reverse
    // order.
    ~WarningCatcher() { qInstallMessageHandler(old); }
    QtMessageHandler old;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // Qt drops an event filter when the filter object dies, so a counter on the stack may go
    // before its widget.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Passing the event on lets the widget still paint; returning true would stop the painting
        // that is being counted.
        return false;
    }
};

// Reads the display role. An invalid variant and an empty string both come back as an empty
// string, so blank rows compare equal to QString().
QString cell(const QAbstractItemModel* m, int row, int column)
{
    return m->data(m->index(row, column)).toString();
}

// A window over the private log, its timer stopped so that the test refreshes.
struct Viewer {
    Viewer()
        : tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        // Left running, the timer would refresh once a second and could add signals or paints in
        // the middle of a count.
        w.findChild<QTimer*>(QStringLiteral("refresh view table"))->stop();
    }
    QAbstractItemModel* model() const { return w.tableLog->model(); }
    // Must stay declared before the tester, which is built from this window's model and has to be
    // destroyed before it.
    mainFormViewerImpl w;
    // Checks the model's consistency whenever it signals a change, and reports a breach as a
    // failure of the running test.
    QAbstractItemModelTester tester;
};

} // namespace

class TestLogViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around every data row too, so each row starts with an empty
    // directory and no log file.
    void init() { m_home = std::make_unique<viewer::PrivateHome>(); }
    void cleanup() { m_home.reset(); }

    void form();
    void actions_data();
    void actions();
    void languageChangeSetsTheTexts();
    void emptyLogShowsThreeRows();
    void rowsFillAsTheLogGrows();
    void firstRowsFillWithDataChanged();
    void idleRefreshSignalsAndPaintsNothing();
    void cellsStayOneLine();
    void followsTheEndUnlessScrolledAway();
    void rotatedLogRebuildsTheTable_data();
    void rotatedLogRebuildsTheTable();
    void statusTellsWhyThereIsNoLog();
    void minimizeHides();
    void startUpWithoutTray();
    void startUpWithTray();
    void closingOrQuitEndsTheLoop_data();
    void closingOrQuitEndsTheLoop();
    void picture();

private:
    std::unique_ptr<viewer::PrivateHome> m_home;
    // Lives as long as the test object, unlike the home, because theme icons may be read from its
    // files whenever an action asks for one.
    QTemporaryDir m_themes;
};

// A small icon theme with the ten freedesktop names the actions ask for, so that
// their icons resolve here as on a desktop.
void TestLogViewer::initTestCase()
{
    viewer::setUpApplication();
    const QString dir = m_themes.path() + QStringLiteral("/zrtest/16x16/actions");
    QVERIFY(QDir().mkpath(dir));
    // Qt accepts a directory as an icon theme only with this index, and looks for icons in the
    // directories it lists.
    QVERIFY(viewer::writeFile(m_themes.path() + QStringLiteral("/zrtest/index.theme"),
                              "[Icon Theme]\nName=zrtest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n"));
    QPixmap square(16, 16);
    square.fill(Qt::darkGreen);
    // These must match the non-empty icon names in actions_data; a name without a file would leave
    // that action's icon null.
    for (const char* name : {"document-new", "document-open", "document-save", "document-print", "edit-undo",
                             "edit-redo", "edit-cut", "edit-copy", "edit-paste", "edit-find"})
        QVERIFY(square.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    QIcon::setThemeSearchPaths({m_themes.path()});
    QIcon::setThemeName(QStringLiteral("zrtest"));
}

void TestLogViewer::form()
{
    Viewer v;
    mainFormViewerImpl& w = v.w;
    QCOMPARE(w.objectName(), QStringLiteral("mainFormViewer"));
    QCOMPARE(w.windowTitle(), QStringLiteral("View log"));
    // Both sides are brought to one format, because images with the same pixels but different
    // formats can compare unequal.
    QCOMPARE(w.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
             QPixmap(log16_xpm).toImage().convertToFormat(QImage::Format_ARGB32));
    QVERIFY(w.width() >= 586 && w.height() >= 335);
    // expandedTo takes the larger value in each direction: a minimum hint of 300 by 400 would give
    // a window of 586 by 400.
    QCOMPARE(w.size(), w.minimumSizeHint().expandedTo(QSize(586, 335)));
    QCOMPARE(w.centralWidget()->objectName(), QStringLiteral("qt_central_widget"));
    auto* grid = w.findChild<QGridLayout*>(QStringLiteral("mainFormViewerLayout"));
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(grid->spacing(), 2);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), w.tableLog);
    QCOMPARE(w.menuBar()->objectName(), QStringLiteral("MenuBar"));
    QVERIFY(w.menuBar()->actions().isEmpty());

    QTableView* t = w.tableLog;
    QCOMPARE(t->objectName(), QStringLiteral("tableLog"));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!t->showGrid());
    QCOMPARE(t->frameShape(), QFrame::NoFrame);
    QVERIFY(t->hasMouseTracking());
    QCOMPARE(t->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(LogTableModel::TimeColumn), QHeaderView::Fixed);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(LogTableModel::MessageColumn), QHeaderView::Stretch);

    QStringList headers;
    for (int c = 0; c < v.model()->columnCount(); ++c)
        headers << v.model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Number log item", "Date and Time", "Name Module", "Message text", "Type"}));
    // The item number is hidden as a column because the vertical header already shows it.
    QVERIFY(t->isColumnHidden(0));

    auto* timer = w.findChild<QTimer*>(QStringLiteral("refresh view table"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    // A second window is needed here, since Viewer has stopped the timer of its own.
    mainFormViewerImpl running;
    QVERIFY(running.findChild<QTimer*>(QStringLiteral("refresh view table"))->isActive());
    QVERIFY(!running.isVisible()); // the timer runs while the window is hidden
}

void TestLogViewer::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iconText");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("iconName");

    // An empty shortcut makes the test trigger the action directly, and an empty icon name means
    // the icon must be null. The icon texts equal what Qt derives from the text by dropping the
    // mnemonic mark and the dots: "Save &As..." becomes "Save As".
    const struct {
        const char *name, *text, *iconText, *shortcut, *slot;
        const char* icon;
    } rows[] = {
        {"fileNewAction", "&New", "New", "Ctrl+N", "fileNew", "document-new"},
        {"fileOpenAction", "&Open...", "Open", "Ctrl+O", "fileOpen", "document-open"},
        {"fileSaveAction", "&Save", "Save", "Ctrl+S", "fileSave", "document-save"},
        {"fileSaveAsAction", "Save &As...", "Save As", "", "fileSaveAs", ""},
        {"filePrintAction", "&Print...", "Print", "Ctrl+P", "filePrint", "document-print"},
        {"fileExitAction", "E&xit", "Exit", "", "fileExit", ""},
        {"editUndoAction", "&Undo", "Undo", "Ctrl+Z", "editUndo", "edit-undo"},
        {"editRedoAction", "&Redo", "Redo", "Ctrl+Y", "editRedo", "edit-redo"},
        {"editCutAction", "&Cut", "Cut", "Ctrl+X", "editCut", "edit-cut"},
        {"editCopyAction", "C&opy", "Copy", "Ctrl+C", "editCopy", "edit-copy"},
        {"editPasteAction", "&Paste", "Paste", "Ctrl+V", "editPaste", "edit-paste"},
        {"editFindAction", "&Find...", "Find", "Ctrl+F", "editFind", "edit-find"},
        {"helpContentsAction", "&Contents...", "Contents", "", "helpContents", ""},
        {"helpIndexAction", "&Index...", "Index", "", "helpIndex", ""},
        {"helpAboutAction", "&About", "About", "", "helpAbout", ""},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.name << r.text << r.iconText << r.shortcut << r.slot << r.icon;
}

void TestLogViewer::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, iconText);
    QFETCH(QString, shortcut);
    QFETCH(QString, slot);
    QFETCH(QString, iconName);

    Viewer v;
    mainFormViewerImpl& w = v.w;
    // The actions sit on the window itself. With an empty menu bar that is what makes their
    // shortcuts work, as Qt ignores the shortcut of an action that belongs to no widget.
    QCOMPARE(w.actions().size(), 15);
    QAction* a = w.findChild<QAction*>(name);
    QVERIFY(a);
    QVERIFY(w.actions().contains(a));
    QCOMPARE(a->text(), text);
    QCOMPARE(a->iconText(), iconText);
    QCOMPARE(a->shortcut(), QKeySequence(shortcut));
    QCOMPARE(w.formActions().contains(a), true);
    QCOMPARE(a->icon().name(), iconName);
    QCOMPARE(a->icon().isNull(), iconName.isEmpty());

    w.show();
    w.activateWindow();
    // Qt matches a window shortcut only in the active window, so keys sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.tableLog->setFocus();
    // A current cell, so the view would have something to copy.
    w.tableLog->setCurrentIndex(v.model()->index(0, 1));
    const QString line = QStringLiteral("mainFormViewerImpl::%1() not yet implemented!").arg(slot);
    // Starts after the window is up, so warnings from showing it are not counted; the comparison
    // below allows exactly one message.
    WarningCatcher catcher;
    // Keys go to the table rather than the window, which proves that Ctrl+C reaches the action and
    // is not taken by the view's own copy.
    if (shortcut.isEmpty())
        a->trigger();
    else
        QTest::keySequence(w.tableLog, QKeySequence(shortcut));
    QCOMPARE(g_messages, QStringList{line});
}

void TestLogViewer::languageChangeSetsTheTexts()
{
    Viewer v;
    // The texts are spoiled first; otherwise the checks would pass on the texts set at
    // construction even if the event did nothing.
    v.w.setWindowTitle(QStringLiteral("other"));
    v.w.editFindAction->setText(QStringLiteral("other"));
    QSignalSpy headers(v.model(), &QAbstractItemModel::headerDataChanged);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the texts can be checked without running the event loop.
    QCoreApplication::sendEvent(&v.w, &change);
    QCOMPARE(v.w.windowTitle(), QStringLiteral("View log"));
    QCOMPARE(v.w.editFindAction->text(), QStringLiteral("&Find..."));
    QCOMPARE(headers.size(), 1);
}

void TestLogViewer::emptyLogShowsThreeRows()
{
    // An empty file is not a missing one: the table shows its three blank rows in both cases, but
    // here the status bar stays empty.
    QVERIFY(viewer::writeFile(m_home->log(), QByteArray()));
    Viewer v;
    v.w.refreshView();
    QCOMPARE(v.model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(v.model()->headerData(r, Qt::Vertical).toString(), QString::number(r));
        for (int c = 0; c < 5; ++c)
            QCOMPARE(cell(v.model(), r, c), QString());
    }
    QVERIFY(v.w.tableLog->isColumnHidden(0));
    QCOMPARE(v.w.statusBar()->currentMessage(), QString());
}

void TestLogViewer::rowsFillAsTheLogGrows()
{
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 10)));
    Viewer v;
    QSignalSpy inserted(v.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(v.model(), &QAbstractItemModel::dataChanged);
    v.w.refreshView();
    QCOMPARE(v.model()->rowCount(), 10);
    QCOMPARE(cell(v.model(), 0, LogTableModel::TimeColumn), QStringLiteral("2026-01-02 03:04:05"));
    // entries() sets its stamps one second apart, so entry 9 is 03:04:05 plus 9 seconds.
    QCOMPARE(cell(v.model(), 9, LogTableModel::TimeColumn), QStringLiteral("2026-01-02 03:04:14"));
    QCOMPARE(cell(v.model(), 9, LogTableModel::ModuleColumn), QStringLiteral("demo"));
    QCOMPARE(cell(v.model(), 9, LogTableModel::MessageColumn), QStringLiteral("m9"));
    // entries() makes each number divisible by three an error, so 9 is an error and 8 an event.
    QCOMPARE(cell(v.model(), 9, LogTableModel::TypeColumn), QStringLiteral("error"));
    QCOMPARE(cell(v.model(), 8, LogTableModel::TypeColumn), QStringLiteral("event"));
    QCOMPARE(v.model()->headerData(9, Qt::Vertical).toString(), QStringLiteral("9"));
    QVERIFY(v.w.tableLog->isColumnHidden(0));

    // The first refresh has signalled its own changes; without clearing, they would mix with those
    // of the append.
    inserted.clear();
    changed.clear();
    // Appends two entries numbered from 10, so only rows 10 and 11 may be announced; arguments 1
    // and 2 of rowsInserted are the first and last new row.
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 2, 10), true));
    v.w.refreshView();
    QCOMPARE(v.model()->rowCount(), 12);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 10);
    QCOMPARE(inserted[0][2].toInt(), 11);
    QCOMPARE(changed.size(), 0); // rows 0 to 9 are never rewritten
    QCOMPARE(cell(v.model(), 10, LogTableModel::MessageColumn), QStringLiteral("m10"));
    QCOMPARE(cell(v.model(), 11, LogTableModel::MessageColumn), QStringLiteral("m11"));
    QCOMPARE(cell(v.model(), 0, LogTableModel::MessageColumn), QStringLiteral("m0"));
    QVERIFY(v.w.tableLog->isColumnHidden(0));
}

void TestLogViewer::firstRowsFillWithDataChanged()
{
    QVERIFY(viewer::writeFile(m_home->log(), QByteArray()));
    Viewer v;
    v.w.refreshView();
    QSignalSpy inserted(v.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(v.model(), &QAbstractItemModel::dataChanged);
    // Two entries land in the three blank rows: rows 0 and 1 change, row 2 stays blank and no row
    // is inserted.
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 2), true));
    v.w.refreshView();
    QCOMPARE(v.model()->rowCount(), 3);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);
    QCOMPARE(changed[0][1].toModelIndex().row(), 1);
    QCOMPARE(cell(v.model(), 1, LogTableModel::MessageColumn), QStringLiteral("m1"));
    QCOMPARE(cell(v.model(), 2, LogTableModel::MessageColumn), QString());

    changed.clear();
    // Entries 2, 3 and 4 split: entry 2 fills the last blank row, reported as changed, while 3 and
    // 4 become new rows, which makes five.
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 3, 2), true));
    v.w.refreshView();
    QCOMPARE(v.model()->rowCount(), 5);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 2);
    QCOMPARE(changed[0][1].toModelIndex().row(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 4);
}

void TestLogViewer::idleRefreshSignalsAndPaintsNothing()
{
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 50)));
    Viewer v;
    v.w.show();
    // A window that is not exposed gets no paint events, and the count of zero below would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&v.w));
    v.w.refreshView();
    PaintCounter paints(v.w.tableLog->viewport());
    // Settled: what the first refresh asked for is painted.
    for (int quiet = 0; quiet < 3;) {
        // Waits for three 20 ms spells in a row without a paint; any paint starts the count again
        // from zero.
        const int before = paints.paints;
        QTest::qWait(20);
        quiet = paints.paints == before ? quiet + 1 : 0;
    }
    paints.paints = 0;
    QSignalSpy changed(v.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(v.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(v.model(), &QAbstractItemModel::modelReset);
    QSignalSpy layout(v.model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy headers(v.model(), &QAbstractItemModel::headerDataChanged);
    for (int k = 0; k < 3; ++k) {
        v.w.refreshView();
        // Lets a paint that the refresh has queued take place, so that it would be counted.
        QCoreApplication::processEvents();
    }
    // Sizes cannot be negative, so a sum of zero means that none of the five signals was sent.
    QCOMPARE(changed.size() + inserted.size() + reset.size() + layout.size() + headers.size(), 0);
    QCOMPARE(paints.paints, 0);
}

void TestLogViewer::cellsStayOneLine()
{
    QVERIFY(viewer::writeFile(m_home->log(),
                              ZrLog::encodeEntry(QDateTime::currentDateTimeUtc(), QStringLiteral("m\nod"), QStringLiteral("ty"),
                                                 QStringLiteral("a\nb\rc\td"))));
    Viewer v;
    v.w.refreshView();
    // Line feed and carriage return each become a return arrow and the tab becomes a space, so the
    // text keeps its length and a row its single line.
    QCOMPARE(cell(v.model(), 0, LogTableModel::MessageColumn), QString::fromUtf8("a↵b↵c d"));
    QCOMPARE(cell(v.model(), 0, LogTableModel::ModuleColumn), QString::fromUtf8("m↵od"));
    QVERIFY(!v.model()->data(v.model()->index(0, LogTableModel::MessageColumn), Qt::ToolTipRole).isValid());
}

void TestLogViewer::followsTheEndUnlessScrolledAway()
{
    // Far more rows than fit the window, so the scroll bar has a range and its end differs from
    // its start.
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 200)));
    Viewer v;
    v.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.w));
    v.w.refreshView();
    QScrollBar* bar = v.w.tableLog->verticalScrollBar();
    v.w.tableLog->scrollToBottom();
    QCOMPARE(bar->value(), bar->maximum());

    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 50, 200), true));
    v.w.refreshView();
    // The view may put off its layout to the event loop; the scroll bar is read once that is done.
    QCoreApplication::processEvents();
    QCOMPARE(v.model()->rowCount(), 250);
    QCOMPARE(bar->value(), bar->maximum());
    // The row under the lowest pixel of the viewport must be one of the last two, 248 or 249, so
    // the new rows are really in view and not just the scroll bar at its end.
    QVERIFY(v.w.tableLog->rowAt(v.w.tableLog->viewport()->height() - 1) >= 248);

    // Position 10 is away from the end, so the next 50 rows must arrive without moving the view.
    bar->setValue(10);
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 50, 250), true));
    v.w.refreshView();
    QCoreApplication::processEvents();
    QCOMPARE(v.model()->rowCount(), 300);
    QCOMPARE(bar->value(), 10);
}

void TestLogViewer::rotatedLogRebuildsTheTable_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::newRow("replaced by rename, fewer lines") << true << 4 << 4;
    QTest::newRow("replaced by rename, more lines") << true << 14 << 14;
    // The table keeps at least three rows, so two lines give two filled rows and a blank one.
    QTest::newRow("truncated to fewer than three") << false << 2 << 3;
    // Fifteen lines make the file longer than the ten before, so its size alone looks like an
    // append; the changed start is what tells them apart.
    QTest::newRow("truncated and regrown past the old size") << false << 15 << 15;
}

void TestLogViewer::rotatedLogRebuildsTheTable()
{
    QFETCH(bool, rename);
    QFETCH(int, lines);
    QFETCH(int, rows);
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("old"), 10)));
    Viewer v;
    v.w.refreshView();
    QCOMPARE(cell(v.model(), 5, LogTableModel::MessageColumn), QStringLiteral("old5"));
    QSignalSpy reset(v.model(), &QAbstractItemModel::modelReset);
    if (rename) {
        const QString tmp = m_home->path(QStringLiteral("next.log"));
        QVERIFY(viewer::writeFile(tmp, viewer::entries(QStringLiteral("new"), lines)));
        // The :: is needed because the local bool hides the function. The call puts a different
        // file at the log's path in one step, whereas writeFile keeps the same file and truncates
        // it.
        QVERIFY(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_home->log()).constData()) == 0);
    } else {
        // Old and new entries start with the same time stamps, so the first byte is replaced to
        // make the start of the file differ. That spoils entry 0, which is why the loop below
        // begins at row 1.
        QVERIFY(viewer::writeFile(m_home->log(), "x" + viewer::entries(QStringLiteral("new"), lines).mid(1)));
    }
    v.w.refreshView();
    // One reset is expected, however much the new content differs, instead of separate removals
    // and insertions.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(v.model()->rowCount(), rows);
    for (int r = 1; r < rows; ++r)
        QCOMPARE(cell(v.model(), r, LogTableModel::MessageColumn), r < lines ? QStringLiteral("new%1").arg(r) : QString());
    QVERIFY(v.w.tableLog->isColumnHidden(0));
}

void TestLogViewer::statusTellsWhyThereIsNoLog()
{
    const QString log = m_home->log();
    Viewer v;
    v.w.refreshView();
    QCOMPARE(v.w.statusBar()->currentMessage(), QStringLiteral("No event log yet at %1").arg(log));
    QCOMPARE(v.model()->rowCount(), 3);

    // A directory in the log's place makes opening fail for a reason other than absence, and the
    // status has to carry the system's text for it.
    QVERIFY(QDir().mkdir(log));
    v.w.refreshView();
    QCOMPARE(v.w.statusBar()->currentMessage(), QStringLiteral("Cannot open event log %1: Is a directory").arg(log));
    QVERIFY(QDir().rmdir(log));

    QVERIFY(viewer::writeFile(log, viewer::entries(QStringLiteral("m"), 4)));
    v.w.refreshView();
    QCOMPARE(v.w.statusBar()->currentMessage(), QString());
    QCOMPARE(v.model()->rowCount(), 4);

    // Deleted: the rows go, and the reason shows again.
    QVERIFY(QFile::remove(log));
    v.w.refreshView();
    QCOMPARE(v.w.statusBar()->currentMessage(), QStringLiteral("No event log yet at %1").arg(log));
    QCOMPARE(v.model()->rowCount(), 3);
    QCOMPARE(cell(v.model(), 0, LogTableModel::MessageColumn), QString());
}

void TestLogViewer::minimizeHides()
{
    LogViewerApp app(true);
    mainFormViewerImpl* w = app.window();
    QVERIFY(!w->isVisible());
    // The signal is emitted by hand, so the test needs no real notification area.
    emit app.trayIcon()->clicked(QPoint(5, 5));
    QVERIFY(w->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->showMinimized();
    // Hiding may follow only after the window system has reported the new state, so the check is
    // repeated until it holds or times out.
    QTRY_VERIFY(!w->isVisible());
    emit app.trayIcon()->clicked(QPoint(5, 5));
    QVERIFY(w->isVisible());
    // Showing alone is not enough: a window hidden by minimizing could come back still minimized.
    QVERIFY(!w->isMinimized());

    // The menu's "Minimize" hides it too.
    QCOMPARE(app.popup()->actions().size(), 2);
    QCOMPARE(app.popup()->actions()[0]->text(), QStringLiteral("Minimize"));
    QCOMPARE(app.popup()->actions()[1]->text(), QStringLiteral("Quit"));
    app.popup()->actions()[0]->trigger();
    QVERIFY(!w->isVisible());

    emit app.trayIcon()->clicked(QPoint(5, 5));
    w->setHideOnMinimize(false);
    w->showMinimized();
    // That nothing happens cannot be waited for with QTRY_VERIFY, so a late hide gets 50 ms to
    // show itself. Qt counts a minimized window as visible.
    QTest::qWait(50);
    QVERIFY(w->isVisible());
    QVERIFY(w->isMinimized());
}

void TestLogViewer::startUpWithoutTray()
{
    // Outside the inner block, so it hears warnings from the application's construction through to
    // its destruction; the count of one also rules out a repeat.
    WarningCatcher catcher;
    {
        LogViewerApp app(false);
        QVERIFY(app.window()->isVisible());
        QVERIFY(!app.window()->hideOnMinimize());
        QVERIFY(app.trayIcon()->backend()); // an XEmbed tray that starts later docks it
        QCoreApplication::processEvents();
    }
    QCOMPARE(g_messages.count(QStringLiteral("No notification area: showing the log window")), 1);
}

void TestLogViewer::startUpWithTray()
{
    WarningCatcher catcher;
    LogViewerApp app(true);
    QVERIFY(!app.window()->isVisible());
    QVERIFY(app.window()->hideOnMinimize());
    QCOMPARE(app.trayIcon()->toolTip(), QStringLiteral("Log events AND Errors"));
    QVERIFY(app.trayIcon()->backend());
    // The backend must hold the very menu the application fills, not a copy.
    QCOMPARE(app.trayIcon()->backend()->contextMenu(), app.popup());
    QVERIFY(!g_messages.contains(QStringLiteral("No notification area: showing the log window")));
}

void TestLogViewer::closingOrQuitEndsTheLoop_data()
{
    QTest::addColumn<bool>("viaQuit");
    QTest::newRow("closing the window") << false;
    QTest::newRow("the menu's Quit") << true;
}

void TestLogViewer::closingOrQuitEndsTheLoop()
{
    QFETCH(bool, viaQuit);
    // The flag also chooses the start-up: with a notification area the window starts hidden and
    // needs the click below, without one it is shown at once.
    LogViewerApp app(viaQuit);
    if (viaQuit)
        emit app.trayIcon()->clicked(QPoint());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // The zero timer fires only once the loop runs. Quitting before exec() would have no effect on
    // it, and the test would wait for the guard.
    QTimer::singleShot(0, app.window(), [&] {
        if (viaQuit)
            app.popup()->actions().at(1)->trigger();
        else
            app.window()->close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // If neither way ends the loop, it stops after ten seconds with code 3, so the fault appears
    // as a failed comparison with 0 and not as a hang.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
}

void TestLogViewer::picture()
{
    QByteArray log;
    const QDateTime t(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    log += ZrLog::encodeEntry(t, QStringLiteral("zrremoteclient"), QStringLiteral("event"), QStringLiteral("Connected to 10.0.0.2:5000"));
    log += ZrLog::encodeEntry(t.addSecs(3), QStringLiteral("zrpcm"), QStringLiteral("error"),
                              QStringLiteral("Cannot read /proc/zr/pcm/config: No such device"));
    log += ZrLog::encodeEntry(t.addSecs(9), QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("two\nlines\tand a tab"));
    QVERIFY(viewer::writeFile(m_home->log(), log));
    Viewer v;
    v.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.w));
    v.w.refreshView();
    QCoreApplication::processEvents();
    const QString out = QDir::currentPath() + QStringLiteral("/look-zrlog.png");
    // Only the saving is checked; the picture is left in the working directory for a person to
    // look at.
    QVERIFY(v.w.grab().save(out));
    qInfo("log window picture: %s", qPrintable(out));
}

// Creates the QApplication before the test object runs, which initTestCase relies on for its
// style, font and pixmap.
QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
