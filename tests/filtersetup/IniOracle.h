/*
 * Runs a Python script on a stored file and hands its JSON output to tests, giving them a reading
 * of the store that does not go through Config.
 */
#pragma once
// The store as ini_oracle.py reads it: section -> key -> value.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace oracle {

inline QJsonObject read(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral(ZR_PYTHON), {QStringLiteral(ZR_INI_ORACLE), file});
    // A failed start, a timeout or a bad exit gives an empty object, which value() then reports as
    // "<absent>".
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "ini oracle failed:" << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A stored value, or "<absent>".
inline QString value(const QJsonObject& store, const QString& section, const QString& key)
{
    const QJsonObject s = store.value(section).toObject();
    return s.contains(key) ? s.value(key).toString() : QStringLiteral("<absent>");
}

} // namespace oracle
