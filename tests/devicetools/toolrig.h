#pragma once
// A device tool's window over a DeviceRig: opened, shown and waited on until its
// first device read is done.

#include "devicerig.h"

#include <QDir>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

template <class Window>
class ToolRig : public DeviceRig {
public:
    using DeviceRig::DeviceRig;

    // Shows a new window and waits for its first read; the read's result.
    bool open()
    {
        window = std::make_unique<Window>();
        QSignalSpy read(window.get(), &Window::deviceRead);
        window->show();
        if (!read.wait(20000))
            return false;
        return read.first().first().toBool();
    }
    // The error boxes shown so far.
    QStringList boxes() const { return prompts.filter(QRegularExpression(QStringLiteral("^error "))); }
    // Posts seen by the device, status included.
    QStringList posts() { return requests().filter(QRegularExpression(QStringLiteral("^POST "))); }
    // Writes a grab of the window for a reviewer.
    void grab(const QString& name)
    {
        const QString dir = QStringLiteral(ZR_LOOK_DIR);
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<Window> window;
};
