#pragma once
// The settings widget of the codec "SS7/ISUP": numbers, point codes, CIC, network
// indicator, the FISU and point-code switches, and the message and cause value lists.

#include "SettingsWidget.h"

#include <memory>

namespace Ui {
class IsupWidget;
}

class IsupWidgetImpl : public SettingsWidget {
    Q_OBJECT

public:
    explicit IsupWidgetImpl(QWidget* parent = nullptr);
    ~IsupWidgetImpl() override;

protected:
    QList<OwnPart> ownParts() const override;
    void readOtherKeys(QMap<QString, QString>& basename) override;
    void writeOtherKeys(QMap<QString, QString>& basename) const override;
    void retranslate() override;

private:
    std::unique_ptr<Ui::IsupWidget> m_ui;
};
