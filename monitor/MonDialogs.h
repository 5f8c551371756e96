#pragma once
// Every message box and file dialog of the monitor's windows goes through here, so
// that tests can answer them and record what was asked.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

class MonDialogs {
public:
    virtual ~MonDialogs();

    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
    // Shows a box with the buttons in order; returns the index of the one chosen
    // (escapeButton when the box is closed otherwise).
    virtual int message(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                        const QStringList& buttons, int defaultButton, int escapeButton) = 0;

    // The dialogs in use: the real ones unless a test installed others.
    static MonDialogs& instance();
    // Installs d (not owned), or the real dialogs again when d is null.
    static void install(MonDialogs* d);

    // The monitor's failure box: caption "Error", the one button "Dismiss".
    static void error(QWidget* parent, const QString& text);
};
