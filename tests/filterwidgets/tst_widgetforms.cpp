// The forms: object names, classes, texts and initial states, layouts, places, tab
// orders, and a picture of each.

#include "AdvancedImpl.h"
#include "DssWidgetImpl.h"
#include "InfofieldImpl.h"
#include "IsupWidgetImpl.h"
#include "V5WidgetImpl.h"
#include "WidgetTest.h"

#include <QGridLayout>
#include <QLayout>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace wt;

// Builds the filter forms by name and compares what Qt reports about them with tables of expected
// values. Each test has a _data slot whose rows name a form, and makeForm() turns that name into a
// new widget, so a row never sees changes made by another. The checks go from single properties
// through the top layout and grid cells to the focus chain, all on forms that are not shown. The
// last test does show its form, and leaves a picture file behind rather than comparing one.
class TestWidgetForms : public QObject {
    Q_OBJECT

private slots:
    void properties_data();
    void properties();
    void layouts_data();
    void layouts();
    void places_data();
    void places();
    void tabOrder_data();
    void tabOrder();
    void looks_data();
    void looks();
};

namespace {

// Field map for the advanced dialog, with one entry per part. The "cv" part leaves out in_use,
// numbers_selected and show_unknown, so the dialog is also built from a part that lacks them. In
// "messages" the names and the codes are parallel lists: ALERTING goes with 1 and SETUP with 5,
// the selected one.
const FilterFieldMap twoParts{
    {"messages",
     {{"name", "Messages"}, {"list", "ALERTING,SETUP"}, {"list_numbers", "1,5"}, {"in_use", "1"}, {"order", "10"},
      {"numbers_selected", "5"}, {"show_unknown", "0"}}},
    {"cv", {{"name", "Cause Values"}, {"list", "Normal call clearing"}, {"list_numbers", "16"}, {"order", "20"}}}};

// The caller owns the form. A name that matches none of the tests below, including a misspelt one,
// gives an InfofieldImpl rather than null, so a new form needs its own branch here.
std::unique_ptr<QWidget> makeForm(const QString& form)
{
    if (form == QLatin1String("DssWidget"))
        return std::make_unique<DssWidgetImpl>();
    if (form == QLatin1String("IsupWidget"))
        return std::make_unique<IsupWidgetImpl>();
    if (form == QLatin1String("V5Widget"))
        return std::make_unique<V5WidgetImpl>();
    if (form == QLatin1String("AdvancedDialog")) {
        auto dialog = std::make_unique<AdvancedImpl>();
        // The row that expects a tab count of 2 depends on these two parts; the other forms are
        // returned just as constructed.
        dialog->setFields(twoParts);
        return dialog;
    }
    return std::make_unique<InfofieldImpl>();
}

// findChild() searches descendants but not the object it is called on, so the form's own name is
// compared first. The result is null when nothing has that name, and it belongs to the form.
QObject* find(QWidget& form, const QString& name)
{
    return form.objectName() == name ? &form : form.findChild<QObject*>(name);
}

} // namespace

