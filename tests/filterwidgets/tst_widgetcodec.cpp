// The widgets against their codecs: the keys each widget writes are filter keys of its
// codec, and a page over the installed ISUP decoder's lists shows its codes and names.

#include "DssWidgetImpl.h"
#include "InfofieldImpl.h"
#include "InstalledDecoder.h"
#include "IsupWidgetImpl.h"
#include "V5WidgetImpl.h"
#include "WidgetTest.h"
#include "filterlisttext.h"

#include <QSet>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace wt;

// Passes field maps through the widgets with setFields() and fields(), then compares the keys and
// values that come back with what a codec takes. The ISUP tests ask the installed decoder and fail
// when it can't be loaded, while the DSS1 and V5 test compares with key lists written in its data
// slot. In a map, plain values sit under "__basename" and each part has an entry of its own with
// inner keys. Each test builds its own widget and decoder, so no state passes between rows.
class TestWidgetCodec : public QObject {
    Q_OBJECT

private slots:
    void isupKeysAreFilterKeys();
    void isupListsOnPages_data();
    void isupListsOnPages();
    void ownKeysAreCodecKeys_data();
    void ownKeysAreCodecKeys();
};

namespace {

// Returns null after printing the reason when the decoder can't be loaded, so a caller must test
// the pointer before using it.
std::unique_ptr<Codec::Decoder> isupDecoder()
{
    QString error;
    auto decoder = installedDecoder(QStringLiteral("SS7/ISUP"), &error);
    if (!decoder)
        qWarning("SS7/ISUP: %s", qPrintable(error));
    return decoder;
}

// The basename keys and part names a widget writes, "skip_fisu" left out where the
// codec has no such key.
QStringList writtenKeys(const SettingsWidget& w, bool withSkipFisu)
{
    const FilterFieldMap map = w.fields();
    QStringList keys = map.value(QStringLiteral("__basename")).keys();
    if (!withSkipFisu)
        keys.removeAll(QStringLiteral("skip_fisu"));
    // Only part names are added; the inner keys of a part, such as show_unknown, are left out.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key() != QLatin1String("__basename"))
            keys << it.key();
    return keys;
}

} // namespace

void TestWidgetCodec::isupKeysAreFilterKeys()
{
    auto decoder = isupDecoder();
    QVERIFY(decoder);
    QVERIFY(decoder->filter());
    const QStringList filterKeys = decoder->filter()->getFields();

    IsupWidgetImpl w;
    w.setFields(makeMap({{"opc", "1234"}, {"cgpn", "0612*"}, {"swap_pc", "1"}},
                        {{"messages", {{"numbers_selected", "1,16"}, {"show_unknown", "1"}}},
                         {"cv", {{"numbers_selected", "16"}, {"show_unknown", "0"}}}}));
    const FilterFieldMap map = w.fields();
    const Part basename = map.value("__basename");
    QStringList written = basename.keys();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() == QLatin1String("__basename"))
            continue;
        // A part stands for two filter keys: "cv" gives "cv" and "show_unknown_cv".
        written << it.key() << QStringLiteral("show_unknown_") + it.key();
    }
    // The two parts give 4 keys, so 8 must come from "__basename". The loop below would not notice
    // a key the widget stopped writing; this count does.
    QCOMPARE(written.size(), 12);
    for (const QString& key : written)
        QVERIFY2(filterKeys.contains(key), qPrintable(key));
    // Each takes the value the widget gives it.
    for (auto it = basename.cbegin(); it != basename.cend(); ++it)
        QVERIFY2(decoder->filter()->setField(it.key(), it.value()), qPrintable(it.key()));
    // The inner keys of a part are not filter keys themselves: numbers_selected is set under the
    // part's name, show_unknown under the prefixed one.
    QVERIFY(decoder->filter()->setField("messages", map.value("messages").value("numbers_selected")));
    QVERIFY(decoder->filter()->setField("show_unknown_messages", map.value("messages").value("show_unknown")));
}

