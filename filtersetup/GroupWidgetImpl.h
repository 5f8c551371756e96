#pragma once
// The Groups tab: up to four named groups, each holding some of the links 0..3.

#include "GroupList.h"

#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class Config;
class QLineEdit;
class QTreeWidgetItem;

namespace Ui {
class GroupWidget;
}

namespace zrfilterconf {

class GroupWidgetImpl : public QWidget {
    Q_OBJECT

public:
    ~GroupWidgetImpl() override;
    explicit GroupWidgetImpl(QWidget* parent = nullptr);

    // Replaces the groups with those of the store; clears the changed flag.
    void loadGroups(Config& config);
    // Writes names and links (docs/filter-config.md): whole clears every section
    // without a group, else only the sections a removal freed.
    void saveGroups(Config& config, bool whole);

    const GroupList& groups() const { return m_groups; }
    // Set when a group was created, removed or renamed.
    bool changed() const { return m_changed; }
    void clearChanged() { m_changed = false; }
    // The sections of groups created since the last call.
    QSet<int> takeNewSections();
    QLineEdit* editor() const { return m_editor; }

public slots:
    void newGroup();
    void removeGroup();
    void addLink();
    void removeLink();
    void editName(QTreeWidgetItem* item);
    void groupOrLinkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::GroupWidget> m_ui;
    void showGroups(const QString& current = QString());
    void showFreeLinks();
    void updateButtons();
    void commitRename();
    void cancelRename();
    QTreeWidgetItem* currentGroupItem() const;

    GroupList m_groups;
    QPointer<QLineEdit> m_editor;
    bool m_changed = false;
    // Sections a removal freed, and sections of groups not saved yet.
    QSet<int> m_freed;
    QSet<int> m_unsaved;
    QSet<int> m_untaken;
};

} // namespace zrfilterconf
