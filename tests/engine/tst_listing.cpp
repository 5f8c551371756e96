#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

using namespace engine;

namespace {

// The lines of a list, a marked line prefixed with "*".
QStringList lines(const TString* head)
{
    QStringList out;
    for (const TString* s = head; s; s = s->getNext()) {
        if (!s->getText())
            continue;
        QString line = QString::fromUtf8(s->getText());
        if (s->length() != int32_t(std::strlen(s->getText())))
            line += " <length differs>";
        out << (s->isMarked() ? "*" : "") + line;
    }
    return out;
}

struct Listing {
    TSummaryRow row;
    LevelMessage level{&row};
    QStringList full() const { return lines(level.list(0)); }
    QStringList shortForm() const { return lines(level.list(1)); }
    QStringList hex() const { return lines(level.list(2)); }
};

} // namespace

class TstListing : public QObject {
    Q_OBJECT

private slots:
    void titles_data();
    void titles();
    void shortForm_data();
    void shortForm();
    void shortFormNeedsTitle();
    void silentLevel();
    void deferredEqualsEager();
    void marksAlongChain();
    void nextLevelAddsOne();
    void stringNodes();
    void columnValue_data();
    void columnValue();
    void summaryRow();
    void layerFind();
    void layerTrees();
    void longLevelDestroyed();
    void linesLongerThanAPage();
    void standaloneListHoldsItsTexts();
};

void TstListing::titles_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("full");
    QTest::addColumn<QStringList>("shortList");
    QTest::addColumn<QStringList>("hex");
    QTest::newRow("MTP2 then MTP3 repeats the first title")
        << QStringList{"MTP2", "MTP3"} << QStringList{"MTP2", "MTP2"}
        << QStringList{"MTP2", "     ", "MTP2", "     "} << QStringList{"MTP2", "MTP2"};
    QTest::newRow("empty title leaves the lists empty")
        << QStringList{""} << QStringList() << QStringList() << QStringList();
    QTest::newRow("empty then ISUP") << QStringList{"", "ISUP"} << QStringList{"ISUP"}
                                     << QStringList{"ISUP", "     "} << QStringList{"ISUP"};
}

void TstListing::titles()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, full);
    QFETCH(QStringList, shortList);
    QFETCH(QStringList, hex);
    Listing l;
    for (const QString& t : titles)
        l.level.setTitle(t.toUtf8().constData());
    l.level.setTitle(nullptr);
    QCOMPARE(l.full(), full);
    QCOMPARE(l.shortForm(), shortList);
    QCOMPARE(l.hex(), hex);
    QCOMPARE(l.level.title() ? QString(l.level.title()) : QString(),
             titles.filter(QRegularExpression(".")).value(0));
}

void TstListing::shortForm_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first piece on the five-blank line")
        << QString() << QStringList{"|MType = 1 Hex|"}
        << QStringList{"ISUP", "     |MType = 1 Hex|"};
    const QString seventy = "     " + QString(65, 'x');
    QTest::newRow("70 plus 10 makes one line of 80")
        << seventy << QStringList{QString(10, 'p')}
        << QStringList{"ISUP", "     ", seventy + QString(10, 'p')};
    QTest::newRow("70 plus 12 opens a new line")
        << seventy << QStringList{QString(12, 'p')}
        << QStringList{"ISUP", "     ", seventy, "     " + QString(12, 'p')};
    QTest::newRow("a piece longer than 75 gets its own line")
        << QString() << QStringList{QString(76, 'q')}
        << QStringList{"ISUP", "     ", "     " + QString(76, 'q')};
}

void TstListing::shortForm()
{
    QFETCH(QString, last);
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, expected);
    Listing l;
    l.level.setTitle("ISUP");
    if (!last.isEmpty())
        l.level.addLine(1, last.toStdString());
    for (const QString& p : pieces)
        l.level.addShortForm(p.toUtf8().constData());
    QCOMPARE(l.shortForm(), expected);
    QCOMPARE(l.full(), QStringList{"ISUP"});
}

void TstListing::shortFormNeedsTitle()
{
    Listing l;
    QCOMPARE(thrown([&] { l.level.addShortForm("|A = 1 Hex|"); }),
             QString("LevelMessage -> addShortForm / Operation with NULL pointer"));
    l.level.addLine(0, "full only");
    QCOMPARE(thrown([&] { l.level.addShortForm("|A = 1 Hex|"); }),
             QString("LevelMessage -> addShortForm / Operation with NULL pointer"));
}

