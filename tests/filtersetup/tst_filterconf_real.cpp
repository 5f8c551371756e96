// The filter setup over the real codecs and widgets of build/bin: the list pages
// against the decoders and tshark, the widgets' keys against the codecs' filters,
// and Apply read back through CodecGroup.

#include "CodecCollection.h"
#include "CodecGroup.h"
#include "InstalledDecoder.h"
#include "TsharkRunner.h"
#include "TsharkTables.h"
#include "WindowFixture.h"
#include "filterlisttext.h"
#include "isupframes.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

using namespace fx;

namespace {

const QString BinCodecs = QStringLiteral(ZR_BIN_DIR "/codecs");
const QString BinWidgets = QStringLiteral(ZR_BIN_DIR "/widgets");

// Whether the build's collection has the codec (loading it once for the process).
bool installed(const QString& codec)
{
    QString error;
    installedDecoder(QStringLiteral("SS7/ISUP"), &error);
    const Codec::CodecCollection* collection = Codec::CollectionRegister::collection;
    return collection && (*collection)[codec];
}

// The real stores: the build's codec and widget directories, one group.
void writeRealStore(const QString& codec, const Sections& extra = {})
{
    QFile::remove(zrFile());
    Config zr("zr", Config::User);
    zr.writeEntry("codecs_path", BinCodecs);
    zr.writeEntry("widgets_path", BinWidgets);
    zr.writeEntry("codecs_conf", "codecs.conf");
    zr.setGroup("group0");
    zr.writeEntry("name", "G");
    zr.writeEntry("links", "0");
    zr.writeEntry("codec", codec);
    for (auto s = extra.constBegin(); s != extra.constEnd(); ++s) {
        zr.setGroup(s.key());
        for (auto k = s->constBegin(); k != s->constEnd(); ++k)
            zr.writeEntry(k.key(), k.value());
    }
    QVERIFY(zr.sync());
}

} // namespace

// A codec that is not built yet skips its row.
#define SKIP_UNLESS_INSTALLED(codec)                                                                   \
    do {                                                                                               \
        if (!installed(codec))                                                                         \
            QSKIP(qPrintable(QString(codec) + " is not in build/bin/codecs/codecs.conf"));             \
    } while (false)

