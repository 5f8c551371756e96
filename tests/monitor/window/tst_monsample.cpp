// A first run as ./run.sh prepares it: the shipped codecs, the sample's link groups and
// the seeded stores. The button frame stays at the top at any size and in any mode, the
// sample opens from the recent list with readable Date and Time columns, and an IAM row
// has the colours of its key.

#include "WindowTest.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QStyle>

using namespace win;

namespace {

const QString Sample = QStringLiteral(ZR_SAMPLE_TRACE);
const QString SampleConf = QStringLiteral(ZR_SAMPLE_CONF);
const QString MapFile = QStringLiteral(ZR_RGBMAP_SAMPLE);
const QString ShippedCodecs = QStringLiteral(ZR_CODEC_DIR);
constexpr int DateColumn = 0;
constexpr int TimeColumn = 1;
// IAM is ISUP message type 1: key 1 + (1 mod 61).
constexpr int IamKey = 2;

// Turns a hex entry of the colour map into an opaque colour: "ff8000" becomes 0xFFFF8000. Text
// that is not hex reads as 0 and gives black, not an error.
QColor colour(const QString& hex)
{
    return QColor(static_cast<QRgb>(0xFF000000u | hex.toUInt(nullptr, 16)));
}

} // namespace

// Each test calls prepareStores() first, then makeSampleWindow(), since the window takes its
// recent entry, column widths and colours from those stores. openRecent() then finds the sample
// among the menu's actions, which works only if the "recent" step of the script has run.
class TestMonSample : public WindowTestCase {
    Q_OBJECT

private slots:
    void frameStaysAtTheTop_data();
    void frameStaysAtTheTop();
    void columnWidths_data();
    void columnWidths();
    void iamRowHasItsColours();

private:
    // The stores as ./run.sh leaves them: the sample's link groups in "zr", the sample
    // in the recent files and the bundled colours in "zrmon".
    void prepareStores()
    {
        const QString dir = home->path(".config/zr");
        QVERIFY(QDir().mkpath(dir));
        // QFile::copy() does not overwrite, so this needs a home folder that has no zr.conf yet.
        QVERIFY(QFile::copy(SampleConf, dir + "/zr.conf"));
        // Both calls write to the same zrmon.conf, one after the other, so the second must keep
        // what the first stored.
        for (const QStringList& args : {QStringList{"recent", dir + "/zrmon.conf", Sample},
                                        QStringList{"colours", dir + "/zrmon.conf", MapFile}}) {
            QProcess p;
            p.start(QStringLiteral(ZR_PYTHON), QStringList{QStringLiteral(ZR_PREPARE_STORES)} + args);
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
        }
    }
    std::unique_ptr<MonImpl> makeSampleWindow(QSize size)
    {
        auto w = std::make_unique<MonImpl>(ShippedCodecs + "/codecs.conf", ShippedCodecs);
        // No delay before the view is built, and a short gather interval, so that the tests do not
        // wait for the normal timings.
        w->setViewDelay(0);
        w->setGatherInterval(100);
        w->resize(size);
        // Shown and exposed before use, because the tests read real layout geometry and painted
        // pixels. A window that is not exposed in time gives only a warning; the checks that
        // follow decide.
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        return w;
    }
    // Opens the sample through the File button's recent entry.
    bool openRecent(MonImpl& w)
    {
        QAction* entry = nullptr;
        // Entries are matched by the path in their data, not by their text. False is returned at
        // once when the sample is not listed.
        for (QAction* a : w.fileMenu()->actions())
            if (a->data().toString() == Sample)
                entry = a;
        if (!entry)
            return false;
        entry->trigger();
        // Waits for both signs of a finished open: the wait panel is gone and a view is there.
        // False after 10 seconds.
        return QTest::qWaitFor([&]() { return !w.waitPanel() && w.listView() != nullptr; }, 10000);
    }
};

void TestMonSample::frameStaysAtTheTop_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mode");
    // Two sizes times three modes give six rows.
    for (const QSize size : {QSize(308, 384), QSize(1000, 760)}) {
        const QString name = QStringLiteral("%1x%2, ").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable(name + "no trace")) << size << "empty";
        QTest::newRow(qPrintable(name + "the sample open")) << size << "view";
        QTest::newRow(qPrintable(name + "gather mode")) << size << "gather";
    }
}

