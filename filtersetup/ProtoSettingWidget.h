#pragma once
// The variants dialog: one variant, or "None", per subsystem of a codec, turned
// into the group's specs text ("key|None|key").

#include "CodecVariants.h"

#include <QDialog>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class codecSettingWidget;
}

namespace zrfilterconf {

class ProtoSettingWidget : public QDialog {
    Q_OBJECT

public:
    ~ProtoSettingWidget() override;
    explicit ProtoSettingWidget(QWidget* parent = nullptr, bool modal = true, Qt::WindowFlags flags = {});

    // Fills the tree; on accept the choice is written through specs.
    void setup(const CodecVariants& variants, QString* specs);
    QTreeWidget* tree() const;

public slots:
    void accept() override;
    void changeParent(QTreeWidgetItem* item);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::codecSettingWidget> m_ui;
    QString m_given;
    QString* m_specs = nullptr;
};

} // namespace zrfilterconf
