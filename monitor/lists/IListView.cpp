#include "IListView.h"

#include "FindImpl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <exception>

namespace {

const QColor Red(255, 0, 0);

// Marked rows keep red text when selected; the rest comes from the model's roles.
class PacketDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(PacketWindowModel::MarkedRole).toBool()) {
            option->palette.setColor(QPalette::Text, Red);
            option->palette.setColor(QPalette::HighlightedText, Red);
        }
    }
};

} // namespace

IListView::IListView(CBData* buffer, MDecoder* decoder, QWidget* mainWindow, const char* name)
    : GenericListView(buffer, decoder, 0, &m_rgbMap, mainWindow)
    , m_rgbMap(RgbMap::load())
    , m_buffer(buffer)
    , m_findDialog(std::make_unique<FindImpl>())
{
    setObjectName(QString::fromLatin1(name ? name : "IListView"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setItemDelegate(new PacketDelegate(this));

    m_cache = std::make_unique<PacketsCache>(buffer);
    // The cache counted the trace; last is 0 for an empty trace and for one packet.
    m_position.last = static_cast<int>(m_cache->lastIndex());
    m_total = buffer && !buffer->buffer().empty() ? m_position.last + 1 : 0;
    m_position.rows = std::min(InitialRows, m_total);
    m_position.shown = std::min(MaxShown, m_total);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &IListView::onSelectionChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { showFindDialog(); });
    connect(m_findDialog.get(), &FindImpl::findString, this, &IListView::findString);
    connect(m_findDialog.get(), &FindImpl::cancel, this, &IListView::cancelFind);

    // A trace that cannot be read while the view is built is the caller's to report.
    redrawRows(0);
    fitUnstoredColumns(m_position.rows);
    m_ready = true;
    measurePage();
    setFocus();
    if (mainWindow)
        m_statusLine = mainWindow->findChild<QLabel*>(QStringLiteral("statusLine"));
    showStatus();
}

IListView::~IListView()
{
    if (!m_findDialog)
        return;
    m_findDialog->disconnect(this);
    m_findDialog->close();
    // A search still on the stack runs inside the dialog's button; delete it once that returns.
    if (m_busy)
        m_findDialog.release()->deleteLater();
}

const BinPacket* IListView::fetch(unsigned number)
{
    return m_cache->getData(number);
}

void IListView::setScrollBar(QScrollBar* scrollBar)
{
    if (m_scrollBar)
        m_scrollBar->disconnect(this);
    m_scrollBar = scrollBar;
    if (!scrollBar)
        return;
    connect(scrollBar, &QAbstractSlider::actionTriggered, this, &IListView::onScrollAction);
    connect(scrollBar, &QAbstractSlider::sliderReleased, this, &IListView::sliderReleased);
    scrollBar->installEventFilter(this);
    measurePage();
}

QList<int> IListView::selection() const
{
    QList<int> numbers(m_selection.begin(), m_selection.end());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

const BinPacket* IListView::currentPacket()
{
    if (m_total == 0)
        return nullptr;
    try {
        return fetch(static_cast<unsigned>(m_position.current));
    } catch (const std::exception& e) {
        reportTraceError("IListView::currentPacket", e.what());
    }
    return nullptr;
}

QString IListView::statusText() const
{
    if (m_limitNotice)
        return tr("Total: %1 Selected: %2 (limit of 500 reached)").arg(m_total).arg(m_selection.size());
    return tr("Total: %1 Selected: %2").arg(m_total).arg(m_selection.size());
}

void IListView::showStatus()
{
    if (m_statusLine)
        m_statusLine->setText(statusText());
}

void IListView::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void IListView::closeFindDialog()
{
    if (m_findDialog)
        m_findDialog->close();
}

int IListView::findProgress(quint64 examined, quint64 total)
{
    if (total == 0)
        return 100;
    return static_cast<int>(std::min<quint64>(examined * 100 / total, 100));
}

int IListView::placement(int a) const
{
    if (a > m_position.top + m_position.shown - 1)
        return a - m_position.shown + 1;
    if (a < m_position.top)
        return a;
    return m_position.top;
}

void IListView::redrawRows(int top)
{
    const int count = m_total == 0 ? 0 : std::min(m_position.shown, m_position.last - top + 1);
    const QScopedValueRollback syncing(m_syncing, true);
    try {
        packetModel()->resetTo(static_cast<unsigned>(top), static_cast<unsigned>(std::max(count, 0)),
                               [this](unsigned k) { return fetch(k); });
        m_position.top = top;
    } catch (...) {
        applySelection();
        makeCurrentRowOf(m_position.current);
        throw;
    }
    applySelection();
    makeCurrentRowOf(m_position.current);
}

bool IListView::redrawAll(int top)
{
    bool ok = true;
    try {
        redrawRows(top);
    } catch (const std::exception& e) {
        reportTraceError("IListView::redrawAll", e.what());
        ok = false;
    }
    m_ready = true;
    measurePage();
    return ok;
}

void IListView::makeCurrentRowOf(int number)
{
    const int row = packetModel()->rowOf(number);
    if (row < 0)
        return;
    const QModelIndex index = packetModel()->index(row, 0);
    const bool wasSyncing = m_syncing;
    m_syncing = false;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_syncing = wasSyncing;
    scrollTo(index);
}

void IListView::applySelection()
{
    PacketWindowModel* model = packetModel();
    QItemSelection held;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (m_selection.contains(model->numberAt(r)))
            held.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
    }
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    selectionModel()->select(held, QItemSelectionModel::ClearAndSelect);
    m_syncing = wasSyncing;
}

void IListView::measurePage()
{
    if (m_ready && packetModel()->rowCount() > 0) {
        const int height = viewport()->height();
        const int rowPixels = rowHeight(packetModel()->index(0, 0));
        if (height > 0 && rowPixels > 0)
            m_position.rows = std::min(m_position.last, height / rowPixels);
    }
    syncScrollBar();
}

void IListView::syncScrollBar()
{
    if (!m_scrollBar)
        return;
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(0, m_position.last);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(m_position.rows);
    m_scrollBar->setValue(m_position.current);
}

void IListView::setCurrent(int a, bool force, bool toEnd)
{
    if ((a == m_position.current && !force) || a < 0 || a > m_position.last || m_total == 0 || traceFailed())
        return;
    const int previous = m_position.current;
    m_position.current = toEnd ? m_position.last : a;
    if (!redrawAll(placement(m_position.current))) {
        m_position.current = packetModel()->rowOf(m_position.current) >= 0 ? m_position.current : previous;
        syncScrollBar();
    }
}

bool IListView::scrollBy(int delta)
{
    if (m_total == 0 || traceFailed())
        return false;
    const int a = std::clamp(m_position.current + delta, 0, m_position.last);
    const int newTop = placement(a);
    const int previous = m_position.current;
    m_position.current = a;
    if (newTop == m_position.top)
        return false;
    const int n = newTop - m_position.top;
    const int held = packetModel()->rowCount();
    m_syncing = true;
    try {
        const auto fetcher = [this](unsigned k) { return fetch(k); };
        if (n > 0 && n < held)
            packetModel()->shiftDown(static_cast<unsigned>(m_position.top + m_position.shown), static_cast<unsigned>(n), fetcher);
        else if (n < 0 && -n < held)
            packetModel()->shiftUp(static_cast<unsigned>(m_position.top), static_cast<unsigned>(-n), fetcher);
        else
            packetModel()->resetTo(static_cast<unsigned>(newTop),
                                   static_cast<unsigned>(std::min(m_position.shown, m_position.last - newTop + 1)),
                                   fetcher);
        m_position.top = newTop;
    } catch (const std::exception& e) {
        reportTraceError("IListView::scrollBy", e.what());
        m_position.current = previous;
    }
    applySelection();
    makeCurrentRowOf(m_position.current);
    m_syncing = false;
    syncScrollBar();
    return true;
}

void IListView::keyPressEvent(QKeyEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    if (!m_ready) {
        GenericListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        setCurrent(0, false, false);
        break;
    case Qt::Key_End:
        setCurrent(m_position.last, false, true);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : m_position.rows;
        const bool back = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
        if (scrollBy(back ? -step : step)) {
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }
    GenericListView::keyPressEvent(event);
}

void IListView::synthesizeKey(int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    keyPressEvent(&press);
}

void IListView::nextLine()
{
    synthesizeKey(Qt::Key_Down);
}

void IListView::prevLine()
{
    synthesizeKey(Qt::Key_Up);
}

void IListView::nextPage()
{
    synthesizeKey(Qt::Key_PageDown);
}

void IListView::prevPage()
{
    synthesizeKey(Qt::Key_PageUp);
}

void IListView::onScrollAction(int action)
{
    if (m_busy) {
        syncScrollBar();
        return;
    }
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: nextLine(); break;
    case QAbstractSlider::SliderSingleStepSub: prevLine(); break;
    case QAbstractSlider::SliderPageStepAdd: nextPage(); break;
    case QAbstractSlider::SliderPageStepSub: prevPage(); break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderNoAction:
        return;
    default:
        // Other actions do not move the list; the slider stays on the current packet.
        break;
    }
    // The slider takes its position after this signal; keep it on the current packet.
    if (m_scrollBar)
        m_scrollBar->setSliderPosition(m_position.current);
}

void IListView::sliderReleased()
{
    if (m_busy || !m_scrollBar) {
        syncScrollBar();
        return;
    }
    setCurrent(m_scrollBar->value(), false, false);
    syncScrollBar();
}

bool IListView::handleWheel(QWheelEvent* event)
{
    event->accept();
    if (m_busy)
        return true;
    m_wheelAccumulated += event->angleDelta().y();
    while (m_wheelAccumulated >= WheelStep) {
        m_wheelAccumulated -= WheelStep;
        synthesizeKey(Qt::Key_PageUp);
    }
    while (m_wheelAccumulated <= -WheelStep) {
        m_wheelAccumulated += WheelStep;
        synthesizeKey(Qt::Key_PageDown);
    }
    return true;
}

void IListView::wheelEvent(QWheelEvent* event)
{
    handleWheel(event);
}

bool IListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrollBar && event->type() == QEvent::Wheel)
        return handleWheel(static_cast<QWheelEvent*>(event));
    return GenericListView::eventFilter(watched, event);
}

