// The DSS1, ISUP and V5 settings widgets: controls from the stored texts, the texts
// they give back, the parts they keep, and the Advanced dialog over their parts.

#include "DssWidgetImpl.h"
#include "InfofieldImpl.h"
#include "IsupWidgetImpl.h"
#include "V5WidgetImpl.h"
#include "WidgetTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace wt;

// One set of tests drives the three widgets through their common base, SettingsWidget: make()
// picks the class from the kind column, setFields() loads a map and fields() reads it back. The
// "__basename" part carries the values of the controls, and the other entries are the parts that
// the Advanced dialog edits. Tests that apply to a control name it by its object name. Beside the
// plain values they check what a stored text turns into when the control can't show it.
class TestSettingsWidgets : public QObject {
    Q_OBJECT

private slots:
    void spinKeys_data();
    void spinKeys();
    void spinSteps_data();
    void spinSteps();
    void numberLines_data();
    void numberLines();
    void switches_data();
    void switches();
    void keptKeysAndParts_data();
    void keptKeysAndParts();
    void newWidget_data();
    void newWidget();
    void languageChange_data();
    void languageChange();
    void translationContexts_data();
    void translationContexts();
    void advancedOk_data();
    void advancedOk();
    void advancedCancel_data();
    void advancedCancel();
};

namespace {

// Markers for the stored column. A null and an empty QString compare equal, so a visible text is
// needed to ask for a null value or a missing key.
const QString Absent = QStringLiteral("<absent>");
const QString Null = QStringLiteral("<null>");
const QString Base = QStringLiteral("__basename");

// Any kind other than "dss" and "isup" gives the V5 widget, so a mistyped kind is not reported
// here.
std::unique_ptr<SettingsWidget> make(const QString& kind)
{
    if (kind == QLatin1String("dss"))
        return std::make_unique<DssWidgetImpl>();
    if (kind == QLatin1String("isup"))
        return std::make_unique<IsupWidgetImpl>();
    return std::make_unique<V5WidgetImpl>();
}

// A basename with key set to stored, or without it, or with a null value.
Part basenameWith(const QString& key, const QString& stored)
{
    // The extra key "codec" keeps the part filled, so Absent means one missing key and not an
    // empty "__basename".
    Part basename{{"codec", "X"}};
    if (stored == Null)
        basename.insert(key, QString());
    else if (stored != Absent)
        basename.insert(key, stored);
    return basename;
}

// A null kept means no tip. Otherwise the tip is converted from plain text, which escapes markup:
// a stored "<b>1</b>" is shown with its tags and not in bold.
QString tipFor(const QString& kept)
{
    return kept.isNull() ? QString() : Qt::convertFromPlainText(QStringLiteral("Stored value: ") + kept);
}

// This part has no selection keys, so a selection found after the Advanced dialog was made there.
const Part cvPart{{"name", "Cause Values"}, {"list", "Normal\\, unspecified,Resource unavailable\\, unspecified"},
                  {"list_numbers", "31,47"}, {"in_use", "1"}, {"show_unknown", "1"}};
// The codes are stored as 5,1 but the page sorts by code, so its first row is 1, "ALERTING". The
// stored selection, 5, is the second row.
const Part messagesPart{{"name", "Messages"}, {"list", "SETUP,ALERTING"}, {"list_numbers", "5,1"},
                        {"numbers_selected", "5"}, {"selected", "SETUP"}, {"in_use", "1"}, {"show_unknown", "0"}};

} // namespace

