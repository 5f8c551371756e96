#include <QtTest>
class Tstexpr : public QObject {
    Q_OBJECT
};
QTEST_APPLESS_MAIN(Tstexpr)
#include "tst_expr.moc"
