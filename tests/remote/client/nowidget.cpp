// A remote plug-in whose descriptor gives no window.

#include <RemoteWidget.h>
#include <ZRRemoteClientInfo.h>

namespace {

class NoWidgetInfo : public Remote::ZRRemoteClientInfo {
public:
    QString name() override { return QStringLiteral("Nowidget"); }
    const QPixmap& icon() override { return m_icon; }
    Remote::RemoteWidget* newWidget(Remote::Settings*, QWidget*, const char*) override { return nullptr; }

protected:
    void deleteWidget() override {}

private:
    QPixmap m_icon;
};

} // namespace

extern "C" __attribute__((visibility("default"))) Remote::ZRRemoteClientInfo* remote_iface_function()
{
    static NoWidgetInfo* info = new NoWidgetInfo; // never freed, like every descriptor
    return info;
}
