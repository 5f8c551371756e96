#pragma once
// One page of the Advanced dialog: the codes and names of one list part, with "use
// filter" and "show unknown"; or a label when the part carries no list.

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QTreeWidget;
namespace Ui {
class InfofieldWidget;
}

class InfofieldImpl : public QWidget {
    Q_OBJECT

public:
    explicit InfofieldImpl(QWidget* parent = nullptr);
    ~InfofieldImpl() override;

    void setFields(const QMap<QString, QString>& part);
    QMap<QString, QString> fields() const;

    // Null once the page shows the label instead.
    QTreeWidget* list() const;

public slots:
    void clearSelected();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setHeaderTexts();
    void showNoListLabel();
    void fillList(const QMap<QString, QString>& part);

    std::unique_ptr<Ui::InfofieldWidget> m_ui;
    QLabel* m_label = nullptr;
    QMap<QString, QString> m_part;
};
