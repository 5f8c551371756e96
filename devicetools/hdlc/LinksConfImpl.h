#pragma once
// The HDLC links setup: the device's link table shown as four rows, written back on
// OK together with the links in the user store "zr".

#include "LinksConf.h"

#include <ProcData.h>

class QLineEdit;
class QSpinBox;

class LinksConfImpl : public LinksConf {
    Q_OBJECT
public:
    static constexpr int Links = 4;

    explicit LinksConfImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = {});

public slots:
    void readConfig();
    void done(int r) override;
    void accept() override;

signals:
    void deviceRead(bool ok);

private:
    void firstRead();
    bool readProc(QStringList* failures);
    bool writeProc(QStringList* failures);
    void showLinks();
    void storeLinks();
    bool saveConfig(QStringList* failures);
    void loadNames();
    void buildRow(int link);
    QLineEdit* nameEdit(int link) const;
    QSpinBox* spin(const char* prefix, int link) const;

    ProcData m_hdlc;
};
