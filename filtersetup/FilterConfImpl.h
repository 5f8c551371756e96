/*
 * Declares a widget that holds a settings map for each group section and lends the current one to
 * a codec's plug-in for editing. The slots move values between the controls, these maps and a
 * Config store; the private helpers split that path into reading, showing, storing and writing.
 * m_section and m_currentCodec say what is on display and have to agree with m_widget whenever
 * storeWidget runs.
 */
#pragma once
// The main window of the filter setup: per link group, the codec, its variants and
// the filter settings the codec's widget plug-in edits.

#include "Arguments.h"
#include "CodecVariants.h"
#include "filterconfigio.h"
#include "filterwidgetinterface.h"

#include "Decoder.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class Config;

namespace Ui {
class FilterConf;
}

namespace zrfilterconf {

class GroupWidgetImpl;

class FilterConfImpl : public QWidget {
    Q_OBJECT

public:
    explicit FilterConfImpl(const Arguments& args, QWidget* parent = nullptr);
    ~FilterConfImpl() override;

    // Read-only views for tests.
    const SectionMap& sectionMap(int section) const { return m_maps[static_cast<std::size_t>(section)]; }
    int currentSection() const { return m_section; }
    bool lastWriteFailed() const { return m_lastWriteFailed; }
    QString currentCodec() const { return m_currentCodec; }
    QWidget* currentWidget() const { return m_widget; }
    GroupWidgetImpl* groupsTab() const { return m_groupsTab; }
    QMenu* fileMenu() const { return m_fileMenu; }

    // The section's list parts from its own codec and specs, the lists cached per
    // (codec, specs) until forgetInfoLists.
    void fillInfoLists(int section);
    void forgetInfoLists() { m_infoCache.clear(); }

public slots:
    void changeCodec(const QString& name);
    void openProtocolSetting();
    void changeGroup(int row);
    void setForAllLinks(bool on);
    void apply();
    void fileMenuPopup();
    void restore();
    void save();
    void load();
    void tabChanged(int index);
    void setUseFilter(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using InfoLists = std::optional<Codec::Decoder::InfoFieldLists>;

    void loadCodecs();
    void loadWidgets();
    void seedGroups();
    bool readStore(Config& config);
    bool writeStore(Config& config, bool startUp);
    void storeWidget(int section);
    void showGroup(int section);
    void showWidget(const QString& codec);
    void showNote();
    void prune(int section, const QString& codec);
    static void pruneMap(SectionMap& target, const SectionMap& defaults);
    std::unique_ptr<Codec::Decoder> makeDecoder(const QString& codec, const QString& specs) const;
    // The reference points into m_infoCache, so it is good until the cache is next changed or
    // cleared.
    const InfoLists& infoLists(const QString& codec, const QString& specs);
    void refreshGroupList();
    void updateControls();
    QString chooseSaveFile();
    QString chooseOpenFile();
    // This and restoreGeometry hide the QWidget functions of the same names; they use the window's
    // own store.
    void saveGeometry();
    void restoreGeometry();
    SectionMaps mapsToWrite() const;
    QStringList snapshot() const;
    void writeFailed(const Config& config);
    // section indexes the array directly, so it has to be a valid section number, not a combo box
    // row.
    SectionMap& map(int section) { return m_maps[static_cast<std::size_t>(section)]; }

    std::unique_ptr<Ui::FilterConf> m_ui;
    Arguments m_args;
    Paths m_paths;
    // Becomes null by itself when the widget is deleted, so a null test is enough before use.
    QPointer<QWidget> m_widget;
    QMap<QString, FilterWidgetInterface*> m_plugins;
    QMap<QString, SectionMap> m_defaults;
    SectionMap m_seeded;
    QString m_currentCodec;
    int m_section = 0;
    SectionMaps m_maps;
    QMap<QString, CodecVariants> m_variants;
    QMap<QString, int> m_protocolIndexes;
    QMenu* m_fileMenu = nullptr;
    // Combo box row to section number; the two differ as soon as a section below is unused.
    QMap<int, int> m_groupSections;
    GroupWidgetImpl* m_groupsTab = nullptr;
    // A codec and specs pair without a usable decoder is kept too, as an empty optional.
    QHash<QPair<QString, QString>, InfoLists> m_infoCache;
    // The lines compared in closeEvent to decide whether to ask about changes.
    QStringList m_lastStored;
    // An opened file is shown: tab changes write nothing to the start-up store.
    bool m_imported = false;
    bool m_lastWriteFailed = false;
    bool m_tabErrorShown = false;
};

} // namespace zrfilterconf
