// An information-field page: rows, selection, check boxes and the part it gives back.

#include "InfofieldImpl.h"
#include "InfofieldItem.h"
#include "WidgetTest.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace wt;

// Most tests call setFields() with a variation of one sample part, look at the child widgets and
// compare what fields() gives back. With both "list" and "list_numbers" the page has a tree, check
// boxes and a clear button; without one of them it has just a label and returns the part
// untouched. The selection is read from the tree's rows in the order shown, which makes sorting
// part of the result.
class TestInfofield : public QObject {
    Q_OBJECT

private slots:
    void page_data();
    void page();
    void noList_data();
    void noList();
    void selectionWhileFilterOff();
    void clearEmptiesSelection();
    void userSelectionInDisplayOrder();
    void languageChangeKeepsState();
    void itemOrder();
};

namespace {

using Rows = QList<QPair<unsigned, QString>>;

// Reads the rows from top to bottom, so the result also records the current sort order. A code
// cell that is no number would appear as 0.
Rows rowsOf(const QTreeWidget& list)
{
    Rows rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows.append({item->text(0).toUInt(), item->text(1)});
    }
    return rows;
}

// Walks the rows instead of asking for selectedItems(), which gives the codes in the order shown.
QList<unsigned> selectedOf(const QTreeWidget& list)
{
    QList<unsigned> codes;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected())
            codes.append(list.topLevelItem(i)->text(0).toUInt());
    return codes;
}

// A check box as shown and checked, e.g. "10".
QString state(const QCheckBox* box)
{
    // isHidden() is used because the page itself may not be on screen: isVisible() would then be
    // false for each child, whether or not the page had hidden it.
    return QString::number(!box->isHidden()) + QString::number(box->isChecked());
}

// The sample has list, codes and selection in agreement, the filter on and unknown values off.
// Rows change single keys of it through with().
const Part messages{{"name", "Messages"},
                    {"list", "ALERTING,SETUP,DISCONNECT"},
                    {"list_numbers", "1,5,69"},
                    {"selected", "SETUP"},
                    {"numbers_selected", "5"},
                    {"in_use", "1"},
                    {"show_unknown", "0"}};

// Takes the part by value, so the shared sample stays intact. The text "<absent>" removes a key
// and "<null>" stores a null string; other values are inserted as they are.
Part with(Part part, const Part& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value() == QLatin1String("<absent>"))
            part.remove(it.key());
        else
            part.insert(it.key(), it.value() == QLatin1String("<null>") ? QString() : it.value());
    }
    return part;
}

} // namespace

