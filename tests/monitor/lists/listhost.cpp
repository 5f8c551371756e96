// listhost TRACE [--gather]: the packet list of a trace with its scroll bar and status
// line, decoded by the test codec, for trying the list by hand.

#include "IListView.h"
#include "ListHost.h"
#include "TraceFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || (args.size() == 3 && args[2] != QLatin1String("--gather")) || args.size() > 3) {
        std::fprintf(stderr, "usage: listhost TRACE [--gather]\n");
        return 2;
    }
    const bool gather = args.size() == 3;
    try {
        fixture::OpenTrace trace(args[1]);
        const auto decoder = fixture::makeDecoder(QStringLiteral("listhost"), QStringLiteral(ZR_CODEC_FIXTURE_DIR));
        ListHost host(&trace.data, decoder.get(), gather ? 3000 : 0);
        host.setWindowTitle(args[1]);
        host.resize(900, 600);
        if (host.list())
            QObject::connect(host.list(), &GenericListView::traceError, &host, [&host](const QString& what) {
                QMessageBox::warning(&host, QObject::tr("Error"), what);
            });
        host.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "listhost: %s: %s\n", qPrintable(args[1]), e.what());
        return 1;
    }
}
