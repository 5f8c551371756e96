#pragma once
// A remote plug-in's descriptor, returned by its exported entry
//   extern "C" Remote::ZRRemoteClientInfo* remote_iface_function();
// A descriptor holds its window in a QPointer; only the collection calls
// translator() and deleteWidget().

#include <QPixmap>
#include <QString>

class QTranslator;
class QWidget;

namespace Remote {

class RemoteWidget;
class RemoteWidgetCollection;
class Settings;

class ZRRemoteClientInfo {
public:
    virtual QString name() = 0;
    virtual const QPixmap& icon() = 0;
    virtual RemoteWidget* newWidget(Settings* settings, QWidget* parent, const char* name) = 0;
    // dir is where the program's translation files live; null or failure gives null.
    virtual QTranslator* translator(const QString& dir);

protected:
    friend class RemoteWidgetCollection;
    virtual void deleteWidget() = 0;

public:
    virtual ~ZRRemoteClientInfo();
};

} // namespace Remote

extern "C" {
using RemoteIfaceFunction = Remote::ZRRemoteClientInfo* (*)();
}
