// placeholder
#include <QtTest>
class TestFlows : public QObject { Q_OBJECT };
QTEST_MAIN(TestFlows)
#include "tst_filterconf_flows.moc"
