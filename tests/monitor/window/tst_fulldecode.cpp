// The full-decode window: the "Decoded packets" dialog, the layer menu, the saved
// text and the floating "Message" window.

#include "WindowTest.h"

#include "PacketWindowModel.h"

#include <QMenu>
#include <QSettings>
#include <QTreeWidget>

using namespace win;

namespace {

// The message the window builds for packet k of the standard content.
DecodedMessage messageOf(MDecoder& d, unsigned k)
{
    const auto bytes = fixture::recordBytes(k, fixture::standard(k));
    const auto* p = reinterpret_cast<const BinPacket*>(bytes.data());
    DecodedMessage m = d.fullDecode(p);
    m.append({QStringLiteral("_SHORT_"), {d.shortDecode(p).join(' ')}});
    return m;
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text() + (a->isChecked() ? "*" : ""));
    return texts;
}

} // namespace

class TestFullDecode : public WindowTestCase {
    Q_OBJECT

private slots:
    void dialogShowsTheSelection();
    void layerMenu();
    void sharedLayerChecksTogether();
    void shortOnlyHasNoChildren();
    void oddPacketsShowOnlyTheSummary();
    void savedText();
    void unwritableTextTarget();
    void escapeClosesOnlyTheFloatingWindow();
    void decoderUpdate();
    void floatDecode();
    void escapeCancelsTheCollection();
};

void TestFullDecode::dialogShowsTheSelection()
{
    const QString path = home->path("t.dat");
    fixture::writeTrace(path, 10);
    {
        Config mon("zrmon", Config::User);
        mon.setGroup("FullDecodeDlg");
        mon.writeEntry("FDSizeX", 450);
        mon.writeEntry("FDSizeY", 350);
        mon.setGroup("SubsystemsShow");
        mon.writeEntry("TL3", true);
        mon.sync();
    }
    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    for (int n : {2, 5}) {
        const QRect r = w->listView()->visualRect(w->listView()->model()->index(n, 0));
        QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    }
    QVERIFY(button(*w, "decodeButton")->isEnabled());
    auto oracle = fixture::makeDecoder("zr", gui::CodecDir);
    QStringList tops, layers, lines;
    QSize shownSize;
    whenModal([&](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Decoded packets"));
        shownSize = dialog->size();
        auto* widget = dialog->findChild<FullDecodeWidget*>();
        QVERIFY(widget);
        QTreeWidget* tree = widget->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            tops << top->text(0);
            QVERIFY(!top->isExpanded());
            for (int c = 0; c < top->childCount(); ++c) {
                layers << top->child(c)->text(0) + (top->child(c)->isExpanded() ? "+" : "");
                for (int l = 0; l < top->child(c)->childCount(); ++l)
                    lines << top->child(c)->child(l)->text(0);
            }
        }
        dialog->resize(480, 360);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(button(*w, "decodeButton"), Qt::LeftButton);
    QCOMPARE(shownSize, QSize(450, 350));
    QStringList expectedTops, expectedLayers, expectedLines;
    for (unsigned k : {2u, 5u}) {
        for (const DecodedLayer& layer : messageOf(*oracle, k)) {
            if (layer.name == "_SHORT_") {
                expectedTops << layer.lines.join(QString());
                continue;
            }
            expectedLayers << layer.name + (layer.name == "TL3" ? "+" : "");
            expectedLines << layer.lines;
        }
    }
    QCOMPARE(tops, expectedTops);
    QCOMPARE(layers, expectedLayers);
    QCOMPARE(lines, expectedLines);
    QVERIFY(!expectedLines.isEmpty());
    QSettings stored(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
    QCOMPARE(stored.value("FullDecodeDlg/FDSizeX").toInt(), 480);
    QCOMPARE(stored.value("FullDecodeDlg/FDSizeY").toInt(), 360);
}

void TestFullDecode::layerMenu()
{
    {
        Config mon("zrmon", Config::User);
        mon.setGroup("SubsystemsShow");
        mon.writeEntry("TLB", true);
        mon.sync();
    }
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    FullDecodeWidget widget(d.get());
    // TEST/A on links 0 and 1 gives its layers once, then TEST/B.
    QCOMPARE(menuTexts(widget.layerMenu()), (QStringList{"TL2", "TL3", "|", "TL2", "TLB*"}));
    widget.appendMessage(messageOf(*d, 0));
    widget.appendMessage(messageOf(*d, 1));
    QAction* tl3 = widget.layerMenu()->actions().at(1);
    tl3->trigger();
    QTreeWidget* tree = widget.tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) {
            QTreeWidgetItem* layer = tree->topLevelItem(i)->child(c);
            QCOMPARE(layer->isExpanded(), layer->text(0) == "TL3");
        }
    tl3->trigger();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            QVERIFY(!tree->topLevelItem(i)->child(c)->isExpanded());
    widget.expand(true);
    QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());
}

