#include "mainformviewer.h"

#include "icons/log16.xpm.h"

mainFormViewer::mainFormViewer(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QMainWindow(parent, f)
{
    setupUi(this);
    setObjectName(QString::fromLatin1(name ? name : "mainFormViewer"));
    setWindowIcon(QPixmap(log16_xpm));
    // No menu or tool bar carries the actions, so they belong to the window itself.
    addActions(formActions());
    connect(fileNewAction, &QAction::triggered, this, &mainFormViewer::fileNew);
    connect(fileOpenAction, &QAction::triggered, this, &mainFormViewer::fileOpen);
    connect(fileSaveAction, &QAction::triggered, this, &mainFormViewer::fileSave);
    connect(fileSaveAsAction, &QAction::triggered, this, &mainFormViewer::fileSaveAs);
    connect(filePrintAction, &QAction::triggered, this, &mainFormViewer::filePrint);
    connect(fileExitAction, &QAction::triggered, this, &mainFormViewer::fileExit);
    connect(editUndoAction, &QAction::triggered, this, &mainFormViewer::editUndo);
    connect(editRedoAction, &QAction::triggered, this, &mainFormViewer::editRedo);
    connect(editCutAction, &QAction::triggered, this, &mainFormViewer::editCut);
    connect(editCopyAction, &QAction::triggered, this, &mainFormViewer::editCopy);
    connect(editPasteAction, &QAction::triggered, this, &mainFormViewer::editPaste);
    connect(editFindAction, &QAction::triggered, this, &mainFormViewer::editFind);
    connect(helpContentsAction, &QAction::triggered, this, &mainFormViewer::helpContents);
    connect(helpIndexAction, &QAction::triggered, this, &mainFormViewer::helpIndex);
    connect(helpAboutAction, &QAction::triggered, this, &mainFormViewer::helpAbout);
    resize(minimumSizeHint().expandedTo(QSize(MinWidth, MinHeight)));
}

QList<QAction*> mainFormViewer::formActions() const
{
    return {fileNewAction, fileOpenAction, fileSaveAction, fileSaveAsAction, filePrintAction,
            fileExitAction, editUndoAction, editRedoAction, editCutAction, editCopyAction,
            editPasteAction, editFindAction, helpContentsAction, helpIndexAction, helpAboutAction};
}

void mainFormViewer::fileNew()
{
    qWarning("mainFormViewer::fileNew(): Not implemented yet");
}

void mainFormViewer::fileOpen()
{
    qWarning("mainFormViewer::fileOpen(): Not implemented yet");
}

void mainFormViewer::fileSave()
{
    qWarning("mainFormViewer::fileSave(): Not implemented yet");
}

void mainFormViewer::fileSaveAs()
{
    qWarning("mainFormViewer::fileSaveAs(): Not implemented yet");
}

void mainFormViewer::filePrint()
{
    qWarning("mainFormViewer::filePrint(): Not implemented yet");
}

void mainFormViewer::fileExit()
{
    qWarning("mainFormViewer::fileExit(): Not implemented yet");
}

void mainFormViewer::editUndo()
{
    qWarning("mainFormViewer::editUndo(): Not implemented yet");
}

void mainFormViewer::editRedo()
{
    qWarning("mainFormViewer::editRedo(): Not implemented yet");
}

void mainFormViewer::editCut()
{
    qWarning("mainFormViewer::editCut(): Not implemented yet");
}

void mainFormViewer::editCopy()
{
    qWarning("mainFormViewer::editCopy(): Not implemented yet");
}

void mainFormViewer::editPaste()
{
    qWarning("mainFormViewer::editPaste(): Not implemented yet");
}

void mainFormViewer::editFind()
{
    qWarning("mainFormViewer::editFind(): Not implemented yet");
}

void mainFormViewer::helpIndex()
{
    qWarning("mainFormViewer::helpIndex(): Not implemented yet");
}

void mainFormViewer::helpContents()
{
    qWarning("mainFormViewer::helpContents(): Not implemented yet");
}

void mainFormViewer::helpAbout()
{
    qWarning("mainFormViewer::helpAbout(): Not implemented yet");
}

void mainFormViewer::languageChange()
{
    retranslateUi(this);
}
