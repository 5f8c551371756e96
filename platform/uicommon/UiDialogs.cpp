#include "UiDialogs.h"

#include <QFileDialog>
#include <QPushButton>

namespace {

class RealDialogs : public UiDialogs {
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
        box.setTextFormat(Qt::PlainText);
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
UiDialogs* installed = nullptr;

} // namespace

UiDialogs::~UiDialogs() = default;

UiDialogs& UiDialogs::instance()
{
    return installed ? *installed : static_cast<UiDialogs&>(realDialogs);
}

void UiDialogs::install(UiDialogs* d)
{
    installed = d;
}
