// placeholder until the coverage test lands
#include <QTest>
class TestIsupDbTshark : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestIsupDbTshark)
#include "tst_isupdb_tshark.moc"
