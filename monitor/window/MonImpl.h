#pragma once
// The monitor's main window: opens a trace in the paged list (view mode) or follows
// a growing one (gather mode), filters it into a temporary trace, saves it or its
// selection, and shows full decodes in a dialog and a floating window.

#include "FullDecodeWidget.h"
#include "IListView.h"
#include "MonFilter.h"
#include "RtListView.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class CBData;
class FileMenu;
class MDecoder;
class MMFile;
class QTemporaryFile;
class ViewMenu;
class WaitWnd;
namespace Ui {
class MainWidget;
}

class MonImpl : public QWidget {
    Q_OBJECT

public:
    static constexpr int ViewDelayMs = 1500;
    static constexpr int MaxRecentFiles = 5;
    static constexpr qint64 ServeIntervalMs = 30;

    explicit MonImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    // Loads the codecs from the given configuration file and directory (absolute paths).
    MonImpl(const QString& codecConfigurationFile, const QString& codecDirectory, QWidget* parent = nullptr);
    ~MonImpl() override;

    // Saves the trace or the selected packets (ascending); the box on failure.
    bool writeTrace(const QString& fileName, const QList<int>& selection);

    // The full decodes of the given packets (ascending), as the "Decoded packets"
    // dialog shows them; nothing when cancelled (Escape, a close) or on a broken trace.
    std::optional<QList<DecodedMessage>> collectMessages(const QList<int>& selection);

    void setViewDelay(int ms) { m_viewDelayMs = ms; }
    void setGatherInterval(int ms) { m_gatherIntervalMs = ms; }

    FileMenu* fileMenu() const { return m_fileMenu.get(); }
    ViewMenu* viewMenu() const { return m_viewMenu.get(); }
    IListView* listView() const { return m_list; }
    RtListView* gatherView() const { return m_gather; }
    FullDecodeWidget* floatWindow() const { return m_float.get(); }
    WaitWnd* waitPanel() const { return m_wait.get(); }
    MDecoder* decoder() const { return m_decoder.get(); }
    CBData* buffer() const { return m_buffer.get(); }
    bool busy() const { return m_busy; }
    // Test hook: called while a long step serves events.
    std::function<void()> onServeEvents;

public slots:
    void openTrace();
    void openTrace(const QString& name);
    void saveTrace();
    void gatherModeOn();
    void gatherModeOn(bool on);
    void activateViewMode();
    void startFilter();
    void popupFileMenu();
    void popupViewMenu();
    void fullDecode();
    void floatDecode(bool on);
    void currentItemChanged();
    void floatDecodeClosed();
    void selectionEmpty(bool empty);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construct();
    QString startDirectory() const;
    void viewMode();
    bool initBuffer();
    void releaseTrace();
    void tearDownPagedView();
    void deleteGatherView();
    void rebuildDecoders();
    void rebuildViewMenu();
    void buildPagedView();
    void buildGatherView();
    void setCaption();
    void updateControls();
    void setBusy(bool busy);
    void listBusyChanged(bool busy);
    // Serves events during a long step; throws StepCancelled when the step is to end.
    void serveEvents();
    DecodedMessage messageOf(const BinPacket* packet);
    void invalidTrace();
    void traceError(const QString& what);
    void saveSettings();
    void warn(const QString& text);

    std::unique_ptr<Ui::MainWidget> m_ui;
    QString m_codecConfigurationFile;
    QString m_codecDirectory;
    // Declared before the views and the floating window, which use them.
    std::unique_ptr<MMFile> m_file;
    std::unique_ptr<CBData> m_buffer;
    std::unique_ptr<MDecoder> m_decoder;
    QString m_fileName;
    std::unique_ptr<ViewMenu> m_viewMenu;
    std::unique_ptr<FileMenu> m_fileMenu;
    bool m_filtered = false;
    // A filter result: its open file until the view is built, and its mapping.
    std::unique_ptr<QTemporaryFile> m_temporary;
    std::unique_ptr<MMFile> m_pendingMapping;
    std::unique_ptr<WaitWnd> m_wait;
    std::unique_ptr<FullDecodeWidget> m_float;
    QTimer m_viewTimer;
    QPointer<IListView> m_list;
    QPointer<QScrollBar> m_scrollBar;
    QPointer<RtListView> m_gather;
    int m_viewDelayMs = ViewDelayMs;
    int m_gatherIntervalMs = 3000;
    bool m_busy = false;
    bool m_findBusy = false;
    bool m_opening = false;
    bool m_gatherGo = false;
    bool m_selectionEmpty = true;
    bool m_cancelStep = false;
    bool m_closePending = false;
    bool m_closed = false;
};
