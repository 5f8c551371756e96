// The paged packet list over the test codec: paging, decode counts, selection,
// colours on screen and column settings.

#include "GuiTest.h"
#include "ViewMenu.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

using namespace gui;

namespace {

// "R" is the page measure; "2R+1", "1999-R", "7" are read as a*R+b.
int evalRows(const QString& expr, int rows)
{
    QString e = expr;
    int sign = 1;
    int total = 0;
    QString term;
    auto flush = [&] {
        if (term.isEmpty())
            return;
        if (term.endsWith('R')) {
            const QString factor = term.chopped(1);
            total += sign * (factor.isEmpty() ? 1 : factor.toInt()) * rows;
        } else {
            total += sign * term.toInt();
        }
        term.clear();
    };
    for (const QChar c : e) {
        if (c == '+' || c == '-') {
            flush();
            sign = c == '+' ? 1 : -1;
        } else {
            term += c;
        }
    }
    flush();
    return total;
}

void wheel(QWidget* target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void act(ShownList& shown, const QString& action)
{
    IListView* list = shown.list();
    QScrollBar* bar = shown.host.scrollBar();
    const QString name = action.section(':', 0, 0);
    const int arg = action.section(':', 1, 1).toInt();
    static const QMap<QString, Qt::Key> keys = {{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},
                                                {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp},
                                                {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
    if (keys.contains(name)) {
        QTest::keyClick(list, keys[name]);
    } else if (name == "goto") {
        list->setCurrent(arg, false, false);
    } else if (name == "release") {
        bar->setSliderDown(true);
        bar->setSliderPosition(arg);
        bar->setSliderDown(false);
    } else if (name == "drag") {
        bar->setSliderDown(true);
        bar->setSliderPosition(arg);
    } else if (name == "wheel") {
        wheel(list->viewport(), arg);
    } else if (name == "barWheel") {
        wheel(bar, arg);
    } else if (name == "lineAdd") {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (name == "lineSub") {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (name == "pageAdd") {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (name == "pageSub") {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

int pixelCount(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool nearRed(QColor c)
{
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}

} // namespace

class TestPacketList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void paging_data();
    void paging();
    void downAtTheEdgeRecyclesOneRow();
    void decodeCounts();
    void selection();
    void selectionLimitRefusesThe501st();
    void rgbMap_data();
    void rgbMap();
    void rgbMapUserStoreWins();
    void colours();
    void columns();
    void columnGarbageIsIgnored();
    void shrunkTraceGivesNoRow();
    void wrappedAndFullRings_data();
    void wrappedAndFullRings();

private:
    QString trace(int packets) const { return m_traces.filePath(QString("t%1.dat").arg(packets)); }

    QTemporaryDir m_traces;
    std::unique_ptr<PrivateHome> m_home;
    std::unique_ptr<MDecoder> m_decoder;
};

void TestPacketList::initTestCase()
{
    setUpApplication();
    for (int n : {0, 1, 10, 500, 501, 2000})
        fixture::writeTrace(trace(n), static_cast<unsigned>(n));
}

void TestPacketList::init()
{
    m_home = std::make_unique<PrivateHome>();
    m_decoder = fixture::makeDecoder("zr", CodecDir);
}

void TestPacketList::cleanup()
{
    m_decoder.reset();
    m_home.reset();
}

void TestPacketList::paging_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("status");

    QTest::newRow("empty trace") << 0 << QStringList{"PgDn", "End"} << "0" << "0" << 0 << "Total: 0 Selected: 0";
    QTest::newRow("one packet") << 1 << QStringList{"Down", "PgDn"} << "0" << "0" << 1 << "Total: 1 Selected: 0";
    QTest::newRow("10 packets, PgDn moves among the rows held") << 10 << QStringList{"PgDn"} << "9" << "0" << 10
                                                               << "Total: 10 Selected: 0";
    QTest::newRow("500 are held whole") << 500 << QStringList{"End"} << "499" << "0" << 500
                                        << "Total: 500 Selected: 0";
    QTest::newRow("501 move the window at the end") << 501 << QStringList{"End"} << "500" << "1" << 500
                                                    << "Total: 501 Selected: 0";
    QTest::newRow("2000, End") << 2000 << QStringList{"End"} << "1999" << "1500" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, End then Home") << 2000 << QStringList{"End", "Home"} << "0" << "0" << 500
                                         << "Total: 2000 Selected: 0";
    QTest::newRow("2000, End then Up") << 2000 << QStringList{"End", "Up"} << "1998" << "1500" << 500
                                       << "Total: 2000 Selected: 0";
    QTest::newRow("2000, slider released at 1500") << 2000 << QStringList{"release:1500"} << "1500" << "1001" << 500
                                                   << "Total: 2000 Selected: 0";
    QTest::newRow("2000, drag without release") << 2000 << QStringList{"drag:1500"} << "0" << "0" << 500
                                                << "Total: 2000 Selected: 0";
    QTest::newRow("2000, PgDn past the rows held") << 2000 << QStringList{"goto:490", "PgDn"} << "490+R"
                                                   << "R-9" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, wheel down at the edge") << 2000 << QStringList{"goto:499", "wheel:-120"} << "499+R"
                                                  << "R" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, wheel up at the top edge") << 2000 << QStringList{"goto:1000", "goto:501", "wheel:120"}
                                                    << "501-R" << "501-R" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, half wheel steps add up") << 2000 << QStringList{"goto:499", "wheel:-60", "wheel:-60"}
                                                   << "499+R" << "R" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, wheel over the scroll bar") << 2000 << QStringList{"goto:499", "barWheel:-120"} << "499+R"
                                                     << "R" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, scroll-bar line down at the edge") << 2000 << QStringList{"goto:499", "lineAdd"} << "500"
                                                           << "1" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, scroll-bar line up at the top") << 2000 << QStringList{"goto:1000", "goto:500", "lineSub"}
                                                        << "499" << "499" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, scroll-bar page down at the edge") << 2000 << QStringList{"goto:499", "pageAdd"} << "499+R"
                                                           << "R" << 500 << "Total: 2000 Selected: 0";
    QTest::newRow("2000, scroll-bar page up") << 2000 << QStringList{"End", "goto:1500", "pageSub"} << "1500-R"
                                              << "1500-R" << 500 << "Total: 2000 Selected: 0";
}

void TestPacketList::paging()
{
    QFETCH(int, packets);
    QFETCH(QStringList, actions);
    QFETCH(QString, current);
    QFETCH(QString, top);
    QFETCH(int, held);
    QFETCH(QString, status);

    ShownList shown(trace(packets), m_decoder.get());
    const int rows = shown.list()->position().rows;
    QVERIFY(packets < 2 || rows > 0);
    QVERIFY(rows <= std::max(packets - 1, 0));
    for (const QString& a : actions)
        act(shown, a);

    const PageModel& p = shown.list()->position();
    const int last = std::max(packets - 1, 0);
    QCOMPARE(p.current, evalRows(current, rows));
    QCOMPARE(p.top, evalRows(top, rows));
    QCOMPARE(shown.model()->rowCount(), held);
    if (held > 0) {
        QCOMPARE(shown.model()->numberAt(0), p.top);
        QCOMPARE(shown.model()->numberAt(held - 1), p.top + held - 1);
        QCOMPARE(shown.currentRowNumber(), p.current);
    }
    QScrollBar* bar = shown.host.scrollBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), last);
    QCOMPARE(bar->pageStep(), p.rows);
    if (!bar->isSliderDown())
        QCOMPARE(bar->value(), p.current);
    QCOMPARE(shown.host.statusLine()->text(), status);
}

void TestPacketList::downAtTheEdgeRecyclesOneRow()
{
    ShownList shown(trace(2000), m_decoder.get());
    shown.list()->setCurrent(499, false, false);
    QCOMPARE(shown.list()->position().top, 0);
    QSignalSpy removed(shown.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(shown.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(shown.model(), &QAbstractItemModel::modelReset);
    const quint64 before = shown.model()->decodeCount();
    QTest::keyClick(shown.list(), Qt::Key_Down);
    QCOMPARE(shown.list()->position().current, 500);
    QCOMPARE(shown.list()->position().top, 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(shown.model()->decodeCount() - before, 1u);
    QCOMPARE(shown.model()->numberAt(499), 500);
    QCOMPARE(shown.currentRowNumber(), 500);
    QCOMPARE(shown.model()->index(499, 8).data().toString(), QString("N500"));
}

void TestPacketList::decodeCounts()
{
    ShownList shown(trace(2000), m_decoder.get());
    PacketWindowModel* model = shown.model();
    QVERIFY(model->decodeCount() <= 500);
    quint64 before = model->decodeCount();
    QTest::keyClick(shown.list(), Qt::Key_PageDown);
    QCOMPARE(model->decodeCount() - before, 0u);
    shown.list()->setCurrent(1000, false, false);
    before = model->decodeCount();
    QTest::keyClick(shown.list(), Qt::Key_End);
    QVERIFY(model->decodeCount() - before <= 500);
    before = model->decodeCount();
    QTest::keyClick(shown.list(), Qt::Key_Home);
    QVERIFY(model->decodeCount() - before <= 500);
    before = model->decodeCount();
    QTest::keyClick(shown.list(), Qt::Key_Down);
    QCOMPARE(model->decodeCount() - before, 0u);
}

void TestPacketList::selection()
{
    ShownList shown(trace(2000), m_decoder.get());
    IListView* list = shown.list();
    QSignalSpy empty(list, &IListView::selectionEmptyChanged);
    auto clickRow = [&](int row) {
        const QRect r = list->visualRect(shown.model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    clickRow(3);
    clickRow(1);
    QCOMPARE(list->selection(), (QList<int>{1, 3}));
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: 2000 Selected: 2"));
    QCOMPARE(empty.count(), 2);
    QCOMPARE(empty.at(0).at(0).toBool(), false);

    // Space toggles the current row.
    list->selectionModel()->setCurrentIndex(shown.model()->index(5, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->selection(), (QList<int>{1, 3, 5}));
    QTest::keyClick(list, Qt::Key_Space);
    clickRow(3);
    clickRow(1);
    QCOMPARE(list->selection(), QList<int>{});
    QCOMPARE(empty.last().at(0).toBool(), true);

    // The selection survives recycling and redraws.
    clickRow(2);
    list->setCurrent(499, false, false);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(shown.model()->rowOf(2), 1);
    QVERIFY(list->selectionModel()->isRowSelected(1, QModelIndex()));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(shown.model()->rowOf(2), -1);
    QTest::keyClick(list, Qt::Key_Home);
    QVERIFY(list->selectionModel()->isRowSelected(shown.model()->rowOf(2), QModelIndex()));
    QCOMPARE(list->selection(), QList<int>{2});

    // Deselect all through the column menu.
    ViewMenu menu(m_decoder->columnTitles());
    connect(&menu, &ViewMenu::deselectAll, list, &IListView::deselectAll);
    empty.clear();
    menu.deselectAllAction()->trigger();
    QCOMPARE(list->selection(), QList<int>{});
    QCOMPARE(list->selectionModel()->selectedRows().size(), 0);
    QCOMPARE(empty.count(), 1);
    QCOMPARE(empty.at(0).at(0).toBool(), true);
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: 2000 Selected: 0"));
}

void TestPacketList::selectionLimitRefusesThe501st()
{
    ShownList shown(trace(2000), m_decoder.get());
    IListView* list = shown.list();
    // 500 rows through the selection model, as clicks would toggle them.
    for (int r = 0; r < 500; ++r)
        list->selectionModel()->select(shown.model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(list->selection().size(), 500);
    list->setCurrent(700, false, false);
    const int row = shown.model()->rowOf(700);
    const QRect r = list->visualRect(shown.model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(list->selection().size(), 500);
    QVERIFY(!list->selection().contains(700));
    QVERIFY(!list->selectionModel()->isRowSelected(row, QModelIndex()));
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: 2000 Selected: 500 (limit of 500 reached)"));
    QCOMPARE(list->selection().first(), 0);
    QCOMPARE(list->selection().last(), 499);

    // The next change clears the notice.
    list->setCurrent(3, false, false);
    const QRect r3 = list->visualRect(shown.model()->index(shown.model()->rowOf(3), 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r3.center());
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: 2000 Selected: 499"));
}

void TestPacketList::rgbMap_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<uint>("fg");
    QTest::addColumn<uint>("bg");
    QTest::newRow("both parts") << "FF0000:FFFFFF" << true << 0xFF0000u << 0xFFFFFFu;
    QTest::newRow("foreground only") << "0000FF" << true << 0x0000FFu << 0xFFFF00u;
    QTest::newRow("foreground not hex") << "zz:00FF00" << true << 0xFF00FFu << 0x00FF00u;
    QTest::newRow("empty first part is dropped") << ":00FF00" << true << 0x00FF00u << 0xFF00FFu;
    QTest::newRow("nothing hex") << "zz" << true << 0xF0F0F0u << 0x0F0F0Fu;
    QTest::newRow("only a colon") << ":" << true << 0xF0F0F0u << 0x0F0F0Fu;
    QTest::newRow("empty") << "" << false << 0u << 0u;
}

void TestPacketList::rgbMap()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(uint, fg);
    QFETCH(uint, bg);
    {
        QSettings file(m_home->path("zrrgbm.conf"), QSettings::IniFormat);
        file.setValue("RGB_MAP/5", value);
    }
    const RgbMap map = RgbMap::load();
    const auto pair = map.entry(5);
    QCOMPARE(pair.has_value(), present);
    if (present) {
        QCOMPARE(pair->fg, fg);
        QCOMPARE(pair->bg, bg);
    }
}

void TestPacketList::rgbMapUserStoreWins()
{
    {
        QSettings file(m_home->path("zrrgbm.conf"), QSettings::IniFormat);
        file.setValue("RGB_MAP/2", "FF0000:FFFFFF");
        file.setValue("RGB_MAP/3", "00FF00:000000");
        file.setValue("RGB_MAP/62", "FF0000:FFFFFF");
    }
    {
        Config user("zrmon", Config::User);
        user.setGroup("RGB_MAP");
        user.writeEntry("2", "0000FF:FFFFFF");
        user.writeEntry("62", "0000FF:FFFFFF");
        QVERIFY(user.sync());
    }
    const RgbMap map = RgbMap::load();
    QCOMPARE(map.entry(2)->fg, 0x0000FFu);
    QCOMPARE(map.entry(3)->fg, 0x00FF00u);
    QVERIFY(!map.entry(62));
    QCOMPARE(map.size(), 2);
}

void TestPacketList::colours()
{
    // Packet k has type 1 + k % 3, so highlight 2, 3, 4 in turn; packet 3 is marked.
    {
        QSettings file(m_home->path("zrrgbm.conf"), QSettings::IniFormat);
        file.setValue("RGB_MAP/0", "FFFF00:FF00FF");
        file.setValue("RGB_MAP/2", "FFFFFF:0000C0");
        file.setValue("RGB_MAP/3", "000000:00C000");
    }
    const QString path = m_home->path("colours.dat");
    fixture::writeTrace(path, 10, [](unsigned k) {
        fixture::Record r = fixture::standard(k);
        if (k == 2)
            r.body[0] = char(200); // an unknown type: highlight 0
        return r;
    });
    ShownList shown(path, m_decoder.get());
    IListView* list = shown.list();
    list->clearFocus();
    const QImage image = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    const int rightX = list->viewport()->width() - 3;
    auto rowRect = [&](int row) {
        const QRect r = list->visualRect(shown.model()->index(row, 0));
        return QRect(0, r.top(), list->viewport()->width(), r.height());
    };
    // Packet 0: highlight 2, its background across the whole row.
    QCOMPARE(image.pixelColor(rightX, rowRect(0).center().y()), QColor(0x00, 0x00, 0xC0));
    // Packet 1: highlight 3.
    QCOMPARE(image.pixelColor(rightX, rowRect(1).center().y()), QColor(0x00, 0xC0, 0x00));
    // Packet 2: highlight 0, which the map's key "0" never colours: default Base.
    QCOMPARE(image.pixelColor(rightX, rowRect(2).center().y()), base);
    // Packet 5: highlight 4, not in the map: default Base.
    QCOMPARE(image.pixelColor(rightX, rowRect(5).center().y()), base);
    // Packet 3 (marked) has red text; packet 2 has none.
    QVERIFY(pixelCount(image, rowRect(3), nearRed) > 10);
    QCOMPARE(pixelCount(image, rowRect(2), nearRed), 0);

    // A selected marked row keeps red text.
    const QRect r = list->visualRect(shown.model()->index(3, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(list->selection(), QList<int>{3});
    const QImage selected = list->viewport()->grab().toImage();
    QVERIFY(pixelCount(selected, rowRect(3), nearRed) > 10);
}

void TestPacketList::columns()
{
    const QStringList titles = m_decoder->columnTitles();
    {
        ShownList shown(trace(10), m_decoder.get());
        QHeaderView* header = shown.list()->header();
        QCOMPARE(header->count(), titles.size());
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(shown.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), titles[i]);
        ViewMenu menu(titles);
        connect(&menu, &ViewMenu::menuItemToggled, shown.list(), &IListView::toggleColumn);
        menu.columnAction(4)->trigger();
        QVERIFY(!menu.columnAction(4)->isChecked());
        QVERIFY(header->isSectionHidden(4));
        header->moveSection(header->visualIndex(1), 6);
    }
    const QString store = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/zr/zrmon.conf";
    {
        QSettings written(store, QSettings::IniFormat);
        QCOMPARE(written.value("col4/width").toInt(), 0);
        QCOMPARE(written.value("col4/visible").toString(), QString("0"));
        QCOMPARE(written.value("col1/index").toInt(), 6);
        QCOMPARE(written.value("col0/visible").toString(), QString("1"));
    }
    {
        ShownList shown(trace(10), m_decoder.get());
        QHeaderView* header = shown.list()->header();
        QVERIFY(header->isSectionHidden(4));
        QCOMPARE(header->visualIndex(1), 6);
        shown.list()->toggleColumn(4);
        QVERIFY(!header->isSectionHidden(4));
        QCOMPARE(header->sectionSize(4), 100);
    }
    QSettings written(store, QSettings::IniFormat);
    QCOMPARE(written.value("col4/width").toInt(), 100);
    QCOMPARE(written.value("col4/visible").toString(), QString("1"));
}

void TestPacketList::columnGarbageIsIgnored()
{
    {
        Config zrmon("zrmon", Config::User);
        zrmon.setGroup("col0");
        zrmon.writeEntry("width", "wide");
        zrmon.writeEntry("visible", "maybe");
        zrmon.writeEntry("index", "x");
        zrmon.setGroup("col1");
        zrmon.writeEntry("index", "99");
        zrmon.setGroup("col2");
        zrmon.writeEntry("index", "-5");
        zrmon.setGroup("col3");
        zrmon.writeEntry("width", 77);
        zrmon.writeEntry("index", "0");
        zrmon.setGroup("col5");
        zrmon.writeEntry("index", "0");
        QVERIFY(zrmon.sync());
    }
    ShownList shown(trace(10), m_decoder.get());
    QHeaderView* header = shown.list()->header();
    QVERIFY(!header->isSectionHidden(0));
    QCOMPARE(header->visualIndex(3), 0);
    QCOMPARE(header->visualIndex(0), 1);
    QCOMPARE(header->visualIndex(1), 2);
    QCOMPARE(header->visualIndex(2), 3);
    QCOMPARE(header->visualIndex(5), 5);
    QCOMPARE(header->sectionSize(3), 77);
}

void TestPacketList::shrunkTraceGivesNoRow()
{
    const QString path = m_home->path("shrink.dat");
    fixture::writeTrace(path, 2000);
    ShownList shown(path, m_decoder.get());
    {
        // The writer cuts the ring to its first 1000 packets.
        std::uint32_t offset = 0;
        for (unsigned k = 0; k < 1000; ++k)
            offset += static_cast<std::uint32_t>(zrtrace_packet::HeaderSize + fixture::standard(k).body.size());
        fixture::patchWord(path, CBInfo::HeadAt, offset);
    }
    QStringList lines;
    static QStringList* sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        *sink << m;
    });
    QTest::keyClick(shown.list(), Qt::Key_End);
    qInstallMessageHandler(previous);
    QCOMPARE(shown.model()->rowCount(), 0);
    QVERIFY(lines.contains("redrawAll: >>> empty item decoded"));
    QVERIFY(lines.contains("PacketsCache::getData: out of range, size: 1, requested: 1"));
}

void TestPacketList::wrappedAndFullRings_data()
{
    QTest::addColumn<unsigned>("pushed");
    QTest::addColumn<unsigned>("totalSize");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("oldest");
    QTest::addColumn<QString>("newest");
    // Records of 12 + 12 + 2 = 26 bytes (CdPN "N" and six digits).
    QTest::newRow("wrapped ring") << 2000u << 260u + 10000u << 374 << "N001626" << "N001999";
    QTest::newRow("full ring") << 27u << 260u + 1000u << 27 << "N000000" << "N000026";
}

void TestPacketList::wrappedAndFullRings()
{
    QFETCH(unsigned, pushed);
    QFETCH(unsigned, totalSize);
    QFETCH(int, held);
    QFETCH(QString, oldest);
    QFETCH(QString, newest);
    const QString path = m_home->path("ring.dat");
    fixture::writeRing(path, pushed, totalSize, true, [](unsigned k) {
        QByteArray f = fixture::frame(k).left(5) + "N" + QByteArray::number(k).rightJustified(6, '0');
        return fixture::Record{0, f + fixture::Fcs};
    });
    ShownList shown(path, m_decoder.get());
    QCOMPARE(shown.list()->total(), held);
    QCOMPARE(shown.model()->index(0, 8).data().toString(), oldest);
    QTest::keyClick(shown.list(), Qt::Key_End);
    QCOMPARE(shown.model()->index(shown.model()->rowCount() - 1, 8).data().toString(), newest);
    QCOMPARE(shown.host.statusLine()->text(), QString("Total: %1 Selected: 0").arg(held));
}

QTEST_MAIN(TestPacketList)
#include "tst_packetlist.moc"
