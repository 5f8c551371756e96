#pragma once
// The "PCM ports setup" form.

#include "ui_PcmConf.h"

#include <QDialog>

class PcmConf : public QDialog, public Ui::PcmConf {
    Q_OBJECT
public:
    static constexpr int MinWidth = 228;
    static constexpr int MinHeight = 426;

    explicit PcmConf(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags fl = {});

protected:
    void changeEvent(QEvent* e) override;
};
