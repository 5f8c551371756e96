#include "LinksConfImpl.h"

#include <Config.h>
#include <DeviceClient.h>
#include <DeviceTools.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

const QString HdlcPath = QStringLiteral("/proc/zr/hdlc/config");
const QString StoreName = QStringLiteral("zr");

const QString PcmEntry = QStringLiteral("pcm");
const QString TsEntry = QStringLiteral("ts");
const QString FisuEntry = QStringLiteral("fisu_killer");
const QString NameEntry = QStringLiteral("name");
const QString EnKey = QStringLiteral("EN");
const QString PoKey = QStringLiteral("PO");
const QString TsKey = QStringLiteral("TS");
const QString FkKey = QStringLiteral("FK");

QString group(int link)
{
    return QStringLiteral("link") + QString::number(link);
}

QString childName(const char* prefix, int link)
{
    return QLatin1String(prefix) + QString::number(link);
}

// A wrapping spin box would wrap a value out of its range; it is clamped instead.
void setClamped(QSpinBox* box, long value)
{
    box->setValue(static_cast<int>(std::clamp<long>(value, box->minimum(), box->maximum())));
}

} // namespace

LinksConfImpl::LinksConfImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : LinksConf(parent, name, modal, fl)
{
    userSettingButton->hide();
    for (int i = 0; i < Links; ++i)
        buildRow(i);
    connect(userSettingButton, &QPushButton::clicked, this, &LinksConfImpl::readConfig);
    loadNames();
    DeviceTools::deferCloseWhileBusy(this);
    QTimer::singleShot(0, this, &LinksConfImpl::firstRead);
}

void LinksConfImpl::buildRow(int link)
{
    auto* name = new QLineEdit(mainFrame);
    name->setObjectName(childName("name", link));
    auto* po = new QSpinBox(mainFrame);
    po->setObjectName(childName("PO", link));
    po->setRange(-1, 3);
    po->setSpecialValueText(tr("disabled"));
    po->setWrapping(true);
    auto* ts = new QSpinBox(mainFrame);
    ts->setObjectName(childName("TS", link));
    ts->setRange(1, 31);
    ts->setWrapping(true);
    auto* fk = new QSpinBox(mainFrame);
    fk->setObjectName(childName("FK", link));
    fk->setRange(0, 1);
    fk->setWrapping(true);
    fk->setWhatsThis(tr("skip HDLC packets with less than 4 bytes data size"));
    editLayout->addWidget(name, link + 1, 0);
    editLayout->addWidget(po, link + 1, 1);
    editLayout->addWidget(ts, link + 1, 2);
    editLayout->addWidget(fk, link + 1, 3);
}

QLineEdit* LinksConfImpl::nameEdit(int link) const
{
    return mainFrame->findChild<QLineEdit*>(childName("name", link));
}

QSpinBox* LinksConfImpl::spin(const char* prefix, int link) const
{
    return mainFrame->findChild<QSpinBox*>(childName(prefix, link));
}

void LinksConfImpl::firstRead()
{
    QStringList failures;
    const bool ok = readProc(&failures);
    if (ok) {
        showLinks();
    } else {
        // OK would put the spin boxes' defaults over the device.
        tab->setEnabled(false);
        okButton->setEnabled(false);
        DeviceTools::showFailures(this, failures);
    }
    emit deviceRead(ok);
}

bool LinksConfImpl::readProc(QStringList* failures)
{
    DeviceTools::BusyScope busy(this);
    ZrProc::Batch batch;
    return DeviceTools::readTable(m_hdlc, HdlcPath, {EnKey, PoKey, TsKey, FkKey}, failures);
}

bool LinksConfImpl::writeProc(QStringList* failures)
{
    DeviceTools::BusyScope busy(this);
    ZrProc::Batch batch;
    return DeviceTools::writeTable(m_hdlc, HdlcPath, failures);
}

void LinksConfImpl::showLinks()
{
    for (int i = 0; i < Links; ++i) {
        const unsigned u = static_cast<unsigned>(i);
        setClamped(spin("PO", i), m_hdlc.getValue(EnKey, u) == 1 ? m_hdlc.getValue(PoKey, u) : -1);
        setClamped(spin("TS", i), m_hdlc.getValue(TsKey, u));
        setClamped(spin("FK", i), m_hdlc.getValue(FkKey, u));
    }
}

void LinksConfImpl::storeLinks()
{
    for (int i = 0; i < Links; ++i) {
        const unsigned u = static_cast<unsigned>(i);
        const int p = spin("PO", i)->value();
        m_hdlc.setValue(EnKey, u, p != -1 ? 1 : 0);
        m_hdlc.setValue(PoKey, u, p != -1 ? p : i);
        m_hdlc.setValue(TsKey, u, spin("TS", i)->value());
        m_hdlc.setValue(FkKey, u, spin("FK", i)->value());
    }
}

bool LinksConfImpl::saveConfig(QStringList* failures)
{
    Config store(StoreName, Config::User);
    bool ok = true;
    for (int i = 0; i < Links; ++i) {
        store.setGroup(group(i));
        ok = store.writeEntry(NameEntry, nameEdit(i)->text()) && ok;
        ok = store.writeEntry(PcmEntry, spin("PO", i)->value()) && ok;
        ok = store.writeEntry(TsEntry, spin("TS", i)->value()) && ok;
        ok = store.writeEntry(FisuEntry, spin("FK", i)->value()) && ok;
    }
    ok = store.sync() && ok;
    if (!ok)
        failures->append(QStringLiteral("store %1 (%2): %3").arg(StoreName, store.fileName(), store.errorString()));
    return ok;
}

void LinksConfImpl::loadNames()
{
    Config store(StoreName, Config::User);
    for (int i = 0; i < Links; ++i) {
        store.setGroup(group(i));
        nameEdit(i)->setText(store.readEntry(NameEntry));
    }
}

void LinksConfImpl::readConfig()
{
    Config store(StoreName, Config::User);
    for (int i = 0; i < Links; ++i) {
        store.setGroup(group(i));
        nameEdit(i)->setText(store.readEntry(NameEntry));
        setClamped(spin("PO", i), store.readEntry(PcmEntry, QStringLiteral("-1")).toLong());
        setClamped(spin("TS", i), store.readEntry(TsEntry, QStringLiteral("-1")).toLong());
        setClamped(spin("FK", i), store.readEntry(FisuEntry, QStringLiteral("-1")).toLong());
    }
}

void LinksConfImpl::accept()
{
    storeLinks();
    QStringList failures;
    if (!writeProc(&failures) || !saveConfig(&failures)) {
        DeviceTools::showFailures(this, failures);
        return;
    }
    QDialog::accept();
}

void LinksConfImpl::done(int r)
{
    QDialog::done(r);
    close();
}
