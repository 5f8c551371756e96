#pragma once
// Small helpers the engine tests share: listing lines as a QStringList and the
// location and text of a thrown TError.

#include "error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

inline QStringList toList(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << QString::fromStdString(l);
    return out;
}

// "<where> / <what>" of the TError that f throws, or a null string.
inline QString thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const engine::TError& e) {
        return QString("%1 / %2").arg(e.where(), e.what());
    }
    return QString();
}
