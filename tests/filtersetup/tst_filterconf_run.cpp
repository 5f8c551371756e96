// zrfilterconf::run in this process: the exit status after a failed write to the
// start-up store, driven from the debug line the program writes once its codecs
// are loaded, and ended by SIGTERM.

#include "Config.h"
#include "FakeDialogs.h"
#include "FilterConfImpl.h"
#include "GroupWidgetImpl.h"
#include "run.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

QtMessageHandler previous = nullptr;
std::unique_ptr<win::FakeDialogs> dialogs;
QStringList asked;

// Once the codecs are loaded: answer boxes, make a group on the Groups tab and
// come back (the tab change writes it to the start-up store), then SIGTERM.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("codecs loaded:"))) {
        QTimer::singleShot(0, [] {
            dialogs = std::make_unique<win::FakeDialogs>();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("TabWidget"))) {
                    tabs->setCurrentIndex(1);
                    if (auto* groups = w->findChild<zrfilterconf::GroupWidgetImpl*>())
                        groups->newGroup();
                    tabs->setCurrentIndex(0);
                }
            }
            asked = dialogs->boxTexts();
            dialogs.reset();
            std::raise(SIGTERM);
        });
    }
    previous(type, context, text);
}

int runWith(const QString& file)
{
    QByteArray path = QFile::encodeName(file);
    char program[] = "zrfilterconf";
    char dashF[] = "-f";
    char* argv[] = {program, dashF, path.data(), nullptr};
    int argc = 3;
    previous = qInstallMessageHandler(onMessage);
    const int status = zrfilterconf::run(argc, argv);
    qInstallMessageHandler(previous);
    return status;
}

} // namespace

class TestFilterConfRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Config zr("zr", Config::User);
        zr.writeEntry("codecs_path", ZR_FS_CODECS);
        zr.writeEntry("widgets_path", ZR_FS_WIDGETS);
        QVERIFY(zr.sync());
    }

    void exitStatus_data()
    {
        QTest::addColumn<bool>("parentIsAFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("boxes");
        QTest::newRow("the last write failed") << true << 1 << 1;
        QTest::newRow("the writes succeeded") << false << 0 << 0;
    }
    void exitStatus()
    {
        QFETCH(bool, parentIsAFile);
        QFETCH(int, status);
        QFETCH(int, boxes);
        QTemporaryDir dir;
        const QString parent = dir.filePath("parent");
        if (parentIsAFile) {
            QFile f(parent);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(parent));
        }
        QCOMPARE(runWith(parent + "/filter.conf"), status);
        QCOMPARE(asked.size(), boxes);
        if (!parentIsAFile) {
            Config c(parent + "/filter.conf", Config::File);
            c.setGroup("group0");
            QCOMPARE(c.readEntry("name"), QString("Group 1"));
        }
    }
};

QTEST_APPLESS_MAIN(TestFilterConfRun)
#include "tst_filterconf_run.moc"