// A spin box can't show each text that may be stored. When the text is not the plain form of the
// number shown, the widget keeps it, names it in the tool tip and gives it back unchanged.
void TestSettingsWidgets::spinKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept"); // null: the box's value comes back
    QTest::addColumn<QString>("back");

    struct Row {
        const char* name;
        const char* kind;
        const char* key;
        const char* box;
        QString stored;
        int value;
        const char* text;
        QString kept;
        const char* back;
    };
    // A null kept text tells a row that the box's own number comes back and that there is no tool
    // tip.
    const QString none;
    // Absent, empty and blank texts mean -1, shown as "any". Other text that is no number shows 0,
    // and numbers out of range show the nearest limit: "99999" shows 16383 and "-7" shows -1.
    // These are kept, and so is "007", since 7 would be written differently. " 5 " is trimmed and
    // comes back as "5".
    const Row rows[] = {
        {"dss tei absent", "dss", "tei", "tei", Absent, -1, "any TEI", none, "-1"},
        {"dss tei empty", "dss", "tei", "tei", "", -1, "any TEI", none, "-1"},
        {"dss tei blank", "dss", "tei", "tei", "  ", -1, "any TEI", none, "-1"},
        {"dss tei -1", "dss", "tei", "tei", "-1", -1, "any TEI", none, "-1"},
        {"dss tei abc", "dss", "tei", "tei", "abc", 0, "TEI 0", "abc", "abc"},
        {"dss tei 5", "dss", "tei", "tei", "5", 5, "TEI 5", none, "5"},
        {"dss tei blanks around 5", "dss", "tei", "tei", " 5 ", 5, "TEI 5", none, "5"},
        {"dss tei 99999", "dss", "tei", "tei", "99999", 16383, "TEI 16383", "99999", "99999"},
        {"dss tei 16383", "dss", "tei", "tei", "16383", 16383, "TEI 16383", none, "16383"},
        {"dss tei -7", "dss", "tei", "tei", "-7", -1, "any TEI", "-7", "-7"},
        {"dss tei 007", "dss", "tei", "tei", "007", 7, "TEI 7", "007", "007"},
        {"dss call reference 32767", "dss", "cic", "cic", "32767", 16383, "CIC 16383", "32767", "32767"},
        {"dss cic 0", "dss", "cic", "cic", "0", 0, "CIC 0", none, "0"},
        {"isup opc empty", "isup", "opc", "opc", "", -1, "any OPC", none, "-1"},
        {"isup opc 12*", "isup", "opc", "opc", "12*", 0, "OPC 0", "12*", "12*"},
        {"isup opc pattern list", "isup", "opc", "opc", "1234,1235", 0, "OPC 0", "1234,1235", "1234,1235"},
        {"isup opc 007", "isup", "opc", "opc", "007", 7, "OPC 7", "007", "007"},
        {"isup opc 1234", "isup", "opc", "opc", "1234", 1234, "OPC 1234", none, "1234"},
        {"isup dpc markup stays text", "isup", "dpc", "dpc", "<b>1</b>", 0, "DPC 0", "<b>1</b>", "<b>1</b>"},
        {"isup ni 5 shows 3", "isup", "ni", "ni", "5", 3, "NI 3", "5", "5"},
        {"isup ni 2", "isup", "ni", "ni", "2", 2, "NI 2", none, "2"},
        {"isup cic 4097 shows 4096", "isup", "cic", "cic", "4097", 4096, "CIC 4096", "4097", "4097"},
        {"isup cic 4096", "isup", "cic", "cic", "4096", 4096, "CIC 4096", none, "4096"},
        {"isup cic null", "isup", "cic", "cic", Null, -1, "any CIC", none, "-1"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.kind << r.key << r.box << r.stored << r.value << r.text << r.kept << r.back;
}

void TestSettingsWidgets::spinKeys()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, back);

    auto w = make(kind);
    auto* spin = child<QSpinBox>(*w, box);
    // A kept text from before goes when the next map is read.
    w->setFields(makeMap(basenameWith(key, "abc")));
    w->setFields(makeMap(basenameWith(key, stored)));
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), text);
    // The tip and the value given back must agree: a text named in the tip is the one fields()
    // returns in the next check.
    QCOMPARE(spin->toolTip(), tipFor(kept));
    QCOMPARE(w->fields().value(Base).value(key), back);
}