void TestMonSample::frameStaysAtTheTop()
{
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    prepareStores();
    auto w = makeSampleWindow(size);
    if (mode == "view") {
        QVERIFY(openRecent(*w));
    } else if (mode == "gather") {
        // The answer is queued before the click because the Go button asks for a file at once.
        dialogs->files << Sample;
        QTest::mouseClick(button(*w, "goButton"), Qt::LeftButton);
        QVERIFY(w->gatherView());
    }
    // Lets pending layout work finish, since the geometry below is read only once.
    QCoreApplication::processEvents();
    // The contents of a mode must not force the window to grow, or the small size would no longer
    // be tested.
    QCOMPARE(w->size(), size);

    auto* frame = w->findChild<QFrame*>(QStringLiteral("Frame3"));
    auto* status = w->findChild<QLabel*>(QStringLiteral("statusLine"));
    auto* layout1 = w->findChild<QLayout*>(QStringLiteral("Layout1"));
    QVERIFY(frame && status && layout1);
    const QMargins margins = w->layout()->contentsMargins();
    const int spacing = w->layout()->spacing();
    QVERIFY2(frame->y() <= margins.top(), qPrintable(QString::number(frame->y())));
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a height of 384 with a
    // bottom margin of 9 puts it at 374. The sums below add or subtract 1 for the same reason.
    QCOMPARE(status->geometry().bottom(), w->height() - margins.bottom() - 1);
    // Layout1 holds all the height between the frame and the status line.
    QCOMPARE(layout1->geometry().top(), frame->geometry().bottom() + 1 + spacing);
    QVERIFY2(layout1->geometry().bottom() >= status->geometry().top() - spacing - 1,
             qPrintable(QString::number(layout1->geometry().bottom())));
    // With no trace open both views are absent, the pointer is null and the height check is
    // skipped. Otherwise the list must fill Layout1 apart from its margins.
    if (QWidget* list = mode == "view" ? static_cast<QWidget*>(w->listView()) : w->gatherView())
        QCOMPARE(list->height(), layout1->geometry().height() - layout1->contentsMargins().top()
                                     - layout1->contentsMargins().bottom());
}

void TestMonSample::columnWidths_data()
{
    // A value of -1 means that no width is stored and the column must be fitted to its texts.
    QTest::addColumn<int>("storedDate");
    QTest::addColumn<int>("storedTime");
    QTest::newRow("a fresh store: fitted to the first page") << -1 << -1;
    QTest::newRow("stored widths, narrower and wider than the texts") << 60 << 300;
    QTest::newRow("a stored Date width, Time fitted") << 180 << -1;
}

void TestMonSample::columnWidths()
{
    QFETCH(int, storedDate);
    QFETCH(int, storedTime);
    prepareStores();
    {
        // Runs after prepareStores(), which creates zrmon.conf, and is synced and closed before
        // the window is made, so that the window finds the widths.
        Config mon(QStringLiteral("zrmon"), Config::User);
        for (const auto& [column, width] : {std::pair{DateColumn, storedDate}, std::pair{TimeColumn, storedTime}}) {
            if (width < 0)
                continue;
            // Each column has a group of its own, "col0" for Date and "col1" for Time.
            mon.setGroup(QStringLiteral("col%1").arg(column));
            mon.writeEntry(QStringLiteral("width"), width);
        }
        QVERIFY(mon.sync());
    }
    auto w = makeSampleWindow(QSize(1000, 760));
    QVERIFY(openRecent(*w));
    IListView* list = w->listView();
    // A stored width is taken exactly, even where it would cut the texts (60) or leave room over
    // (300).
    if (storedDate >= 0)
        QCOMPARE(list->header()->sectionSize(DateColumn), storedDate);
    if (storedTime >= 0)
        QCOMPARE(list->header()->sectionSize(TimeColumn), storedTime);

    // A fitted column shows its texts whole, as the style lays a cell's text out.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // Only rows that are both on the first page and in the model are measured, as those are the
    // ones the fit is based on.
    const int pageRows = std::min(list->position().rows, list->model()->rowCount());
    // Keeps the loop below from passing merely because there were hardly any rows to look at.
    QVERIFY(pageRows > 10);
    for (const auto& [column, stored] : {std::pair{DateColumn, storedDate}, std::pair{TimeColumn, storedTime}}) {
        if (stored >= 0)
            continue;
        // Fitting may widen a column but never takes it below the least width.
        QVERIFY(list->header()->sectionSize(column) >= GenericListView::ShownWidth);
        for (int r = 0; r < pageRows; ++r) {
            const QModelIndex index = list->model()->index(r, column);
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = list->visualRect(index);
            // Without this flag the style lays out no text and the rectangle would say nothing
            // about the room.
            option.features |= QStyleOptionViewItem::HasDisplay;
            option.text = index.data().toString();
            // The style insets the text by the margin on both sides when it paints, so the usable
            // room is smaller than the rectangle it reports.
            const int room = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list).width()
                - 2 * margin;
            QVERIFY2(list->fontMetrics().horizontalAdvance(option.text) <= room,
                     qPrintable(QStringLiteral("row %1: \"%2\" in %3 px").arg(r).arg(option.text).arg(room)));
        }
    }
    // A column whose texts are short starts at the least width: the link number.
    QCOMPARE(list->header()->sectionSize(2), GenericListView::ShownWidth);

    // Widths are measured once: paging to the end changes none.
    QList<int> widths;
    // Recorded before the End key, which brings in rows whose texts the fit has not seen.
    for (int c = 0; c < list->header()->count(); ++c)
        widths << list->header()->sectionSize(c);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    for (int c = 0; c < list->header()->count(); ++c)
        QCOMPARE(list->header()->sectionSize(c), widths[c]);
}