void TestFullDecode::sharedLayerChecksTogether()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    {
        FullDecodeWidget widget(d.get());
        widget.layerMenu()->actions().at(3)->trigger(); // TL2 of TEST/B
        QCOMPARE(menuTexts(widget.layerMenu()), (QStringList{"TL2*", "TL3", "|", "TL2*", "TLB"}));
    }
    Config mon("zrmon", Config::User);
    mon.setGroup("SubsystemsShow");
    QCOMPARE(mon.readBoolEntry("TL2"), true);
    QCOMPARE(mon.readBoolEntry("TLB", true), false);
}

void TestFullDecode::shortOnlyHasNoChildren()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    FullDecodeWidget widget(d.get());
    widget.appendMessage({{"_SHORT_", {"only", " the summary"}}});
    widget.appendMessage({});
    QCOMPARE(widget.tree()->topLevelItemCount(), 1);
    QCOMPARE(widget.tree()->topLevelItem(0)->text(0), QString("only the summary"));
    QCOMPARE(widget.tree()->topLevelItem(0)->childCount(), 0);
}

// Packets on link 4 and with bodies shorter than 2 bytes get marked rows; full
// decode gives them the summary alone, a top item without children.
void TestFullDecode::oddPacketsShowOnlyTheSummary()
{
    const auto content = [](unsigned k) { return fixture::odd(k, 1); };
    const QString path = home->path("odd.dat");
    fixture::writeTrace(path, 5, content);
    auto oracle = fixture::makeDecoder("zr", gui::CodecDir);
    QStringList summaries;
    for (unsigned k = 0; k < 4; ++k) {
        const auto bytes = fixture::recordBytes(k, content(k));
        summaries << oracle->shortDecode(reinterpret_cast<const BinPacket*>(bytes.data())).join(' ');
    }
    QVERIFY(summaries[1].contains(" 4 -"));

    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    const QAbstractItemModel* model = w->listView()->model();
    for (int r = 0; r < 5; ++r)
        QCOMPARE(model->index(r, 0).data(PacketWindowModel::MarkedRole).toBool(), r >= 1 && r <= 3);
    QCOMPARE(model->index(1, 2).data().toString(), QString("4"));
    for (int r = 0; r < 4; ++r) {
        const QRect rect = w->listView()->visualRect(model->index(r, 0));
        QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    QCOMPARE(w->listView()->selection(), (QList<int>{0, 1, 2, 3}));

    const auto collected = w->collectMessages({1, 2, 3});
    QVERIFY(collected);
    QCOMPARE(collected->size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(collected->at(i).size(), 1);
        QCOMPARE(collected->at(i).first().name, QString("_SHORT_"));
        QCOMPARE(collected->at(i).first().lines.join(QString()), summaries[i + 1]);
    }

    QStringList tops;
    QList<int> children;
    whenModal([&](QWidget* dialog) {
        QTreeWidget* tree = dialog->findChild<FullDecodeWidget*>()->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            tops << tree->topLevelItem(i)->text(0);
            children << tree->topLevelItem(i)->childCount();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(button(*w, "decodeButton"), Qt::LeftButton);
    QCOMPARE(tops, summaries);
    QCOMPARE(children.size(), 4);
    QVERIFY(children[0] > 0);
    QCOMPARE(children.mid(1), (QList<int>{0, 0, 0}));
    QCOMPARE(dialogs->boxTexts(), QStringList{});
}

void TestFullDecode::savedText()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    FullDecodeWidget widget(d.get());
    widget.appendMessage({{"L1", {"a", "b"}}, {"L2", {"c"}}, {"_SHORT_", {"first"}}});
    widget.appendMessage({{"_SHORT_", {"second"}}});
    const QString target = home->path("decoded.txt");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    const QString proposedDir = QDir::homePath() + "/ZR/";
    dialogs->files << target;
    dialogs->answers << 0;
    QTest::mouseClick(widget.saveButton(), Qt::LeftButton);
    QCOMPARE(dialogs->asked.first().caption, QString("Save decoded messages as..."));
    QVERIFY(dialogs->asked.first().text.startsWith(proposedDir));
    QVERIFY(QRegularExpression(R"(^\d{8}-\d{4}\.txt$)")
                .match(dialogs->asked.first().text.mid(proposedDir.size()))
                .hasMatch());
    QVERIFY(QFileInfo(proposedDir).isDir());
    QCOMPARE(dialogs->boxTexts(),
             QStringList{"Warning|File\n" + target + "\nalready exists.\n\nOverwrite?|Yes,No"});
    const QByteArray rule(70, '-');
    QCOMPARE(readAll(target), "first\n\na\nb\nc\n\n" + rule + "\n\nsecond\n\n\n" + rule + "\n\n");
}

void TestFullDecode::unwritableTextTarget()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    FullDecodeWidget widget(d.get());
    QFile plain(home->path("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = home->path("plain/x.txt");
    QVERIFY(!widget.writeText(target));
    QCOMPARE(dialogs->boxTexts(), QStringList{"Error|cannot open file " + target + " for writing|Dismiss"});
}

void TestFullDecode::escapeClosesOnlyTheFloatingWindow()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    FullDecodeWidget floating(d.get());
    QSignalSpy closed(&floating, &FullDecodeWidget::closeDecodeWnd);
    floating.show();
    QVERIFY(QTest::qWaitForWindowExposed(&floating));
    QTest::keyClick(&floating, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);

    QWidget owner;
    auto* inner = new FullDecodeWidget(d.get(), &owner);
    QSignalSpy innerClosed(inner, &FullDecodeWidget::closeDecodeWnd);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QTest::keyClick(inner, Qt::Key_Escape);
    QCOMPARE(innerClosed.count(), 0);
    QVERIFY(owner.isVisible());
}

void TestFullDecode::decoderUpdate()
{
    auto d = fixture::makeDecoder("zr", gui::CodecDir);
    {
        FullDecodeWidget widget(d.get());
        Config zr("zr", Config::User);
        zr.setGroup("group0");
        zr.writeEntry("codec", "TEST/B");
        zr.sync();
        MDecoder other("zr", gui::CodecDir + "/codecs.conf", gui::CodecDir);
        other.buildColumns();
        widget.decoderUpdate(&other);
        QCOMPARE(menuTexts(widget.layerMenu()), (QStringList{"TL2", "TLB"}));
    }
    QSettings stored(home->path(".config/zr/zrmon.conf"), QSettings::IniFormat);
    stored.beginGroup("SubsystemsShow");
    QCOMPARE(stored.childKeys(), (QStringList{"TL2", "TLB"}));
}

void TestFullDecode::floatDecode()
{
    const QString path = home->path("t.dat");
    fixture::writeTrace(path, 10);
    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    auto oracle = fixture::makeDecoder("zr", gui::CodecDir);
    QTest::mouseClick(button(*w, "fdecodeButton"), Qt::LeftButton);
    FullDecodeWidget* f = w->floatWindow();
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->windowTitle(), QString("Message"));
    QVERIFY(!f->parentWidget());
    QVERIFY(!f->testAttribute(Qt::WA_QuitOnClose));
    const int current = w->listView()->position().current;
    QCOMPARE(f->tree()->topLevelItem(0)->text(0),
             messageOf(*oracle, unsigned(current)).last().lines.join(QString()));
    w->listView()->setFocus();
    QTest::keyClick(w->listView(), Qt::Key_Down);
    QCOMPARE(w->listView()->position().current, current + 1);
    QCOMPARE(f->tree()->topLevelItemCount(), 1);
    QCOMPARE(f->tree()->topLevelItem(0)->text(0),
             messageOf(*oracle, unsigned(current + 1)).last().lines.join(QString()));
    f->close();
    QVERIFY(!f->isVisible());
    QVERIFY(!button(*w, "fdecodeButton")->isChecked());
}

void TestFullDecode::escapeCancelsTheCollection()
{
    const QString path = home->path("t.dat");
    fixture::writeTrace(path, 50);
    auto w = makeWindow();
    openThroughMenu(*w, *dialogs, path);
    QTRY_VERIFY(w->listView() && !w->waitPanel());
    w->listView()->setFocus();
    const int current = w->listView()->position().current;
    bool served = false;
    w->onServeEvents = [&]() {
        if (served)
            return;
        served = true;
        QVERIFY(w->busy());
        QVERIFY(w->listView()->busy());
        QTest::keyClick(w->listView(), Qt::Key_PageDown);
        QCOMPARE(w->listView()->position().current, current);
        QTest::keyClick(w->listView(), Qt::Key_Escape);
    };
    QVERIFY(!w->collectMessages({1, 2, 3}));
    QVERIFY(served);
    QVERIFY(!w->busy());
    QVERIFY(!w->listView()->busy());
    QCOMPARE(dialogs->boxTexts(), QStringList{});
    w->onServeEvents = {};
    const auto collected = w->collectMessages({1, 2, 3});
    QVERIFY(collected);
    QCOMPARE(collected->size(), 3);
}

QTEST_MAIN(TestFullDecode)
#include "tst_fulldecode.moc"