void IListView::mousePressEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    GenericListView::mousePressEvent(event);
}

void IListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    GenericListView::mouseReleaseEvent(event);
}

void IListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    GenericListView::mouseDoubleClickEvent(event);
}

bool IListView::viewportEvent(QEvent* event)
{
    const bool result = GenericListView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        measurePage();
    return result;
}

void IListView::changeEvent(QEvent* event)
{
    GenericListView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        showStatus();
}

void IListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    GenericListView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    const int number = packetModel()->numberAt(current.row());
    if (number < 0)
        return;
    m_position.current = number;
    syncScrollBar();
    emit currentItemChanged();
}

void IListView::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_syncing)
        return;
    PacketWindowModel* model = packetModel();
    bool changed = false;
    QItemSelection refused;
    for (const QModelIndex& index : deselected.indexes()) {
        if (index.column() != 0)
            continue;
        if (m_selection.remove(model->numberAt(index.row()))) {
            changed = true;
            if (m_selection.isEmpty())
                emit selectionEmptyChanged(true);
        }
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() != 0)
            continue;
        const int number = model->numberAt(index.row());
        if (number < 0 || m_selection.contains(number))
            continue;
        if (m_selection.size() >= MaxSelection) {
            refused.select(model->index(index.row(), 0), model->index(index.row(), model->columnCount() - 1));
            continue;
        }
        m_selection.insert(number);
        changed = true;
        emit selectionEmptyChanged(false);
    }
    if (!refused.isEmpty()) {
        m_syncing = true;
        selectionModel()->select(refused, QItemSelectionModel::Deselect);
        m_syncing = false;
        m_limitNotice = true;
    } else if (changed) {
        m_limitNotice = false;
    }
    showStatus();
}

void IListView::deselectAll()
{
    if (!m_ready)
        return;
    m_selection.clear();
    m_limitNotice = false;
    emit selectionEmptyChanged(true);
    redrawAll(m_position.top);
    showStatus();
}

void IListView::showFindDialog()
{
    if (m_busy)
        return;
    m_findDialog->resetProgress();
    m_findDialog->show();
    m_findDialog->activateWindow();
    m_findDialog->raise();
}

void IListView::cancelFind()
{
    m_findCancelled = true;
}

void IListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A highlighted row is painted across the whole viewport, as its own background.
    if (!selectionModel()->isSelected(index)) {
        const QVariant background = index.siblingAtColumn(0).data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()),
                              background.value<QColor>());
    }
    GenericListView::drawRow(painter, option, index);
}