class TestFilterConfReal : public QObject {
    Q_OBJECT

private slots:
    void pagesEqualTheDecoder_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::newRow("SS7/ISUP") << "SS7/ISUP";
        QTest::newRow("DSS1/PRI") << "DSS1/PRI";
        QTest::newRow("V5") << "V5";
    }
    void pagesEqualTheDecoder()
    {
        QFETCH(QString, codec);
        SKIP_UNLESS_INSTALLED(codec);
        writeRealStore(codec);
        Window win;
        QCOMPARE(win.w->currentCodec(), codec);
        QString error;
        const std::unique_ptr<Codec::Decoder> decoder = installedDecoder(codec, &error);
        QVERIFY2(decoder, qPrintable(error));
        const Codec::Decoder::InfoFieldLists& lists = decoder->getInfoFieldList();
        QVERIFY(!lists.isEmpty());
        for (auto list = lists.constBegin(); list != lists.constEnd(); ++list) {
            QStringList names;
            QList<unsigned> codes;
            for (auto c = list->constBegin(); c != list->constEnd(); ++c) {
                names << c.value();
                codes << c.key();
            }
            QCOMPARE(win.part(0, list.key(), "list"), joinNames(names));
            QCOMPARE(win.part(0, list.key(), "list_numbers"), joinCodes(codes));
        }
        if (codec == "SS7/ISUP") {
            const QStringList names = splitNames(win.part(0, "cv", "list"));
            const QStringList codes = splitCodes(win.part(0, "cv", "list_numbers"));
            const qsizetype at = codes.indexOf("47");
            QVERIFY(at >= 0);
            QCOMPARE(names.value(at), QString("Resource unavailable, unspecified"));
        }
    }

    void isupPagesCoverTshark()
    {
        SKIP_UNLESS_INSTALLED("SS7/ISUP");
        TsharkRunner tshark;
        QVERIFY2(tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
        writeRealStore("SS7/ISUP");
        Window win;
        const QStringList messageCodes = splitCodes(win.part(0, "messages", "list_numbers"));
        const ss7frames::Bytes pcap = ss7frames::pcapFile(ss7frames::isup::messageTypeFrames());
        static const QRegularExpression line(R"(Message [Tt]ype: (.+) \((\d+)\))");
        const std::optional<std::map<int, QString>> named = verboseNamedCodes(
            tshark, QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size())), line);
        QVERIFY2(named, qPrintable(tshark.errorString()));
        QCOMPARE(named->size(), std::size_t(49));
        QStringList missing;
        for (const auto& [code, name] : *named) {
            if (!messageCodes.contains(QString::number(code)))
                missing << QString("%1 %2").arg(code).arg(name);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("messages: " + missing.join(", ")));
        const std::optional<QString> values = tshark.glossary("values");
        QVERIFY2(values, qPrintable(tshark.errorString()));
        std::map<int, QString> causes = valueTable(*values, "isup.cause_indicator");
        std::erase_if(causes, [](const auto& r) { return r.first == 0 || r.second == "Unassigned"; });
        QVERIFY(!causes.empty());
        const QStringList causeCodes = splitCodes(win.part(0, "cv", "list_numbers"));
        for (const auto& [code, name] : causes) {
            if (!causeCodes.contains(QString::number(code)))
                missing << QString("%1 %2").arg(code).arg(name);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("causes: " + missing.join(", ")));
    }

    void widgetKeysAreFilterKeys_data() { pagesEqualTheDecoder_data(); }
    void widgetKeysAreFilterKeys()
    {
        QFETCH(QString, codec);
        SKIP_UNLESS_INSTALLED(codec);
        writeRealStore(codec);
        Window win;
        QVERIFY(win.w->currentWidget());
        QString error;
        const std::unique_ptr<Codec::Decoder> decoder = installedDecoder(codec, &error);
        QVERIFY2(decoder && decoder->filter(), qPrintable(error));
        Codec::Decoder::Filter* filter = decoder->filter();
        const QStringList keys = filter->getFields();
        QStringList written;
        const SectionMap& map = win.w->sectionMap(0);
        for (auto it = map.value("__basename").constBegin(); it != map.value("__basename").constEnd(); ++it) {
            if (it.key() != "codec" && it.key() != "use_filter" && it.key() != "specs")
                written << it.key();
        }
        for (auto part = map.constBegin(); part != map.constEnd(); ++part) {
            if (part.key() != "__basename")
                written << part.key() << "show_unknown_" + part.key();
        }
        QStringList missing;
        QStringList refused;
        for (const QString& key : written) {
            if (codec == "DSS1/PRI" && key == "skip_fisu")
                continue;
            if (!keys.contains(key)) {
                missing << key;
                continue;
            }
            const QString typical = key.startsWith("show_unknown_") || key == "skip_fisu" || key == "swap_pc"
                                            || key == "v5_showl2"
                                        ? QString("1")
                                        : key == "cgpn" || key == "cdpn" ? QString("0612*")
                                                                         : QString("1,16");
            if (!filter->setField(key, typical) && !filter->setField(key, "1"))
                refused << key;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not filter keys: " + missing.join(", ")));
        QVERIFY2(refused.isEmpty(), qPrintable("refused: " + refused.join(", ")));
    }

    void sampleConfiguration()
    {
        SKIP_UNLESS_INSTALLED("SS7/ISUP");
        QFile::remove(zrFile());
        QDir().mkpath(QFileInfo(zrFile()).path());
        QVERIFY(QFile::copy(ZR_BIN_DIR "/samples/zr-sample.conf", zrFile()));
        {
            Config zr("zr", Config::User);
            zr.writeEntry("codecs_path", BinCodecs);
            zr.writeEntry("widgets_path", BinWidgets);
            QVERIFY(zr.sync());
        }
        {
            Window win;
            QCOMPARE(win.items("linksList"), QStringList({"ISUP", "TCAP", "PRI", "V5"}));
            QCOMPARE(win.w->currentCodec(), QString("SS7/ISUP"));
            win.child<QCheckBox>("useFilter")->setChecked(true);
            win.spin("opc")->setValue(1001);
            win.pickGroup(1);
            QCOMPARE(win.note(), cannotEdit("SS7/TCAP"));
            for (int row : {2, 3}) {
                win.pickGroup(row);
                const QString codec = row == 2 ? "DSS1/PRI" : "V5";
                QCOMPARE(win.note(), installed(codec) ? QString() : cannotEdit(codec));
            }
            win.pickGroup(0);
            QTest::mouseClick(win.child<QToolButton>("applyButton"), Qt::LeftButton);
            QVERIFY(!win.w->lastWriteFailed());
        }
        QCOMPARE(stored("group0", "opc"), QString("1001"));
        QCOMPARE(stored("group0", "use_filter"), QString("1"));
        const QStringList codecs{"SS7/ISUP", "SS7/TCAP", "DSS1/PRI", "V5"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(stored(QStringLiteral("group%1").arg(i), "codec"), codecs[i]);
    }

    void appliedFilterReachesCodecGroup()
    {
        SKIP_UNLESS_INSTALLED("SS7/ISUP");
        writeRealStore("SS7/ISUP", {{"group0", {{"messages", "1,16"}}}});
        {
            Window win;
            win.child<QCheckBox>("useFilter")->setChecked(true);
            win.spin("opc")->setValue(1234);
            QLineEdit* numberA = win.w->currentWidget()->findChild<QLineEdit*>("numberA");
            QVERIFY(numberA);
            numberA->setText("0612*");
            QTest::mouseClick(win.child<QToolButton>("applyButton"), Qt::LeftButton);
            QVERIFY(!win.w->lastWriteFailed());
        }
        Config zr("zr", Config::User);
        CodecGroup group(zr, true);
        const Codec::Decoder* d = group.decoder(0);
        QVERIFY(d);
        QCOMPARE(d->codecInfo()->getName(), QString("SS7/ISUP"));
        QVERIFY(d->filter());
        QVERIFY(d->filter()->enabled);
        QCOMPARE(d->filter()->getField("opc"), QString("1234"));
        QCOMPARE(d->filter()->getField("cgpn"), QString("0612*"));
        QCOMPARE(d->filter()->getField("messages"), QString("1,16"));
    }
};

QTEST_MAIN(TestFilterConfReal)
#include "tst_filterconf_real.moc"
