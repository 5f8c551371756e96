#pragma once
// Dialogs for the benches that open our windows (they link uicommon): every file dialog
// is cancelled, every box answers its escape button, and nothing is recorded, so that a
// long run holds no more memory. Installed while it lives.

#include "UiDialogs.h"

namespace zrbench {

class QuietDialogs : public UiDialogs {
public:
    QuietDialogs() { install(this); }
    ~QuietDialogs() override { install(nullptr); }
    QuietDialogs(const QuietDialogs&) = delete;
    QuietDialogs& operator=(const QuietDialogs&) = delete;

    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    int message(QWidget*, QMessageBox::Icon, const QString&, const QString&, const QStringList&, int,
                int escapeButton) override
    {
        return escapeButton;
    }
};

} // namespace zrbench