// One key press changes the value, and with that the kept text is gone: the new number comes back
// and the tool tip is empty. Steps past either end wrap around.
void TestSettingsWidgets::spinSteps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");

    QTest::newRow("isup opc empty, up") << "isup" << "opc" << "" << int(Qt::Key_Up) << "OPC 0" << "0";
    // "12*" is shown as 0, so one step up gives 1. The star pattern is replaced for good, as the
    // result "1" shows.
    QTest::newRow("isup opc 12*, up") << "isup" << "opc" << "12*" << int(Qt::Key_Up) << "OPC 1" << "1";
    QTest::newRow("isup opc pattern list, up") << "isup" << "opc" << "1234,1235" << int(Qt::Key_Up) << "OPC 1" << "1";
    QTest::newRow("isup opc 007, up") << "isup" << "opc" << "007" << int(Qt::Key_Up) << "OPC 8" << "8";
    // 99999 is shown at the maximum, 16383. A step up from there wraps to -1, "any OPC", instead
    // of going on from the stored number.
    QTest::newRow("isup opc 99999 shown at the maximum, up") << "isup" << "opc" << "99999" << int(Qt::Key_Up)
                                                             << "any OPC" << "-1";
    QTest::newRow("dss tei wraps up to any") << "dss" << "tei" << "16383" << int(Qt::Key_Up) << "any TEI" << "-1";
    QTest::newRow("dss tei wraps down to the maximum") << "dss" << "tei" << "" << int(Qt::Key_Down) << "TEI 16383"
                                                       << "16383";
    QTest::newRow("dss cic wraps up") << "dss" << "cic" << "16383" << int(Qt::Key_Up) << "any CIC" << "-1";
    QTest::newRow("dss cic wraps down") << "dss" << "cic" << "-1" << int(Qt::Key_Down) << "CIC 16383" << "16383";
    // The range is -1 to 3, with -1 standing for any, so a step down from any lands on 3.
    QTest::newRow("isup ni wraps down from any to 3") << "isup" << "ni" << "" << int(Qt::Key_Down) << "NI 3" << "3";
    QTest::newRow("isup ni wraps up") << "isup" << "ni" << "3" << int(Qt::Key_Up) << "any NI" << "-1";
    QTest::newRow("isup cic wraps down") << "isup" << "cic" << "" << int(Qt::Key_Down) << "CIC 4096" << "4096";
    QTest::newRow("isup cic wraps up") << "isup" << "cic" << "4096" << int(Qt::Key_Up) << "any CIC" << "-1";
    QTest::newRow("isup opc wraps down") << "isup" << "opc" << "" << int(Qt::Key_Down) << "OPC 16383" << "16383";
    QTest::newRow("isup dpc wraps up") << "isup" << "dpc" << "16383" << int(Qt::Key_Up) << "any DPC" << "-1";
}

void TestSettingsWidgets::spinSteps()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, keyCode);
    QFETCH(QString, text);
    QFETCH(QString, back);

    auto w = make(kind);
    // In these rows the key is also the object name of its spin box, so there is no separate box
    // column as in spinKeys_data().
    auto* spin = child<QSpinBox>(*w, key);
    w->setFields(makeMap(basenameWith(key, stored)));
    QTest::keyClick(spin, Qt::Key(keyCode));
    QCOMPARE(spin->text(), text);
    // Cleared by the step even where the stored text had just been named in it, as with "12*" or
    // "007".
    QCOMPARE(spin->toolTip(), QString());
    QCOMPARE(w->fields().value(Base).value(key), back);
}

// The loops give each of the six texts to both lines of both widgets. The keys and the line names
// differ: "cgpn" is edited in numberA and "cdpn" in numberB.
void TestSettingsWidgets::numberLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    for (const char* kind : {"dss", "isup"}) {
        for (const auto& [key, line] : {std::pair{"cgpn", "numberA"}, std::pair{"cdpn", "numberB"}}) {
            const QString prefix = QStringLiteral("%1 %2 ").arg(kind, key);
            QTest::newRow(qPrintable(prefix + "absent")) << kind << key << line << Absent << "*";
            QTest::newRow(qPrintable(prefix + "empty")) << kind << key << line << "" << "*";
            // Blank text counts as no number and becomes "*". Text with other characters keeps its
            // blanks, as " 06 12 " shows below, so trimming decides the case but does not alter
            // the value.
            QTest::newRow(qPrintable(prefix + "blank")) << kind << key << line << "   " << "*";
            QTest::newRow(qPrintable(prefix + "*")) << kind << key << line << "*" << "*";
            QTest::newRow(qPrintable(prefix + "0612*")) << kind << key << line << "0612*" << "0612*";
            QTest::newRow(qPrintable(prefix + "blanks kept")) << kind << key << line << " 06 12 " << " 06 12 ";
        }
    }
}

