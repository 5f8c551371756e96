#pragma once
// Every message box and file dialog of our windows goes through here, so that
// tests can answer them and record what was asked.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

class UiDialogs {
public:
    virtual ~UiDialogs();

    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;
    // Shows a box with the buttons in order; returns the index of the one chosen
    // (escapeButton when the box is closed otherwise). The text is plain text.
    virtual int message(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                        const QStringList& buttons, int defaultButton, int escapeButton) = 0;

    // The dialogs in use: the real ones unless a test installed others.
    static UiDialogs& instance();
    // Installs d (not owned), or the real dialogs again when d is null.
    static void install(UiDialogs* d);
};
