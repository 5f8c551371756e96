#pragma once
// The log lines of the remote client. A message repeated in a row is shown once,
// followed by "<n> times repeated" when another message (or a null one) comes.

#include <QListWidget>

class LogWidget : public QListWidget {
    Q_OBJECT
public:
    static constexpr int MaxLines = 1000;

    explicit LogWidget(QWidget* parent = nullptr, const char* name = nullptr);

    void log(const QString& message);

private:
    void appendCount();
    void append(const QString& line);

    QString m_last;
    unsigned m_repeat = 0;
};