void TstListing::silentLevel()
{
    TSummaryRow row;
    LevelMessage level(&row);
    level.setSilent(true);
    QCOMPARE(thrown([&] { level.addShortForm("|A = 1 Hex|"); }),
             QString("LevelMessage -> addShortForm / Operation with NULL pointer"));
    level.addLine(0, "full only");
    QCOMPARE(thrown([&] { level.addShortForm("|A = 1 Hex|"); }),
             QString("LevelMessage -> addShortForm / Operation with NULL pointer"));
    level.setTitle("MTP2");
    level.addShortForm("|A = 1 Hex|");
    level.addText(1, "short", 5);
    level.addIndented(0, 5, "-- ", "Heading");
    level.addLine(2, deferFormat("%d", 7));
    const char* kept = "kept";
    QCOMPARE(level.keepText(kept), kept);
    QVERIFY(!level.isMarked());
    level.setColumn(6, "FISU");
    level.markLine(2);
    QVERIFY(level.isMarked());
    QCOMPARE(QString(row.getColumn(6)), QString("FISU"));
    for (int list = 0; list < 3; ++list)
        QVERIFY(!level.list(list)->hasText());
    QVERIFY(!level.title());

    // The levels after a silent one are silent; one with a line on its short list through
    // addLine takes short-form pieces.
    LevelMessage* next = level.nextLevel();
    QVERIFY(next->silent());
    QVERIFY(!next->isMarked());
    next->addLine(3, "Error: Message too short");
    next->addShortForm("|B = 2 Hex|");
    QVERIFY(!next->list(0)->hasText());
}

void TstListing::deferredEqualsEager()
{
    Listing eager, lazy;
    for (Listing* l : {&eager, &lazy})
        l->level.setTitle("ISUP");
    for (int i = 0; i < 40; ++i) {
        const uint32_t v = uint32_t(i * 37);
        const std::string label = "Label " + std::to_string(i);
        const int list = i % 4;
        eager.level.addLine(list, format("     %3d %-20s %u Dec %X Hex", i, label.c_str(), v, v));
        lazy.level.addLine(list, deferFormat("     %3d %-20s %u Dec %X Hex", i, label, v, v));
        if (i % 5 == 0) {
            eager.level.markLine(list);
            lazy.level.markLine(list);
        }
        const std::string piece = format("|F%d = %X Hex|", i, v);
        eager.level.addShortForm(piece.c_str());
        lazy.level.addShortForm(piece.c_str());
    }
    const char* borrowed = "text from a buffer";
    std::string buffer = borrowed;
    lazy.level.addLine(0, deferFormat("%s", buffer.c_str()));
    eager.level.addLine(0, format("%s", buffer.c_str()));
    buffer.assign(buffer.size(), '#');
    QCOMPARE(lazy.full(), eager.full());
    QCOMPARE(lazy.shortForm(), eager.shortForm());
    QCOMPARE(lazy.hex(), eager.hex());
    QCOMPARE(lazy.level.isMarked(), eager.level.isMarked());
    QVERIFY(eager.shortForm().size() > 12);
    QCOMPARE(eager.full().value(1), QString("*       0 Label 0              0 Dec 0 Hex"));
}

void TstListing::marksAlongChain()
{
    TSummaryRow row;
    LevelMessage first(&row);
    LevelMessage* second = first.nextLevel();
    LevelMessage* third = second->nextLevel();
    second->markLine(3);
    QVERIFY(!second->list(0)->isMarked());
    QVERIFY(first.isMarked());
    QVERIFY(second->isMarked());
    QVERIFY(!third->isMarked());
    QVERIFY(!first.levelMarked());

    second->setTitle("MTP3");
    second->addLine(3, "Error: Message too short");
    second->markLine(3);
    QCOMPARE(lines(second->list(0)), (QStringList{"MTP3", "*Error: Message too short"}));
    QCOMPARE(lines(second->list(1)), (QStringList{"MTP3", "     ", "*Error: Message too short"}));
    QCOMPARE(lines(second->list(2)), QStringList{"MTP3"});
    second->markLine(2);
    QCOMPARE(lines(second->list(2)), QStringList{"*MTP3"});
    second->markLine(9);
    QCOMPARE(second->addLine(9, "x"), nullptr);
    QCOMPARE(second->addLine(0, static_cast<const char*>(nullptr)), nullptr);
    QCOMPARE(second->list(4), nullptr);
}