void TestWidgetForms::properties_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    struct Row {
        const char* form;
        const char* object;
        const char* className;
        const char* property;
        // The type of the literal matters as well as its value: text becomes a QString, true a
        // bool and -1 an int, and properties() converts only for int. Enum values are therefore
        // cast to int in the rows.
        QVariant value;
    };
    // The spin boxes use their minimum as "no filter chosen": QSpinBox shows specialValueText in
    // place of prefix and number when the value equals the minimum. With a minimum of -1, tei
    // shows "any TEI" at -1 and "TEI 5" at 5. Wrapping joins the ends of the range, so a step down
    // from -1 leads to 16383. Changing a minimum without the initial value would make the box show
    // a number instead of the special text.
    const Row rows[] = {
        {"DssWidget", "DssWidget", "DssWidgetImpl", "windowTitle", "DssWidget"},
        {"DssWidget", "DssWidget", "DssWidgetImpl", "minimumSize", QSize(269, 389)},
        {"DssWidget", "cic", "QSpinBox", "prefix", "CIC "},
        {"DssWidget", "cic", "QSpinBox", "specialValueText", "any CIC"},
        {"DssWidget", "cic", "QSpinBox", "minimum", -1},
        {"DssWidget", "cic", "QSpinBox", "maximum", 16383},
        {"DssWidget", "cic", "QSpinBox", "wrapping", true},
        {"DssWidget", "cic", "QSpinBox", "value", -1},
        {"DssWidget", "tei", "QSpinBox", "prefix", "TEI "},
        {"DssWidget", "tei", "QSpinBox", "specialValueText", "any TEI"},
        {"DssWidget", "tei", "QSpinBox", "minimum", -1},
        {"DssWidget", "tei", "QSpinBox", "maximum", 16383},
        {"DssWidget", "tei", "QSpinBox", "wrapping", true},
        {"DssWidget", "tei", "QSpinBox", "text", "any TEI"},
        {"DssWidget", "TextLabel2", "QLabel", "text", "A number"},
        {"DssWidget", "TextLabel2", "QLabel", "textFormat", int(Qt::PlainText)},
        {"DssWidget", "TextLabel2", "QLabel", "alignment", int(Qt::AlignRight | Qt::AlignVCenter)},
        {"DssWidget", "TextLabel2_2", "QLabel", "text", "B number"},
        {"DssWidget", "TextLabel2_2", "QLabel", "textFormat", int(Qt::PlainText)},
        {"DssWidget", "TextLabel2_2", "QLabel", "alignment", int(Qt::AlignRight | Qt::AlignVCenter)},
        {"DssWidget", "numberA", "QLineEdit", "text", "*"},
        {"DssWidget", "numberB", "QLineEdit", "text", "*"},
        {"DssWidget", "advancedButton", "QPushButton", "text", "Advanced"},

        {"IsupWidget", "IsupWidget", "IsupWidgetImpl", "windowTitle", "IsupWidget"},
        {"IsupWidget", "IsupWidget", "IsupWidgetImpl", "minimumSize", QSize(251, 196)},
        {"IsupWidget", "skipFisu", "QCheckBox", "text", "skip fisu"},
        {"IsupWidget", "skipFisu", "QCheckBox", "checked", false},
        {"IsupWidget", "swapOpcDpc", "QCheckBox", "text", "swap OPC/DPC"},
        {"IsupWidget", "swapOpcDpc", "QCheckBox", "checked", false},
        {"IsupWidget", "ni", "QSpinBox", "prefix", "NI "},
        {"IsupWidget", "ni", "QSpinBox", "specialValueText", "any NI"},
        {"IsupWidget", "ni", "QSpinBox", "maximum", 3},
        {"IsupWidget", "ni", "QSpinBox", "minimum", -1},
        {"IsupWidget", "ni", "QSpinBox", "wrapping", true},
        {"IsupWidget", "ni", "QSpinBox", "value", -1},
        {"IsupWidget", "opc", "QSpinBox", "prefix", "OPC "},
        {"IsupWidget", "opc", "QSpinBox", "specialValueText", "any OPC"},
        {"IsupWidget", "opc", "QSpinBox", "maximum", 16383},
        {"IsupWidget", "opc", "QSpinBox", "wrapping", true},
        {"IsupWidget", "dpc", "QSpinBox", "prefix", "DPC "},
        {"IsupWidget", "dpc", "QSpinBox", "specialValueText", "any DPC"},
        {"IsupWidget", "dpc", "QSpinBox", "maximum", 16383},
        {"IsupWidget", "dpc", "QSpinBox", "wrapping", true},
        {"IsupWidget", "cic", "QSpinBox", "prefix", "CIC "},
        {"IsupWidget", "cic", "QSpinBox", "specialValueText", "any CIC"},
        {"IsupWidget", "cic", "QSpinBox", "maximum", 4096},
        {"IsupWidget", "cic", "QSpinBox", "wrapping", true},
        {"IsupWidget", "TextLabel2", "QLabel", "text", "A number"},
        {"IsupWidget", "TextLabel2", "QLabel", "textFormat", int(Qt::PlainText)},
        {"IsupWidget", "TextLabel2_2", "QLabel", "text", "B number"},
        {"IsupWidget", "TextLabel2_2", "QLabel", "alignment", int(Qt::AlignRight | Qt::AlignVCenter)},
        {"IsupWidget", "numberA", "QLineEdit", "text", "*"},
        {"IsupWidget", "numberB", "QLineEdit", "text", "*"},
        {"IsupWidget", "advancedButton", "QPushButton", "text", "Advanced"},

        {"V5Widget", "V5Widget", "V5WidgetImpl", "windowTitle", "V5Widget"},
        {"V5Widget", "V5Widget", "V5WidgetImpl", "minimumSize", QSize(261, 389)},
        {"V5Widget", "showL2", "QCheckBox", "text", "Show layer 2 msgs"},
        {"V5Widget", "showL2", "QCheckBox", "checked", false},
        {"V5Widget", "advancedButton", "QPushButton", "text", "Advanced"},

        {"AdvancedDialog", "AdvancedDialog", "AdvancedImpl", "windowTitle", "Advanced"},
        {"AdvancedDialog", "AdvancedDialog", "AdvancedImpl", "minimumSize", QSize(275, 381)},
        {"AdvancedDialog", "AdvancedDialog", "AdvancedImpl", "modal", true},
        {"AdvancedDialog", "tab", "QTabWidget", "count", 2},
        {"AdvancedDialog", "okButton", "QPushButton", "text", "OK"},
        {"AdvancedDialog", "okButton", "QPushButton", "default", true},
        {"AdvancedDialog", "cancelButton", "QPushButton", "text", "Cancel"},
        {"AdvancedDialog", "cancelButton", "QPushButton", "default", false},

        {"InfofieldWidget", "InfofieldWidget", "InfofieldImpl", "windowTitle", "Form1"},
        {"InfofieldWidget", "InfofieldWidget", "InfofieldImpl", "minimumSize", QSize(276, 363)},
        {"InfofieldWidget", "useFilter", "QCheckBox", "text", "use filter"},
        {"InfofieldWidget", "useFilter", "QCheckBox", "checked", false},
        {"InfofieldWidget", "showUnknown", "QCheckBox", "text", "show unknown"},
        {"InfofieldWidget", "showUnknown", "QCheckBox", "checked", false},
        {"InfofieldWidget", "list", "QTreeWidget", "enabled", false},
        {"InfofieldWidget", "list", "QTreeWidget", "selectionMode", int(QAbstractItemView::MultiSelection)},
        {"InfofieldWidget", "list", "QTreeWidget", "allColumnsShowFocus", true},
        {"InfofieldWidget", "list", "QTreeWidget", "rootIsDecorated", false},
        {"InfofieldWidget", "list", "QTreeWidget", "sortingEnabled", true},
        {"InfofieldWidget", "list", "QTreeWidget", "columnCount", 2},
        {"InfofieldWidget", "clearButton", "QPushButton", "text", "Clear"},
        {"InfofieldWidget", "clearButton", "QPushButton", "enabled", false},
    };
    // Row names join form, object and property, as in "DssWidget cic prefix", so a failure points
    // to its table entry. The property is wrapped in QByteArray because Qt Test stores a bare char
    // pointer as a QString, which would not match the type of that column.
    for (const Row& r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(r.form, r.object, r.property)))
            << r.form << r.object << r.className << QByteArray(r.property) << r.value;
}

