#pragma once
// One icon per remote plug-in; a double click reports the plug-in's id.

#include <QHash>
#include <QListWidget>

class IconField : public QListWidget {
    Q_OBJECT
public:
    explicit IconField(QWidget* parent = nullptr, const char* name = nullptr);

    void insert(int id, const QPixmap& picture, const QString& label);

signals:
    void activated(int id);

protected slots:
    void slotActivated(QListWidgetItem* item);

private:
    QHash<QListWidgetItem*, int> m_ids;
};
