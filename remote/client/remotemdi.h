#pragma once
// The remote client's main window form: File, Action, View and Help menus.
// The slots are stubs for the window class to fill in.

#include "ui_remotemdi.h"

#include <QMainWindow>

class RemoteMDI : public QMainWindow, public Ui::RemoteMDI {
    Q_OBJECT
public:
    static constexpr int MinWidth = 525;
    static constexpr int MinHeight = 373;

    explicit RemoteMDI(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});

public slots:
    virtual void fileExit();
    virtual void helpIndex();
    virtual void helpContents();
    virtual void helpAbout();
    virtual void actionConnect();
    virtual void actionDisconnect();
    virtual void actionOptions();
    virtual void languageChange();
};
