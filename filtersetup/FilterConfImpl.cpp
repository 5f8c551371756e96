/*
 * Edits one map of settings per group section and shows one section at a time. Values go from a
 * Config store into the section maps, from the shown map into the codec's plug-in widget, and back
 * through storeWidget before the section, tab or store changes. The Groups tab owns the group
 * list, from which the combo box rows are rebuilt. Unsaved edits are found by comparing the lines
 * a write would give now with those remembered in m_lastStored.
 */
#include "FilterConfImpl.h"

#include "ui_FilterConf.h"

#include "Config.h"
#include "GroupWidgetImpl.h"
#include "ProtoSettingWidget.h"
#include "UiDialogs.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QMenu>

// Q_INIT_RESOURCE has to be used outside a namespace, so the call sits in a global function that
// the constructor can reach.
static void initFilterSetupResources()
{
    Q_INIT_RESOURCE(filtersetup);
}

namespace zrfilterconf {

namespace {

const QString StoreZr = QStringLiteral("zr");
const QString StoreOwn = QStringLiteral("zrfilterconf");
const QString GroupGeometry = QStringLiteral("MainForm");
const QString KeyLastDirectory = QStringLiteral("LastDirectory");
constexpr int GroupsTabIndex = 1;
constexpr int DefaultWidth = 350;
constexpr int DefaultHeight = 250;
constexpr int MinStoredSize = 300;

} // namespace

// The order matters: the paths feed loadCodecs, loadWidgets skips plug-ins whose codec is not
// loaded, seedGroups asks the accepted plug-ins for defaults, and restore lays the stored values
// over them. The signals are connected after restore, so filling the controls there runs no slots.
FilterConfImpl::FilterConfImpl(const Arguments& args, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FilterConf>()), m_args(args)
{
    initFilterSetupResources();
    m_ui->setupUi(this);
    {
        Config zr(StoreZr, Config::User);
        m_paths.codecsPath = zr.readEntry(QStringLiteral("codecs_path"), m_paths.codecsPath);
        m_paths.widgetsPath = zr.readEntry(QStringLiteral("widgets_path"), m_paths.widgetsPath);
        m_paths.codecsConf = zr.readEntry(QStringLiteral("codecs_conf"), m_paths.codecsConf);
    }
    m_groupsTab = new GroupWidgetImpl(m_ui->TabWidget);
    m_ui->TabWidget->insertTab(GroupsTabIndex, m_groupsTab, tr("Groups"));

    loadCodecs();
    loadWidgets();
    seedGroups();
    restore();

    connect(m_ui->protocolList, &QComboBox::textActivated, this, &FilterConfImpl::changeCodec);
    connect(m_ui->protocolSetupButton, &QToolButton::clicked, this, &FilterConfImpl::openProtocolSetting);
    connect(m_ui->linksList, qOverload<int>(&QComboBox::activated), this, &FilterConfImpl::changeGroup);
    connect(m_ui->sameForAll, &QCheckBox::toggled, this, &FilterConfImpl::setForAllLinks);
    connect(m_ui->applyButton, &QToolButton::clicked, this, &FilterConfImpl::apply);
    connect(m_ui->fileButton, &QToolButton::clicked, this, &FilterConfImpl::fileMenuPopup);
    connect(m_ui->useFilter, &QCheckBox::toggled, this, &FilterConfImpl::setUseFilter);
    connect(m_ui->TabWidget, &QTabWidget::currentChanged, this, &FilterConfImpl::tabChanged);
    m_fileMenu = new QMenu(this);
    m_fileMenu->addAction(tr("Open"), this, &FilterConfImpl::load)->setObjectName(QStringLiteral("openAction"));
    m_fileMenu->addAction(tr("Save"), this, &FilterConfImpl::save)->setObjectName(QStringLiteral("saveAction"));
    m_fileMenu->addAction(tr("Restore"), this, &FilterConfImpl::restore)
        ->setObjectName(QStringLiteral("restoreAction"));

    restoreGeometry();
    if (m_args.noFile)
        m_ui->fileButton->hide();
}

FilterConfImpl::~FilterConfImpl()
{
    saveGeometry();
}

// Collects the plug-in defaults twice: per codec in m_defaults, for pruning and codec changes, and
// merged in m_seeded, the map a new section starts from. Where two plug-ins share a part and key,
// the later codec name wins in m_seeded.
void FilterConfImpl::seedGroups()
{
    for (auto it = m_plugins.constBegin(); it != m_plugins.constEnd(); ++it) {
        // fields() is read while this temporary widget exists. The unique_ptr deletes it at the
        // end of the round, and showWidget later creates the one the user sees.
        std::unique_ptr<QWidget> widget(it.value()->widget(m_ui->filterTab));
        if (!widget)
            continue;
        widget->setEnabled(m_ui->useFilter->isChecked());
        const FilterFieldMap defaults = it.value()->fields();
        m_defaults.insert(it.key(), defaults);
        for (auto part = defaults.constBegin(); part != defaults.constEnd(); ++part) {
            for (auto key = part->constBegin(); key != part->constEnd(); ++key)
                m_seeded[part.key()][key.key()] = key.value();
        }
    }
    for (const QString& key : {KeyCodec, KeyUseFilter, KeySpecs}) {
        if (!m_seeded[BasePart].contains(key))
            m_seeded[BasePart][key] = QString("");
    }
    m_maps.fill(m_seeded);
}

// Replaces the groups and section maps with the content of config. The maps go back to the
// defaults before reading, so keys the store lacks keep nothing from the previous store. If the
// store is unreadable, the user is told and the defaults remain.
bool FilterConfImpl::readStore(Config& config)
{
    const bool readable = config.status() == Config::Ok;
    if (!readable) {
        UiDialogs::instance().message(this, QMessageBox::Warning, tr("Error"),
                                      tr("Cannot read %1: %2").arg(config.fileName(), config.errorString()),
                                      {tr("OK")}, 0, 0);
    }
    m_groupsTab->loadGroups(config);
    m_maps.fill(m_seeded);
    if (readable)
        readFilterConfig(config, m_groupsTab->groups(), m_maps);
    refreshGroupList();
    const bool same = allGroupsEqual(m_groupsTab->groups(), m_maps);
    {
        // Unblocked, checking the box would run setForAllLinks, which stores the old widget values
        // and copies them to every section. The list is therefore enabled or disabled by hand.
        const QSignalBlocker block(m_ui->sameForAll);
        m_ui->sameForAll->setChecked(same);
        m_ui->linksList->setEnabled(!same);
    }
    showGroup(m_section);
    // What the widget shows for the stored values is what was read.
    storeWidget(m_section);
    m_lastStored = snapshot();
    return readable;
}

void FilterConfImpl::restore()
{
    Config config(m_args.storeName, m_args.domain);
    readStore(config);
    m_imported = false;
}

void FilterConfImpl::load()
{
    const QString name = chooseOpenFile();
    if (name.isEmpty())
        return;
    Config config(name, Config::File);
    readStore(config);
    m_imported = true;
}

// Applies the check box to a copy and leaves m_maps alone. With section 2 shown and the box
// checked, section 2's map stands in every place of the result.
SectionMaps FilterConfImpl::mapsToWrite() const
{
    SectionMaps maps = m_maps;
    if (m_ui->sameForAll->isChecked())
        maps.fill(m_maps[static_cast<std::size_t>(m_section)]);
    return maps;
}

// Two states compare equal when they would be written alike. Call storeWidget first, since edits
// still in the plug-in widget are not yet in m_maps.
QStringList FilterConfImpl::snapshot() const
{
    // Parts a section's codec lacks are pruned when the section is shown; they
    // are no change of the user's.
    SectionMaps maps = mapsToWrite();
    for (SectionMap& m : maps) {
        const auto defaults = m_defaults.constFind(m.value(BasePart).value(KeyCodec));
        if (defaults != m_defaults.constEnd())
            pruneMap(m, *defaults);
    }
    return writtenLines(m_groupsTab->groups(), maps);
}

// startUp tells the start-up store from a file the user saves to; the failure flags belong to the
// start-up store and change for it alone. A failed write leaves m_lastStored as it was, so the
// edits still count as changes.
bool FilterConfImpl::writeStore(Config& config, bool startUp)
{
    // The shown section may have been edited since the box was checked, so it is copied to the
    // others once more before writing.
    if (m_ui->sameForAll->isChecked())
        setForAllLinks(true);
    m_groupsTab->saveGroups(config, true);
    writeFilterConfig(config, m_groupsTab->groups(), m_maps, m_paths);
    const bool ok = config.sync();
    if (!ok)
        writeFailed(config);
    if (startUp) {
        m_lastWriteFailed = !ok;
        if (ok)
            m_tabErrorShown = false;
    }
    if (ok)
        m_lastStored = snapshot();
    return ok;
}

void FilterConfImpl::writeFailed(const Config& config)
{
    UiDialogs::instance().message(
        this, QMessageBox::Warning, tr("Error"),
        tr("Cannot write the configuration to %1: %2").arg(config.fileName(), config.errorString()), {tr("OK")}, 0,
        0);
}

void FilterConfImpl::apply()
{
    storeWidget(m_section);
    Config config(m_args.storeName, m_args.domain);
    if (writeStore(config, true))
        m_imported = false;
}

void FilterConfImpl::save()
{
    const QString name = chooseSaveFile();
    if (name.isEmpty())
        return;
    storeWidget(m_section);
    Config config(name, Config::File);
    writeStore(config, false);
}

// Runs on a switch in either direction. The widget's values are stored first, because showGroup
// below refills the widget from the map and would drop them.
void FilterConfImpl::tabChanged(int index)
{
    storeWidget(m_section);
    if (!m_imported) {
        Config config(m_args.storeName, m_args.domain);
        m_groupsTab->saveGroups(config, false);
        if (config.sync()) {
            m_lastWriteFailed = false;
            m_tabErrorShown = false;
        } else {
            m_lastWriteFailed = true;
            // The first failure brings up the message; further ones stay silent until a write to
            // the start-up store succeeds. Three failing switches in a row show it once.
            if (!m_tabErrorShown)
                writeFailed(config);
            m_tabErrorShown = true;
        }
    }
    if (m_ui->TabWidget->widget(index) != m_ui->filterTab || !m_groupsTab->changed())
        return;
    // The rows follow the Groups tab; new groups start from the defaults, every
    // other section keeps its unapplied edits.
    for (int section : m_groupsTab->takeNewSections())
        map(section) = m_seeded;
    refreshGroupList();
    showGroup(m_section);
    m_groupsTab->clearChanged();
}

// Rows follow section order, but sections can have gaps: with groups in sections 0 and 2, row 1
// means section 2. If m_section was 1 and its group is gone, row 0 is selected and m_section
// becomes 0. Without groups the row is -1 and m_section is 0, still a valid index.
void FilterConfImpl::refreshGroupList()
{
    const GroupList& groups = m_groupsTab->groups();
    m_groupSections.clear();
    m_ui->linksList->clear();
    int currentRow = -1;
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        const Group* group = groups.inSection(section);
        if (!group)
            continue;
        const int row = m_ui->linksList->count();
        m_groupSections.insert(row, section);
        m_ui->linksList->addItem(group->name);
        if (section == m_section)
            currentRow = row;
    }
    if (currentRow < 0) {
        currentRow = m_groupSections.isEmpty() ? -1 : 0;
        m_section = m_groupSections.value(0, 0);
    }
    // activated is emitted for the user's choices, not for setCurrentIndex, so changeGroup does
    // not run. The same holds for textActivated in showWidget.
    m_ui->linksList->setCurrentIndex(currentRow);
}

