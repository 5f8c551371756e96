#pragma once
// The gather-mode list: every interval it shows the records that the writer of the
// followed trace has added since the last look, keeping the newest 25 rows.

#include "GenericListView.h"
#include "RtPacketQueue.h"

#include <memory>

class RtListView : public GenericListView {
    Q_OBJECT

public:
    static constexpr int MaxRows = 25;
    static constexpr int DefaultIntervalMs = 3000;

    RtListView(CBData* buffer, MDecoder* decoder, QWidget* parent = nullptr, const char* name = nullptr,
               int intervalMs = DefaultIntervalMs);

    bool following() const { return m_timer != 0; }
    // Looks at the writer's head taken so far.
    int tickCount() const { return m_ticks; }

signals:
    void canFinishRtView(bool);

protected slots:
    void canTouchThis();

protected:
    void timerEvent(QTimerEvent* event) override;
    // One look at the writer's head.
    void tick();

private:
    void stopFollowing();

    std::unique_ptr<RtPacketQueue> m_queue;
    int m_timer = 0;
    int m_ticks = 0;
};
