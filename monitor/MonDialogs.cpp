#include "MonDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>

namespace {

class RealDialogs : public MonDialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, directory, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override
    {
        // Only our own overwrite question is asked.
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    int message(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                const QStringList& buttons, int defaultButton, int escapeButton) override
    {
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
        QList<QPushButton*> added;
        for (const QString& b : buttons)
            added << box.addButton(b, QMessageBox::AcceptRole);
        if (defaultButton >= 0 && defaultButton < added.size())
            box.setDefaultButton(added[defaultButton]);
        if (escapeButton >= 0 && escapeButton < added.size())
            box.setEscapeButton(added[escapeButton]);
        box.exec();
        const int chosen = added.indexOf(static_cast<QPushButton*>(box.clickedButton()));
        return chosen < 0 ? escapeButton : chosen;
    }
};

RealDialogs realDialogs;
MonDialogs* installed = nullptr;

} // namespace

MonDialogs::~MonDialogs() = default;

MonDialogs& MonDialogs::instance()
{
    return installed ? *installed : static_cast<MonDialogs&>(realDialogs);
}

void MonDialogs::install(MonDialogs* d)
{
    installed = d;
}

void MonDialogs::error(QWidget* parent, const QString& text)
{
    instance().message(parent, QMessageBox::Warning, QCoreApplication::translate("MonImpl", "Error"), text,
                       {QCoreApplication::translate("MonImpl", "Dismiss")}, 0, 0);
}