void TestInfofield::page_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<unsigned>>("selected");
    QTest::addColumn<QString>("useFilter");
    QTest::addColumn<QString>("showUnknown");
    QTest::addColumn<Part>("back"); // the keys fields() overwrites; <null> for a null value

    const Rows three{{1, "ALERTING"}, {5, "SETUP"}, {69, "DISCONNECT"}};
    // These are the four keys that fields() writes anew. A row's back lists those that need
    // checking for null or that differ from the input; keys it leaves out are expected as they
    // were given.
    const Part backSetup{{"in_use", "1"}, {"show_unknown", "0"}, {"selected", "SETUP"}, {"numbers_selected", "5"}};
    QTest::newRow("equal lists") << messages << three << QList<unsigned>{5} << "11" << "10" << backSetup;
    // Names and codes are paired by position and the longer list is cut. "e" has no code, so it
    // gets no row.
    QTest::newRow("five names, four codes")
        << with(messages, {{"list", "a,b,c,d,e"}, {"list_numbers", "1,2,3,4"}, {"numbers_selected", "4"}})
        << Rows{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}} << QList<unsigned>{4} << "11" << "10"
        << Part{{"selected", "d"}, {"numbers_selected", "4"}};
    // Code 5 has no fifth name and therefore no row. The stored selection of 5 finds nothing, and
    // both selection keys come back null.
    QTest::newRow("four names, five codes")
        << with(messages, {{"list", "a,b,c,d"}, {"list_numbers", "1,2,3,4,5"}, {"numbers_selected", "5"}})
        << Rows{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}} << QList<unsigned>{} << "11" << "10"
        << Part{{"selected", "<null>"}, {"numbers_selected", "<null>"}};
    // An absent key hides the box, yet the part gains the key with "0". The key's absence is thus
    // not preserved through a page that has a list.
    QTest::newRow("show_unknown absent: hidden, given back as 0")
        << with(messages, {{"show_unknown", "<absent>"}}) << three << QList<unsigned>{5} << "11" << "00"
        << Part{{"show_unknown", "0"}};
    QTest::newRow("show_unknown null: hidden, given back as 0")
        << with(messages, {{"show_unknown", "<null>"}}) << three << QList<unsigned>{5} << "11" << "00"
        << Part{{"show_unknown", "0"}};
    QTest::newRow("show_unknown 1") << with(messages, {{"show_unknown", "1"}}) << three << QList<unsigned>{5} << "11"
                                    << "11" << Part{{"show_unknown", "1"}};
    // "1" alone checks this box; "2" shows it unchecked and is given back as "0".
    QTest::newRow("show_unknown other than 1 unchecks")
        << with(messages, {{"show_unknown", "2"}}) << three << QList<unsigned>{5} << "11" << "10"
        << Part{{"show_unknown", "0"}};
    QTest::newRow("in_use absent leaves use filter off") << with(messages, {{"in_use", "<absent>"}}) << three
                                                         << QList<unsigned>{5} << "10" << "10" << Part{{"in_use", "0"}};
    QTest::newRow("in_use 0") << with(messages, {{"in_use", "0"}}) << three << QList<unsigned>{5} << "10" << "10"
                              << Part{{"in_use", "0"}};
    // Without a selection the keys are still present in the result, holding null strings rather
    // than empty ones.
    QTest::newRow("nothing selected: both keys null")
        << with(messages, {{"numbers_selected", "<absent>"}, {"selected", "<absent>"}}) << three << QList<unsigned>{}
        << "11" << "10" << Part{{"selected", "<null>"}, {"numbers_selected", "<null>"}};
    // The selection text is split like the codes: " 69" is trimmed, the empty piece dropped and
    // "x" ignored. Rows 1 and 69 remain, and "selected" is rebuilt from their names, replacing the
    // stored "SETUP".
    QTest::newRow("selection pieces trimmed, bad ones dropped")
        << with(messages, {{"numbers_selected", "1, 69,,x"}}) << three << QList<unsigned>{1, 69} << "11" << "10"
        << Part{{"selected", "ALERTING,DISCONNECT"}, {"numbers_selected", "1,69"}};
    // The commas inside the names are escaped, and the empty middle name keeps its place. If it
    // were dropped, 40 would take the second long name and 47 would have none.
    QTest::newRow("names with commas and an empty name stay with their codes")
        << with(messages, {{"list", "Normal\\, unspecified,,Resource unavailable\\, unspecified"},
                           {"list_numbers", "31,40,47"},
                           {"numbers_selected", "31,47"}})
        << Rows{{31, "Normal, unspecified"}, {40, ""}, {47, "Resource unavailable, unspecified"}}
        << QList<unsigned>{31, 47} << "11" << "10"
        << Part{{"selected", "Normal\\, unspecified,Resource unavailable\\, unspecified"}, {"numbers_selected", "31,47"}};
    // The unreadable code "x" skips its row but uses up "b". The code 7, trimmed from " 7 ",
    // therefore still gets "c".
    QTest::newRow("a code x uses up its name, nothing shifts")
        << with(messages, {{"list", "a,b,c"}, {"list_numbers", "1,x, 7 "}, {"numbers_selected", "7"}})
        << Rows{{1, "a"}, {7, "c"}} << QList<unsigned>{7} << "11" << "10"
        << Part{{"selected", "c"}, {"numbers_selected", "7"}};
    // Compared as text, "1000" would come before "40" and "5". The numeric comparison gives 5, 40,
    // 1000.
    QTest::newRow("codes sort as numbers")
        << with(messages, {{"list", "thousand,forty,five"}, {"list_numbers", "1000,40,5"}, {"numbers_selected", "40"}})
        << Rows{{5, "five"}, {40, "forty"}, {1000, "thousand"}} << QList<unsigned>{40} << "11" << "10"
        << Part{{"selected", "forty"}, {"numbers_selected", "40"}};
    // Both keys are present though empty, so the page keeps its tree and check boxes and has no
    // rows. That differs from a part in which one of the keys is absent.
    QTest::newRow("empty lists give no rows")
        << with(messages, {{"list", ""}, {"list_numbers", ""}}) << Rows{} << QList<unsigned>{} << "11" << "10"
        << Part{{"selected", "<null>"}, {"numbers_selected", "<null>"}};
}

