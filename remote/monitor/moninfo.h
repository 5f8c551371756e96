#pragma once
// The remote monitor plug-in's descriptor "Data analyzer", returned by the
// exported remote_iface_function(). It keeps one window, re-created after the
// window was destroyed.

#include "monwidgetimpl.h"

#include <ZRRemoteClientInfo.h>

#include <QPixmap>
#include <QPointer>

#define ZRRCMON_EXPORT __attribute__((visibility("default")))

class MonInfo : public Remote::ZRRemoteClientInfo {
public:
    MonInfo();

    QString name() override;
    const QPixmap& icon() override;
    Remote::RemoteWidget* newWidget(Remote::Settings* settings, QWidget* parent, const char* name) override;
    QTranslator* translator(const QString& dir) override;

protected:
    void deleteWidget() override;

private:
    QPointer<Remote::MonWidgetImpl> m_window;
    QPixmap m_icon;
};

extern "C" ZRRCMON_EXPORT Remote::ZRRemoteClientInfo* remote_iface_function();
