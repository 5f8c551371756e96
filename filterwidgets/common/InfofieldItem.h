#pragma once
// One row of an information-field list: the code in column 0, its name in column 1.

#include <QTreeWidgetItem>

class InfofieldItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    InfofieldItem(unsigned code, const QString& name);

    unsigned code() const { return m_code; }

    // Column 0 compares as numbers, the others as text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    unsigned m_code;
};