void TestInfofield::page()
{
    QFETCH(Part, part);
    QFETCH(Rows, rows);
    QFETCH(QList<unsigned>, selected);
    QFETCH(QString, useFilter);
    QFETCH(QString, showUnknown);
    QFETCH(Part, back);

    InfofieldImpl page;
    page.setFields(part);
    QTreeWidget* list = child<QTreeWidget>(page, "list");
    QCOMPARE(rowsOf(*list), rows);
    QCOMPARE(selectedOf(*list), selected);
    QCOMPARE(state(child<QCheckBox>(page, "useFilter")), useFilter);
    QCOMPARE(state(child<QCheckBox>(page, "showUnknown")), showUnknown);
    QCOMPARE(page.windowTitle(), part.value("name"));
    // The second character of the expected state is the check mark, so the list and the clear
    // button must be enabled exactly when the filter is in use.
    QCOMPARE(list->isEnabled(), useFilter.at(1) == QLatin1Char('1'));
    QCOMPARE(child<QPushButton>(page, "clearButton")->isEnabled(), list->isEnabled());

    const Part got = page.fields();
    // Starts from the input part, so keys missing from back, such as "list" or "name", must come
    // back unchanged.
    Part expected = with(part, back);
    QCOMPARE(got, expected);
    // QString's == treats null and empty as equal, so the comparison of the whole part can't tell
    // them apart. This loop checks it for the keys listed in back.
    for (auto it = back.cbegin(); it != back.cend(); ++it)
        QCOMPARE(got.value(it.key()).isNull(), it.value() == QLatin1String("<null>"));
}

// Both keys have to be there for a list. Even the part with an empty "list" and a "show_unknown"
// has no "list_numbers" and ends at the label.
void TestInfofield::noList_data()
{
    QTest::addColumn<Part>("part");
    QTest::newRow("list without list_numbers") << Part{{"name", "Messages"}, {"list", "A,B"}, {"in_use", "1"}};
    QTest::newRow("list_numbers without list") << Part{{"name", "Messages"}, {"list_numbers", "1,2"}};
    QTest::newRow("a default part") << Part{{"name", "Cause Values"}, {"list", ""}, {"selected", ""}, {"in_use", ""},
                                            {"show_unknown", "0"}};
}