void FilterConfImpl::updateControls()
{
    const bool rows = !m_groupSections.isEmpty();
    const bool plugin = m_plugins.contains(m_currentCodec);
    m_ui->protocolList->setEnabled(rows);
    m_ui->protocolSetupButton->setEnabled(rows && plugin);
    m_ui->useFilter->setEnabled(rows && plugin);
    if (m_widget)
        m_widget->setEnabled(rows && m_ui->useFilter->isChecked());
}

// Copies the widget's values into the map of section, which must be the one on display;
// changeGroup therefore calls this before it moves m_section. Without a plug-in widget the map
// stays untouched, which keeps the settings of a protocol that cannot be edited here.
void FilterConfImpl::storeWidget(int section)
{
    const auto plugin = m_plugins.constFind(m_currentCodec);
    if (plugin == m_plugins.constEnd() || !m_widget)
        return;
    const FilterFieldMap fields = (*plugin)->fields();
    SectionMap& target = map(section);
    for (auto part = fields.constBegin(); part != fields.constEnd(); ++part) {
        for (auto key = part->constBegin(); key != part->constEnd(); ++key)
            target[part.key()][key.key()] = key.value();
    }
    // Written after the plug-in's fields, so the window's own check box and codec win over base
    // keys the plug-in may return.
    target[BasePart][KeyUseFilter] = m_ui->useFilter->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    target[BasePart][KeyCodec] = m_currentCodec;
}