void TestWidgetForms::properties()
{
    QFETCH(QString, form);
    QFETCH(QString, object);
    QFETCH(QString, className);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    auto w = makeForm(form);
    QObject* o = find(*w, object);
    QVERIFY(o);
    // className() gives the most derived class that has a meta-object, so a subclass put in place
    // of a plain QSpinBox fails here even if its properties agree.
    QCOMPARE(QString::fromLatin1(o->metaObject()->className()), className);
    QVariant actual = o->property(property.constData());
    // Properties such as textFormat and selectionMode come back with their enum type, and QCOMPARE
    // on variants would not treat that as equal to the int in the table. Bool, string and size
    // rows are compared without conversion.
    if (value.typeId() == QMetaType::Int && actual.typeId() != QMetaType::Int)
        actual = actual.toInt();
    QCOMPARE(actual, value);
}

void TestWidgetForms::layouts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");
    QTest::newRow("DssWidget") << "DssWidget" << "QGridLayout" << 2 << 2;
    QTest::newRow("IsupWidget") << "IsupWidget" << "QVBoxLayout" << 2 << 2;
    QTest::newRow("V5Widget") << "V5Widget" << "QVBoxLayout" << 2 << 2;
    QTest::newRow("AdvancedDialog") << "AdvancedDialog" << "QGridLayout" << 2 << 2;
    // The page is the one form whose items touch: its margin is 2 like the others, but its spacing
    // is 0.
    QTest::newRow("InfofieldWidget") << "InfofieldWidget" << "QVBoxLayout" << 2 << 0;
}