void TstListing::nextLevelAddsOne()
{
    TSummaryRow row;
    LevelMessage first(&row);
    LevelMessage* a = first.nextLevel();
    QCOMPARE(first.nextLevel(), a);
    QCOMPARE(a->next(), nullptr);
    QCOMPARE(a->row(), &row);
    LevelMessage* b = a->nextLevel();
    QCOMPARE(a->nextLevel(), b);
    QCOMPARE(b->next(), nullptr);
    QCOMPARE(first.next(), a);
}

void TstListing::stringNodes()
{
    QCOMPARE(thrown([] { TString s(static_cast<const char*>(nullptr)); }),
             QString("TString constructor / Invalid arguments"));
    TString head;
    QCOMPARE(head.getText(), nullptr);
    QCOMPARE(head.append(nullptr), &head);
    QVERIFY(!head.hasText());
    QCOMPARE(head.append(""), &head);
    TString* second = head.append("next");
    QCOMPARE(head.getNext(), second);
    QCOMPARE(thrown([&] { head.append(nullptr); }),
             QString("TString :: append / Invalid arguments"));
    QCOMPARE(lines(&head), (QStringList{"", "next"}));
    second->seTString(nullptr);
    second->seTString("again");
    QCOMPARE(QByteArray(second->getText()), QByteArray("again"));
    TString* third = head.append("third");
    QCOMPARE(second->getNext(), third);
}

void TstListing::columnValue_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kind 2, empty text, 31") << 1 << 2 << "" << 31 << "1F Hex";
    QTest::newRow("kind 2, -1 is the 32-bit pattern") << 1 << 2 << "" << -1 << "FFFFFFFF Hex";
    QTest::newRow("kind 1, -2") << 1 << 1 << "" << -2 << "-2";
    QTest::newRow("kind 1 with text") << 1 << 1 << "CIC=" << 12 << "CIC=12";
    QTest::newRow("kind 4, the text alone") << 1 << 4 << "IAM" << 12 << "IAM";
    QTest::newRow("another kind, empty piece") << 1 << 3 << "IAM" << 12 << "";
    QTest::newRow("mode 0 appends to -") << 0 << 1 << " / " << 5 << "- / 5";
    QTest::newRow("mode 2 leaves the column") << 2 << 1 << "" << 5 << "-";
}

void TstListing::columnValue()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, expected);
    Listing l;
    const ColumnItem item{3, mode, kind, text.toStdString()};
    l.level.setColumnValue(&item, value);
    QCOMPARE(QString(l.level.getColumn(3)), expected);
    l.level.setColumnValue(nullptr, value);
    const ColumnItem bad{11, mode, kind, text.toStdString()};
    l.level.setColumnValue(&bad, value);
    QCOMPARE(QString(l.level.getColumn(3)), expected);
    LevelMessage rowless(nullptr);
    rowless.setColumnValue(&item, value);
    QCOMPARE(rowless.getColumn(3), nullptr);
}

void TstListing::summaryRow()
{
    TSummaryRow row;
    for (int i = 0; i < 10; ++i)
        QCOMPARE(QByteArray(row.getColumn(i)), QByteArray("-"));
    QCOMPARE(QByteArray(row.getColumn(10)), QByteArray(""));
    QCOMPARE(row.getColumn(11), nullptr);
    QCOMPARE(row.getColumn(-1), nullptr);
    row.setColumn(11, "x");
    row.setColumn(2, static_cast<const char*>(nullptr));
    QCOMPARE(QByteArray(row.getColumn(2)), QByteArray("-"));
    row.setColumn(10, std::string(200, 'c'));
    QCOMPARE(QByteArray(row.getColumn(10)), QByteArray(159, 'c'));
    LevelMessage level(&row);
    row.setColumn(3, std::string(150, 'a'));
    const ColumnItem item{3, 0, 1, " / "};
    for (int i = 0; i < 5; ++i)
        level.setColumnValue(&item, 123456);
    QCOMPARE(std::strlen(row.getColumn(3)), size_t(159));
    QVERIFY(QByteArray(row.getColumn(3)).startsWith(QByteArray(150, 'a') + " / 12345"));
    row.setColumn(4, std::string(158, 'u') + "\xc3\xa9");
    QCOMPARE(QByteArray(row.getColumn(4)), QByteArray(158, 'u'));
    QCOMPARE(row.fieldError(), 0);
}