void TestMonSample::iamRowHasItsColours()
{
    prepareStores();
    // Expected colours are read straight from the bundled map, not through the window, so a
    // mistake in the seeded store or in its reading shows up as a difference.
    Config map(MapFile, Config::File);
    map.setGroup(QStringLiteral("RGB_MAP"));
    // An entry has the form "foreground:background". The size check guards the two index accesses
    // that follow.
    const QStringList pair = map.readEntry(QString::number(IamKey)).split(QLatin1Char(':'));
    QCOMPARE(pair.size(), 2);
    const QColor fg = colour(pair[0]);
    const QColor bg = colour(pair[1]);

    auto w = makeSampleWindow(QSize(1000, 760));
    QVERIFY(openRecent(*w));
    IListView* list = w->listView();
    const QAbstractItemModel* model = list->model();
    int iam = -1;
    int typeColumn = -1;
    // Finds the first row with an IAM cell. The current row is passed over, since its highlight
    // could hide the row's own colours. Columns 0 to 2 are Date, Time and link number, so the
    // search starts at 3. The break leaves only the inner loop; the iam < 0 condition ends the
    // outer one.
    for (int r = 0; r < model->rowCount() && iam < 0; ++r)
        for (int c = 3; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == QLatin1String("IAM") && r != list->currentIndex().row()) {
                iam = r;
                typeColumn = c;
                break;
            }
    QVERIFY2(iam >= 0, "no IAM row among the rows held");
    const QModelIndex cell = model->index(iam, typeColumn);
    QCOMPARE(cell.data(PacketWindowModel::HighlightRole).toInt(), IamKey);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), fg);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), bg);

    // And the row is painted so.
    list->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const QRect rect = list->visualRect(cell);
    // The pixels are read from a picture of the viewport, so the cell must lie wholly inside it.
    QVERIFY(list->viewport()->rect().contains(rect));
    const QImage image = list->viewport()->grab().toImage();
    // The picture is in device pixels while the rectangle is in logical ones. With a ratio of 2, a
    // cell starting at x = 10 is sampled at (10 + 1) * 2 = 22.
    const qreal dpr = image.devicePixelRatio();
    // One pixel inside the cell, where background is expected rather than text.
    const QPoint corner((rect.left() + 1) * dpr, (rect.top() + 1) * dpr);
    QCOMPARE(QColor(image.pixel(corner)), bg);
    // Smoothed glyph edges are blends of both colours, so the scan asks for just one pixel of the
    // exact foreground and stops at the first.
    bool textPainted = false;
    for (int x = rect.left(); x <= rect.right() && !textPainted; ++x)
        for (int y = rect.top(); y <= rect.bottom() && !textPainted; ++y)
            textPainted = QColor(image.pixel(QPoint(x * dpr, y * dpr))) == fg;
    QVERIFY(textPainted);
}

QTEST_MAIN(TestMonSample)
#include "tst_monsample.moc"
