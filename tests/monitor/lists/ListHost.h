#pragma once
// The host of a packet list: the list, its scroll bar and the "statusLine" label, laid
// out as the main window lays them out.

#include <QWidget>

class CBData;
class GenericListView;
class IListView;
class MDecoder;
class QLabel;
class QScrollBar;
class RtListView;

class ListHost : public QWidget {
    Q_OBJECT

public:
    // gatherIntervalMs > 0 builds the gather view instead of the paged one.
    ListHost(CBData* buffer, MDecoder* decoder, int gatherIntervalMs = 0, QWidget* parent = nullptr);
    ~ListHost() override;

    IListView* list() const { return m_list; }
    RtListView* gatherList() const { return m_gather; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QLabel* statusLine() const { return m_status; }

private:
    QLabel* m_status;
    QScrollBar* m_scrollBar = nullptr;
    IListView* m_list = nullptr;
    RtListView* m_gather = nullptr;
};