void TestWidgetCodec::isupListsOnPages_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<unsigned>>("pick");
    QTest::addColumn<QString>("picked");
    QTest::newRow("cause values") << "cv" << QList<unsigned>{31, 47} << "31,47";
    QTest::newRow("messages") << "messages" << QList<unsigned>{1, 16} << "1,16";
}

// The decoder's list, joined as the filter setup joins it, gives a page whose rows are
// the decoder's (code, name) pairs; names with commas keep their codes.
void TestWidgetCodec::isupListsOnPages()
{
    QFETCH(QString, list);
    QFETCH(QList<unsigned>, pick);
    QFETCH(QString, picked);

    auto decoder = isupDecoder();
    QVERIFY(decoder);
    const Codec::Decoder::InfoFieldList codes = decoder->getInfoFieldList().value(list);
    // Keeps an empty or very short list from passing the comparisons below with next to nothing
    // compared.
    QVERIFY(codes.size() > 10);
    QStringList names;
    // Names and codes.keys() come from the same container in the same order, so the nth name
    // belongs to the nth code.
    for (const QString& name : codes)
        names << name;
    InfofieldImpl page;
    page.setFields({{"name", list}, {"list", joinNames(names)}, {"list_numbers", joinCodes(codes.keys())},
                    {"in_use", "1"}, {"show_unknown", "0"}});
    const QTreeWidget* tree = page.list();
    QVERIFY(tree);
    Codec::Decoder::InfoFieldList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown.insert(tree->topLevelItem(i)->text(0).toUInt(), tree->topLevelItem(i)->text(1));
    // The map folds rows with equal codes into one, so the number of rows is compared as well.
    QCOMPARE(tree->topLevelItemCount(), int(codes.size()));
    QCOMPARE(shown, codes);
    if (list == QLatin1String("cv"))
        QCOMPARE(shown.value(47), QStringLiteral("Resource unavailable, unspecified"));

    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (pick.contains(tree->topLevelItem(i)->text(0).toUInt()))
            tree->topLevelItem(i)->setSelected(true);
    QCOMPARE(page.fields().value("numbers_selected"), picked);
    QStringList pickedNames;
    for (unsigned code : pick)
        pickedNames << codes.value(code);
    // In the "cv" row the name of code 47 holds a comma, and a plain split at commas would cut it
    // in two.
    QCOMPARE(splitNames(page.fields().value("selected")), pickedNames);
}

void TestWidgetCodec::ownKeysAreCodecKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("codecKeys");
    // The keys of the DSS1 and V5 codec filters, in their order.
    QTest::newRow("DSS1/PRI") << "dss"
                              << QStringList{"tei", "cic", "cgpn", "cdpn", "messages", "cv", "show_unknown_cv"};
    QTest::newRow("V5") << "v5"
                        << QStringList{"v5lap_subsystems", "v5ptstn_messages", "v5control_messages",
                                       "v5protection_messages", "v5bcc_messages", "v5link_control_messages",
                                       "v5_showl2"};
}

void TestWidgetCodec::ownKeysAreCodecKeys()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, codecKeys);
    std::unique_ptr<SettingsWidget> w;
    if (kind == QLatin1String("dss"))
        w = std::make_unique<DssWidgetImpl>();
    else
        w = std::make_unique<V5WidgetImpl>();
    const QStringList written = writtenKeys(*w, false);
    // DSS1 must write six of its seven codec keys, since writtenKeys() builds no "show_unknown_"
    // names; V5 must write all seven.
    QCOMPARE(written.size(), kind == QLatin1String("dss") ? 6 : 7);
    for (const QString& key : written)
        QVERIFY2(codecKeys.contains(key), qPrintable(key));
}

QTEST_MAIN(TestWidgetCodec)
#include "tst_widgetcodec.moc"
