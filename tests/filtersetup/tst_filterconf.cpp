// The filter setup window: plug-in loading, seeding, controls, geometry, File menu,
// the variants dialog through "...", and the program's command line.

#include "DebugCapture.h"
#include "ProtoSettingWidget.h"
#include "UiTranslation.h"
#include "WindowFixture.h"

#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>

using namespace fx;

namespace {

// The names run against the section order (B before A), so a list sorted by name would show up as
// an error. Both codecs have a widget.
const Sections TwoGroups{
    {"group0", {{"name", "B"}, {"links", "0"}, {"codec", "SS7/ISUP"}, {"use_filter", "1"}, {"specs", ""}}},
    {"group1", {{"name", "A"}, {"links", "2"}, {"codec", "DSS1/PRI"}, {"use_filter", "0"}, {"specs", ""}}},
};

QStringList parts(const SectionMap& map)
{
    return map.keys();
}

} // namespace

// Runs the real window against fixture plug-ins and stores. Each test writes its stores before it
// creates a window, so none depends on what another left behind.
class TestFilterConf : public QObject {
    Q_OBJECT

private slots:
    void pluginsAndCodecs()
    {
        writeStores(TwoGroups);
        // Has to exist before the window, because the codecs and widgets are loaded while the
        // window is built.
        DebugCapture capture;
        Window win;
        // Six codecs are loaded but only the three with a usable widget are offered.
        QCOMPARE(win.items("protocolList"), QStringList({"DSS1/PRI", "SS7/ISUP", "V5"}));
        QCOMPARE(capture.count("codecs loaded: 6"), 1);
        QStringList errors;
        for (const QString& line : capture.lines()) {
            if (line.startsWith("Widget plugin error ("))
                errors << line;
        }
        QCOMPARE(errors.size(), 3);
        // Only the start is compared, since the rest of the message comes from the system's
        // loader. The three errors are expected in order of file name.
        QVERIFY(errors[0].startsWith("Widget plugin error (" ZR_FS_WIDGETS "/zrwidget_junk.so): "));
        QCOMPARE(errors[1], QString("Widget plugin error (" ZR_FS_WIDGETS
                                    "/zrwidget_v5dup.so): codec V5 already has a widget"));
        QCOMPARE(errors[2],
                 QString("Widget plugin error (" ZR_FS_WIDGETS "/zrwidget_wrongiid.so): wrong interface identifier"));
        // The plug-in with the wrong identifier must be turned down before this line could be
        // written. Load errors also stay in the debug output and open no dialog.
        QCOMPARE(capture.count("wrongiid: loaded"), 0);
        QVERIFY(win.dialogs.asked.isEmpty());
    }

    void seedingAndPruning()
    {
        writeStores(TwoGroups);
        Window win;
        const QStringList all{"__basename", "cv", "messages", "v5bcc_messages", "v5control_messages",
                              "v5lap_subsystems", "v5link_control_messages", "v5protection_messages",
                              "v5ptstn_messages"};
        // Section 0 is shown (SS7/ISUP): pruned to its widget's parts. Section 2 holds no group.
        QCOMPARE(parts(win.w->sectionMap(0)), QStringList({"__basename", "cv", "messages"}));
        // Sections that are not shown keep the parts of all widgets until a codec is settled for
        // them.
        QCOMPARE(parts(win.w->sectionMap(1)), all);
        QCOMPARE(parts(win.w->sectionMap(2)), all);
        for (const char* key : {"opc", "tei", "v5_showl2", "codec", "use_filter", "specs"})
            QVERIFY2(win.w->sectionMap(2).value("__basename").contains(key), key);
        QCOMPARE(win.part(0, "messages", "list"), QString("IAM,ACM,REL,RLC"));
        // Names and numbers are parallel lists: IAM goes with 1, RLC with 16.
        QCOMPARE(win.part(0, "messages", "list_numbers"), QString("1,6,12,16"));
        // A comma inside an entry is stored with a backslash, so "Resource unavailable,
        // unspecified" remains one entry.
        QCOMPARE(win.part(0, "cv", "list"), QString("Normal call clearing,Resource unavailable\\, unspecified,"));
        // Showing group 1 prunes section 1, which still held every part above.
        win.pickGroup(1);
        QCOMPARE(win.w->currentSection(), 1);
        QCOMPARE(win.w->currentCodec(), QString("DSS1/PRI"));
        QCOMPARE(parts(win.w->sectionMap(1)), QStringList({"__basename", "cv", "messages"}));
        QCOMPARE(win.part(1, "messages", "list"), QString("ALERTING,SETUP,DISCONNECT"));
    }

