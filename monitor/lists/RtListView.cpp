/*
 * Polls a growing trace by timer and appends what the packet queue copied, keeping the last row
 * current and in sight. A changed trace header or an exception ends the polling for good, with an
 * error report.
 */
#include "RtListView.h"

#include <QTimer>
#include <QTimerEvent>

#include <exception>

RtListView::RtListView(CBData* buffer, MDecoder* decoder, QWidget* parent, const char* name, int intervalMs)
    : GenericListView(buffer, decoder, MaxRows, nullptr, parent)
    , m_queue(std::make_unique<RtPacketQueue>(buffer, RtPacketQueue::DefaultCapacity))
{
    setObjectName(QString::fromLatin1(name ? name : "RtListView"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    fitUnstoredColumns(0);
    m_timer = startTimer(intervalMs);
    // Fires once after the first interval, through canTouchThis(), to announce that the view may
    // be finished.
    QTimer::singleShot(intervalMs, this, &RtListView::canTouchThis);
}

void RtListView::canTouchThis()
{
    emit canFinishRtView(true);
}

// Zero doubles as the "not following" state that following() reports, so a repeated call does
// nothing.
void RtListView::stopFollowing()
{
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
}

void RtListView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        GenericListView::timerEvent(event);
        return;
    }
    tick();
}

void RtListView::tick()
{
    ++m_ticks;
    try {
        if (m_queue->fetch() == RtPacketQueue::Status::HeaderChanged) {
            stopFollowing();
            reportTraceError("RtListView::timerEvent", "trace header changed");
            return;
        }
        // The copies are valid only until the next fetch(), so they are turned into rows within
        // this tick.
        const unsigned fetched = m_queue->fetched();
        if (fetched == 0)
            return;
        // Painting is held back so that a batch of rows is drawn once; the handler below must
        // switch it on again if adding a row throws.
        setUpdatesEnabled(false);
        for (unsigned i = 0; i < fetched; ++i)
            addPacket(m_queue->packet(i));
        setUpdatesEnabled(true);
        const QModelIndex lastRow = packetModel()->index(packetModel()->rowCount() - 1, 0);
        setCurrentIndex(lastRow);
        scrollTo(lastRow);
    } catch (const std::exception& e) {
        setUpdatesEnabled(true);
        stopFollowing();
        reportTraceError("RtListView::timerEvent", e.what());
    }
}
