#pragma once
// The paged packet list of an opened trace: any number of packets through a window
// of at most 500 rows, its own selection of packet numbers, row colours from RgbMap,
// an external scroll bar, the status line and the Find dialog.

#include "GenericListView.h"
#include "PacketsCache.h"
#include "RgbMap.h"

#include <QPointer>
#include <QSet>

#include <memory>

class FindImpl;
class QLabel;
class QScrollBar;

// Where the view stands in the trace.
struct PageModel {
    int current = 0; // packet number of the current packet
    int last = 0;    // number of the last packet, 0 for an empty trace
    int rows = 0;    // packets per page
    int shown = 0;   // rows held, at most 500
    int top = 0;     // number of the packet in the first row
};

class IListView : public GenericListView {
    Q_OBJECT

public:
    static constexpr int MaxShown = 500;
    static constexpr int MaxSelection = 500;
    static constexpr int InitialRows = 250;
    static constexpr int WheelStep = 120;
    static constexpr qint64 FindEventIntervalMs = 30;

    // Throws velmo::exception when the trace cannot be read.
    IListView(CBData* buffer, MDecoder* decoder, QWidget* mainWindow, const char* name = nullptr);
    ~IListView() override;

    void setScrollBar(QScrollBar* scrollBar);
    // Selected packet numbers in ascending order.
    QList<int> selection() const;
    const BinPacket* currentPacket();
    const PageModel& position() const { return m_position; }
    // Packets in the trace.
    int total() const { return m_total; }
    QString statusText() const;

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    void closeFindDialog();
    FindImpl* findDialog() const { return m_findDialog.get(); }

    // examined * 100 / total, in 64-bit arithmetic.
    static int findProgress(quint64 examined, quint64 total);

    void setCurrent(int a, bool force, bool toEnd);
    bool scrollBy(int delta);

signals:
    void currentItemChanged();
    void selectionEmptyChanged(bool empty);
    void busyChanged(bool busy);

public slots:
    void nextLine();
    void prevLine();
    void prevPage();
    void nextPage();
    void sliderReleased();
    void deselectAll() override;
    void invert_selection() {}
    void showFindDialog();
    void findString(const QString& pattern);
    void cancelFind();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const BinPacket* fetch(unsigned number);
    int placement(int a) const;
    // Full redraw from top; throws when the trace cannot be read.
    void redrawRows(int top);
    // Full redraw from top; false (with traceError) when the trace could not be read.
    bool redrawAll(int top);
    void makeCurrentRowOf(int number);
    void applySelection();
    void measurePage();
    void syncScrollBar();
    void showStatus();
    void synthesizeKey(int key);
    void onScrollAction(int action);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool handleWheel(QWheelEvent* event);
    void runFind(const QString& pattern);

    RgbMap m_rgbMap;
    CBData* m_buffer;
    std::unique_ptr<PacketsCache> m_cache;
    QPointer<QScrollBar> m_scrollBar;
    PageModel m_position;
    QSet<int> m_selection;
    // Parentless top-level window, closed and deleted with the view.
    std::unique_ptr<FindImpl> m_findDialog;
    QPointer<QLabel> m_statusLine;
    int m_total = 0;
    int m_wheelAccumulated = 0;
    bool m_ready = false;
    bool m_syncing = false;
    bool m_limitNotice = false;
    bool m_findCancelled = false;
    bool m_busy = false;
};
