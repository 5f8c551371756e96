#pragma once
// The file menu: Open, Save, a separator and the recently opened traces, oldest first.

#include <QList>
#include <QMenu>
#include <QStringList>

class FileMenu : public QMenu {
    Q_OBJECT

public:
    explicit FileMenu(int maximum, QWidget* parent = nullptr, const char* name = nullptr);

    void addRecent(const QString& name);
    const QStringList& recent() const { return m_recent; }
    // The texts of the recent-file items, top to bottom.
    QStringList recentTexts() const;

    QAction* openAction() const { return m_open; }
    QAction* saveAction() const { return m_save; }
    QAction* separatorAction() const { return m_separator; }

signals:
    void fileNameClicked(const QString& name);

protected slots:
    void emitFileName(QAction* item);

protected:
    void changeEvent(QEvent* event) override;

private:
    int m_maximum;
    QStringList m_recent;
    QList<QAction*> m_recentItems;
    QAction* m_open;
    QAction* m_save;
    QAction* m_separator;
};
