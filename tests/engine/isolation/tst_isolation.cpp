#include "error.h"

#include <QProcess>
#include <QtTest>

#include <dlfcn.h>

namespace {

struct Module {
    void* handle = nullptr;
    void (*report)(int) = nullptr;
    int (*pending)() = nullptr;
};

Module load(const char* file, const char* prefix)
{
    Module m;
    m.handle = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
    if (!m.handle)
        return m;
    const QByteArray r = QByteArray(prefix) + "report";
    const QByteArray p = QByteArray(prefix) + "pending";
    m.report = reinterpret_cast<void (*)(int)>(dlsym(m.handle, r.constData()));
    m.pending = reinterpret_cast<int (*)()>(dlsym(m.handle, p.constData()));
    return m;
}

} // namespace

class TstIsolation : public QObject {
    Q_OBJECT

private slots:
    void separateReporters();
    void onlyEntryPointsExported_data();
    void onlyEntryPointsExported();
};

void TstIsolation::separateReporters()
{
    const Module a = load(ISO_MODULE_A, "iso_a_");
    const Module b = load(ISO_MODULE_B, "iso_b_");
    QVERIFY2(a.handle, dlerror());
    QVERIFY2(b.handle, dlerror());
    QVERIFY(a.report && a.pending && b.report && b.pending);
    QCOMPARE(a.pending(), 0);
    QCOMPARE(b.pending(), 0);
    a.report(7005);
    QCOMPARE(a.pending(), 7005);
    QCOMPARE(b.pending(), 0);
    b.report(7017);
    QCOMPARE(b.pending(), 7017);
    QCOMPARE(a.pending(), 7005);
    QCOMPARE(engine::reporter().pending(), 0);
}

void TstIsolation::onlyEntryPointsExported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("module a") << QString(ISO_MODULE_A) << QString("iso_a_");
    QTest::newRow("module b") << QString(ISO_MODULE_B) << QString("iso_b_");
}

void TstIsolation::onlyEntryPointsExported()
{
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", file});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList symbols;
    for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n')) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            symbols << parts.last();
    }
    symbols.sort();
    QCOMPARE(symbols, (QStringList{prefix + "pending", prefix + "report"}));
}

QTEST_APPLESS_MAIN(TstIsolation)
#include "tst_isolation.moc"