void TestSettingsWidgets::numberLines()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, line);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    auto w = make(kind);
    auto* edit = child<QLineEdit>(*w, line);
    w->setFields(makeMap(basenameWith(key, stored)));
    QCOMPARE(edit->text(), shown);
    QCOMPARE(w->fields().value(Base).value(key), shown);
    // Typing replaces the stored value, and the line has to accept both the blank and the star.
    edit->clear();
    QTest::keyClicks(edit, "0049 30*");
    QCOMPARE(w->fields().value(Base).value(key), QStringLiteral("0049 30*"));
}

// For the ISUP boxes a number other than 0 means on, so "2" checks the box and comes back as "1".
// "true" is no number and counts as off, like an empty or absent value.
void TestSettingsWidgets::switches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box"); // empty: no control
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("back");

    for (const auto& [key, box] : {std::pair{"skip_fisu", "skipFisu"}, std::pair{"swap_pc", "swapOpcDpc"}}) {
        const QString prefix = QStringLiteral("isup %1 ").arg(key);
        QTest::newRow(qPrintable(prefix + "1")) << "isup" << key << box << "1" << true << "1";
        QTest::newRow(qPrintable(prefix + "2")) << "isup" << key << box << "2" << true << "1";
        QTest::newRow(qPrintable(prefix + "true")) << "isup" << key << box << "true" << false << "0";
        QTest::newRow(qPrintable(prefix + "0")) << "isup" << key << box << "0" << false << "0";
        QTest::newRow(qPrintable(prefix + "empty")) << "isup" << key << box << "" << false << "0";
        QTest::newRow(qPrintable(prefix + "absent")) << "isup" << key << box << Absent << false << "0";
    }
    // The DSS widget has no box for this key. It writes "0" whatever was stored, even for "1".
    for (const char* stored : {"1", "2", "true", "0"})
        QTest::newRow(qPrintable(QStringLiteral("dss skip_fisu %1").arg(stored)))
            << "dss" << "skip_fisu" << "" << stored << false << "0";
    // This V5 key is on when it is absent or null. An empty text is different: it is read as a
    // value that is no number, which turns the box off.
    QTest::newRow("v5 showl2 absent") << "v5" << "v5_showl2" << "showL2" << Absent << true << "1";
    QTest::newRow("v5 showl2 null") << "v5" << "v5_showl2" << "showL2" << Null << true << "1";
    QTest::newRow("v5 showl2 empty") << "v5" << "v5_showl2" << "showL2" << "" << false << "0";
    QTest::newRow("v5 showl2 0") << "v5" << "v5_showl2" << "showL2" << "0" << false << "0";
    QTest::newRow("v5 showl2 1") << "v5" << "v5_showl2" << "showL2" << "1" << true << "1";
    QTest::newRow("v5 showl2 2") << "v5" << "v5_showl2" << "showL2" << "2" << true << "1";
    QTest::newRow("v5 showl2 x") << "v5" << "v5_showl2" << "showL2" << "x" << false << "0";
}

