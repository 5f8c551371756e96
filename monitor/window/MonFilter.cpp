#include "MonFilter.h"

#include "CBData.h"
#include "MDecoder.h"
#include "MMFile.h"
#include "MonDialogs.h"
#include "ui_FilterProgress.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr qint64 ServeIntervalMs = 30;
constexpr int DrawPasses = 100;
// The ring's size is a 32-bit word that counts the data area after the 560 bytes.
constexpr std::uint64_t MaxResultSize = (std::uint64_t(1) << 32) - 560;
} // namespace

MonFilter::MonFilter(CBData* source, QWidget* parent, const char* name, Codecs codecs)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::FilterProgress>())
    , m_source(source)
    , m_codecs(std::move(codecs))
{
    m_ui->setupUi(this);
    setObjectName(name && *name ? QString::fromLatin1(name) : QStringLiteral("FilterProgress"));
    setModal(true);
    resize(minimumSizeHint().expandedTo(QSize(124, 98)));
    m_ui->progressBar->setRange(0, 100);
    connect(m_ui->goButton, &QPushButton::clicked, this, &MonFilter::startFilter);
}

MonFilter::~MonFilter() = default;

std::unique_ptr<QTemporaryFile> MonFilter::run(CBData* source, QWidget* parent, Codecs codecs)
{
    MonFilter dialog(source, parent, "", std::move(codecs));
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::move(dialog.m_result);
}

void MonFilter::startFilter()
{
    m_stop = false;
    m_ui->goButton->setEnabled(false);
    for (int i = 0; i < DrawPasses; ++i)
        QCoreApplication::processEvents();
    if (m_stop)
        return;
    if (prepareDecoder())
        m_decoder->refreshFilters();
    m_result = doFiltering();
    if (m_result) {
        accept();
        return;
    }
    if (!m_cancelled && !m_failed)
        MonDialogs::instance().message(this, QMessageBox::Warning, tr("Search result"), tr("Nothing found"),
                                       {tr("OK")}, 0, 0);
    if (!m_stop || !m_cancelled)
        reject();
}

bool MonFilter::prepareDecoder()
{
    if (m_codecs.configurationFile.isEmpty())
        m_decoder = std::make_unique<MDecoder>(QStringLiteral("zr"));
    else
        m_decoder = std::make_unique<MDecoder>(QStringLiteral("zr"), m_codecs.configurationFile, m_codecs.directory);
    if (!m_decoder->buildColumns()) {
        m_decoder.reset();
        return false;
    }
    return true;
}

std::uint64_t MonFilter::calcBufferSize()
{
    m_count = 0;
    std::uint64_t total = TraceOverhead;
    try {
        CBData::Cursor cursor = m_source->cursorAt(0);
        for (const BinPacket* p = cursor.current(); p; p = cursor.next() ? cursor.current() : nullptr) {
            total += RecordOverhead + p->body_size();
            ++m_count;
        }
    } catch (const velmo::exception& e) {
        qDebug().noquote() << "cannot calc buffer size" << e.what();
        return 0;
    }
    return total;
}

std::unique_ptr<QTemporaryFile> MonFilter::fail(const QString& reason)
{
    m_failed = true;
    MonDialogs::error(this, tr("Cannot create the filter result:\n%1").arg(reason));
    return nullptr;
}

std::unique_ptr<QTemporaryFile> MonFilter::doFiltering()
{
    m_failed = false;
    if (!m_source || !m_decoder)
        return nullptr;
    const std::uint64_t size = calcBufferSize();
    if (size == 0)
        return fail(tr("the trace cannot be read"));
    if (m_count == 0)
        return nullptr;
    if (size > MaxResultSize)
        return fail(tr("the result would exceed 4 GiB"));

    // Removed by its destructor on every path that does not hand it on.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zrflt.XXXXXX"));
    if (!file->open())
        return fail(file->errorString());
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int error = posix_fallocate(file->handle(), 0, static_cast<off_t>(size));
    if (error != 0)
        return fail(QString::fromLocal8Bit(std::strerror(error)));

    std::uint64_t found = 0;
    try {
        MMFile mapping(file->handle(), MMFile::ReadWrite, MMFile::Shared, static_cast<unsigned>(size));
        CBData result(static_cast<CBInfo*>(mapping.address()), size);
        int shown = 0;
        std::uint64_t n = 0;
        QElapsedTimer clock;
        clock.start();
        CBData::Cursor cursor = m_source->cursorAt(0);
        for (const BinPacket* p = cursor.current(); p; p = cursor.next() ? cursor.current() : nullptr) {
            ++n;
            const int percent = static_cast<int>(n * 100 / m_count);
            if (percent > shown) {
                shown = percent;
                m_ui->progressBar->setValue(percent);
                if (onProgress)
                    onProgress(percent);
            }
            if (m_stop)
                break;
            if (m_decoder->passesFilter(p)) {
                try {
                    result.buffer().push(p);
                    ++found;
                    m_ui->foundCounter->setText(QString::number(found));
                } catch (const velmo::exception& e) {
                    qDebug("doFiltering: skipped by reason: %s", e.what());
                }
            }
            if (clock.elapsed() >= ServeIntervalMs) {
                QCoreApplication::processEvents();
                clock.restart();
            }
        }
        result.buffer().truncate();
    } catch (const velmo::exception& e) {
        qDebug("doFiltering: %s", e.what());
        return fail(QString::fromLocal8Bit(e.what()));
    }
    if (m_cancelled || found == 0)
        return nullptr;
    return file;
}

void MonFilter::accept()
{
    m_stop = true;
    m_cancelled = false;
    QDialog::accept();
}

void MonFilter::reject()
{
    m_stop = true;
    m_cancelled = true;
    QDialog::reject();
}

void MonFilter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