void TestWidgetForms::layouts()
{
    QFETCH(QString, form);
    QFETCH(QString, className);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    auto w = makeForm(form);
    // This is the form's outermost layout. IsupWidget has a QVBoxLayout here although places()
    // finds its spin boxes in a grid, which is nested further down.
    QLayout* layout = w->layout();
    QVERIFY(layout);
    QCOMPARE(QString::fromLatin1(layout->metaObject()->className()), className);
    QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
    // For a grid, spacing() returns a value only when the horizontal and vertical spacing agree,
    // and -1 otherwise, so one comparison covers both directions.
    QCOMPARE(layout->spacing(), spacing);
}

void TestWidgetForms::places_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("object");
    // As an example, {2, 0, 1, 2} for the DSS advancedButton means third row, first column, one
    // row high and two columns wide, so the button runs below both spin boxes. Rows and columns
    // count from 0 within the grid that directly holds the widget, not within the whole form.
    QTest::addColumn<QList<int>>("place"); // row, column, row span, column span
    QTest::newRow("dss cic") << "DssWidget" << "cic" << QList<int>{0, 0, 1, 1};
    QTest::newRow("dss tei") << "DssWidget" << "tei" << QList<int>{0, 1, 1, 1};
    QTest::newRow("dss advanced") << "DssWidget" << "advancedButton" << QList<int>{2, 0, 1, 2};
    QTest::newRow("isup skipFisu") << "IsupWidget" << "skipFisu" << QList<int>{0, 0, 1, 1};
    QTest::newRow("isup ni") << "IsupWidget" << "ni" << QList<int>{0, 1, 1, 1};
    QTest::newRow("isup swapOpcDpc") << "IsupWidget" << "swapOpcDpc" << QList<int>{1, 0, 1, 1};
    QTest::newRow("isup opc") << "IsupWidget" << "opc" << QList<int>{1, 1, 1, 1};
    QTest::newRow("isup cic") << "IsupWidget" << "cic" << QList<int>{2, 0, 1, 1};
    QTest::newRow("isup dpc") << "IsupWidget" << "dpc" << QList<int>{2, 1, 1, 1};
    QTest::newRow("advanced tab") << "AdvancedDialog" << "tab" << QList<int>{0, 0, 1, 2};
    QTest::newRow("advanced ok") << "AdvancedDialog" << "okButton" << QList<int>{1, 0, 1, 1};
    QTest::newRow("advanced cancel") << "AdvancedDialog" << "cancelButton" << QList<int>{1, 1, 1, 1};
}

