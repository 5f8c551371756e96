#pragma once
// The settings widget of the codec "V5": the layer-2 switch, and the LAPV5 subsystem
// and V5 message-group lists.

#include "SettingsWidget.h"

#include <memory>

namespace Ui {
class V5Widget;
}

class V5WidgetImpl : public SettingsWidget {
    Q_OBJECT

public:
    explicit V5WidgetImpl(QWidget* parent = nullptr);
    ~V5WidgetImpl() override;

protected:
    QList<OwnPart> ownParts() const override;
    void readOtherKeys(QMap<QString, QString>& basename) override;
    void writeOtherKeys(QMap<QString, QString>& basename) const override;
    void retranslate() override;

private:
    std::unique_ptr<Ui::V5Widget> m_ui;
};
