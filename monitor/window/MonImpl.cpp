#include "MonImpl.h"

#include "CBData.h"
#include "Config.h"
#include "FileMenu.h"
#include "IListView.h"
#include "MDecoder.h"
#include "MMFile.h"
#include "MonDialogs.h"
#include "RtListView.h"
#include "ViewMenu.h"
#include "WaitWnd.h"
#include "ui_MainWidget.h"
#include "writeTrace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryFile>

static void initMonitorResources()
{
    Q_INIT_RESOURCE(monitor);
}

namespace {

struct StepCancelled {};

const QString MonStore = QStringLiteral("zrmon");
const QString ZrStore = QStringLiteral("zr");
const QString LastDirKey = QStringLiteral("MonLastDir");
const QString RecentKey = QStringLiteral("recent_files");
constexpr int MinApplied = 50;

} // namespace

MonImpl::MonImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    construct();
}

MonImpl::MonImpl(const QString& codecConfigurationFile, const QString& codecDirectory, QWidget* parent)
    : QWidget(parent)
    , m_codecConfigurationFile(codecConfigurationFile)
    , m_codecDirectory(codecDirectory)
{
    construct();
}

MonImpl::~MonImpl()
{
    // The views use the buffer and the decoder; they go first.
    m_float.reset();
    deleteGatherView();
    tearDownPagedView();
}

void MonImpl::construct()
{
    initMonitorResources();
    m_ui = std::make_unique<Ui::MainWidget>();
    m_ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWidget"));
    setCaption();
    if (m_codecConfigurationFile.isEmpty())
        m_decoder = std::make_unique<MDecoder>(ZrStore);
    else
        m_decoder = std::make_unique<MDecoder>(ZrStore, m_codecConfigurationFile, m_codecDirectory);

    m_fileMenu = std::make_unique<FileMenu>(MaxRecentFiles, this, "FileMenu");
    connect(m_fileMenu->openAction(), &QAction::triggered, this, qOverload<>(&MonImpl::openTrace));
    connect(m_fileMenu->saveAction(), &QAction::triggered, this, &MonImpl::saveTrace);
    connect(m_fileMenu.get(), &FileMenu::fileNameClicked, this, qOverload<const QString&>(&MonImpl::openTrace));
    {
        Config mon(MonStore, Config::User);
        mon.setGroup(QStringLiteral("main"));
        for (const QString& name : mon.readEntry(RecentKey).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            m_fileMenu->addRecent(name);
        mon.setGroup(QStringLiteral("MainForm"));
        const int w = mon.readNumEntry(QStringLiteral("MonSizeX"), 200);
        const int h = mon.readNumEntry(QStringLiteral("MonSizeY"), 300);
        if (w > MinApplied && h > MinApplied)
            resize(w, h);
        const int x = mon.readNumEntry(QStringLiteral("MonPosX"), 0);
        const int y = mon.readNumEntry(QStringLiteral("MonPosY"), 0);
        if (x >= 0 && y >= 0)
            move(x, y);
    }

    connect(m_ui->goButton, &QToolButton::clicked, this, qOverload<>(&MonImpl::gatherModeOn));
    connect(m_ui->fileButton, &QToolButton::clicked, this, &MonImpl::popupFileMenu);
    connect(m_ui->viewButton, &QToolButton::clicked, this, &MonImpl::popupViewMenu);
    connect(m_ui->filterButton, &QToolButton::clicked, this, &MonImpl::startFilter);
    connect(m_ui->decodeButton, &QToolButton::clicked, this, &MonImpl::fullDecode);
    connect(m_ui->fdecodeButton, &QToolButton::toggled, this, &MonImpl::floatDecode);

    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    m_viewTimer.setSingleShot(true);
    m_viewTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_viewTimer, &QTimer::timeout, this, &MonImpl::activateViewMode);
    updateControls();
}

QString MonImpl::startDirectory() const
{
    Config zr(ZrStore, Config::User);
    const QString last = zr.readEntry(LastDirKey);
    return last.isEmpty() ? QDir::homePath() + QStringLiteral("/ZR/") : last;
}

void MonImpl::warn(const QString& text)
{
    MonDialogs::error(this, text);
}

void MonImpl::setCaption()
{
    QString caption = tr("Tarvel-E1") + QStringLiteral(": ") + tr("Protocol analysis");
    if (m_buffer)
        caption = (m_filtered ? tr("Filtered") : m_fileName) + QStringLiteral(" - ") + caption;
    setWindowTitle(caption);
}

