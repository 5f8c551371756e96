#pragma once
// The log window's form: the table, an empty menu bar, a status bar and fifteen
// actions reachable only through their shortcuts. The slots are stubs for the
// window class to fill in.

#include "ui_mainformviewer.h"

#include <QList>
#include <QMainWindow>

class mainFormViewer : public QMainWindow, public Ui::mainFormViewer {
    Q_OBJECT
public:
    static constexpr int MinWidth = 586;
    static constexpr int MinHeight = 335;

    explicit mainFormViewer(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});

    // The fifteen actions in their form order.
    QList<QAction*> formActions() const;

public slots:
    virtual void fileNew();
    virtual void fileOpen();
    virtual void fileSave();
    virtual void fileSaveAs();
    virtual void filePrint();
    virtual void fileExit();
    virtual void editUndo();
    virtual void editRedo();
    virtual void editCut();
    virtual void editCopy();
    virtual void editPaste();
    virtual void editFind();
    virtual void helpIndex();
    virtual void helpContents();
    virtual void helpAbout();
    virtual void languageChange();
};