    void rowsAndControls_data()
    {
        QTest::addColumn<Sections>("sections");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("enabled"); // protocolList, "...", useFilter
        // One digit per control: without groups there is nothing to set up, so all three are off.
        QTest::newRow("no groups") << Sections{} << QStringList{} << 0 << Choose << "000";
        QTest::newRow("combo in section order") << TwoGroups << QStringList{"B", "A"} << 0 << QString() << "111";
        // The row in the combo box and the section differ here: row 0 stands for section 2.
        QTest::newRow("first group in a later section")
            << Sections{{"group2", {{"name", "C"}, {"codec", "V5"}}}} << QStringList{"C"} << 2 << QString() << "111";
        // Only the protocol list stays enabled, so that a codec can still be chosen.
        QTest::newRow("an empty codec") << Sections{{"group0", {{"name", "G"}, {"codec", ""}}}} << QStringList{"G"}
                                        << 0 << Choose << "100";
        QTest::newRow("a codec without a widget")
            << Sections{{"group0", {{"name", "G"}, {"codec", "SS7/TCAP"}}}} << QStringList{"G"} << 0
            << cannotEdit("SS7/TCAP") << "100";
        QTest::newRow("an unknown codec") << Sections{{"group0", {{"name", "G"}, {"codec", "X/Y"}}}}
                                          << QStringList{"G"} << 0 << cannotEdit("X/Y") << "100";
    }
    void rowsAndControls()
    {
        QFETCH(Sections, sections);
        QFETCH(QStringList, rows);
        QFETCH(int, section);
        QFETCH(QString, note);
        QFETCH(QString, enabled);
        writeStores(sections);
        Window win;
        QCOMPARE(win.items("linksList"), rows);
        QCOMPARE(win.w->currentSection(), section);
        QCOMPARE(win.note(), note);
        // A note and a widget exclude each other: exactly one of them is present.
        QCOMPARE(win.w->currentWidget() == nullptr, !note.isEmpty());
        QString states;
        states += win.combo("protocolList")->isEnabled() ? '1' : '0';
        states += win.child<QToolButton>("protocolSetupButton")->isEnabled() ? '1' : '0';
        states += win.child<QCheckBox>("useFilter")->isEnabled() ? '1' : '0';
        QCOMPARE(states, enabled);
        // The list must not show some other codec as if it were selected.
        if (!note.isEmpty())
            QCOMPARE(win.combo("protocolList")->currentIndex(), -1);
    }

