#pragma once
// The "HDLC links setup" form.

#include "ui_LinksConf.h"

#include <QDialog>

class LinksConf : public QDialog, public Ui::LinksConf {
    Q_OBJECT
public:
    static constexpr int MinWidth = 313;
    static constexpr int MinHeight = 333;

    explicit LinksConf(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = {});

protected:
    void changeEvent(QEvent* e) override;
};
