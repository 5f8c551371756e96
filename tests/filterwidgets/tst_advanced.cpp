// The Advanced dialog: tabs in ("order", name) order, every part back, the form's
// placeholder gone.

#include "AdvancedImpl.h"
#include "InfofieldImpl.h"
#include "WidgetTest.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace wt;

// Parts go in through setFields() as a map from part key to part, become one tab page each, and
// come back through fields(). The tests compare the tab captions in order, look up pages by object
// name, which is the part's key, and check that no part is lost on the way. The last test runs the
// dialog modally and closes it with its own buttons.
class TestAdvanced : public QObject {
    Q_OBJECT

private slots:
    void tabs_data();
    void tabs();
    void everyPartComesBack();
    void placeholderGoneOkDefault();
    void okAndCancel();
};

namespace {

// A null order leaves the "order" key out, while an empty one stores it with empty text.
// listPart("Extra") and listPart("Empty", "") therefore exercise two different cases.
Part listPart(const QString& name, const QString& order = QString())
{
    Part part{{"name", name}, {"list", "A,B"}, {"list_numbers", "1,2"}, {"in_use", "0"}, {"show_unknown", "0"}};
    if (!order.isNull())
        part.insert("order", order);
    return part;
}

// Returns the stored tab texts, mnemonic escapes included, so a name with "&" appears here as
// "&&".
QStringList tabTexts(const QTabWidget& tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts.append(tabs.tabText(i));
    return texts;
}

} // namespace

void TestAdvanced::tabs_data()
{
    QTest::addColumn<FilterFieldMap>("parts");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("shown"); // the part whose page is current

    QTest::newRow("messages 10, cv 20") << FilterFieldMap{{"cv", listPart("Cause Values", "20")},
                                                          {"messages", listPart("Messages", "10")}}
                                        << QStringList{"Messages", "Cause Values"} << "messages";
    // The map iterates as a, b, c, but the orders 30, -5 and 7 give b, c, a. The page of the first
    // tab, "b", must then be the current one, not the page of the first map key.
    QTest::newRow("orders against name order")
        << FilterFieldMap{{"a", listPart("Last", "30")}, {"b", listPart("First", "-5")}, {"c", listPart("Middle", "7")}}
        << QStringList{"First", "Middle", "Last"} << "b";
    QTest::newRow("a part without order comes first")
        << FilterFieldMap{{"messages", listPart("Messages", "10")}, {"zzz", listPart("Extra")}}
        << QStringList{"Extra", "Messages"} << "zzz";
    // Text that is no number sorts as 0: "abc" comes before 10, and in the next row an empty order
    // comes after -5.
    QTest::newRow("order abc reads 0, before 10")
        << FilterFieldMap{{"messages", listPart("Messages", "10")}, {"x", listPart("Abc", "abc")}}
        << QStringList{"Abc", "Messages"} << "x";
    QTest::newRow("empty order reads 0, after -5")
        << FilterFieldMap{{"a", listPart("Empty", "")}, {"b", listPart("Minus", "-5")}} << QStringList{"Minus", "Empty"}
        << "b";
    // Equal orders must not make one part replace the other. With "alpha" and "zeta" both at 10,
    // the tie is settled by name and "cv" at 20 follows.
    QTest::newRow("two parts with order 10 both get a tab, by name")
        << FilterFieldMap{{"zeta", listPart("Zeta", "10")}, {"alpha", listPart("Alpha", "10")}, {"cv", listPart("Cv", "20")}}
        << QStringList{"Alpha", "Zeta", "Cv"} << "alpha";
    // Parts without an order take rising counter values from far below zero. Here A and B both
    // still come ahead of C, whose explicit order is -999.
    QTest::newRow("parts without order count up in name order")
        << FilterFieldMap{{"b", listPart("B")}, {"a", listPart("A")}, {"c", listPart("C", "-999")}}
        << QStringList{"A", "B", "C"} << "a";
    // Part "a" brings its own order, -999, yet uses up a counter step. If it did not, B would take
    // the counter's lower first value and move ahead of A.
    QTest::newRow("the counter rises for parts with an order too")
        << FilterFieldMap{{"a", listPart("A", "-999")}, {"b", listPart("B")}} << QStringList{"A", "B"} << "a";
    QTest::newRow("a part without a name keeps the form's caption")
        << FilterFieldMap{{"messages", Part{{"list", "A"}, {"list_numbers", "1"}, {"order", "1"}}}}
        << QStringList{"Form1"} << "messages";
    // In a tab caption a single "&" marks a shortcut letter, so the name's ampersand has to be
    // doubled to show as a character.
    QTest::newRow("an ampersand stays text") << FilterFieldMap{{"m", listPart("Names & Codes", "1")}}
                                             << QStringList{"Names && Codes"} << "m";
    QTest::newRow("no parts, no tabs") << FilterFieldMap{} << QStringList{} << "";
}

