#pragma once
// Private HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and TMPDIR in a QTemporaryDir and ZR_KEYRING=none,
// for every remote test. Create one before anything reads these variables.

#include <QDir>
#include <QTemporaryDir>

class RemoteTestEnv {
public:
    RemoteTestEnv()
    {
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("home/.config"));
        QDir(root).mkpath(QStringLiteral("tmp"));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/.config")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/home/.local/state")));
        qputenv("TMPDIR", QFile::encodeName(root + QStringLiteral("/tmp")));
        qputenv("ZR_KEYRING", "none");
    }
    QString path() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/home/.config"); }

private:
    QTemporaryDir m_dir;
};
