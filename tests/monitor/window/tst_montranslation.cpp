// The translation loader and the retranslation of the forms.

#include "WindowTest.h"

#include "MonTranslation.h"

#include <QTranslator>

using namespace win;

class TestMonTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gui::setUpApplication(); }

    void missingFileIsFine()
    {
        QVERIFY(!loadMonitorTranslation(QStringLiteral(ZR_TRANSLATION_DIR), QStringLiteral("zz")));
        QVERIFY(!loadMonitorTranslation(QStringLiteral("/nonexistent"), QStringLiteral("xx")));
    }

    void languageChangeRetranslates()
    {
        gui::PrivateHome home;
        FakeDialogs dialogs;
        auto w = makeWindow();
        auto d = fixture::makeDecoder("zr", gui::CodecDir);
        FullDecodeWidget widget(d.get());
        QCOMPARE(w->fileMenu()->openAction()->text(), QString("Open"));
        const std::unique_ptr<QTranslator> t
            = loadMonitorTranslation(QStringLiteral(ZR_TRANSLATION_DIR), QStringLiteral("xx"));
        QVERIFY(t);
        QCoreApplication::installTranslator(t.get());
        QCOMPARE(QCoreApplication::translate("FileMenu", "Open"), QString("Xopen"));
        QTRY_COMPARE(w->fileMenu()->openAction()->text(), QString("Xopen"));
        QCOMPARE(button(*w, "goButton")->toolTip(), QString("Xgather"));
        QCOMPARE(w->windowTitle(), QString("Tarvel-E1: Xanalysis"));
        QCOMPARE(widget.expandButton()->text(), QString("Xexpand"));
        QCoreApplication::removeTranslator(t.get());
        QTRY_COMPARE(button(*w, "goButton")->toolTip(), QString("Start data gathering"));
    }
};

QTEST_MAIN(TestMonTranslation)
#include "tst_montranslation.moc"
