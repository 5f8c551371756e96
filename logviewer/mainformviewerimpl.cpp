#include "mainformviewerimpl.h"

#include "LogFile.h"
#include "logtablemodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int CellPadding = 12;

} // namespace

mainFormViewerImpl::mainFormViewerImpl(QWidget* parent, const char* name, Qt::WindowFlags f)
    : mainFormViewer(parent, name, f)
    , m_log(std::make_unique<LogFile>())
{
    m_log->openForReader();
    m_generation = m_log->generation();
    m_model = new LogTableModel(m_log.get(), this);
    setUpTable();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refresh view table"));
    connect(m_refreshTimer, &QTimer::timeout, this, &mainFormViewerImpl::refreshView);
    m_refreshTimer->start(RefreshMs);
    connect(m_log.get(), &LogFile::updatedStatLogFile, this, &mainFormViewerImpl::refreshView);
}

mainFormViewerImpl::~mainFormViewerImpl() = default;

// A log may hold millions of lines: fixed row heights and column widths, so the
// view never measures rows.
void mainFormViewerImpl::setUpTable()
{
    tableLog->setModel(m_model);
    QHeaderView* rows = tableLog->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(tableLog->fontMetrics().height() + 4);
    QHeaderView* columns = tableLog->horizontalHeader();
    const QFontMetrics fm = columns->fontMetrics();
    const auto width = [&](const QString& sample, int column) {
        const QString header = m_model->headerData(column, Qt::Horizontal).toString();
        return std::max(fm.horizontalAdvance(sample), fm.horizontalAdvance(header)) + CellPadding;
    };
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionResizeMode(LogTableModel::MessageColumn, QHeaderView::Stretch);
    columns->resizeSection(LogTableModel::TimeColumn, width(QStringLiteral("0000-00-00 00:00:00"), LogTableModel::TimeColumn));
    columns->resizeSection(LogTableModel::ModuleColumn, width(QStringLiteral("zrremoteclient"), LogTableModel::ModuleColumn));
    columns->resizeSection(LogTableModel::TypeColumn, width(QStringLiteral("error"), LogTableModel::TypeColumn));
    tableLog->setColumnHidden(LogTableModel::NumberColumn, true);
}

void mainFormViewerImpl::refreshView()
{
    const int count = m_log->getCountLine();
    showLogState();
    const QScrollBar* bar = tableLog->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    if (m_log->generation() != m_generation || count < m_shown) {
        // The log was truncated or replaced: rows shown so far are not its lines.
        m_generation = m_log->generation();
        m_model->rebuild(count);
        m_shown = count;
    } else if (count > m_shown) {
        m_model->grow(count);
        m_shown = count;
        if (atEnd)
            tableLog->scrollToBottom();
    }
    tableLog->setColumnHidden(LogTableModel::NumberColumn, true);
}

void mainFormViewerImpl::showLogState()
{
    QString text;
    const QString reason = m_log->errorString();
    if (!reason.isEmpty()) {
        text = m_log->isMissing() ? tr("No event log yet at %1").arg(m_log->fileName())
                                  : tr("Cannot open event log %1: %2").arg(m_log->fileName(), reason);
    }
    if (text == m_status)
        return;
    m_status = text;
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void mainFormViewerImpl::checkWindow()
{
    if (isMinimized())
        hide();
}

void mainFormViewerImpl::changeEvent(QEvent* e)
{
    mainFormViewer::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) {
        languageChange();
    } else if (e->type() == QEvent::WindowStateChange && m_hideOnMinimize && isMinimized()) {
        // Hiding from inside the state change would fight the window manager.
        QTimer::singleShot(0, this, &mainFormViewerImpl::checkWindow);
    }
}

void mainFormViewerImpl::languageChange()
{
    mainFormViewer::languageChange();
    m_model->retranslate();
    m_status.clear();
    showLogState();
}

void mainFormViewerImpl::fileNew()
{
    qWarning("mainFormViewerImpl::fileNew() not yet implemented!");
}

void mainFormViewerImpl::fileOpen()
{
    qWarning("mainFormViewerImpl::fileOpen() not yet implemented!");
}

void mainFormViewerImpl::fileSave()
{
    qWarning("mainFormViewerImpl::fileSave() not yet implemented!");
}

void mainFormViewerImpl::fileSaveAs()
{
    qWarning("mainFormViewerImpl::fileSaveAs() not yet implemented!");
}

void mainFormViewerImpl::filePrint()
{
    qWarning("mainFormViewerImpl::filePrint() not yet implemented!");
}

void mainFormViewerImpl::fileExit()
{
    qWarning("mainFormViewerImpl::fileExit() not yet implemented!");
}

void mainFormViewerImpl::editUndo()
{
    qWarning("mainFormViewerImpl::editUndo() not yet implemented!");
}

void mainFormViewerImpl::editRedo()
{
    qWarning("mainFormViewerImpl::editRedo() not yet implemented!");
}

void mainFormViewerImpl::editCut()
{
    qWarning("mainFormViewerImpl::editCut() not yet implemented!");
}

void mainFormViewerImpl::editCopy()
{
    qWarning("mainFormViewerImpl::editCopy() not yet implemented!");
}

void mainFormViewerImpl::editPaste()
{
    qWarning("mainFormViewerImpl::editPaste() not yet implemented!");
}

void mainFormViewerImpl::editFind()
{
    qWarning("mainFormViewerImpl::editFind() not yet implemented!");
}

void mainFormViewerImpl::helpIndex()
{
    qWarning("mainFormViewerImpl::helpIndex() not yet implemented!");
}

void mainFormViewerImpl::helpContents()
{
    qWarning("mainFormViewerImpl::helpContents() not yet implemented!");
}

void mainFormViewerImpl::helpAbout()
{
    qWarning("mainFormViewerImpl::helpAbout() not yet implemented!");
}
