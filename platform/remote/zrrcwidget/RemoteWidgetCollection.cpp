#include "RemoteWidgetCollection.h"

#include "ZRRemoteClientInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTranslator>

namespace Remote {

RemoteWidgetCollection::RemoteWidgetCollection(const QString& dir)
{
    QString path = dir;
    if (QDir::isRelativePath(path))
        path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    const QDir pluginDir(path);
    if (!pluginDir.exists()) {
        skip(QStringLiteral("Plug-in directory \"%1\" does not exist").arg(path));
        return;
    }
    const QFileInfoList files =
        pluginDir.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (fi.isFile() && !fi.isSymLink())
            load(fi.absoluteFilePath());
    }
}

RemoteWidgetCollection::~RemoteWidgetCollection()
{
    for (const Entry& e : std::as_const(m_entries))
        e.info->deleteWidget();
}

void RemoteWidgetCollection::skip(const QString& text)
{
    qWarning("%s", qPrintable(text));
    m_errors.append(text);
}

void RemoteWidgetCollection::load(const QString& path)
{
    QLibrary library(path);
    if (!library.load()) {
        skip(QStringLiteral("Cannot load plug-in \"%1\": %2").arg(path, library.errorString()));
        return;
    }
    auto entry = reinterpret_cast<RemoteIfaceFunction>(library.resolve("remote_iface_function"));
    if (!entry) {
        skip(QStringLiteral("Plug-in \"%1\" has no entry remote_iface_function").arg(path));
        return;
    }
    ZRRemoteClientInfo* info = entry();
    if (!info) {
        skip(QStringLiteral("Plug-in \"%1\" gave no descriptor").arg(path));
        return;
    }
    if (QTranslator* t = info->translator(QCoreApplication::applicationDirPath()))
        QCoreApplication::installTranslator(t);
    const QString name = info->name();
    if (name.isEmpty()) {
        skip(QStringLiteral("Plug-in \"%1\" has an empty name").arg(path));
        return;
    }
    if (getInfo(name)) {
        skip(QStringLiteral("Plug-in \"%1\" repeats the name \"%2\"").arg(path, name));
        return;
    }
    m_entries.append({name, info});
}

QStringList RemoteWidgetCollection::names() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out.append(e.name);
    return out;
}

ZRRemoteClientInfo* RemoteWidgetCollection::getInfo(const QString& name) const
{
    for (const Entry& e : m_entries) {
        if (e.name == name)
            return e.info;
    }
    return nullptr;
}

RemoteWidget* RemoteWidgetCollection::newWidget(Settings* settings, const QString& name, QWidget* parent,
                                                const char* objectName)
{
    ZRRemoteClientInfo* info = getInfo(name);
    return info ? info->newWidget(settings, parent, objectName) : nullptr;
}

} // namespace Remote