void MonImpl::updateControls()
{
    const bool free = !m_busy && !m_opening;
    const bool paged = m_list != nullptr;
    m_ui->goButton->setEnabled(free && (!m_gather || m_gatherGo));
    m_ui->fileButton->setEnabled(!m_busy);
    m_fileMenu->setEnabled(!m_busy);
    m_fileMenu->openAction()->setEnabled(!m_busy);
    m_fileMenu->saveAction()->setEnabled(!m_busy && paged);
    for (QAction* a : m_fileMenu->actions())
        if (a != m_fileMenu->openAction() && a != m_fileMenu->saveAction() && !a->isSeparator())
            a->setEnabled(!m_busy);
    m_ui->viewButton->setEnabled(!m_busy && paged);
    m_ui->filterButton->setEnabled(!m_busy && paged);
    m_ui->fdecodeButton->setEnabled(paged);
    m_ui->decodeButton->setEnabled(!m_busy && paged && !m_selectionEmpty);
}

void MonImpl::setBusy(bool busy)
{
    m_busy = busy || m_findBusy;
    updateControls();
}

void MonImpl::listBusyChanged(bool busy)
{
    m_findBusy = busy;
    setBusy(false);
    if (!m_busy && m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MonImpl::serveEvents()
{
    QCoreApplication::processEvents();
    if (onServeEvents)
        onServeEvents();
    if (m_cancelStep || m_closePending)
        throw StepCancelled{};
}

// --- opening -----------------------------------------------------------------

void MonImpl::openTrace()
{
    if (m_busy || m_opening)
        return;
    const QString name = MonDialogs::instance().openFileName(this, tr("Open trace"), startDirectory(),
                                                             tr("Trace files (*.dat);;All Files (*.*)"));
    if (name.isEmpty())
        return;
    Config zr(ZrStore, Config::User);
    zr.writeEntry(LastDirKey, name.left(name.lastIndexOf(QLatin1Char('/'))));
    zr.sync();
    m_fileMenu->addRecent(name);
    updateControls();
    m_fileName = name;
    viewMode();
}

void MonImpl::openTrace(const QString& name)
{
    if (name.isNull() || m_busy || m_opening)
        return;
    m_fileName = name;
    viewMode();
}

void MonImpl::viewMode()
{
    m_opening = true;
    updateControls();
    m_wait.reset();
    m_wait = std::make_unique<WaitWnd>(this, "WaitWnd");
    m_wait->show();
    QCoreApplication::processEvents();
    m_viewTimer.start(m_viewDelayMs);
}

void MonImpl::activateViewMode()
{
    m_opening = false;
    deleteGatherView();
    tearDownPagedView();
    bool opened = initBuffer();
    m_wait.reset();
    if (opened) {
        try {
            rebuildDecoders();
            rebuildViewMenu();
            buildPagedView();
        } catch (const std::exception& e) {
            qDebug("MonImpl: %s", e.what());
            tearDownPagedView();
            invalidTrace();
            opened = false;
        }
    } else {
        warn(tr("File:\n%1\nis not a trace file").arg(m_fileName));
    }
    // A filter result is removed once its view is built, or once it failed.
    m_temporary.reset();
    updateControls();
}

void MonImpl::releaseTrace()
{
    m_buffer.reset();
    m_file.reset();
}

bool MonImpl::initBuffer()
{
    releaseTrace();
    std::unique_ptr<MMFile> mapping = std::move(m_pendingMapping);
    const bool filtered = mapping != nullptr;
    if (!mapping) {
        try {
            mapping = std::make_unique<MMFile>(QFile::encodeName(m_fileName).constData(), MMFile::ReadOnly,
                                               MMFile::Private, MMFile::NoResize);
        } catch (const std::exception& e) {
            qDebug("MonImpl::initBuffer: %s", e.what());
            warn(tr("Cannot open file: %1").arg(m_fileName));
            deleteGatherView();
            tearDownPagedView();
            return false;
        }
    }
    if (!mapping->address()) {
        qDebug("MonImpl::initBuffer: file is NULL");
        return false;
    }
    try {
        m_buffer = std::make_unique<CBData>(mapping->address(), mapping->length());
    } catch (const velmo::exception& e) {
        qDebug("cannot init CBData: %d (%s)", 357, e.what());
        return false;
    }
    m_file = std::move(mapping);
    m_filtered = filtered;
    setCaption();
    return true;
}

void MonImpl::tearDownPagedView()
{
    // The list goes before its scroll bar: it filters the bar's events.
    if (m_list) {
        m_list->closeFindDialog();
        delete m_list;
    }
    delete m_scrollBar;
    m_selectionEmpty = true;
}

void MonImpl::deleteGatherView()
{
    delete m_gather;
    m_gatherGo = false;
}

void MonImpl::rebuildDecoders()
{
    m_decoder->buildColumns();
    if (m_float) {
        m_float->decoderUpdate(m_decoder.get());
        currentItemChanged();
    }
}

void MonImpl::rebuildViewMenu()
{
    m_viewMenu = std::make_unique<ViewMenu>(m_decoder->columnTitles(), this, "ViewMenu");
}

void MonImpl::buildPagedView()
{
    auto* list = new IListView(m_buffer.get(), m_decoder.get(), this, "IListView");
    m_list = list;
    m_ui->Layout1->addWidget(list);
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("IScrollBar"));
    bar->setMinimumWidth(14);
    m_scrollBar = bar;
    list->setScrollBar(bar);
    m_ui->Layout1->addWidget(bar);
    for (int c = 0; c < m_decoder->columnTitles().size(); ++c)
        m_viewMenu->setColumnChecked(c, list->isColumnShown(c));
    connect(m_viewMenu.get(), &ViewMenu::menuItemToggled, list, &GenericListView::toggleColumn);
    connect(m_viewMenu.get(), &ViewMenu::deselectAll, list, &IListView::deselectAll);
    connect(list, &IListView::selectionEmptyChanged, this, &MonImpl::selectionEmpty);
    connect(list, &IListView::currentItemChanged, this, &MonImpl::currentItemChanged);
    connect(list, &IListView::busyChanged, this, &MonImpl::listBusyChanged);
    connect(list, &GenericListView::traceError, this, &MonImpl::traceError);
    list->show();
    bar->show();
    m_selectionEmpty = list->selection().isEmpty();
}

void MonImpl::buildGatherView()
{
    auto* view = new RtListView(m_buffer.get(), m_decoder.get(), this, "RtListView", m_gatherIntervalMs);
    m_gather = view;
    m_ui->Layout1->addWidget(view);
    view->show();
    m_gatherGo = false;
    connect(view, &RtListView::canFinishRtView, this, [this](bool can) {
        m_gatherGo = can;
        updateControls();
    });
    connect(view, &GenericListView::traceError, this, &MonImpl::traceError);
}

void MonImpl::invalidTrace()
{
    warn(tr("File:\n%1\nis invalid trace file").arg(m_fileName));
}

void MonImpl::traceError(const QString& what)
{
    qDebug().noquote() << "MonImpl: trace error:" << what;
    // The view that sent it may be inside its own slot: tear it down afterwards.
    QTimer::singleShot(0, this, [this]() {
        if (m_busy)
            m_cancelStep = true;
        if (m_float)
            m_float->hide();
        deleteGatherView();
        tearDownPagedView();
        releaseTrace();
        invalidTrace();
        updateControls();
    });
}

// --- gather mode -------------------------------------------------------------

void MonImpl::gatherModeOn()
{
    gatherModeOn(true);
}

void MonImpl::gatherModeOn(bool on)
{
    if (m_busy || m_opening)
        return;
    if (!on) {
        viewMode();
        return;
    }
    setBusy(true);
    const QString name = MonDialogs::instance().openFileName(this, tr("Open trace as..."), startDirectory(),
                                                             tr("zr files (*.dat);;All files (*.*)"));
    qDebug().noquote() << name;
    if (!name.isEmpty()) {
        m_fileName = name;
        deleteGatherView();
        tearDownPagedView();
        if (initBuffer()) {
            try {
                rebuildDecoders();
                buildGatherView();
            } catch (const std::exception& e) {
                qDebug("MonImpl: %s", e.what());
                deleteGatherView();
                releaseTrace();
                invalidTrace();
            }
        } else {
            warn(tr("File:\n%1\nis not a trace file").arg(m_fileName));
        }
    }
    setBusy(false);
}

// --- filter ------------------------------------------------------------------

void MonImpl::startFilter()
{
    if (m_busy || m_opening || !m_buffer || !m_list)
        return;
    setBusy(true);
    std::unique_ptr<QTemporaryFile> result
        = MonFilter::run(m_buffer.get(), this, {m_codecConfigurationFile, m_codecDirectory});
    setBusy(false);
    if (!result || m_closePending) {
        if (m_closePending)
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    try {
        m_pendingMapping
            = std::make_unique<MMFile>(result->handle(), MMFile::ReadOnly, MMFile::Shared, MMFile::NoResize);
    } catch (const std::exception& e) {
        warn(tr("Cannot create the filter result:\n%1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    m_temporary = std::move(result);
    m_fileName = m_temporary->fileName();
    viewMode();
}

// --- saving ------------------------------------------------------------------

bool MonImpl::writeTrace(const QString& fileName, const QList<int>& selection)
{
    if (!m_buffer)
        return false;
    QString error;
    bool ok = false;
    try {
        ok = ::writeTrace(*m_buffer, fileName, selection, [this]() { serveEvents(); }, &error);
    } catch (const StepCancelled&) {
        return false;
    }
    if (!ok)
        warn(tr("Cannot write file:\n%1\n%2").arg(fileName, error));
    return ok;
}

void MonImpl::saveTrace()
{
    if (m_busy || m_opening || !m_list)
        return;
    const QString dir = startDirectory();
    QDir().mkdir(dir);
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) + ".dat";
    qDebug().noquote() << proposed;
    QString start = dir;
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    const QString name = MonDialogs::instance().saveFileName(this, tr("Save trace as..."), start + proposed,
                                                            tr("zr files (*.dat);;All files (*.*)"));
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    if (info.exists() && info.isReadable() && info.isWritable()) {
        const int answer = MonDialogs::instance().message(this, QMessageBox::Warning, tr("Warning"),
                                                          tr("File\n%1\nalready exists.\n\nOverwrite?").arg(name),
                                                          {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return;
    }
    {
        Config zr(ZrStore, Config::User);
        zr.writeEntry(LastDirKey, name.left(name.lastIndexOf(QLatin1Char('/'))));
        zr.sync();
    }
    if (!m_list)
        return;
    setBusy(true);
    m_cancelStep = false;
    m_list->setBusy(true);
    m_wait.reset();
    m_wait = std::make_unique<WaitWnd>(this, "WaitWnd");
    m_wait->show();
    const QList<int> selection = m_list->selection();
    writeTrace(name, selection);
    m_wait.reset();
    if (m_list)
        m_list->setBusy(false);
    m_cancelStep = false;
    setBusy(false);
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

// --- full decode -------------------------------------------------------------

DecodedMessage MonImpl::messageOf(const BinPacket* packet)
{
    DecodedMessage message = m_decoder->fullDecode(packet);
    message.append(DecodedLayer{QString::fromLatin1(FullDecodeWidget::ShortLayer),
                                {m_decoder->shortDecode(packet).join(QLatin1Char(' '))}});
    return message;
}

bool MonImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_cancelStep = true;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<QList<DecodedMessage>> MonImpl::collectMessages(const QList<int>& selection)
{
    QList<DecodedMessage> messages;
    if (!m_buffer)
        return messages;
    setBusy(true);
    if (m_list)
        m_list->setBusy(true);
    m_cancelStep = false;
    qApp->installEventFilter(this);
    bool failed = false;
    bool cancelled = false;
    try {
        QElapsedTimer clock;
        clock.start();
        // A cursor of its own: the list's shared cursor stays where it is.
        CBData::Cursor cursor = m_buffer->cursorAt(0);
        for (int n : selection) {
            if (n < 0 || !cursor.seek(static_cast<unsigned>(n)))
                continue;
            messages.append(messageOf(cursor.current()));
            // Events are served after the first packet, then every ServeIntervalMs.
            if (messages.size() == 1 || clock.elapsed() >= ServeIntervalMs) {
                serveEvents();
                clock.restart();
            }
        }
    } catch (const StepCancelled&) {
        cancelled = true;
    } catch (const std::exception& e) {
        qDebug("MonImpl::fullDecode: %s", e.what());
        failed = true;
    }
    qApp->removeEventFilter(this);
    if (m_list)
        m_list->setBusy(false);
    setBusy(false);
    m_cancelStep = false;
    if (m_closePending) {
        QTimer::singleShot(0, this, &QWidget::close);
        return std::nullopt;
    }
    if (failed) {
        invalidTrace();
        return std::nullopt;
    }
    if (cancelled)
        return std::nullopt;
    return messages;
}

void MonImpl::fullDecode()
{
    if (!m_list) {
        qDebug("MonImpl: cannot find %s", "IListView");
        return;
    }
    if (m_busy || m_opening)
        return;
    const std::optional<QList<DecodedMessage>> collected = collectMessages(m_list->selection());
    if (!collected)
        return;
    const QList<DecodedMessage>& messages = *collected;

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FullDecodeDlg"));
    dialog.setWindowTitle(tr("Decoded packets"));
    auto* layout = new QGridLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new FullDecodeWidget(m_decoder.get(), &dialog, "FullDecodeWidget");
    layout->addWidget(widget, 0, 0);
    for (const DecodedMessage& m : messages)
        widget->appendMessage(m);
    Config mon(MonStore, Config::User);
    mon.setGroup(QStringLiteral("FullDecodeDlg"));
    const int w = mon.readNumEntry(QStringLiteral("FDSizeX"), 400);
    const int h = mon.readNumEntry(QStringLiteral("FDSizeY"), 300);
    if (w > 10 && h > 10)
        dialog.resize(w, h);
    const int x = mon.readNumEntry(QStringLiteral("FDPosX"), 0);
    const int y = mon.readNumEntry(QStringLiteral("FDPosY"), 0);
    if (x >= 0 && y >= 0)
        dialog.move(x, y);
    dialog.exec();
    delete widget;
    mon.writeEntry(QStringLiteral("FDSizeX"), dialog.width());
    mon.writeEntry(QStringLiteral("FDSizeY"), dialog.height());
    mon.writeEntry(QStringLiteral("FDPosX"), dialog.pos().x());
    mon.writeEntry(QStringLiteral("FDPosY"), dialog.pos().y());
    mon.sync();
}

void MonImpl::floatDecode(bool on)
{
    if (!on) {
        if (m_float)
            m_float->hide();
        return;
    }
    if (!m_float) {
        m_float = std::make_unique<FullDecodeWidget>(m_decoder.get(), nullptr, "FloatDecode");
        m_float->setAttribute(Qt::WA_QuitOnClose, false);
        m_float->setWindowTitle(tr("Message"));
        connect(m_float.get(), &FullDecodeWidget::closeDecodeWnd, this, &MonImpl::floatDecodeClosed);
    }
    currentItemChanged();
    m_float->show();
}

void MonImpl::currentItemChanged()
{
    if (!m_float || !m_list)
        return;
    try {
        const BinPacket* p = m_list->currentPacket();
        m_float->showMessage(p ? messageOf(p) : DecodedMessage{});
    } catch (const std::exception& e) {
        qDebug("MonImpl::currentItemChanged: %s", e.what());
        traceError(QString::fromLocal8Bit(e.what()));
    }
}

void MonImpl::floatDecodeClosed()
{
    if (m_float)
        m_float->hide();
    m_ui->fdecodeButton->setChecked(false);
}

void MonImpl::selectionEmpty(bool empty)
{
    m_selectionEmpty = empty;
    updateControls();
}

void MonImpl::popupFileMenu()
{
    if (m_busy)
        return;
    m_fileMenu->popup(QCursor::pos());
}

void MonImpl::popupViewMenu()
{
    if (m_busy || !m_viewMenu)
        return;
    m_viewMenu->popup(QCursor::pos());
}

// --- closing -----------------------------------------------------------------

void MonImpl::saveSettings()
{
    Config mon(MonStore, Config::User);
    mon.setGroup(QStringLiteral("MainForm"));
    mon.writeEntry(QStringLiteral("MonSizeX"), width());
    mon.writeEntry(QStringLiteral("MonSizeY"), height());
    mon.writeEntry(QStringLiteral("MonPosX"), frameGeometry().x());
    mon.writeEntry(QStringLiteral("MonPosY"), frameGeometry().y());
    mon.setGroup(QStringLiteral("main"));
    mon.writeEntry(RecentKey, m_fileMenu->recent().join(QLatin1Char('|')));
    mon.sync();
}

void MonImpl::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_busy) {
        // The loop of the step sees this and ends; the close follows.
        m_closePending = true;
        m_cancelStep = true;
        if (m_list)
            m_list->cancelFind();
        if (auto* filter = findChild<MonFilter*>())
            filter->reject();
        event->ignore();
        return;
    }
    m_viewTimer.stop();
    m_closePending = false;
    m_float.reset();
    if (m_list)
        m_list->closeFindDialog();
    saveSettings();
    // The lists write their column settings as they go.
    deleteGatherView();
    tearDownPagedView();
    m_closed = true;
    event->accept();
    QCoreApplication::quit();
}

void MonImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        setCaption();
    }
    QWidget::changeEvent(event);
}