void TestAdvanced::tabs()
{
    QFETCH(FilterFieldMap, parts);
    QFETCH(QStringList, tabs);
    QFETCH(QString, shown);

    AdvancedImpl dialog;
    dialog.setFields(parts);
    QCOMPARE(tabTexts(*dialog.tabs()), tabs);
    // The page is found by its object name, so this ties the part's key to the page as well as
    // checking which tab is in front. The row without parts has no page and skips it.
    if (!shown.isEmpty())
        QCOMPARE(dialog.tabs()->currentWidget(), child<QWidget>(dialog, shown));
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent.
    for (int i = 0; i < dialog.tabs()->count(); ++i)
        QCOMPARE(dialog.tabs()->widget(i)->parentWidget()->parentWidget(), dialog.tabs());
    // Both key lists come from sorted maps. This comparison covers lost or added parts, not the
    // tab order.
    QCOMPARE(dialog.fields().keys(), parts.keys());
}

void TestAdvanced::everyPartComesBack()
{
    // "twin" has the same order as "messages", and "cv" has no "list_numbers" and so no list to
    // select from. All three still have to come back.
    const FilterFieldMap parts{{"messages", listPart("Messages", "10")},
                               {"cv", Part{{"name", "Cause Values"}, {"list", "x,y"}, {"order", "20"}}},
                               {"twin", listPart("Twin", "10")}};
    AdvancedImpl dialog;
    dialog.setFields(parts);
    // Row 1 is code 2, name "B". Selecting it has to show up in both selection keys of this part,
    // while "cv" returns unchanged.
    child<InfofieldImpl>(dialog, "messages")->list()->topLevelItem(1)->setSelected(true);
    const FilterFieldMap back = dialog.fields();
    QCOMPARE(back.keys(), parts.keys());
    QCOMPARE(back.value("cv"), parts.value("cv"));
    QCOMPARE(back.value("messages").value("numbers_selected"), QStringLiteral("2"));
    QCOMPARE(back.value("messages").value("selected"), QStringLiteral("B"));
    QCOMPARE(back.value("twin").value("name"), QStringLiteral("Twin"));
}

void TestAdvanced::placeholderGoneOkDefault()
{
    AdvancedImpl dialog;
    QVERIFY(!dialog.findChild<QWidget*>("tab_2"));
    QCOMPARE(dialog.tabs()->count(), 0);
    QVERIFY(child<QPushButton>(dialog, "okButton")->isDefault());
    QVERIFY(!child<QPushButton>(dialog, "cancelButton")->isDefault());
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.parent(), nullptr);
    // The event is sent after setFields(), when a tab exists. Retranslating the form must keep the
    // caption taken from the part, "Messages", and restore the form's own title.
    QEvent change(QEvent::LanguageChange);
    dialog.setFields({{"m", listPart("Messages", "1")}});
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(tabTexts(*dialog.tabs()), QStringList{"Messages"});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced"));
}

void TestAdvanced::okAndCancel()
{
    for (const char* button : {"okButton", "cancelButton"}) {
        AdvancedImpl dialog;
        dialog.setFields({{"m", listPart("Messages", "1")}});
        // exec() does not return until the dialog closes, so the click has to be arranged
        // beforehand.
        whenModal([button](QWidget* modal) { child<QPushButton>(*modal, button)->click(); });
        const int result = dialog.exec();
        // button is a plain char pointer. qstrcmp() compares the characters, where == would
        // compare addresses.
        QCOMPARE(result, qstrcmp(button, "okButton") == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

QTEST_MAIN(TestAdvanced)
#include "tst_advanced.moc"
