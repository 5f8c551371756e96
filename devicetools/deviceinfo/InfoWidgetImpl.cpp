#include "InfoWidgetImpl.h"

#include <Config.h>
#include <DeviceAddress.h>
#include <DeviceClient.h>
#include <DeviceFiles.h>
#include <DeviceTools.h>
#include <UiTranslation.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTimer>
#include <QTimerEvent>
#include <QTranslator>
#include <QTreeWidget>
#include <QtDebug>

InfoWidgetImpl::InfoWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : InfoWidget(parent, name, fl)
    , m_modes(ZrProc::fpgaModes())
{
    for (QTreeWidgetItem*& row : m_rows)
        row = new QTreeWidgetItem(listView);
    setRowNames();
    listView->sortByColumn(0, Qt::AscendingOrder);
    connect(applyButton, &QPushButton::clicked, this, &InfoWidgetImpl::writeProc);
    connect(listView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { selected(item); });
    connect(listView->header(), &QHeaderView::sectionResized, this, &InfoWidgetImpl::headerResize);

    m_editor = new QComboBox(listView->viewport());
    m_editor->hide();
    m_editor->addItems({tr("HDLC"), tr("BER test"), tr("Jitter")});
    m_editor->setCurrentIndex(-1);
    connect(m_editor, &QComboBox::activated, this, &InfoWidgetImpl::comboChanged);

    Config store(QString::fromLatin1(ZrProc::StoreName), Config::User);
    store.setGroup(QString::fromLatin1(ZrProc::HostGroup));
    m_base = ZrProc::fpgaBase(store.readEntry(QString::fromLatin1(ZrProc::HostnameEntry)));
    if (m_base.isNull())
        m_log.write(tr("Invalid configuration"));
    updateApply();
    DeviceTools::deferCloseWhileBusy(this);
    QTimer::singleShot(0, this, &InfoWidgetImpl::readProc);
}

void InfoWidgetImpl::setRowNames()
{
    m_rows[SleeveVer]->setText(0, tr("Sleeve ver."));
    m_rows[FpgaVer]->setText(0, tr("FPGA ver."));
    m_rows[FpgaType]->setText(0, tr("FPGA type."));
    m_rows[DrvVer]->setText(0, tr("Driver ver."));
    m_rows[LiuVer]->setText(0, tr("LIU firmware ver."));
    listView->resizeColumnToContents(0);
}

void InfoWidgetImpl::changeEvent(QEvent* e)
{
    InfoWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange || !m_editor)
        return;
    setRowNames();
    const int index = m_editor->currentIndex();
    m_editor->setItemText(0, tr("HDLC"));
    m_editor->setItemText(1, tr("BER test"));
    m_editor->setItemText(2, tr("Jitter"));
    m_rows[FpgaType]->setText(1, index >= 0 ? m_editor->itemText(index) : QString());
}

void InfoWidgetImpl::updateApply()
{
    applyButton->setEnabled(!m_base.isNull() && m_editor->currentIndex() >= 0);
}

void InfoWidgetImpl::readProc()
{
    bool ok;
    {
        DeviceTools::BusyScope busy(this);
        ok = m_info.readData(ZrProc::infoPath());
    }
    if (!ok) {
        qWarning("cannot read %s", qPrintable(ZrProc::infoPath()));
        qWarning("%s", qPrintable(m_info.errorString()));
        DeviceTools::showFailures(this, {ZrProc::infoPath() + QStringLiteral(": ") + m_info.errorString()});
    }
    m_rows[SleeveVer]->setText(1, m_info.getSleeveVer());
    m_rows[FpgaVer]->setText(1, m_info.getFpgaVer());
    m_rows[DrvVer]->setText(1, m_info.getDrvVer());
    m_rows[LiuVer]->setText(1, m_info.getLiuVer());
    const int index = static_cast<int>(m_modes.indexOf(m_info.getFpgaType()));
    m_editor->setCurrentIndex(index);
    m_rows[FpgaType]->setText(1, index >= 0 ? m_editor->itemText(index) : QString());
    updateApply();
    QTimer::singleShot(1, this, &InfoWidgetImpl::resizeHeader);
    emit deviceRead(ok);
}

void InfoWidgetImpl::selected(QTreeWidgetItem* item)
{
    if (!item || item != m_rows[FpgaType]) {
        m_editor->hide();
        return;
    }
    const QRect row = listView->visualItemRect(item);
    const QHeaderView* header = listView->header();
    m_editor->setGeometry(header->sectionViewportPosition(1), row.top(), header->sectionSize(1), row.height());
    m_editor->show();
    if (item->text(1).isEmpty())
        m_editor->setCurrentIndex(-1);
    else
        m_editor->setCurrentText(item->text(1));
}

void InfoWidgetImpl::headerResize(int, int, int)
{
    selected(listView->currentItem());
}

void InfoWidgetImpl::resizeHeader()
{
}

void InfoWidgetImpl::comboChanged(int index)
{
    m_rows[FpgaType]->setText(1, index >= 0 ? m_editor->itemText(index) : QString());
    updateApply();
}

void InfoWidgetImpl::printState() const
{
    static const char* const names[] = {"waiting", "in progress", "done", "failed"};
    qDebug("%s: %s...", "debugNetworkState", names[static_cast<int>(m_request)]);
}

void InfoWidgetImpl::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_timer) {
        InfoWidget::timerEvent(e);
        return;
    }
    if (m_request != Request::None)
        printState();
}

void InfoWidgetImpl::writeProc()
{
    const int index = m_editor->currentIndex();
    if (m_base.isNull() || index < 0 || m_request == Request::InProgress)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    m_request = Request::InProgress;
    m_timer = startTimer(500);
    QString why;
    const bool ok = ZrProc::switchFpgaMode(m_modes.at(index), &why);
    m_request = ok ? Request::Done : Request::Failed;
    m_requestError = why;
    printState();
    killTimer(m_timer);
    m_timer = 0;
    QTimer::singleShot(500, this, &InfoWidgetImpl::afterWrite);
    DeviceTools::replayDeferredClose(this);
}

void InfoWidgetImpl::afterWrite()
{
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    readProc();
    if (m_request == Request::Failed)
        DeviceTools::showFailures(this, {QStringLiteral("FPGA mode switch failed: ") + m_requestError});
    m_request = Request::None;
}

std::unique_ptr<QTranslator> loadDeviceInfoTranslation(const QString& dir, const QString& locale)
{
    std::unique_ptr<QTranslator> t = loadTranslation(QStringLiteral("zrdeviceinfo_"), dir, locale);
    if (t)
        QCoreApplication::installTranslator(t.get());
    return t;
}
