#pragma once
// The device's versions and FPGA type, with the FPGA mode switch.

#include "InfoWidget.h"

#include <LogWriter.h>
#include <ProcInfo.h>

#include <QStringList>

#include <memory>

class QComboBox;
class QTranslator;
class QTreeWidgetItem;

class InfoWidgetImpl : public InfoWidget {
    Q_OBJECT
public:
    explicit InfoWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = {});

    QComboBox* modeEditor() const { return m_editor; }
    QTreeWidgetItem* fpgaRow() const { return m_rows[FpgaType]; }

public slots:
    void readProc();
    void writeProc();
    void selected(QTreeWidgetItem* item);
    void headerResize(int section, int oldSize, int newSize);
    void resizeHeader();
    void comboChanged(int index);
    void afterWrite();

signals:
    void deviceRead(bool ok);

protected:
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    enum Row { SleeveVer, FpgaVer, FpgaType, DrvVer, LiuVer, RowCount };
    enum class Request { None, InProgress, Done, Failed };

    void setRowNames();
    void updateApply();
    void printState() const;

    ProcInfo m_info;
    Request m_request = Request::None;
    QString m_requestError;
    QStringList m_modes;
    Remote::LogWriter m_log;
    QString m_base;
    QComboBox* m_editor = nullptr;
    QTreeWidgetItem* m_rows[RowCount] = {};
    int m_timer = 0;
};

// Installs "zrdeviceinfo_<locale>.qm" from dir; null (nothing installed) when missing.
std::unique_ptr<QTranslator> loadDeviceInfoTranslation(const QString& dir, const QString& locale);
