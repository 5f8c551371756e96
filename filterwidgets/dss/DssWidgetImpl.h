#pragma once
// The settings widget of the codec "DSS1/PRI": numbers, TEI and call reference, and the
// message and cause value lists.

#include "SettingsWidget.h"

#include <memory>

namespace Ui {
class DssWidget;
}

class DssWidgetImpl : public SettingsWidget {
    Q_OBJECT

public:
    explicit DssWidgetImpl(QWidget* parent = nullptr);
    ~DssWidgetImpl() override;

protected:
    QList<OwnPart> ownParts() const override;
    void writeOtherKeys(QMap<QString, QString>& basename) const override;
    void retranslate() override;

private:
    std::unique_ptr<Ui::DssWidget> m_ui;
};