void TestSettingsWidgets::switches()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(QString, back);

    auto w = make(kind);
    // Start from the opposite state, so that a row can fail either way.
    if (!box.isEmpty())
        child<QCheckBox>(*w, box)->setChecked(!checked);
    w->setFields(makeMap(basenameWith(key, stored)));
    // Rows without a box skip the control and check just the value that comes back.
    if (!box.isEmpty())
        QCOMPARE(child<QCheckBox>(*w, box)->isChecked(), checked);
    QCOMPARE(w->fields().value(Base).value(key), back);
    if (!box.isEmpty()) {
        // The click has to flip the state that was loaded, so a stored "2" goes from "1" to "0"
        // and an absent ISUP key from "0" to "1".
        QTest::mouseClick(child<QCheckBox>(*w, box), Qt::LeftButton);
        QCOMPARE(w->fields().value(Base).value(key), checked ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// ownPart is a part the widget has a use for itself. The last column tells whether it fills in a
// missing "show_unknown" there.
void TestSettingsWidgets::keptKeysAndParts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ownPart");
    QTest::addColumn<bool>("nullBecomesZero");
    QTest::newRow("dss") << "dss" << "messages" << true;
    QTest::newRow("isup") << "isup" << "cv" << true;
    QTest::newRow("v5") << "v5" << "v5bcc_messages" << false;
}

// Keys and parts the widget does not own come back as given; an own part's null or
// absent show_unknown becomes "0" in DSS and ISUP and stays as given in V5.
void TestSettingsWidgets::keptKeysAndParts()
{
    QFETCH(QString, kind);
    QFETCH(QString, ownPart);
    QFETCH(bool, nullBecomesZero);

    // None of these keys has a control in the three widgets. The last two hold an empty and a null
    // text, which must not turn into each other.
    const Part basename{{"codec", "SS7/ISUP"}, {"use_filter", "1"}, {"specs", "MTP2|MTP3 itu|ISUP"},
                        {"tcap_messages", "1,2"}, {"empty", ""}, {"null", QString()}};
    Part ownNull = cvPart;
    ownNull.insert("show_unknown", QString());
    Part ownAbsent = cvPart;
    ownAbsent.remove("show_unknown");
    // The same null "show_unknown" as in the own part, under a key that no widget knows. It has to
    // stay null in all three, also where the own part gets "0".
    Part foreign = cvPart;
    foreign.insert("show_unknown", QString());
    const FilterFieldMap given = makeMap(basename, {{ownPart, ownNull}, {"foreign_part", foreign}});

    auto w = make(kind);
    w->setFields(given);
    FilterFieldMap back = w->fields();
    // Equality alone would miss two changes: null against empty, and a key that was dropped, for
    // which value() returns a null text. Each gets a check of its own.
    for (auto it = basename.cbegin(); it != basename.cend(); ++it) {
        QCOMPARE(back.value(Base).value(it.key()), it.value());
        QCOMPARE(back.value(Base).value(it.key()).isNull(), it.value().isNull());
        QVERIFY(back.value(Base).contains(it.key()));
    }
    QCOMPARE(back.value("foreign_part"), foreign);
    QVERIFY(back.value("foreign_part").value("show_unknown").isNull());
    // QString() and an empty text compare equal in the next check, so being null is checked first.
    QCOMPARE(back.value(ownPart).value("show_unknown").isNull(), !nullBecomesZero);
    QCOMPARE(back.value(ownPart).value("show_unknown"), nullBecomesZero ? QStringLiteral("0") : QString());
    // QMap lists its keys in sorted order, so the expected list is sorted as well before the
    // comparison.
    QStringList keys{Base, "foreign_part", ownPart};
    keys.sort();
    QCOMPARE(back.keys(), keys);

    // The second map replaces the first one on the same widget. With "show_unknown" absent, DSS
    // and ISUP add the key and V5 leaves it out.
    w->setFields(makeMap(basename, {{ownPart, ownAbsent}}));
    back = w->fields();
    QCOMPARE(back.value(ownPart).contains("show_unknown"), nullBecomesZero);
    if (nullBecomesZero)
        QCOMPARE(back.value(ownPart).value("show_unknown"), QStringLiteral("0"));

    // A map without "__basename" or parts: the empty-value rules, and no parts.
    w->setFields({});
    // The parts of the earlier maps must be gone. An empty map leaves "__basename" alone, filled
    // with the values of the controls.
    back = w->fields();
    QCOMPARE(back.keys(), QStringList{Base});
}

// Here fields() is read before any setFields(). A new widget offers its default parts, which a
// widget loaded with an empty map does not.
void TestSettingsWidgets::newWidget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FilterFieldMap>("expected");

    // "list" and "selected" are empty and there is no "list_numbers", so a page for such a part
    // shows the label instead of a list.
    auto part = [](const char* name) {
        return Part{{"name", name}, {"list", ""}, {"selected", ""}, {"in_use", ""}, {"show_unknown", "0"}};
    };
    QTest::newRow("dss") << "dss"
                         << makeMap({{"cgpn", "*"}, {"cdpn", "*"}, {"tei", "-1"}, {"cic", "-1"}, {"skip_fisu", "0"}},
                                    {{"messages", part("Messages")}, {"cv", part("Cause Values")}});
    QTest::newRow("isup") << "isup"
                          << makeMap({{"skip_fisu", "0"}, {"cgpn", "*"}, {"cdpn", "*"}, {"opc", "-1"}, {"dpc", "-1"},
                                      {"ni", "-1"}, {"cic", "-1"}, {"swap_pc", "0"}},
                                     {{"messages", part("Messages")}, {"cv", part("Cause Values")}});
    // A new V5 widget gives "0" for this key, although loading a map without the key turns the box
    // on and gives "1".
    QTest::newRow("v5") << "v5"
                        << makeMap({{"v5_showl2", "0"}},
                                   {{"v5lap_subsystems", part("Subsystems")}, {"v5ptstn_messages", part("PTSTN")},
                                    {"v5control_messages", part("Control")},
                                    {"v5protection_messages", part("Protection")}, {"v5bcc_messages", part("BCC")},
                                    {"v5link_control_messages", part("Link Control")}});
}

