#pragma once
// The base of the packet lists: a flat QTreeView whose columns come from the decoding
// front end and whose widths, visibility and order persist in the store "zrmon",
// groups "col%1", keys "width", "visible" and "index".

#include "Config.h"
#include "PacketWindowModel.h"

#include <QTreeView>

#include <vector>

class CBData;
class MDecoder;

class GenericListView : public QTreeView {
    Q_OBJECT

public:
    static constexpr int ShownWidth = 100;

    GenericListView(CBData* buffer, MDecoder* decoder, int maxRows, const RgbMap* rgbMap, QWidget* parent);
    ~GenericListView() override;

    PacketWindowModel* packetModel() const { return m_model; }
    MDecoder* decoder() const { return m_decoder; }
    bool isColumnShown(int column) const;
    // A walk of the trace failed; the view keeps its rows and walks no more.
    bool traceFailed() const { return m_traceErrorSent; }

    // Emitted at most once per view, when the trace cannot be read.
    Q_SIGNAL void traceError(const QString& what);

    // Gather mode: a row for the packet below the last one; beyond the maximum the
    // oldest row goes.
    virtual void addPacket(const BinPacket* packet);

public slots:
    void toggleColumn(int column);
    virtual void deselectAll() {}

protected:
    // Gives each column without a stored width the width its title and the texts of
    // rows 0..rows-1 need, at least ShownWidth; called once, when the view is built.
    void fitUnstoredColumns(int rows);
    // Writes the debug line and emits traceError once.
    void reportTraceError(const char* where, const char* what);
    int maxRows() const { return m_maxRows; }

private:
    void applyColumnSettings();
    void hideColumnAt(int column);
    void showColumnAt(int column);
    void writeColumnSettings();

    int m_maxRows;
    Config m_settings;
    MDecoder* m_decoder;
    PacketWindowModel* m_model;
    std::vector<int> m_storedWidths;
    // The widths fitUnstoredColumns chose, 0 where it chose none.
    std::vector<int> m_fittedWidths;
    bool m_traceErrorSent = false;
};
