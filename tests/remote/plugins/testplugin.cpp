// A fake remote plug-in for the collection tests. One source, built several ways:
// TESTPLUGIN_NAME gives the name, TESTPLUGIN_NO_ENTRY leaves out the entry,
// TESTPLUGIN_NULL makes the entry return null, TESTPLUGIN_TRANSLATE loads a .qm.

#include <RemoteWidget.h>
#include <ZRRemoteClientInfo.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

#define TESTPLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QStringList& calls()
{
    static QStringList list;
    return list;
}

class FakeWidget : public Remote::RemoteWidget {
public:
    using Remote::RemoteWidget::RemoteWidget;
    void connectRemote() override { calls().append(QStringLiteral("connectRemote")); }
    void disconnectRemote() override { calls().append(QStringLiteral("disconnectRemote")); }
    void setMenu(QMenu* m) override
    {
        calls().append(QStringLiteral("setMenu"));
        m_menu = m;
    }
    void activateMenu() override { calls().append(QStringLiteral("activateMenu")); }
    void deactivateMenu() override { calls().append(QStringLiteral("deactivateMenu")); }
};

class FakeInfo : public Remote::ZRRemoteClientInfo {
public:
    QString name() override
    {
        calls().append(QStringLiteral("name"));
        return QCoreApplication::translate("TestPlugin", TESTPLUGIN_NAME);
    }
    const QPixmap& icon() override { return m_icon; }
    Remote::RemoteWidget* newWidget(Remote::Settings* settings, QWidget* parent, const char* name) override
    {
        calls().append(QStringLiteral("newWidget"));
        if (!m_widget)
            m_widget = new FakeWidget(settings, parent, name);
        return m_widget;
    }
    QTranslator* translator(const QString& dir) override
    {
        calls().append(QStringLiteral("translator ") + dir);
#ifdef TESTPLUGIN_TRANSLATE
        if (!m_translator && !dir.isNull()) {
            auto t = std::make_unique<QTranslator>();
            if (t->load(QLocale(), QStringLiteral("testplugin"), QStringLiteral("_"), dir))
                m_translator = std::move(t);
        }
        return m_translator.get();
#else
        return nullptr;
#endif
    }

protected:
    void deleteWidget() override
    {
        calls().append(QStringLiteral("deleteWidget"));
        delete m_widget.data();
    }

private:
    QPixmap m_icon;
    QPointer<FakeWidget> m_widget;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace

TESTPLUGIN_EXPORT QStringList* test_plugin_calls()
{
    return &calls();
}

#ifndef TESTPLUGIN_NO_ENTRY
TESTPLUGIN_EXPORT Remote::ZRRemoteClientInfo* remote_iface_function()
{
#ifdef TESTPLUGIN_NULL
    return nullptr;
#else
    static FakeInfo* info = new FakeInfo; // never freed: the host may use it to the end
    return info;
#endif
}
#endif