// Keeps the present widget while the codec stays the same, and showGroup refills it for the new
// section. If the codec has a plug-in but m_widget is null, the widget is created again.
void FilterConfImpl::showWidget(const QString& codec)
{
    const bool same = codec == m_currentCodec && (m_widget || !m_plugins.contains(codec));
    m_currentCodec = codec;
    if (same) {
        if (!m_widget) {
            m_ui->protocolList->setCurrentIndex(-1);
            showNote();
        }
        return;
    }
    // m_widget is a QPointer and turns null here, so the early returns below leave no dangling
    // pointer.
    delete m_widget;
    const auto plugin = m_plugins.constFind(codec);
    if (plugin == m_plugins.constEnd()) {
        m_ui->protocolList->setCurrentIndex(-1);
        showNote();
        m_ui->noWidgetLabel->show();
        return;
    }
    m_ui->protocolList->setCurrentIndex(m_protocolIndexes.value(codec, -1));
    m_ui->noWidgetLabel->hide();
    m_widget = (*plugin)->widget(m_ui->filterTab);
    if (!m_widget)
        return;
    m_widget->setEnabled(m_ui->useFilter->isChecked());
    m_ui->filterTab->layout()->addWidget(m_widget);
    m_widget->show();
}

void FilterConfImpl::showNote()
{
    m_ui->noWidgetLabel->setText(
        m_currentCodec.isEmpty()
            ? tr("Choose the protocol of this group.")
            : tr("Protocol %1 cannot be edited here; its settings are kept as stored.").arg(m_currentCodec));
}