void TestInfofield::noList()
{
    QFETCH(Part, part);
    InfofieldImpl page;
    page.setFields(part);
    QVERIFY(!page.list());
    QVERIFY(!page.findChild<QTreeWidget*>());
    QVERIFY(!page.findChild<QCheckBox*>());
    QVERIFY(!page.findChild<QPushButton*>());
    const QLabel* label = child<QLabel>(page, "noListLabel");
    QCOMPARE(label->text(), QStringLiteral("Specifications aren't selected for\nthis protocol"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(page.windowTitle(), part.value("name"));
    // A page without a list writes none of its keys. "in_use" stays absent or empty here, where a
    // page with a list would turn it into "0".
    QCOMPARE(page.fields(), part);
    // Checked apart from the part because a null and an empty text compare equal. For the rows
    // without the key, value() gives null on both sides.
    QCOMPARE(page.fields().value("show_unknown").isNull(), part.value("show_unknown").isNull());
}

void TestInfofield::selectionWhileFilterOff()
{
    InfofieldImpl page;
    // Turning the filter off disables the list but does not throw the selection away: it is still
    // kept and written to the part.
    page.setFields(with(messages, {{"in_use", "0"}, {"numbers_selected", "1,69"}}));
    QTreeWidget* list = page.list();
    QVERIFY(!list->isEnabled());
    // setSelected() works on a disabled list too. Row 1 is code 5, so the result grows from "1,69"
    // to "1,5,69".
    list->topLevelItem(1)->setSelected(true);
    const Part got = page.fields();
    QCOMPARE(got.value("in_use"), QStringLiteral("0"));
    QCOMPARE(got.value("numbers_selected"), QStringLiteral("1,5,69"));
    QCOMPARE(got.value("selected"), QStringLiteral("ALERTING,SETUP,DISCONNECT"));
}

void TestInfofield::clearEmptiesSelection()
{
    InfofieldImpl page;
    // Codes 1, 5 and 69 are the three rows of the sample, so the button starts from a full
    // selection.
    page.setFields(with(messages, {{"numbers_selected", "1,5,69"}}));
    QCOMPARE(selectedOf(*page.list()).size(), 3);
    QTest::mouseClick(child<QPushButton>(page, "clearButton"), Qt::LeftButton);
    QVERIFY(selectedOf(*page.list()).isEmpty());
    // Clearing gives null strings, the same result as a part that came without a selection.
    QVERIFY(page.fields().value("numbers_selected").isNull());
    QVERIFY(page.fields().value("selected").isNull());
}

// Clicks toggle rows; the result follows the order shown, here by name descending.
void TestInfofield::userSelectionInDisplayOrder()
{
    InfofieldImpl page;
    // The empty text replaces the sample's selection, so the clicks below start with no row
    // selected.
    page.setFields(with(messages, {{"numbers_selected", ""}}));
    page.show();
    QTreeWidget* list = page.list();
    list->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(rowsOf(*list), (Rows{{5, "SETUP"}, {69, "DISCONNECT"}, {1, "ALERTING"}}));
    // Row 2 selects code 1, row 0 code 5 and row 1 code 69; the second click on row 0 takes 5 away
    // again. The result is "69,1", the order shown, though 1 was clicked first.
    for (int row : {2, 0, 1, 0}) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    QCOMPARE(page.fields().value("numbers_selected"), QStringLiteral("69,1"));
    QCOMPARE(page.fields().value("selected"), QStringLiteral("DISCONNECT,ALERTING"));
}

void TestInfofield::languageChangeKeepsState()
{
    InfofieldImpl page;
    page.setFields(with(messages, {{"numbers_selected", "1,69"}, {"show_unknown", "1"}}));
    const Part before = page.fields();
    // The event is sent straight to the widget and handled before sendEvent() returns, so no event
    // loop is needed between it and the checks.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&page, &change);
    QCOMPARE(page.fields(), before);
    QCOMPARE(page.windowTitle(), QStringLiteral("Messages"));
    QCOMPARE(page.list()->headerItem()->text(0), QStringLiteral("Code"));
    QCOMPARE(page.list()->headerItem()->text(1), QStringLiteral("Name"));

    // A part without "list_numbers" gives a label page. The same event has to renew its label text
    // and keep its title too.
    InfofieldImpl label;
    label.setFields({{"name", "Cause Values"}, {"list", "x"}});
    QCoreApplication::sendEvent(&label, &change);
    QCOMPARE(label.windowTitle(), QStringLiteral("Cause Values"));
    QCOMPARE(child<QLabel>(label, "noListLabel")->text(), QStringLiteral("Specifications aren't selected for\nthis protocol"));

    // Form texts in the form's context, texts in code in the class's.
    PrefixTranslator translator({"InfofieldWidget", "InfofieldImpl"});
    // From here the texts of both contexts get an "X" in front, which shows whether a text was
    // looked up again and in which context. Sending the events explicitly makes the pages renew
    // their texts at this point.
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::sendEvent(&page, &change);
    QCoreApplication::sendEvent(&label, &change);
    QCOMPARE(child<QCheckBox>(page, "useFilter")->text(), QStringLiteral("Xuse filter"));
    QCOMPARE(page.list()->headerItem()->text(1), QStringLiteral("XName"));
    // The title comes from the part's "name". It is data, so it stays without the "X", and
    // fields() must not change either.
    QCOMPARE(page.windowTitle(), QStringLiteral("Messages"));
    QCOMPARE(page.fields(), before);
    QCOMPARE(child<QLabel>(label, "noListLabel")->text(), QStringLiteral("XSpecifications aren't selected for\nthis protocol"));
    // A page that was given no part has no name to show, so its title is the form's caption and
    // does get translated.
    InfofieldImpl unnamed;
    QCoreApplication::sendEvent(&unnamed, &change);
    QCOMPARE(unnamed.windowTitle(), QStringLiteral("XForm1"));
    QCoreApplication::removeTranslator(&translator);
}

void TestInfofield::itemOrder()
{
    QTreeWidget view;
    view.setColumnCount(2);
    view.sortByColumn(0, Qt::AscendingOrder);
    // These two items belong to no tree, so the comparison can't ask a view for its sort column
    // and goes by code: 5 is less than 1000.
    InfofieldItem five(5, "zeta"), thousand(1000, "alpha");
    QVERIFY(five < thousand);
    QVERIFY(!(thousand < five));
    // The view takes ownership and deletes its items, so it gets new ones from the heap rather
    // than the two local items above.
    view.addTopLevelItem(new InfofieldItem(5, "zeta"));
    view.addTopLevelItem(new InfofieldItem(1000, "alpha"));
    // By name, "alpha" with code 1000 comes first; by code, 5 does. The code column would give the
    // opposite result if it were compared as text.
    view.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(view.topLevelItem(0)->text(1), QStringLiteral("alpha"));
    view.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("5"));
}

QTEST_MAIN(TestInfofield)
#include "tst_infofield.moc"
