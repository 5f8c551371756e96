// The codecs and the widget plug-ins of the filter setup window.

#include "FilterConfImpl.h"

#include "ui_FilterConf.h"

#include "CodecCollection.h"
#include "UiDialogs.h"
#include "VariantTuning.h"
#include "filterlisttext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

namespace zrfilterconf {

namespace {

const QString WidgetIid = QStringLiteral(FilterWidgetInterface_iid);

void widgetError(const QString& path, const QString& reason)
{
    qDebug().noquote() << QStringLiteral("Widget plugin error (%1): %2").arg(path, reason);
}

} // namespace

// Loads the codecs and copies the titles and texts of their variants into m_variants, which
// openProtocolSetting hands to its dialog. An error text is shown but does not end the function:
// codecs that did load are still used.
void FilterConfImpl::loadCodecs()
{
    const int n = Codec::CollectionRegister::loadAll(m_paths.codecsConf, m_paths.codecsPath);
    qDebug().noquote() << "codecs loaded:" << n;
    const QString error = Codec::CollectionRegister::dlerror;
    if (!error.isEmpty()) {
        qDebug().noquote() << error;
        UiDialogs::instance().message(this, QMessageBox::Warning, tr("Error loading codec(s)"), error,
                                      {tr("Continue")}, 0, 0);
    }
    const Codec::CodecCollection* collection = Codec::CollectionRegister::collection;
    if (n == 0 || !collection)
        return;
    for (const QString& name : collection->getNames()) {
        const Codec::CodecInfo* info = (*collection)[name];
        if (!info)
            continue;
        CodecVariants variants;
        for (const QString& subsystemName : info->getSubsystems()) {
            // A subsystem that cannot be looked up still gets an entry with no variants, so the
            // order and number of entries follow getSubsystems().
            SubsystemVariants entry{subsystemName, {}};
            if (const Codec::Subsystem* subsystem = info->getSubsystem(subsystemName)) {
                for (const QString& title : subsystem->names()) {
                    if (const Codec::Spec* spec = (*subsystem)[title])
                        entry.variants.append({spec->title(), spec->text()});
                }
            }
            variants.append(entry);
        }
        m_variants.insert(info->getName(), variants);
    }
}

// Needs the collection from loadCodecs, since a plug-in is accepted when its codec is loaded. A
// file that fails one of the checks is logged or skipped and the loop goes on with the next one.
void FilterConfImpl::loadWidgets()
{
    const Codec::CodecCollection* collection = Codec::CollectionRegister::collection;
    // Only the program's directory or an absolute path the user configured.
    const QDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(m_paths.widgetsPath));
    // Sorting by name fixes the order of loading, which decides which of two plug-ins for the same
    // codec is taken: the first one.
    const QStringList entries = dir.entryList({QStringLiteral("zrwidget*.so")},
                                              QDir::Files | QDir::CaseSensitive, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        QPluginLoader loader(path);
        // The metadata is read from the file; no code of it runs.
        const QJsonObject meta = loader.metaData();
        if (meta.isEmpty()) {
            widgetError(path, loader.errorString());
            continue;
        }
        if (meta.value(QStringLiteral("IID")).toString() != WidgetIid) {
            widgetError(path, QStringLiteral("wrong interface identifier"));
            continue;
        }
        // From here the library is really loaded and its code runs, which is why the identifier is
        // compared before. The loader's destructor does not unload the library, so the plug-in
        // pointer stays valid after this round.
        QObject* root = loader.instance();
        if (!root) {
            widgetError(path, loader.errorString());
            continue;
        }
        auto* plugin = qobject_cast<FilterWidgetInterface*>(root);
        if (!plugin) {
            widgetError(path, QStringLiteral("no filter widget interface"));
            continue;
        }
        const QString name = plugin->name();
        if (!collection || !(*collection)[name])
            continue;
        if (m_plugins.contains(name)) {
            widgetError(path, QStringLiteral("codec %1 already has a widget").arg(name));
            continue;
        }
        // The size is read before the insert, so it equals the row addItem is about to fill: the
        // third accepted plug-in gets 2. The row cannot be taken from m_plugins later, because
        // that map is sorted by name.
        m_protocolIndexes.insert(name, static_cast<int>(m_plugins.size()));
        m_plugins.insert(name, plugin);
        m_ui->protocolList->addItem(name);
    }
}

// Builds a decoder for the codec with the given specs. Specs that cannot be applied are logged and
// replaced by the default variants; null is returned for an unknown codec, or if the defaults fail
// too or the decoder is not ready.
std::unique_ptr<Codec::Decoder> FilterConfImpl::makeDecoder(const QString& codec, const QString& specs) const
{
    const Codec::CodecCollection* collection = Codec::CollectionRegister::collection;
    const Codec::CodecInfo* info = collection ? (*collection)[codec] : nullptr;
    if (!info)
        return nullptr;
    QString error;
    std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(info, specs, &error);
    if (!tuned) {
        qDebug().noquote() << QStringLiteral("%1, using the default variants").arg(error);
        tuned = Codec::tuneCodecSpecs(info, QString(""), &error);
        if (!tuned)
            return nullptr;
    }
    std::unique_ptr<Codec::Decoder> decoder(tuned->newDecoder());
    if (!decoder || !decoder->isReady())
        return nullptr;
    return decoder;
}

// Asks a decoder for its lists once per codec and specs. A failure is cached as well, so the same
// pair is not tried again until forgetInfoLists.
const FilterConfImpl::InfoLists& FilterConfImpl::infoLists(const QString& codec, const QString& specs)
{
    const QPair<QString, QString> key(codec, specs);
    auto it = m_infoCache.find(key);
    if (it == m_infoCache.end()) {
        InfoLists lists;
        if (const std::unique_ptr<Codec::Decoder> decoder = makeDecoder(codec, specs))
            lists = decoder->getInfoFieldList();
        it = m_infoCache.insert(key, lists);
    }
    return *it;
}

// Fills in the names the plug-in widget shows. It reads the codec and specs from the section's own
// map, so it also works for a section that is not on display.
void FilterConfImpl::fillInfoLists(int section)
{
    SectionMap& target = map(section);
    const QMap<QString, QString> base = target.value(BasePart);
    const InfoLists& lists = infoLists(base.value(KeyCodec), base.value(KeySpecs));
    if (!lists) {
        // Another protocol's names must never show.
        for (auto part = target.begin(); part != target.end(); ++part) {
            if (part.key() == BasePart)
                continue;
            for (const char* key : {"list", "list_numbers", "selected"})
                part->remove(QString::fromLatin1(key));
        }
        return;
    }
    for (auto list = lists->constBegin(); list != lists->constEnd(); ++list) {
        QMap<QString, QString>& part = target[list.key()];
        // Chosen codes are compared as decimal text. With 1 and 5 chosen and a decoder that lists
        // 1, 2 and 7, selected gets the name of 1 alone.
        const QStringList chosen = splitCodes(part.value(KeyNumbersSelected));
        QStringList names;
        QStringList selected;
        QList<unsigned> codes;
        for (auto code = list->constBegin(); code != list->constEnd(); ++code) {
            names << code.value();
            codes << code.key();
            if (chosen.contains(QString::number(code.key())))
                selected << code.value();
        }
        // names and codes were filled in the same loop, so entry n of one list belongs to entry n
        // of the other.
        part[QStringLiteral("list")] = joinNames(names);
        part[QStringLiteral("list_numbers")] = joinCodes(codes);
        part[QStringLiteral("selected")] = joinNames(selected);
    }
}

} // namespace zrfilterconf
