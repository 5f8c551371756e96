#include <QtTest>
class Tstlisting : public QObject {
    Q_OBJECT
};
QTEST_APPLESS_MAIN(Tstlisting)
#include "tst_listing.moc"
