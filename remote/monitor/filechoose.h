#pragma once
// A path line with a "..." button that opens a file dialog.

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

class FileChoose : public QWidget {
    Q_OBJECT
public:
    // The dialog call; tests replace it.
    using DialogFunction = std::function<QString(QWidget* parent, const QString& caption,
                                                 const QString& start, const QString& filter,
                                                 QFileDialog::Options options, bool save)>;

    explicit FileChoose(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});

    QLineEdit& line() { return *m_line; }
    void setTitle(const QString& title) { m_title = title; }
    void setSave(bool save) { m_save = save; }

    // Null restores the real file dialogs.
    static void setDialogFunction(DialogFunction f);

protected slots:
    void buttonClicked();

private:
    QLineEdit* m_line;
    QPushButton* m_button;
    QString m_title;
    bool m_save = false;
};