// Without known defaults nothing tells a codec's own parts from foreign ones, so the section is
// left as it is.
void FilterConfImpl::prune(int section, const QString& codec)
{
    const auto defaults = m_defaults.constFind(codec);
    if (defaults != m_defaults.constEnd())
        pruneMap(map(section), *defaults);
}

// Reduces a section to the parts the defaults name, leaving BasePart alone. With defaults for A
// and B and a target holding A and C, C is erased, B is added, and A is rebuilt from its defaults
// with just the three keys below carried over from the old values.
void FilterConfImpl::pruneMap(SectionMap& target, const SectionMap& defaults)
{
    for (auto part = target.begin(); part != target.end();) {
        if (part.key() != BasePart && !defaults.contains(part.key()))
            part = target.erase(part);
        else
            ++part;
    }
    for (auto part = defaults.constBegin(); part != defaults.constEnd(); ++part) {
        if (part.key() == BasePart)
            continue;
        QMap<QString, QString> fresh = part.value();
        const QMap<QString, QString>& old = target[part.key()];
        for (const QString& key : {KeyNumbersSelected, KeyInUse, KeyShowUnknown}) {
            if (old.contains(key))
                fresh[key] = old.value(key);
        }
        target[part.key()] = fresh;
    }
}

// The order matters: showWidget sets m_currentCodec and the widget, prune resets the parts,
// fillInfoLists puts the name lists back in, and then the plug-in receives the finished map
// through fields().
void FilterConfImpl::showGroup(int section)
{
    const QString codec = map(section).value(BasePart).value(KeyCodec);
    showWidget(codec);
    prune(section, codec);
    fillInfoLists(section);
    const auto plugin = m_plugins.constFind(m_currentCodec);
    if (plugin != m_plugins.constEnd() && m_widget)
        (*plugin)->fields(map(section));
    {
        // Unblocked, toggled would run setUseFilter and write to the map; updateControls sets the
        // widget's enabled state instead.
        const QSignalBlocker block(m_ui->useFilter);
        m_ui->useFilter->setChecked(map(section).value(BasePart).value(KeyUseFilter) == QLatin1String("1"));
    }
    updateControls();
}