void TestWidgetForms::places()
{
    QFETCH(QString, form);
    QFETCH(QString, object);
    QFETCH(QList<int>, place);
    auto w = makeForm(form);
    auto* target = child<QWidget>(*w, object);
    QGridLayout* grid = nullptr;
    // The search covers all grids below the form because the wanted one need not be the top
    // layout. indexOf() finds direct items only and gives -1 for the rest, and a widget sits in
    // one layout at a time, so at most one grid matches and the order of the search does not
    // matter.
    for (QGridLayout* g : w->findChildren<QGridLayout*>())
        if (g->indexOf(target) >= 0)
            grid = g;
    QVERIFY(grid);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(target), &row, &column, &rowSpan, &columnSpan);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split it into several macro arguments.
    QCOMPARE((QList<int>{row, column, rowSpan, columnSpan}), place);
}

void TestWidgetForms::tabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("order");
    // The expected orders follow the places on the form. In IsupWidget the focus goes through the
    // grid row by row, from skipFisu and ni to swapOpcDpc and opc, then cic and dpc, before it
    // reaches the number fields and the button. Moving a widget to another cell therefore usually
    // calls for a change in both tables.
    QTest::newRow("DssWidget") << "DssWidget" << QStringList{"cic", "tei", "numberA", "numberB", "advancedButton"};
    QTest::newRow("IsupWidget") << "IsupWidget"
                                << QStringList{"skipFisu", "ni", "swapOpcDpc", "opc", "cic", "dpc",
                                               "numberA", "numberB", "advancedButton"};
    QTest::newRow("V5Widget") << "V5Widget" << QStringList{"showL2", "advancedButton"};
    QTest::newRow("AdvancedDialog") << "AdvancedDialog" << QStringList{"tab", "okButton", "cancelButton"};
    QTest::newRow("InfofieldWidget") << "InfofieldWidget" << QStringList{"useFilter", "showUnknown", "list", "clearButton"};
}

// The named widgets in the order of the focus chain, starting at the first of them.
void TestWidgetForms::tabOrder()
{
    QFETCH(QString, form);
    QFETCH(QStringList, order);
    auto w = makeForm(form);
    QWidget* start = child<QWidget>(*w, order.first());
    QStringList walked;
    QWidget* at = start;
    // The focus chain is a ring, so the walk ends when it is back at the start, and the body must
    // run once before that test can make sense. The ring also holds labels, containers and the
    // inner parts of compound widgets; names not in the expected list are passed over. A listed
    // widget that is absent from the ring leaves the result too short, and the comparison fails.
    do {
        if (order.contains(at->objectName()) && !walked.contains(at->objectName()))
            walked << at->objectName();
        at = at->nextInFocusChain();
    } while (at && at != start);
    QCOMPARE(walked, order);
}

void TestWidgetForms::looks_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("file");
    QTest::newRow("dss") << "DssWidget" << "look-dsswidget.png";
    QTest::newRow("isup") << "IsupWidget" << "look-isupwidget.png";
    QTest::newRow("v5") << "V5Widget" << "look-v5widget.png";
    QTest::newRow("advanced") << "AdvancedDialog" << "look-advanced.png";
}

void TestWidgetForms::looks()
{
    QFETCH(QString, form);
    QFETCH(QString, file);
    auto w = makeForm(form);
    // show() returns at once even for the modal dialog, whereas exec() would block the test until
    // someone closed it. The wait that follows lets the window system expose the window before the
    // picture is taken, and the row fails if that does not happen in time.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QPixmap picture = w->grab();
    // The picture is measured in device pixels and the minimum size in logical ones. On a screen
    // with a pixel ratio above 1 the picture is larger, so a lower bound holds where an exact size
    // would not.
    QVERIFY(picture.width() >= w->minimumWidth());
    QVERIFY(picture.height() >= w->minimumHeight());
    // The file goes to the directory the test is run from, which must be writable, and a later run
    // replaces it.
    const QString out = QDir::currentPath() + QLatin1Char('/') + file;
    QVERIFY(picture.save(out));
    qInfo("%s picture: %s", qPrintable(form), qPrintable(out));
}

// QTEST_MAIN creates the QApplication that must exist before any widget is built, then runs the
// slots. The moc output is included below because the Q_OBJECT class is declared in a source file
// rather than a header.
QTEST_MAIN(TestWidgetForms)
#include "tst_widgetforms.moc"
