#pragma once
// The remote plug-ins of one directory: every regular *.so file there, in name
// order. Libraries are never unloaded, since their windows may outlive the
// collection's users.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Remote {

class RemoteWidget;
class Settings;
class ZRRemoteClientInfo;

class RemoteWidgetCollection {
public:
    // A relative dir is taken from the program's directory, never the working directory.
    explicit RemoteWidgetCollection(const QString& dir);
    ~RemoteWidgetCollection();
    RemoteWidgetCollection(const RemoteWidgetCollection&) = delete;
    RemoteWidgetCollection& operator=(const RemoteWidgetCollection&) = delete;

    QStringList names() const;
    ZRRemoteClientInfo* getInfo(const QString& name) const;
    RemoteWidget* newWidget(Settings* settings, const QString& name, QWidget* parent,
                            const char* objectName);
    // One line per plug-in file that was skipped, and why.
    QStringList loadErrors() const { return m_errors; }

private:
    void load(const QString& path);
    void skip(const QString& text);

    struct Entry {
        QString name;
        ZRRemoteClientInfo* info;
    };
    QList<Entry> m_entries;
    QStringList m_errors;
};

} // namespace Remote