// Gives the current group another codec that has a plug-in. The new codec's defaults overwrite
// parts of the same name, so old choices do not carry over, and prune in showGroup removes the
// parts it lacks. The filter switch in BasePart is kept.
void FilterConfImpl::changeCodec(const QString& name)
{
    if (name == m_currentCodec || !m_plugins.contains(name) || m_groupSections.isEmpty())
        return;
    SectionMap& target = map(m_section);
    const bool different = target.value(BasePart).value(KeyCodec) != name;
    target[BasePart][KeyCodec] = name;
    if (different) {
        // Another protocol's specs and codes mean nothing here.
        target[BasePart][KeySpecs] = QString("");
        const SectionMap& defaults = m_defaults.value(name);
        for (auto part = defaults.constBegin(); part != defaults.constEnd(); ++part) {
            if (part.key() != BasePart)
                target[part.key()] = part.value();
        }
    }
    showGroup(m_section);
}

void FilterConfImpl::changeGroup(int row)
{
    if (!m_groupSections.contains(row))
        return;
    storeWidget(m_section);
    m_section = m_groupSections.value(row);
    showGroup(m_section);
}

// Checking the box overwrites the maps of the other sections. Clearing it does not bring them
// back, it just makes the group list usable again.
void FilterConfImpl::setForAllLinks(bool on)
{
    m_ui->linksList->setEnabled(!on);
    if (!on)
        return;
    storeWidget(m_section);
    m_maps.fill(map(m_section));
}

// The map is updated at once, because changeCodec reloads the box from the map without calling
// storeWidget first.
void FilterConfImpl::setUseFilter(bool on)
{
    if (m_widget)
        m_widget->setEnabled(on);
    if (m_plugins.contains(m_currentCodec))
        map(m_section)[BasePart][KeyUseFilter] = on ? QStringLiteral("1") : QStringLiteral("0");
}

// The widget's edits are stored first because showGroup refills the widget at the end. The dialog
// works on a local copy of the specs, so cancelling leaves the map as it was.
void FilterConfImpl::openProtocolSetting()
{
    if (!m_plugins.contains(m_currentCodec))
        return;
    storeWidget(m_section);
    ProtoSettingWidget dialog(this, true);
    dialog.setWindowTitle(m_ui->linksList->currentText() + tr(": decoder setup"));
    dialog.resize(size());
    QString specs = map(m_section).value(BasePart).value(KeySpecs);
    dialog.setup(m_variants.value(m_currentCodec), &specs);
    if (dialog.exec() != QDialog::Accepted)
        return;
    map(m_section)[BasePart][KeySpecs] = specs;
    showGroup(m_section);
}

void FilterConfImpl::fileMenuPopup()
{
    m_fileMenu->popup(m_ui->fileButton->mapToGlobal(QPoint(0, m_ui->fileButton->height())));
}

