// Remote::ConfigDialogImpl: values, validation, settings group and password store.

#include "remotetestenv.h"

#include <ConfigDialogImpl.h>
#include <Settings.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

// A keyring stand-in whose entries outlive the dialogs that use it.
class FakeStore : public Remote::PasswordStore {
public:
    explicit FakeStore(QMap<QString, QString>* entries) : m_entries(entries) {}
    std::optional<QString> read(const QString& key) override
    {
        if (!m_entries->contains(key))
            return std::nullopt;
        return m_entries->value(key);
    }
    void write(const QString& key, const QString& pw) override { m_entries->insert(key, pw); }
    void remove(const QString& key) override { m_entries->remove(key); }

private:
    QMap<QString, QString>* m_entries;
};

void fill(Remote::ConfigDialogImpl& d, const QString& host, int port, const QString& user, const QString& pw)
{
    d.findChild<QLineEdit*>(QStringLiteral("hostEdit"))->setText(host);
    d.findChild<QSpinBox*>(QStringLiteral("portSpin"))->setValue(port);
    d.findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(user);
    d.findChild<QLineEdit*>(QStringLiteral("passwdEdit"))->setText(pw);
}

} // namespace

class TestConfigDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void acceptAndReject();
    void validation_data();
    void validation();
    void keysStayInConstructionGroup();
    void fakeStoreRoundTripsPassword();
    void memoryOnlyWithoutKeyring();
    void passwordNeverInSettingsFile();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestConfigDialog::init()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestConfigDialog::cleanup()
{
    m_env.reset();
}

void TestConfigDialog::defaults()
{
    Remote::Settings s(QStringLiteral("app"));
    Remote::ConfigDialogImpl d(&s);
    QCOMPARE(d.port(), static_cast<unsigned short>(4411));
    QCOMPARE(d.host(), QString());
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("passwdEdit"))->echoMode(), QLineEdit::Password);
    auto* spin = d.findChild<QSpinBox*>(QStringLiteral("portSpin"));
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 65535);
}

void TestConfigDialog::acceptAndReject()
{
    Remote::Settings s(QStringLiteral("app"));
    Remote::ConfigDialogImpl d(&s);
    fill(d, QStringLiteral("dev1"), 5000, QStringLiteral("op"), QStringLiteral("pw"));
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.host(), QStringLiteral("dev1"));
    QCOMPARE(d.port(), static_cast<unsigned short>(5000));
    QCOMPARE(d.user(), QStringLiteral("op"));
    QCOMPARE(d.passwd(), QStringLiteral("pw"));
    QVERIFY(d.hasPassword());

    fill(d, QStringLiteral("other"), 1, QStringLiteral("x"), QStringLiteral("y"));
    d.reject();
    QCOMPARE(d.host(), QStringLiteral("dev1"));
    QCOMPARE(d.passwd(), QStringLiteral("pw"));
    // The fields show the accepted values again.
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("hostEdit"))->text(), QStringLiteral("dev1"));
    QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("portSpin"))->value(), 5000);
}

void TestConfigDialog::validation_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("reason");
    const QString userLength = QStringLiteral("The user name must have 1 to 64 characters");
    const QString userChars =
        QStringLiteral("The user name may hold only printable ASCII characters without blanks");
    QTest::newRow("empty host") << "" << "op" << "The host name is empty";
    QTest::newRow("host with a blank") << "dev 1" << "op" << "The host name contains a blank";
    QTest::newRow("empty user") << "dev" << "" << userLength;
    QTest::newRow("user of 65 characters") << "dev" << QString(65, QLatin1Char('u')) << userLength;
    QTest::newRow("user with a blank") << "dev" << "o p" << userChars;
    QTest::newRow("user not ASCII") << "dev" << QString::fromUtf8("опер") << userChars;
    QTest::newRow("user of 64 characters is fine") << "dev" << QString(64, QLatin1Char('u')) << "";
    QTest::newRow("IPv6 host is fine") << "::1" << "op" << "";
}