void TstListing::layerFind()
{
    TLayerNode root(nullptr, 0);
    root.addChild(std::make_unique<TLayerNode>(nullptr, 1));
    root.addChild(std::make_unique<TLayerNode>(nullptr, 2));
    TLayerNode* second = root.firstChild()->nextSibling();
    second->addChild(std::make_unique<TLayerNode>(nullptr, 3));
    root.firstChild()->addChild(std::make_unique<TLayerNode>(nullptr, 4));
    root.addSibling(std::make_unique<TLayerNode>(nullptr, 5));
    QCOMPARE(root.find(0), &root);
    QCOMPARE(root.find(5), root.nextSibling());
    QCOMPARE(root.find(2), second);
    QCOMPARE(root.find(1), root.firstChild());
    QCOMPARE(root.find(3), nullptr);
    QCOMPARE(root.find(4), root.firstChild()->firstChild());
    QCOMPARE(root.find(99), nullptr);
}

void TstListing::layerTrees()
{
    TProtocol p("P", 1, "P", nullptr, nullptr);
    TLayerNode root(nullptr, 0, std::make_unique<CTree>(&p));
    CTree* first = root.getTree();
    QVERIFY(first);
    std::unique_ptr<CTree> old = root.setTree(std::make_unique<CTree>(&p));
    QCOMPARE(old.get(), first);
    for (int k = 1; k < 4; ++k) {
        auto n = std::make_unique<TLayerNode>(nullptr, k, std::make_unique<CTree>(&p));
        n->addSibling(std::make_unique<TLayerNode>(nullptr, 10 + k, std::make_unique<CTree>(&p)));
        root.addChild(std::move(n));
    }
    root.destroy();
    QCOMPARE(root.getTree(), nullptr);
    QCOMPARE(root.firstChild(), nullptr);
    QCOMPARE(root.find(1), nullptr);
}

void TstListing::longLevelDestroyed()
{
    TSummaryRow row;
    auto level = std::make_unique<LevelMessage>(&row);
    level->setTitle("SCCP");
    for (int i = 0; i < 100000; ++i) {
        level->addLine(3, "a line of the listing");
        level->addLine(2, deferFormat("%d", i));
    }
    LevelMessage* l = level.get();
    for (int i = 0; i < 1000; ++i)
        l = l->nextLevel();
    QCOMPARE(QByteArray(level->list(2)->getNext()->getText()), QByteArray("0"));
    level.reset();
}

void TstListing::linesLongerThanAPage()
{
    Listing l;
    const std::string longLine(9000, 'x');
    l.level.addLine(0, "before");
    l.level.addLine(3, longLine);
    l.level.addLine(0, deferFormat("%s|", longLine.c_str()));
    l.level.addLine(0, "after");
    const QString x = QString::fromStdString(longLine);
    QCOMPARE(l.full(), (QStringList{"before", x, x + "|", "after"}));
    QCOMPARE(l.shortForm(), QStringList{x});
    QCOMPARE(l.level.list(0)->getNext()->getNext()->length(), int32_t(9001));
}

void TstListing::standaloneListHoldsItsTexts()
{
    auto head = std::make_unique<TString>(deferFormat("%d Dec", 300));
    std::string text = "appended";
    TString* second = head->append(text.c_str());
    head->append(deferFormat("%s", text.c_str()));
    text.assign(text.size(), '#');
    second->seTString("replaced");
    QCOMPARE(lines(head.get()), (QStringList{"300 Dec", "replaced", "appended"}));
    TString empty;
    QCOMPARE(empty.append(deferFormat("%u", 7u)), &empty);
    QCOMPARE(QByteArray(empty.getText()), QByteArray("7"));
}

QTEST_APPLESS_MAIN(TstListing)
#include "tst_listing.moc"
