#include "PcmConfImpl.h"

#include <Config.h>
#include <DeviceClient.h>
#include <DeviceTools.h>

#include <QTimer>

namespace {

const QString ConfigPath = QStringLiteral("/proc/zr/pcm/config");
const QString TxConfigPath = QStringLiteral("/proc/zr/pcm/txconfig");
const QString LiConfigPath = QStringLiteral("/proc/zr/pcm/liconfig");
const QString StoreName = QStringLiteral("zrpcm");

// The user store's entries, in the order they are read, with the table and key of each.
enum class Table { Config, TxConfig, LiConfig };
struct Entry {
    const char* entry;
    Table table;
    const char* key;
};
constexpr Entry ReadOrder[] = {
    {"multiframe", Table::Config, "MF"}, {"crc4", Table::Config, "CRC4"},     {"crc4i", Table::Config, "CRC4I"},
    {"cas", Table::Config, "CAS"},       {"counters", Table::Config, "ENCNT"}, {"ts", Table::Config, "MONTS"},
    {"linecode", Table::Config, "AMI"},  {"tx_enabled", Table::TxConfig, "EN"}, {"equalizer", Table::LiConfig, "EQEN"},
    {"terminal", Table::LiConfig, "TERM"}, {"protres", Table::LiConfig, "PRRES"},
};
// Written with "protres" before "terminal".
constexpr int WriteOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
static_assert(std::size(WriteOrder) == std::size(ReadOrder));

// The keys the widgets set; "Same for all ports" copies these (EN apart).
const QStringList ConfigKeys = {"MF", "CRC4", "CRC4I", "CAS", "ENCNT"};
const QStringList LiConfigKeys = {"EQEN", "PRRES", "TERM"};

QString group(int port)
{
    return QStringLiteral("pcm") + QString::number(port);
}

} // namespace

PcmConfImpl::PcmConfImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : PcmConf(parent, name, modal, fl)
{
    connect(sameForAll, &QCheckBox::toggled, this, &PcmConfImpl::forAllPorts);
    connect(port, &QSpinBox::valueChanged, this, &PcmConfImpl::portChanged);
    connect(userSettingButton, &QPushButton::clicked, this, &PcmConfImpl::readConfig);
    DeviceTools::deferCloseWhileBusy(this);
    // After show, so the window is there while the device answers.
    QTimer::singleShot(0, this, &PcmConfImpl::firstRead);
}

void PcmConfImpl::firstRead()
{
    QStringList failures;
    const bool ok = readProc(&failures);
    if (ok) {
        showPort(0);
    } else {
        setEnabled(false);
        DeviceTools::showFailures(this, failures);
    }
    emit deviceRead(ok);
}

bool PcmConfImpl::readProc(QStringList* failures)
{
    DeviceTools::BusyScope busy(this);
    ZrProc::Batch batch;
    bool ok = DeviceTools::readTable(m_config, ConfigPath, ConfigKeys + QStringList{"MONTS", "AMI"}, failures);
    ok = DeviceTools::readTable(m_txconfig, TxConfigPath, {QStringLiteral("EN")}, failures) && ok;
    ok = DeviceTools::readTable(m_liconfig, LiConfigPath, LiConfigKeys, failures) && ok;
    return ok;
}

bool PcmConfImpl::writeProc(QStringList* failures)
{
    DeviceTools::BusyScope busy(this);
    ZrProc::Batch batch;
    bool ok = DeviceTools::writeTable(m_config, ConfigPath, failures);
    ok = DeviceTools::writeTable(m_txconfig, TxConfigPath, failures) && ok;
    ok = DeviceTools::writeTable(m_liconfig, LiConfigPath, failures) && ok;
    return ok;
}

void PcmConfImpl::showPort(int p)
{
    const unsigned i = static_cast<unsigned>(p);
    sendEnabled->setEnabled(p < 2);
    sendEnabled->setChecked(m_txconfig.getValue(QStringLiteral("EN"), i) == 1);
    frameType->setCurrentIndex(m_config.getValue(QStringLiteral("MF"), i) == 1 ? 1 : 0);
    crc4->setChecked(m_config.getValue(QStringLiteral("CRC4"), i) == 1);
    crc4i->setChecked(m_config.getValue(QStringLiteral("CRC4I"), i) == 1);
    cas->setChecked(m_config.getValue(QStringLiteral("CAS"), i) == 1);
    errorCounters->setChecked(m_config.getValue(QStringLiteral("ENCNT"), i) == 1);
    longHaul->setChecked(m_liconfig.getValue(QStringLiteral("EQEN"), i) == 1);
    protres->setChecked(m_liconfig.getValue(QStringLiteral("PRRES"), i) == 1);
    termMode->setCurrentIndex(m_liconfig.getValue(QStringLiteral("TERM"), i) == 1 ? 1 : 0);
}

