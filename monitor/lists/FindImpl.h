#pragma once
// The Find dialog: takes the pattern and starts or stops the search that the packet
// list runs inside the findString emission.

#include <QDialog>

#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Ui {
class FindDialog;
}

class FindImpl : public QDialog {
    Q_OBJECT

public:
    explicit FindImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false);
    ~FindImpl() override;

    QProgressBar* progressBar() const;
    QPushButton* findNextButton() const;
    QLineEdit* stringEdit() const;
    // Releases the button when a search ends (runs startSearch(false)).
    void release();
    void resetProgress();

    // Escape: as closing the window.
    void reject() override;

signals:
    void findString(const QString& pattern);
    void cancel();

protected slots:
    void startSearch(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // "Find next", the string field enabled and cancel() emitted.
    void stopSearch();

    std::unique_ptr<Ui::FindDialog> m_ui;
};
