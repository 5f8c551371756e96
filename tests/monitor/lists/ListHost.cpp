#include "ListHost.h"

#include "IListView.h"
#include "RtListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

ListHost::ListHost(CBData* buffer, MDecoder* decoder, int gatherIntervalMs, QWidget* parent)
    : QWidget(parent)
    , m_status(new QLabel(this))
{
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    column->addLayout(row);
    column->addWidget(m_status);
    if (gatherIntervalMs > 0) {
        m_gather = new RtListView(buffer, decoder, this, "RtListView", gatherIntervalMs);
        row->addWidget(m_gather);
        return;
    }
    m_list = new IListView(buffer, decoder, this, "IListView");
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("IScrollBar"));
    m_scrollBar->setMinimumWidth(14);
    row->addWidget(m_list);
    row->addWidget(m_scrollBar);
    m_list->setScrollBar(m_scrollBar);
}

ListHost::~ListHost() = default;
