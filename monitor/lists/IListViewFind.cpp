// The search of the packet list: the next packet whose row texts match a pattern,
// cyclically from the packet after the current one.

#include "FindImpl.h"
#include "IListView.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>

#include <exception>

// A call during a running search is ignored, because runFind() serves events and a second search
// could otherwise start inside the first. A failed trace or an invalid pattern returns before the
// busy state is set, but still calls release() on the dialog.
void IListView::findString(const QString& pattern)
{
    if (m_busy)
        return;
    if (traceFailed()) {
        m_findDialog->release();
        return;
    }
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        m_findDialog->release();
        QMessageBox::warning(m_findDialog.get(), tr("Find"), tr("Invalid pattern: %1").arg(expression.errorString()));
        return;
    }
    setBusy(true);
    // The window may close the view while the search serves events.
    const QPointer<IListView> self(this);
    runFind(pattern);
    if (self)
        setBusy(false);
}

// Starts after the current packet and wraps to 0, so the current packet is examined last and can
// itself be the match. With 10 packets and current 8 the order is 9, 0, 1 and so on up to 8.
void IListView::runFind(const QString& pattern)
{
    const QRegularExpression expression(pattern);
    const quint64 total = static_cast<quint64>(m_total);
    m_findCancelled = false;
    m_findDialog->resetProgress();
    if (total == 0) {
        m_findDialog->progressBar()->setValue(100);
        m_findDialog->release();
        QMessageBox::warning(this, tr("Find"), tr("String is not found"));
        return;
    }

    const unsigned start = static_cast<unsigned>(m_position.current);
    int found = -1;
    bool failed = false;
    try {
        CBData::Cursor cursor = m_buffer->cursorAt(start);
        unsigned k = start;
        quint64 examined = 0;
        int shownPercent = 0;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        while (true) {
            if (cursor.next()) {
                ++k;
            } else {
                cursor.seek(0);
                k = 0;
            }
            ++examined;
            bool match = false;
            // A number without a packet counts as examined but cannot match.
            if (const BinPacket* packet = cursor.current()) {
                for (const QString& text : decoder()->shortDecode(packet)) {
                    if (expression.match(text).hasMatch()) {
                        match = true;
                        break;
                    }
                }
            }
            const int percent = findProgress(examined, total);
            if (percent > shownPercent) {
                shownPercent = percent;
                m_findDialog->progressBar()->setValue(percent);
            }
            // Meeting start again closes the circle; the examined count ends the walk even if k
            // never equals start.
            const bool done = match || k == start || examined >= total;
            if (done || sinceEvents.elapsed() >= FindEventIntervalMs) {
                // Serving events lets the dialog's cancel request arrive and may also delete this
                // view, so no member may be touched until self is checked. The final step always
                // serves events, however little time has passed.
                const QPointer<IListView> self(this);
                QCoreApplication::processEvents();
                if (!self)
                    return;
                sinceEvents.restart();
            }
            if (match)
                found = static_cast<int>(k);
            if (done || m_findCancelled)
                break;
        }
    } catch (const std::exception& e) {
        reportTraceError("IListView::findString", e.what());
        failed = true;
    }
    const bool cancelled = m_findCancelled;
    m_findDialog->release();
    // A cancel served together with the matching packet wins: the match is dropped and the current
    // packet stays.
    if (cancelled || failed)
        return;
    if (found >= 0) {
        setCurrent(found, true, false);
        activateWindow();
        setFocus();
        return;
    }
    QMessageBox::warning(this, tr("Find"), tr("String is not found"));
}
