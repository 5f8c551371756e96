#pragma once
// Restores a top-level window's position and size from the settings group
// "/<application>/<key>/Geometry" at once, and saves them when destroyed with
// the window. A position whose title bar would be on no screen is moved onto
// the available area.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace Remote {
class Settings;
}

class WindowSettings : public QObject {
public:
    static constexpr int TitleBarHeight = 24;

    WindowSettings(QWidget* window, Remote::Settings* settings, const QString& key = QString(),
                   const char* name = nullptr);
    ~WindowSettings() override;

    QString group() const;
    // (x, y) moved so that a title bar of width w starting there lies on a screen.
    static QPoint onScreen(const QPoint& pos, int width);

private:
    void restore();
    void save();

    QWidget* m_window;
    Remote::Settings* m_settings;
    QString m_key;
    QSize m_size{-1, -1};
    QPoint m_pos{0, 0};
};