void TestSettingsWidgets::newWidget()
{
    QFETCH(QString, kind);
    QFETCH(FilterFieldMap, expected);
    auto w = make(kind);
    QCOMPARE(w->fields(), expected);
    // The comparison above takes null and empty as equal, so the default list is checked for being
    // non-null here. V5 has no "cv" part, which makes value() return null, so it is let through.
    QVERIFY(!w->fields().value("cv").value("list").isNull() || kind == QLatin1String("v5"));
}

// partName is the name the widget itself gives to its own part and puts back when the language
// changes.
void TestSettingsWidgets::languageChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ownPart");
    QTest::addColumn<QString>("partName");
    QTest::newRow("dss") << "dss" << "cv" << "Cause Values";
    QTest::newRow("isup") << "isup" << "messages" << "Messages";
    QTest::newRow("v5") << "v5" << "v5bcc_messages" << "BCC";
}

void TestSettingsWidgets::languageChange()
{
    QFETCH(QString, kind);
    QFETCH(QString, ownPart);
    QFETCH(QString, partName);

    auto w = make(kind);
    Part part = cvPart;
    // The stored name differs from the widget's own one, so it shows whether the language change
    // rewrites it.
    part.insert("name", "Stale name");
    // One map serves the three kinds. A widget shows the keys it has controls for and passes the
    // others through, so "99999" is a kept text in DSS and "12*" one in ISUP.
    w->setFields(makeMap({{"tei", "99999"}, {"opc", "12*"}, {"ni", "2"}, {"swap_pc", "1"}, {"v5_showl2", "0"},
                          {"specs", "S"}},
                         {{ownPart, part}, {"foreign", part}}));
    // The number lines exist in DSS and ISUP. Typed text, which was not in the map, has to survive
    // the language change too.
    if (kind != QLatin1String("v5")) {
        auto* line = child<QLineEdit>(*w, "numberB");
        line->clear();
        QTest::keyClicks(line, "0612");
    }
    const QList<QSpinBox*> spins = w->findChildren<QSpinBox*>();
    QStringList tips, texts;
    for (const QSpinBox* spin : spins) {
        tips << spin->toolTip();
        texts << spin->text();
    }
    // Taken after typing and before the event, so it holds the current state. The name of the own
    // part is the one entry that may differ afterwards.
    FilterFieldMap expected = w->fields();
    expected[ownPart]["name"] = partName;

    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(w.get(), &change);
    QCOMPARE(w->fields(), expected);
    QStringList tipsAfter, textsAfter;
    // The pointers found before the event are used again, so the language change has to renew the
    // texts of the existing boxes, not replace the boxes.
    for (const QSpinBox* spin : spins) {
        tipsAfter << spin->toolTip();
        textsAfter << spin->text();
    }
    QCOMPARE(tipsAfter, tips);
    QCOMPARE(textsAfter, texts);
    // The foreign part was given the same stale name but keeps it, since the widget has no name of
    // its own for it.
    QCOMPARE(w->fields().value("foreign").value("name"), QStringLiteral("Stale name"));
}

