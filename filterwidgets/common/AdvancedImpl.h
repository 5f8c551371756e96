#pragma once
// The Advanced dialog: one information-field page per list part, in the parts' order.

#include "filterwidgetinterface.h"

#include <QDialog>
#include <QMap>

#include <memory>

class InfofieldImpl;
class QTabWidget;
namespace Ui {
class AdvancedDialog;
}

class AdvancedImpl : public QDialog {
    Q_OBJECT

public:
    // Modal; the widgets open it without a parent.
    explicit AdvancedImpl(QWidget* parent = nullptr);
    ~AdvancedImpl() override;

    // One page per part. Pages go in by ("order", part name); a part without "order"
    // counts up from -1000, so it comes before those that have one.
    void setFields(const FilterFieldMap& parts);
    // Every part given to setFields, as its page gives it back.
    FilterFieldMap fields() const;

    QTabWidget* tabs() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::AdvancedDialog> m_ui;
    QMap<QString, InfofieldImpl*> m_pages;
};