QString FilterConfImpl::chooseSaveFile()
{
    Config own(StoreOwn, Config::User);
    QString directory = own.readEntry(KeyLastDirectory, QString(""));
    if (directory.isEmpty())
        directory = QDir::homePath() + QStringLiteral("/zr/");
    qDebug().noquote() << "directory:" << directory;
    const QDateTime now = QDateTime::currentDateTime();
    // With the year first and the minutes last, proposed names sort by time; two saves within one
    // minute get the same proposal.
    const QString proposed = now.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".conf");
    const QString name = UiDialogs::instance().saveFileName(this, tr("Save configuration as..."),
                                                            directory + QLatin1Char('/') + proposed,
                                                            tr("Configuration files (*.conf);;All files (*.*)"));
    if (!name.isEmpty()) {
        // Keeps the directory part: /data/conf/a.conf is remembered as /data/conf, where both file
        // dialogs then start.
        own.writeEntry(KeyLastDirectory, name.left(name.lastIndexOf(QLatin1Char('/'))));
        qDebug().noquote() << "LastDirectory:" << own.readEntry(KeyLastDirectory);
    }
    return name;
}

QString FilterConfImpl::chooseOpenFile()
{
    Config own(StoreOwn, Config::User);
    QString directory = own.readEntry(KeyLastDirectory, QString(""));
    if (directory.isEmpty())
        directory = QDir::homePath() + QStringLiteral("/zr/");
    qDebug().noquote() << "directory:" << directory;
    const QString name = UiDialogs::instance().openFileName(nullptr, tr("Open configuration"), directory,
                                                            tr("Configuration files (*.conf);;All files (*.*)"));
    if (!name.isEmpty()) {
        own.writeEntry(KeyLastDirectory, name.left(name.lastIndexOf(QLatin1Char('/'))));
        qDebug().noquote() << "LastDirectory:" << own.readEntry(KeyLastDirectory);
    }
    return name;
}

void FilterConfImpl::saveGeometry()
{
    Config own(StoreOwn, Config::User);
    own.setGroup(GroupGeometry);
    own.writeEntry(QStringLiteral("MainWndSizeX"), width());
    own.writeEntry(QStringLiteral("MainWndSizeY"), height());
    own.writeEntry(QStringLiteral("MainWndPosX"), x());
    own.writeEntry(QStringLiteral("MainWndPosY"), y());
    own.sync();
}

void FilterConfImpl::restoreGeometry()
{
    Config own(StoreOwn, Config::User);
    own.setGroup(GroupGeometry);
    const int w = own.readNumEntry(QStringLiteral("MainWndSizeX"), DefaultWidth);
    const int h = own.readNumEntry(QStringLiteral("MainWndSizeY"), DefaultHeight);
    const int x = own.readNumEntry(QStringLiteral("MainWndPosX"), 0);
    const int y = own.readNumEntry(QStringLiteral("MainWndPosY"), 0);
    if (x >= 0 && y >= 0)
        move(x, y);
    // Both sides must exceed 300 or neither is applied: a stored 640 by 300 leaves the present
    // size.
    if (w > MinStoredSize && h > MinStoredSize)
        resize(w, h);
}

void FilterConfImpl::closeEvent(QCloseEvent* event)
{
    storeWidget(m_section);
    if (snapshot() == m_lastStored) {
        event->accept();
        return;
    }
    // The answer is the button's position. Cancel, 2, ignores the event, which keeps the window
    // open.
    const int answer = UiDialogs::instance().message(this, QMessageBox::Question, windowTitle(),
                                                     tr("Apply the changes?"),
                                                     {tr("Apply"), tr("Discard"), tr("Cancel")}, 0, 2);
    if (answer == 0)
        apply();
    if (answer == 2)
        event->ignore();
    else
        event->accept();
}

void FilterConfImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_ui->TabWidget->setTabText(GroupsTabIndex, tr("Groups"));
        // The tab title, these actions and the note get their text in code, so retranslateUi does
        // not cover them. The actions are found by position, which must match the order in the
        // constructor.
        const QList<QAction*> actions = m_fileMenu ? m_fileMenu->actions() : QList<QAction*>();
        if (actions.size() == 3) {
            actions[0]->setText(tr("Open"));
            actions[1]->setText(tr("Save"));
            actions[2]->setText(tr("Restore"));
        }
        showNote();
    }
    QWidget::changeEvent(event);
}

} // namespace zrfilterconf