void TestSettingsWidgets::translationContexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("impl");
    QTest::addColumn<QString>("ownPart");
    QTest::addColumn<QString>("partName");
    QTest::newRow("dss") << "dss" << "DssWidget" << "DssWidgetImpl" << "cv" << "Cause Values";
    QTest::newRow("isup") << "isup" << "IsupWidget" << "IsupWidgetImpl" << "messages" << "Messages";
    QTest::newRow("v5") << "v5" << "V5Widget" << "V5WidgetImpl" << "v5lap_subsystems" << "Subsystems";
}

// Form texts translate in the form's context, texts in code in the Impl class's.
void TestSettingsWidgets::translationContexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, form);
    QFETCH(QString, impl);
    QFETCH(QString, ownPart);
    QFETCH(QString, partName);

    auto w = make(kind);
    // "abc" and "12*" can't be shown as numbers, so the spin box of DSS or ISUP has a tool tip
    // whose text can be translated.
    w->setFields(makeMap({{"tei", "abc"}, {"opc", "12*"}}, {{ownPart, cvPart}}));
    // Limiting the prefix to the form and the class means that a text looked up in another context
    // would come out without its "X".
    PrefixTranslator translator({form, impl});
    QCoreApplication::installTranslator(&translator);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(w.get(), &change);
    QCOMPARE(child<QPushButton>(*w, "advancedButton")->text(), QStringLiteral("XAdvanced"));
    // The part's name follows the language, so what fields() returns depends on the translator in
    // use at the last language change.
    QCOMPARE(w->fields().value(ownPart).value("name"), QStringLiteral("X") + partName);
    if (kind != QLatin1String("v5")) {
        auto* spin = child<QSpinBox>(*w, kind == QLatin1String("dss") ? "tei" : "opc");
        // The prefix is on the fixed words alone. The stored text is added after translation and
        // then escaped with them.
        QCOMPARE(spin->toolTip(), Qt::convertFromPlainText(QStringLiteral("XStored value: ")
                                                           + (kind == QLatin1String("dss") ? "abc" : "12*")));
    }
    QCoreApplication::removeTranslator(&translator);
    // Without the translator the event must bring back the plain name. A widget that translated
    // its current name instead of the source text would keep the "X".
    QCoreApplication::sendEvent(w.get(), &change);
    QCOMPARE(w->fields().value(ownPart).value("name"), partName);
}

// Opening the dialog gives the parts their "order". "messages" gets 10 and "cv" 20, which puts
// Messages first although "cv" sorts first in the map.
void TestSettingsWidgets::advancedOk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FilterFieldMap>("parts");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<Part>("orders"); // part -> "order" after OK

    // "messages" is missing from the map. The dialog still shows its tab, and after OK the part is
    // among the fields.
    QTest::newRow("dss creates its missing messages part")
        << "dss" << FilterFieldMap{{"cv", cvPart}} << QStringList{"Messages", "Cause Values"}
        << Part{{"messages", "10"}, {"cv", "20"}};
    QTest::newRow("isup with both parts") << "isup" << FilterFieldMap{{"cv", cvPart}, {"messages", messagesPart}}
                                          << QStringList{"Messages", "Cause Values"}
                                          << Part{{"messages", "10"}, {"cv", "20"}};
    QTest::newRow("isup with none creates both")
        << "isup" << FilterFieldMap{} << QStringList{"Messages", "Cause Values"}
        << Part{{"messages", "10"}, {"cv", "20"}};
    Part subsystems = cvPart;
    subsystems.insert("name", "Subsystems");
    Part bcc = messagesPart;
    bcc.insert("name", "BCC");
    // V5 adds no missing parts. The orders belong to the parts and not to their count: BCC gets 50
    // even as the second of two.
    QTest::newRow("v5 orders only the parts it has")
        << "v5" << FilterFieldMap{{"v5lap_subsystems", subsystems}, {"v5bcc_messages", bcc}}
        << QStringList{"Subsystems", "BCC"} << Part{{"v5lap_subsystems", "10"}, {"v5bcc_messages", "50"}};
}