    void geometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("applies");
        // Neither stored value may be taken over: the height of 250 rules out the size, the x of
        // -1 the position.
        QTest::newRow("a small height and a negative x are ignored") << QSize(700, 250) << QPoint(-1, 5) << false;
        QTest::newRow("applies") << QSize(400, 350) << QPoint(10, 20) << true;
    }
    void geometry()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        QFETCH(bool, applies);
        writeStores({});
        {
            // Written and synced in its own scope, so the values are on disk before the window is
            // created.
            Config own("zrfilterconf", Config::User);
            own.setGroup("MainForm");
            own.writeEntry("MainWndSizeX", size.width());
            own.writeEntry("MainWndSizeY", size.height());
            own.writeEntry("MainWndPosX", pos.x());
            own.writeEntry("MainWndPosY", pos.y());
            QVERIFY(own.sync());
        }
        auto w = std::make_unique<FilterConfImpl>(Arguments());
        QCOMPARE(w->size() == size, applies);
        QCOMPARE(w->pos() == pos, applies);
        w->resize(420, 380);
        w->move(30, 40);
        // The old window has to be destroyed first. A plain assignment would build the new one
        // before the old one is gone, and it would then read the geometry before it was saved.
        w.reset();
        w = std::make_unique<FilterConfImpl>(Arguments());
        QCOMPARE(w->size(), QSize(420, 380));
        QCOMPARE(w->pos(), QPoint(30, 40));
    }

    void fileMenuAndNoFile()
    {
        writeStores({});
        {
            Window win;
            QVERIFY(win.child<QToolButton>("fileButton")->isVisible());
            QStringList texts;
            for (QAction* a : win.w->fileMenu()->actions())
                texts << a->text();
            QCOMPARE(texts, QStringList({"Open", "Save", "Restore"}));
            QCOMPARE(win.w->windowTitle(), QString("Protocols and filters setup"));
            QCOMPARE(win.w->windowIcon().actualSize(QSize(64, 64)), QSize(64, 64));
            QCOMPARE(win.child<QTabWidget>("TabWidget")->tabText(1), QString("Groups"));
        }
        // The first window is gone by now, so this one is checked alone; the switch hides the File
        // button.
        Arguments noFile;
        noFile.noFile = true;
        Window win(noFile);
        QVERIFY(!win.child<QToolButton>("fileButton")->isVisible());
    }

    void codecSwitchesKeepTheChildCount()
    {
        writeStores(TwoGroups);
        Window win;
        QWidget* page = win.child<QWidget>("filterTab");
        // One round of switches before counting, so that anything created once on first use is
        // already in the baseline.
        win.pickCodec("DSS1/PRI");
        win.pickCodec("SS7/ISUP");
        // Objects queued with deleteLater are removed only when these events are delivered, so
        // this is done before each count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype children = page->findChildren<QObject*>().size();
        for (int i = 0; i < 100; ++i) {
            win.pickCodec("DSS1/PRI");
            win.pickCodec("V5");
        }
        // Back to the codec of the baseline, since another widget could have a different number of
        // children. After 200 switches the count must be the same.
        win.pickCodec("SS7/ISUP");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page->findChildren<QObject*>().size(), children);
    }

    void variantsThroughTheButton()
    {
        writeStores(TwoGroups);
        Window win;
        QString caption;
        QStringList subsystems;
        // Set up before the click, because the click does not return until the dialog is closed.
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<ProtoSettingWidget*>(modal);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            QTreeWidget* tree = dialog->tree();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                subsystems << tree->topLevelItem(i)->text(0) + "=" + tree->topLevelItem(i)->text(1);
            // MTP3: None, then "MTP3 itu", "MTP3 ansi".
            dialog->changeParent(tree->topLevelItem(1)->child(1));
            dialog->accept();
        });
        QTest::mouseClick(win.child<QToolButton>("protocolSetupButton"), Qt::LeftButton);
        QCOMPARE(caption, QString("B: decoder setup"));
        QCOMPARE(subsystems, QStringList({"MTP2=None", "MTP3=None", "ISUP=None"}));
        // One entry per subsystem in tree order, joined by "|". The stored specs were empty, so
        // the two left alone read None.
        QCOMPARE(win.base(0, "specs"), QString("None|MTP3 itu|None"));
        QCOMPARE(win.part(0, "messages", "list"), QString("IAM,ACM,REL,RLC"));
        // Cancel leaves the specs.
        whenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        QTest::mouseClick(win.child<QToolButton>("protocolSetupButton"), Qt::LeftButton);
        QCOMPARE(win.base(0, "specs"), QString("None|MTP3 itu|None"));
    }

    void translation()
    {
        QVERIFY(!loadTranslation("zrfilterconf_", ZR_TRANSLATION_DIR, "zz"));
        writeStores(TwoGroups);
        // The window is built before the translator is installed, so the texts have to change in a
        // window that is already open.
        Window win;
        const std::unique_ptr<QTranslator> t = loadTranslation("zrfilterconf_", ZR_TRANSLATION_DIR, "xx");
        QVERIFY(t);
        QCoreApplication::installTranslator(t.get());
        // The texts change through events, so the checks retry while the event loop runs.
        QTRY_COMPARE(win.child<QToolButton>("applyButton")->text(), QString("Xapply"));
        QTRY_COMPARE(win.child<QTabWidget>("TabWidget")->tabText(1), QString("Xgroups"));
        QTRY_COMPARE(win.w->currentWidget()->findChild<QPushButton*>("advancedButton")->text(), QString("Xadvanced"));
        QCoreApplication::removeTranslator(t.get());
        // Without the translator the source text comes back.
        QTRY_COMPARE(win.child<QToolButton>("applyButton")->text(), QString("Apply"));
    }

    void dashFLastExits2()
    {
        // An empty directory of its own, so any file the program left there, even a hidden one,
        // would show in the last check.
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ZR_BIN_DIR "/zrfilterconf"), {"-f"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(p.readAllStandardError(), QByteArray("zrfilterconf: -f needs a file name\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestFilterConf)
#include "tst_filterconf.moc"
