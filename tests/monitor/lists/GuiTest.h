#pragma once
// Shared set-up of the packet-list GUI tests: Fusion, a fixed font, a private
// configuration directory per test function, the test codec and fixture traces.

#include "IListView.h"
#include "ListHost.h"
#include "TraceFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

namespace gui {

const QString CodecDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

inline void setUpApplication()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

// A private HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and TMPDIR for one test function.
struct PrivateHome {
    PrivateHome()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/.config").toLocal8Bit());
        qputenv("XDG_STATE_HOME", (dir.path() + "/.local/state").toLocal8Bit());
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        qputenv("ZR_RGBMAP_FILE", (dir.path() + "/zrrgbm.conf").toLocal8Bit());
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

// A shown list over an opened trace, with a model tester attached.
struct ShownList {
    ShownList(const QString& trace, MDecoder* decoder, QSize size = QSize(700, 420))
        : opened(trace)
        , host(&opened.data, decoder)
        , tester(host.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        host.resize(size);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("host not exposed");
        QCoreApplication::processEvents();
    }
    IListView* list() const { return host.list(); }
    PacketWindowModel* model() const { return host.list()->packetModel(); }
    int currentRowNumber() const { return model()->numberAt(list()->currentIndex().row()); }

    fixture::OpenTrace opened;
    ListHost host;
    QAbstractItemModelTester tester;
};

} // namespace gui