// OK takes the dialog's result: here the first row of the shown page is added to its
// selection.
void TestSettingsWidgets::advancedOk()
{
    QFETCH(QString, kind);
    QFETCH(FilterFieldMap, parts);
    QFETCH(QStringList, tabs);
    QFETCH(Part, orders);

    auto w = make(kind);
    w->setFields(makeMap({{"specs", "S"}}, parts));
    QStringList seen;
    QString shownPart, pickedCode;
    // Arranged before the button is clicked, because the captured variables are read right after
    // the click. They are locals of this method and outlive the dialog.
    whenModal([&](QWidget* modal) {
        auto* tab = child<QTabWidget>(*modal, "tab");
        for (int i = 0; i < tab->count(); ++i)
            seen << tab->tabText(i);
        auto* page = qobject_cast<InfofieldImpl*>(tab->currentWidget());
        // The page's object name is the part's key, which later finds the same part in the
        // widget's fields.
        shownPart = page ? page->objectName() : QString();
        // A part the widget has just created has no list. Then pickedCode stays empty and the
        // checks for a created part apply.
        if (page && page->list()) {
            // Added to the selection already there. For messagesPart the first row is code 1
            // beside the stored 5, for cvPart it is 31 with nothing selected before.
            page->list()->topLevelItem(0)->setSelected(true);
            pickedCode = page->list()->topLevelItem(0)->text(0);
        }
        child<QPushButton>(*modal, "okButton")->click();
    });
    QTest::mouseClick(child<QPushButton>(*w, "advancedButton"), Qt::LeftButton);
    QCOMPARE(seen, tabs);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    const FilterFieldMap back = w->fields();
    // The extra entry is "__basename". With it the size shows that no part beyond the expected
    // ones was created.
    QCOMPARE(back.size(), orders.size() + 1);
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        QCOMPARE(back.value(it.key()).value("order"), it.value());
    const Part shown = back.value(shownPart);
    if (parts.contains(shownPart)) {
        QVERIFY(!pickedCode.isEmpty());
        // Split before the search, because a plain text search for "1" would also succeed in "31".
        QVERIFY(shown.value("numbers_selected").split(',').contains(pickedCode));
    } else {
        // A created part: its defaults and its order; its page is the label.
        QCOMPARE(shown.value("name"), tabs.first());
        QCOMPARE(shown.value("show_unknown"), QStringLiteral("0"));
        QVERIFY(!shown.contains("list_numbers"));
    }
}

void TestSettingsWidgets::advancedCancel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dss") << "dss";
    QTest::newRow("isup") << "isup";
    QTest::newRow("v5") << "v5";
}

void TestSettingsWidgets::advancedCancel()
{
    QFETCH(QString, kind);
    auto w = make(kind);
    // Each kind finds a part of its own here: "messages" for DSS and ISUP, "v5bcc_messages" for
    // V5. The other one passes through as a foreign part.
    w->setFields(makeMap({{"specs", "S"}}, {{"messages", messagesPart}, {"v5bcc_messages", messagesPart}}));
    // Compared with the widget's own output and not with the map given, since fields() adds the
    // values of the controls.
    const FilterFieldMap before = w->fields();
    whenModal([](QWidget* modal) {
        // Clears the selection on each page with a list, so that Cancel has a change to discard:
        // the stored code 5 must still be there afterwards.
        for (auto* page : modal->findChildren<InfofieldImpl*>())
            if (page->list())
                page->list()->clearSelection();
        child<QPushButton>(*modal, "cancelButton")->click();
    });
    QTest::mouseClick(child<QPushButton>(*w, "advancedButton"), Qt::LeftButton);
    // The whole map is compared, so an "order" or a created part left behind by opening the dialog
    // would show up as well.
    QCOMPARE(w->fields(), before);
}

QTEST_MAIN(TestSettingsWidgets)
#include "tst_settingswidgets.moc"
