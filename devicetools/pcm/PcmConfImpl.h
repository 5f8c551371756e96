#pragma once
// The PCM ports setup: the device's three PCM tables shown one port at a time,
// written back on OK together with a copy in the user store "zrpcm".

#include "PcmConf.h"

#include <ProcData.h>

class PcmConfImpl : public PcmConf {
    Q_OBJECT
public:
    static constexpr int Ports = 4;

    explicit PcmConfImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags fl = {});

public slots:
    void forAllPorts(bool on);
    void portChanged(int p);
    void readConfig();
    void done(int r) override;
    void accept() override;

signals:
    void deviceRead(bool ok);

private:
    void firstRead();
    bool readProc(QStringList* failures);
    bool writeProc(QStringList* failures);
    void showPort(int p);
    void storePort(int p);
    bool saveUserSettings(QStringList* failures);

    ProcData m_config;
    ProcData m_txconfig;
    ProcData m_liconfig;
    int m_port = 0;
};
