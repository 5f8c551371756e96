#pragma once
// The log window: the event log in a table, refreshed every second and whenever the
// reader reports a change; minimizing hides it.

#include "mainformviewer.h"

#include <QString>

#include <memory>

class LogFile;
class LogTableModel;
class QTimer;

class mainFormViewerImpl : public mainFormViewer {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 1000;

    explicit mainFormViewerImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});
    ~mainFormViewerImpl() override;

    LogFile* logFile() const { return m_log.get(); }
    LogTableModel* model() const { return m_model; }
    // Whether minimizing hides the window (on by default).
    void setHideOnMinimize(bool on) { m_hideOnMinimize = on; }
    bool hideOnMinimize() const { return m_hideOnMinimize; }

public slots:
    void fileNew() override;
    void fileOpen() override;
    void fileSave() override;
    void fileSaveAs() override;
    void filePrint() override;
    void fileExit() override;
    void editUndo() override;
    void editRedo() override;
    void editCut() override;
    void editCopy() override;
    void editPaste() override;
    void editFind() override;
    void helpIndex() override;
    void helpContents() override;
    void helpAbout() override;
    void languageChange() override;
    void refreshView();
    void checkWindow();

protected:
    void changeEvent(QEvent* e) override;

private:
    void setUpTable();
    void showLogState();

    std::unique_ptr<LogFile> m_log;
    QTimer* m_refreshTimer = nullptr;
    int m_shown = 0;
    int m_generation = 0;
    LogTableModel* m_model = nullptr;
    bool m_hideOnMinimize = true;
    QString m_status;
};
