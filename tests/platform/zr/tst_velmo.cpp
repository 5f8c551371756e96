#include "velmo.h"

#include <QtTest>

#include <stdexcept>

namespace {

enum class Kind { Exception, LogicError, InvalidArgument, RuntimeError, RangeError };

[[noreturn]] void raise(Kind kind, const std::string& text)
{
    switch (kind) {
    case Kind::Exception: throw velmo::exception(text);
    case Kind::LogicError: throw velmo::logic_error(text);
    case Kind::InvalidArgument: throw velmo::invalid_argument(text);
    case Kind::RuntimeError: throw velmo::runtime_error(text);
    case Kind::RangeError: throw velmo::range_error(text);
    }
    throw std::logic_error("unreachable");
}

// The text when raise(kind) is caught as T, or a null string when T does not catch it.
template <class T>
QString caughtAs(Kind kind, const std::string& text)
{
    try {
        try {
            raise(kind, text);
        } catch (const T& e) {
            return QString::fromStdString(e.what());
        }
    } catch (...) {
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestVelmo : public QObject {
    Q_OBJECT
private slots:
    void hierarchy_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("isLogic");
        QTest::addColumn<bool>("isInvalidArgument");
        QTest::addColumn<bool>("isRuntime");
        QTest::addColumn<bool>("isRange");
        QTest::newRow("exception is only itself") << Kind::Exception << false << false << false << false;
        QTest::newRow("logic_error") << Kind::LogicError << true << false << false << false;
        QTest::newRow("invalid_argument is a logic_error") << Kind::InvalidArgument << true << true << false << false;
        QTest::newRow("runtime_error") << Kind::RuntimeError << false << false << true << false;
        QTest::newRow("range_error is a runtime_error") << Kind::RangeError << false << false << true << true;
    }
    void hierarchy()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, isLogic);
        QFETCH(bool, isInvalidArgument);
        QFETCH(bool, isRuntime);
        QFETCH(bool, isRange);
        const std::string text = "CBuffer.drop: buffer underflow";
        const QString expected = QString::fromStdString(text);
        QCOMPARE(caughtAs<std::exception>(kind, text), expected);
        QCOMPARE(caughtAs<velmo::exception>(kind, text), expected);
        QCOMPARE(caughtAs<velmo::logic_error>(kind, text), isLogic ? expected : QString());
        QCOMPARE(caughtAs<velmo::invalid_argument>(kind, text), isInvalidArgument ? expected : QString());
        QCOMPARE(caughtAs<velmo::runtime_error>(kind, text), isRuntime ? expected : QString());
        QCOMPARE(caughtAs<velmo::range_error>(kind, text), isRange ? expected : QString());
        // The family is its own: no standard library class catches it.
        QCOMPARE(caughtAs<std::logic_error>(kind, text), QString());
        QCOMPARE(caughtAs<std::runtime_error>(kind, text), QString());
    }

    void copiesKeepTheText()
    {
        velmo::range_error original("Integrity error: new tail passing over head");
        velmo::range_error copy(original);
        velmo::exception sliced = original;
        velmo::runtime_error assigned("other");
        assigned = original;
        QCOMPARE(QString(copy.what()), QString("Integrity error: new tail passing over head"));
        QCOMPARE(QString(sliced.what()), QString("Integrity error: new tail passing over head"));
        QCOMPARE(QString(assigned.what()), QString("Integrity error: new tail passing over head"));
        {
            velmo::exception temporary("gone soon");
            sliced = temporary;
        }
        QCOMPARE(QString(sliced.what()), QString("gone soon"));
    }

    void emptyText()
    {
        velmo::exception e("");
        QCOMPARE(QString(e.what()), QString());
    }
};

QTEST_APPLESS_MAIN(TestVelmo)
#include "tst_velmo.moc"
