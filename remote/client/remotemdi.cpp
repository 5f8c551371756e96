#include "remotemdi.h"

#include "icons/remotemdi.xpm.h"

RemoteMDI::RemoteMDI(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QMainWindow(parent, f)
{
    setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setWindowIcon(QPixmap(remotemdi_xpm));
    for (QAction* a : {fileExitAction, helpContentsAction, helpIndexAction, helpAboutAction})
        a->setShortcut(QKeySequence());
    connect(fileExitAction, &QAction::triggered, this, &RemoteMDI::fileExit);
    connect(helpIndexAction, &QAction::triggered, this, &RemoteMDI::helpIndex);
    connect(helpContentsAction, &QAction::triggered, this, &RemoteMDI::helpContents);
    connect(helpAboutAction, &QAction::triggered, this, &RemoteMDI::helpAbout);
    connect(actionOptionsAction, &QAction::triggered, this, &RemoteMDI::actionOptions);
    resize(minimumSizeHint().expandedTo(QSize(MinWidth, MinHeight)));
}

void RemoteMDI::fileExit()
{
    qWarning("RemoteMDI::fileExit(): Not implemented yet");
}

void RemoteMDI::helpIndex()
{
    qWarning("RemoteMDI::helpIndex(): Not implemented yet");
}

void RemoteMDI::helpContents()
{
    qWarning("RemoteMDI::helpContents(): Not implemented yet");
}

void RemoteMDI::helpAbout()
{
    qWarning("RemoteMDI::helpAbout(): Not implemented yet");
}

void RemoteMDI::actionConnect()
{
    qWarning("RemoteMDI::actionConnect(): Not implemented yet");
}

void RemoteMDI::actionDisconnect()
{
    qWarning("RemoteMDI::actionDisconnect(): Not implemented yet");
}

void RemoteMDI::actionOptions()
{
    qWarning("RemoteMDI::actionOptions(): Not implemented yet");
}

void RemoteMDI::languageChange()
{
    retranslateUi(this);
}