void PcmConfImpl::storePort(int p)
{
    const unsigned i = static_cast<unsigned>(p);
    m_txconfig.setValue(QStringLiteral("EN"), i, sendEnabled->isEnabled() && sendEnabled->isChecked() ? 1 : 0);
    m_config.setValue(QStringLiteral("MF"), i, frameType->currentIndex() == 1 ? 1 : 0);
    m_config.setValue(QStringLiteral("CRC4"), i, crc4->isChecked() ? 1 : 0);
    m_config.setValue(QStringLiteral("CRC4I"), i, crc4i->isChecked() ? 1 : 0);
    m_config.setValue(QStringLiteral("CAS"), i, cas->isChecked() ? 1 : 0);
    m_config.setValue(QStringLiteral("ENCNT"), i, errorCounters->isChecked() ? 1 : 0);
    m_liconfig.setValue(QStringLiteral("EQEN"), i, longHaul->isChecked() ? 1 : 0);
    m_liconfig.setValue(QStringLiteral("PRRES"), i, protres->isChecked() ? 1 : 0);
    m_liconfig.setValue(QStringLiteral("TERM"), i, termMode->currentIndex() == 1 ? 1 : 0);
}

void PcmConfImpl::portChanged(int p)
{
    storePort(m_port);
    m_port = p;
    showPort(p);
}

void PcmConfImpl::forAllPorts(bool on)
{
    if (!on)
        return;
    storePort(m_port);
    const unsigned cur = static_cast<unsigned>(m_port);
    for (unsigned i = 0; i < Ports; ++i) {
        for (const QString& k : ConfigKeys)
            m_config.setValue(k, i, m_config.getValue(k, cur));
        for (const QString& k : LiConfigKeys)
            m_liconfig.setValue(k, i, m_liconfig.getValue(k, cur));
    }
    // Transmitters exist on ports 0 and 1 only; they follow the box only when it is theirs.
    const QString en = QStringLiteral("EN");
    if (m_port < 2) {
        const long shown = m_txconfig.getValue(en, cur);
        m_txconfig.setValue(en, 0, shown);
        m_txconfig.setValue(en, 1, shown);
    }
    m_txconfig.setValue(en, 2, 0);
    m_txconfig.setValue(en, 3, 0);
}

void PcmConfImpl::readConfig()
{
    Config store(StoreName, Config::User);
    for (int p = 0; p < Ports; ++p) {
        store.setGroup(group(p));
        for (const Entry& e : ReadOrder) {
            const long v = store.readEntry(QLatin1String(e.entry), QStringLiteral("0")).toLong();
            ProcData& t = e.table == Table::Config ? m_config : e.table == Table::TxConfig ? m_txconfig : m_liconfig;
            t.setValue(QLatin1String(e.key), static_cast<unsigned>(p), v);
        }
    }
    showPort(m_port);
}

bool PcmConfImpl::saveUserSettings(QStringList* failures)
{
    Config store(StoreName, Config::User);
    bool ok = true;
    for (int p = 0; p < Ports; ++p) {
        store.setGroup(group(p));
        for (int index : WriteOrder) {
            const Entry& e = ReadOrder[index];
            const ProcData& t =
                e.table == Table::Config ? m_config : e.table == Table::TxConfig ? m_txconfig : m_liconfig;
            ok = store.writeEntry(QLatin1String(e.entry),
                                  static_cast<int>(t.getValue(QLatin1String(e.key), static_cast<unsigned>(p))))
                && ok;
        }
    }
    ok = store.sync() && ok;
    if (!ok)
        failures->append(QStringLiteral("store %1 (%2): %3").arg(StoreName, store.fileName(), store.errorString()));
    return ok;
}

void PcmConfImpl::accept()
{
    storePort(m_port);
    forAllPorts(sameForAll->isChecked());
    QStringList failures;
    if (!writeProc(&failures) || !saveUserSettings(&failures)) {
        DeviceTools::showFailures(this, failures);
        return;
    }
    QDialog::accept();
}

void PcmConfImpl::done(int r)
{
    QDialog::done(r);
    close();
}
