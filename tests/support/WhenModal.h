#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act once on the next modal widget that shows up, from a timer that polls for
// it, so a test can answer a dialog that a long step opens after serving events.
inline void whenModal(const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}
