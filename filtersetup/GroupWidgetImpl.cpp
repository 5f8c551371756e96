/*
 * Edits the link groups in a tree of groups with their links, next to a list of the links still
 * free. Changes go into m_groups first, and then showGroups rebuilds both lists from it, so the
 * items carry no state of their own. Section numbers of new and removed groups are collected until
 * the owner saves or takes them. A group is renamed in a line edit laid over its row and driven by
 * eventFilter.
 */
#include "GroupWidgetImpl.h"

#include "ui_GroupWidget.h"

#include "UiDialogs.h"
#include "filterconfigio.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidgetItem>

namespace zrfilterconf {

GroupWidgetImpl::GroupWidgetImpl(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::GroupWidget>())
{
    m_ui->setupUi(this);
    connect(m_ui->addLinkButton, &QToolButton::clicked, this, &GroupWidgetImpl::addLink);
    connect(m_ui->removeLinkButton, &QToolButton::clicked, this, &GroupWidgetImpl::removeLink);
    connect(m_ui->newGroupButton, &QPushButton::clicked, this, &GroupWidgetImpl::newGroup);
    connect(m_ui->removeGroupButton, &QPushButton::clicked, this, &GroupWidgetImpl::removeGroup);
    connect(m_ui->groupsList, &QTreeWidget::currentItemChanged, this, &GroupWidgetImpl::groupOrLinkChanged);
    connect(m_ui->linksList, &QTreeWidget::currentItemChanged, this, &GroupWidgetImpl::groupOrLinkChanged);
    // Mouse events of an item view arrive at its viewport, so the filter for the right button has
    // to sit there and not on the tree.
    m_ui->groupsList->viewport()->installEventFilter(this);
    showGroups();
}

GroupWidgetImpl::~GroupWidgetImpl() = default;

// Drops an open rename first, as its row is about to disappear, and forgets the collected
// sections, which belonged to the previous groups.
void GroupWidgetImpl::loadGroups(Config& config)
{
    cancelRename();
    // The qualified name is needed because the member function hides the free one; saveGroups does
    // the same.
    m_groups = zrfilterconf::loadGroups(config);
    m_changed = false;
    m_freed.clear();
    m_unsaved.clear();
    m_untaken.clear();
    showGroups();
}

// m_unsaved is emptied once handed over, while m_freed is kept and passed again on later saves
// until groups are loaded anew.
void GroupWidgetImpl::saveGroups(Config& config, bool whole)
{
    zrfilterconf::saveGroups(config, m_groups, whole, m_freed, m_unsaved);
    m_unsaved.clear();
}

// Hands over the sections of groups created since the last call and empties the set, so a section
// is reset to defaults once and later edits are kept.
QSet<int> GroupWidgetImpl::takeNewSections()
{
    QSet<int> taken;
    std::swap(taken, m_untaken);
    return taken;
}

// Clearing the tree deletes its items, so callers must not use an item pointer after this call;
// they pass the group's name to have it selected again.
void GroupWidgetImpl::showGroups(const QString& current)
{
    m_ui->groupsList->clear();
    QTreeWidgetItem* currentItem = nullptr;
    for (const Group& group : m_groups.groups) {
        auto* item = new QTreeWidgetItem(m_ui->groupsList, QStringList{group.name});
        for (int link : group.links)
            new QTreeWidgetItem(item, QStringList{QString::number(link)});
        item->setExpanded(true);
        if (group.name == current)
            currentItem = item;
    }
    if (currentItem)
        m_ui->groupsList->setCurrentItem(currentItem);
    showFreeLinks();
    updateButtons();
}

void GroupWidgetImpl::showFreeLinks()
{
    m_ui->linksList->clear();
    for (int link = 0; link < GroupList::LinkCount; ++link) {
        if (!m_groups.links.contains(link))
            new QTreeWidgetItem(m_ui->linksList, QStringList{QString::number(link)});
    }
    updateButtons();
}

void GroupWidgetImpl::updateButtons()
{
    const bool group = m_ui->groupsList->currentItem() != nullptr;
    m_ui->addLinkButton->setEnabled(group && m_ui->linksList->currentItem());
    m_ui->removeLinkButton->setEnabled(group);
    m_ui->removeGroupButton->setEnabled(group);
    m_ui->newGroupButton->setEnabled(m_ui->groupsList->topLevelItemCount() < GroupList::MaxGroups);
}

// Links are children of their group, so the group is found whether the user selected it or one of
// its links.
QTreeWidgetItem* GroupWidgetImpl::currentGroupItem() const
{
    QTreeWidgetItem* item = m_ui->groupsList->currentItem();
    return item && item->parent() ? item->parent() : item;
}

void GroupWidgetImpl::newGroup()
{
    if (m_groups.groups.size() < GroupList::MaxGroups) {
        const QString name = m_groups.newGroup();
        if (!name.isEmpty()) {
            const int section = m_groups.groups.value(name).section;
            // The section is noted twice because two readers consume it at different times:
            // saveGroups empties m_unsaved, takeNewSections empties m_untaken.
            m_unsaved.insert(section);
            m_untaken.insert(section);
            m_changed = true;
            showGroups(name);
        }
    }
    updateButtons();
}

void GroupWidgetImpl::removeGroup()
{
    const QTreeWidgetItem* item = currentGroupItem();
    if (!item)
        return;
    const QString name = item->text(0);
    const int answer = UiDialogs::instance().message(this, QMessageBox::Warning, tr("Remove group"),
                                                     tr("Remove group ") + name + QStringLiteral("?"),
                                                     {tr("OK"), tr("Cancel")}, 0, 1);
    if (answer != 0)
        return;
    // Must be read before the removal; afterwards the name is gone and value() would return a
    // default Group.
    const int section = m_groups.groups.value(name).section;
    if (!m_groups.removeGroup(name))
        return;
    m_freed.insert(section);
    // A group that was created and removed again must no longer be reported as new.
    m_unsaved.remove(section);
    m_untaken.remove(section);
    m_changed = true;
    showGroups();
}

void GroupWidgetImpl::addLink()
{
    const QTreeWidgetItem* group = currentGroupItem();
    const QTreeWidgetItem* link = m_ui->linksList->currentItem();
    if (!group || !link)
        return;
    const QString name = group->text(0);
    if (m_groups.addLink(name, link->text(0).toInt()))
        showGroups(name);
}

// Acts on a link row; a selected group row has no parent and is ignored.
void GroupWidgetImpl::removeLink()
{
    const QTreeWidgetItem* item = m_ui->groupsList->currentItem();
    if (!item || !item->parent())
        return;
    const QString name = item->parent()->text(0);
    if (m_groups.removeLink(name, item->text(0).toInt()))
        showGroups(name);
}

void GroupWidgetImpl::groupOrLinkChanged()
{
    updateButtons();
}

// Group rows can be renamed, link rows cannot. The item is made current because commitRename finds
// its group through the current item.
void GroupWidgetImpl::editName(QTreeWidgetItem* item)
{
    cancelRename();
    if (!item || item->parent())
        return;
    m_ui->groupsList->setCurrentItem(item);
    // A child of the viewport, since visualItemRect gives viewport coordinates and the editor has
    // to cover the row exactly.
    auto* editor = new QLineEdit(m_ui->groupsList->viewport());
    editor->setFrame(true);
    editor->setText(item->text(0));
    editor->selectAll();
    editor->setGeometry(m_ui->groupsList->visualItemRect(item));
    m_ui->groupsList->viewport()->setFocusProxy(editor);
    editor->installEventFilter(this);
    m_editor = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

// Serves two objects: the tree's viewport, where a right click starts a rename, and the open
// editor, where Enter commits and Escape cancels. Returning true keeps the event from the watched
// object.
bool GroupWidgetImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->groupsList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            editName(m_ui->groupsList->itemAt(mouse->position().toPoint()));
            return true;
        }
        return false;
    }
    if (!m_editor || watched != m_editor)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancelRename();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitRename();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        qDebug().noquote() << QStringLiteral("reason: %1").arg(int(reason));
        // Opening the editor's own context menu also takes the focus, with the popup reason, and
        // must not end the rename; other focus losses discard it.
        if (reason != Qt::PopupFocusReason)
            cancelRename();
        return true;
    }
    return false;
}

// An unchanged name, or one renameGroup refuses, just closes the editor and leaves the old name in
// the tree.
void GroupWidgetImpl::commitRename()
{
    QTreeWidgetItem* item = currentGroupItem();
    if (m_editor && item) {
        const QString oldName = item->text(0);
        const QString newName = m_editor->text();
        if (newName != oldName && m_groups.renameGroup(oldName, newName)) {
            m_changed = true;
            cancelRename();
            showGroups(newName);
            return;
        }
    }
    cancelRename();
}

// Closes the editor without touching the groups; commitRename uses it for that too. Does nothing
// if no editor is open.
void GroupWidgetImpl::cancelRename()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared before hide(), which can take the focus from the editor; with the filter removed as
    // well, that focus event cannot lead back here.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    m_ui->groupsList->viewport()->setFocusProxy(nullptr);
    editor->hide();
    // The call may come from the editor's own key or focus event, so deletion has to wait until
    // that event is finished.
    editor->deleteLater();
}

void GroupWidgetImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace zrfilterconf
