#pragma once
// The dock at the bottom of the remote client that shows the plug-ins' messages.

#include <QDockWidget>

class LogWidget;

class DockLog : public QDockWidget {
    Q_OBJECT
public:
    explicit DockLog(QWidget* parent = nullptr, const char* name = nullptr);

    LogWidget* logWidget() const { return m_log; }

public slots:
    void log(const QString& message);

private:
    LogWidget* m_log;
};