void TestConfigDialog::validation()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, reason);
    Remote::Settings s(QStringLiteral("app"));
    Remote::ConfigDialogImpl d(&s);
    d.show();
    fill(d, host, 4411, user, QString());
    d.accept();
    QCOMPARE(d.reason(), reason);
    QCOMPARE(d.isVisible(), !reason.isEmpty());
    QCOMPARE(d.host(), reason.isEmpty() ? host : QString());
}

void TestConfigDialog::keysStayInConstructionGroup()
{
    Remote::Settings s(QStringLiteral("app"));
    s.beginGroup(QStringLiteral("/monitor"));
    Remote::ConfigDialogImpl d(&s);
    s.endGroup();
    s.beginGroup(QStringLiteral("/elsewhere"));
    fill(d, QStringLiteral("dev"), 4412, QStringLiteral("op"), QString());
    d.accept();
    QCOMPARE(s.group(), QStringLiteral("elsewhere"));
    s.endGroup();
    QCOMPARE(s.readEntry(QStringLiteral("monitor/host")), QStringLiteral("dev"));
    QCOMPARE(s.readEntry(QStringLiteral("monitor/port")), QStringLiteral("4412"));
    QCOMPARE(s.readEntry(QStringLiteral("monitor/user")), QStringLiteral("op"));
    QVERIFY(!s.contains(QStringLiteral("elsewhere/host")));

    s.beginGroup(QStringLiteral("/monitor"));
    Remote::ConfigDialogImpl again(&s);
    s.endGroup();
    QCOMPARE(again.host(), QStringLiteral("dev"));
    QCOMPARE(again.port(), static_cast<unsigned short>(4412));
}

void TestConfigDialog::fakeStoreRoundTripsPassword()
{
    QMap<QString, QString> keyring;
    Remote::Settings s(QStringLiteral("app"));
    s.beginGroup(QStringLiteral("/monitor"));
    {
        Remote::ConfigDialogImpl d(&s, nullptr, nullptr, false, {}, std::make_unique<FakeStore>(&keyring));
        QVERIFY(!d.hasPassword());
        fill(d, QStringLiteral("dev"), 4411, QStringLiteral("op"), QStringLiteral("s3cret"));
        d.accept();
    }
    QCOMPARE(keyring.keys(), QStringList{QStringLiteral("monitor/op@dev:4411")});
    {
        Remote::ConfigDialogImpl d(&s, nullptr, nullptr, false, {}, std::make_unique<FakeStore>(&keyring));
        QVERIFY(d.hasPassword());
        QCOMPARE(d.passwd(), QStringLiteral("s3cret"));
        fill(d, QStringLiteral("dev"), 4411, QStringLiteral("op"), QString());
        d.accept();
    }
    QVERIFY(keyring.isEmpty());
    s.endGroup();
}

void TestConfigDialog::memoryOnlyWithoutKeyring()
{
    Remote::Settings s(QStringLiteral("app"));
    {
        Remote::ConfigDialogImpl d(&s);
        fill(d, QStringLiteral("dev"), 4411, QStringLiteral("op"), QStringLiteral("pw"));
        d.accept();
        QVERIFY(d.hasPassword());
    }
    Remote::ConfigDialogImpl d(&s);
    QCOMPARE(d.hasPassword(), false);
    QCOMPARE(d.passwd(), QString());
    QCOMPARE(d.host(), QStringLiteral("dev"));
}

void TestConfigDialog::passwordNeverInSettingsFile()
{
    QMap<QString, QString> keyring;
    Remote::Settings s(QStringLiteral("app"));
    Remote::ConfigDialogImpl d(&s, nullptr, nullptr, false, {}, std::make_unique<FakeStore>(&keyring));
    fill(d, QStringLiteral("dev"), 4411, QStringLiteral("op"), QStringLiteral("Zx9-very-secret"));
    d.accept();
    s.sync();
    QFile f(s.fileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray ini = f.readAll();
    QVERIFY(ini.contains("host=dev"));
    QVERIFY(!ini.contains("Zx9-very-secret"));
}

QTEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
