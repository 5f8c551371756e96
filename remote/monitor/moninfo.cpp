#include "moninfo.h"

#include "icons/moninfo.xpm.h"

#include <QDebug>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator>& heldTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

} // namespace

MonInfo::MonInfo()
    : m_icon(moninfo_xpm)
{
}

QString MonInfo::name()
{
    return Remote::MonWidgetImpl::name();
}

const QPixmap& MonInfo::icon()
{
    return m_icon;
}

Remote::RemoteWidget* MonInfo::newWidget(Remote::Settings* settings, QWidget* parent, const char* name)
{
    if (!m_window)
        m_window = new Remote::MonWidgetImpl(settings, parent, name);
    return m_window;
}

QTranslator* MonInfo::translator(const QString& dir)
{
    std::unique_ptr<QTranslator>& held = heldTranslator();
    if (!held && !dir.isNull()) {
        auto t = std::make_unique<QTranslator>();
        const QString file = QStringLiteral("zrrcmon_") + QLocale::system().name();
        qDebug("zrrcmon: loading translation %s from %s", qPrintable(file), qPrintable(dir));
        if (t->load(file, dir))
            held = std::move(t);
    }
    qDebug("zrrcmon: translator %p", static_cast<void*>(held.get()));
    return held.get();
}

void MonInfo::deleteWidget()
{
    delete m_window.data();
}

Remote::ZRRemoteClientInfo* remote_iface_function()
{
    static MonInfo* info = new MonInfo; // never freed: the host may use it to the end
    return info;
}
