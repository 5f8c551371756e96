#pragma once
// One icon with a tool tip and a popup menu in the notification area, over
// QSystemTrayIcon. Activations become the mouse events that the virtual handlers
// expect, so a left click gives clicked() and a double click doubleClicked().

#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMouseEvent;

class TrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
    Q_PROPERTY(QPixmap icon READ icon WRITE setIcon)
public:
    static constexpr qsizetype MaxTipChars = 63;

    explicit TrayIcon(const QPixmap& icon, const QString& toolTip, QMenu* popup = nullptr,
                      QObject* parent = nullptr);
    ~TrayIcon() override;

    QString toolTip() const { return m_toolTip; }
    QPixmap icon() const { return m_icon; }
    // The live icon; null while not shown.
    QSystemTrayIcon* backend() const { return m_backend.get(); }

    // The tip as the notification area gets it: at most 63 characters, never
    // ending inside a surrogate pair.
    static QString cutToolTip(const QString& text);

public slots:
    void setIcon(const QPixmap& icon);
    void setToolTip(const QString& text);
    void show();
    void hide();

signals:
    void clicked(const QPoint& globalPos);
    void doubleClicked(const QPoint& globalPos);

protected:
    bool event(QEvent* e) override;
    virtual void mouseMoveEvent(QMouseEvent* e);
    virtual void mousePressEvent(QMouseEvent* e);
    virtual void mouseReleaseEvent(QMouseEvent* e);
    virtual void mouseDoubleClickEvent(QMouseEvent* e);

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void sendMouse(QEvent::Type type, Qt::MouseButton button);

    QPointer<QMenu> m_popup;
    QPixmap m_icon;
    QString m_toolTip;
    std::unique_ptr<QSystemTrayIcon> m_backend;
};
