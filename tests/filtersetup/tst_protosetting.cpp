// The variants dialog: which rows show checked for a specs text, and the text OK gives.

#include "ProtoSettingWidget.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zrfilterconf;

namespace {

// Each inner pair holds the key that the specs text stores and the text that the row shows, so the
// key "Q921 draft" appears as "LAPD draft". The outer order sets the position in the specs text:
// LAPD's piece stands before the "|" and DSS1's after it.
const CodecVariants Two{{"LAPD", {{"Q921", "LAPD of Q.921"}, {"Q921 draft", "LAPD draft"}}},
                        {"DSS1", {{"Q931", "Q.931"}}}};
const CodecVariants One{{"LAPD", {{"Q921", "LAPD of Q.921"}, {"Q921 draft", "LAPD draft"}}}};

// A count other than 1 or 2 gives an empty CodecVariants. The data rows pass 0 for a codec without
// subsystems.
CodecVariants variants(int subsystems)
{
    return subsystems == 2 ? Two : subsystems == 1 ? One : CodecVariants{};
}

// Per subsystem row "name=chosen:checked row text".
QString shown(const QTreeWidget& tree)
{
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* parent = tree.topLevelItem(i);
        QString checked;
        // The texts of checked rows are joined without a separator. If two rows of one subsystem
        // were checked at once, the result would read like "LAPD draftNone" and match no expected
        // text, so the comparison also covers that one choice excludes the others.
        for (int j = 0; j < parent->childCount(); ++j) {
            if (parent->child(j)->checkState(0) == Qt::Checked)
                checked += parent->child(j)->text(0);
        }
        rows << parent->text(0) + "=" + parent->text(1) + ":" + checked;
    }
    return rows.join(";");
}

} // namespace

// The dialog gets the address of a specs string in setup() and the tests look at that same string
// after the dialog closes. OK writes one piece per subsystem, joined by "|", while Cancel leaves
// the string as it was. The tree is compared through shown(), which folds the chosen text and the
// checked rows into one line.
class TestProtoSetting : public QObject {
    Q_OBJECT

private slots:
    void okWithoutChanges_data()
    {
        QTest::addColumn<int>("subsystems");
        QTest::addColumn<QString>("specs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("result");
        QTest::newRow("a variant and None") << 2 << "Q921 draft|None"
                                            << "LAPD=LAPD draft:LAPD draft;DSS1=None:None" << "Q921 draft|None";
        // An empty specs text is not given back empty: OK spells out a "None" for both subsystems.
        QTest::newRow("empty checks None everywhere") << 2 << "" << "LAPD=None:None;DSS1=None:None" << "None|None";
        QTest::newRow("an unknown key is None") << 2 << "X|Q931" << "LAPD=None:None;DSS1=Q.931:Q.931" << "None|Q931";
        QTest::newRow("an empty piece keeps its place") << 2 << "|Q931" << "LAPD=None:None;DSS1=Q.931:Q.931"
                                                        << "None|Q931";
        // The missing second piece counts as None. "Q921" checks "LAPD of Q.921" in the first
        // subsystem and None in the second, and OK then writes both pieces, "Q921|None".
        QTest::newRow("too few pieces") << 2 << "Q921" << "LAPD=LAPD of Q.921:LAPD of Q.921;DSS1=None:None"
                                        << "Q921|None";
        QTest::newRow("extra pieces are ignored") << 2 << "Q921|Q931|MORE"
                                                  << "LAPD=LAPD of Q.921:LAPD of Q.921;DSS1=Q.931:Q.931" << "Q921|Q931";
        QTest::newRow("one subsystem") << 1 << "Q921 draft" << "LAPD=LAPD draft:LAPD draft" << "Q921 draft";
        // Without subsystems there is no row to read a piece from, so OK replaces "Q921" with an
        // empty text.
        QTest::newRow("no subsystems") << 0 << "Q921" << "" << "";
    }
    void okWithoutChanges()
    {
        QFETCH(int, subsystems);
        QFETCH(QString, specs);
        QFETCH(QString, shown);
        QFETCH(QString, result);
        ProtoSettingWidget dialog;
        QString text = specs;
        dialog.setup(variants(subsystems), &text);
        // The leading :: is needed because the fetched QString named shown hides the helper
        // function of the same name.
        QCOMPARE(::shown(*dialog.tree()), shown);
        dialog.accept();
        QCOMPARE(text, result);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void noneFirstThenVariantsInReverse()
    {
        ProtoSettingWidget dialog;
        QString text;
        dialog.setup(Two, &text);
        // Column 2 carries the key. The variant declared last, "Q921 draft", comes directly after
        // None, so a row's index does not match its index in the variants list.
        const QTreeWidgetItem* lapd = dialog.tree()->topLevelItem(0);
        QCOMPARE(lapd->childCount(), 3);
        QCOMPARE(lapd->child(0)->text(0), QString("None"));
        QCOMPARE(lapd->child(0)->text(2), QString("None"));
        QCOMPARE(lapd->child(1)->text(0), QString("LAPD draft"));
        QCOMPARE(lapd->child(1)->text(2), QString("Q921 draft"));
        QCOMPARE(lapd->child(2)->text(2), QString("Q921"));
        QCOMPARE(dialog.tree()->headerItem()->text(2), QString("Comment"));
    }

    void clickThenOk()
    {
        ProtoSettingWidget dialog;
        dialog.resize(462, 355);
        QString text = "None|None";
        dialog.setup(Two, &text);
        dialog.show();
        // The clicks below need real geometry, so the dialog has to be on screen before any item
        // rectangle is asked for.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Index 1 is "LAPD draft": None takes index 0 and the variants follow in reverse.
        QTreeWidgetItem* draft = dialog.tree()->topLevelItem(0)->child(1);
        // visualItemRect() answers in viewport coordinates, which is why the clicks go to
        // viewport() and not to the tree itself.
        const QRect rect = dialog.tree()->visualItemRect(draft);
        QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(dialog.tree()->topLevelItem(0)->text(1), QString("LAPD draft"));
        QCOMPARE(::shown(*dialog.tree()), QString("LAPD=LAPD draft:LAPD draft;DSS1=None:None"));
        // A second click on the checked row keeps it on.
        QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {}, rect.center());
        // A click on the subsystem row itself must change neither its chosen text nor the checked
        // child.
        QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {},
                          dialog.tree()->visualItemRect(dialog.tree()->topLevelItem(0)).center());
        QCOMPARE(::shown(*dialog.tree()), QString("LAPD=LAPD draft:LAPD draft;DSS1=None:None"));
        QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QCOMPARE(text, QString("Q921 draft|None"));
    }

    void cancelKeepsTheSpecs()
    {
        ProtoSettingWidget dialog;
        QString text = "Q921|Q931";
        dialog.setup(Two, &text);
        // LAPD's None row is handed to the dialog before Cancel. Had the dialog written through
        // its pointer at this moment, the text would no longer read "Q921|Q931".
        dialog.changeParent(dialog.tree()->topLevelItem(0)->child(0));
        QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QCOMPARE(text, QString("Q921|Q931"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestProtoSetting)
#include "tst_protosetting.moc"
