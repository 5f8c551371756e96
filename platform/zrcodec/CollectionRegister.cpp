#include "CodecCollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <dlfcn.h>

#include <exception>
#include <memory>

namespace Codec {

namespace {

constexpr const char* EntryPoint = "codec_register_v2_0";
constexpr const char* NoVariant = "None";
const QString KeyPlugins = QStringLiteral("plugins");
const QString KeySubsystem = QStringLiteral("subsystem");
const QString KeyTitle = QStringLiteral("title");
const QString KeyText = QStringLiteral("text");
const QString KeyDisplay = QStringLiteral("display");
const QString KeyFile = QStringLiteral("file");

struct LoadedPaths {
    bool loaded = false;
    QString configurationFile;
    QString directory;
};

LoadedPaths& loadedPaths()
{
    static LoadedPaths paths;
    return paths;
}

// A value QSettings may have split at commas reads back as one text.
QString textValue(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QStringList listValue(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    QStringList raw = value.typeId() == QMetaType::QStringList
        ? value.toStringList()
        : value.toString().split(QLatin1Char(','));
    QStringList result;
    for (QString& item : raw) {
        item = item.trimmed();
        if (!item.isEmpty() && !result.contains(item))
            result << item;
    }
    return result;
}

// Why a variant section cannot be used; empty when it can.
QString variantProblem(const QString& subsystem, const QString& title, const QString& file,
                       const QString& path, const SubsystemCollection& subsystems)
{
    if (subsystem.isEmpty())
        return QStringLiteral("no subsystem");
    if (title.isEmpty())
        return QStringLiteral("no title");
    if (title == QLatin1String(NoVariant))
        return QStringLiteral("title 'None' is reserved");
    if (title.contains(QLatin1Char('|')))
        return QStringLiteral("title '%1' contains '|'").arg(title);
    const Subsystem* known = subsystems[subsystem];
    if (known && (*known)[title])
        return QStringLiteral("duplicate title '%1' in subsystem '%2'").arg(title, subsystem);
    if (file.isEmpty())
        return QStringLiteral("no file");
    if (!QFileInfo(path).isFile())
        return QStringLiteral("description %1 not found").arg(path);
    return QString();
}

// Reads the variants into subsystems and returns the plug-in list.
QStringList readConfiguration(const QString& path, SubsystemCollection& subsystems, QStringList& errors)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        errors << QStringLiteral("cannot read codec configuration %1: %2").arg(path, probe.errorString());
        return {};
    }
    probe.close();
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        errors << QStringLiteral("cannot read codec configuration %1: malformed file").arg(path);
        return {};
    }
    const QStringList plugins = listValue(settings, KeyPlugins);
    const QDir base = QFileInfo(path).absoluteDir();
    for (const QString& section : settings.childGroups()) {
        settings.beginGroup(section);
        const QString subsystem = textValue(settings, KeySubsystem).trimmed();
        const QString title = textValue(settings, KeyTitle);
        const QString text = textValue(settings, KeyText);
        QString display = textValue(settings, KeyDisplay);
        const QString file = textValue(settings, KeyFile).trimmed();
        settings.endGroup();
        if (display.isEmpty())
            display = title;
        const QString specPath = file.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(file));
        const QString problem = variantProblem(subsystem, title, file, specPath, subsystems);
        if (!problem.isEmpty()) {
            errors << QStringLiteral("%1: %2, variant ignored").arg(section, problem);
            continue;
        }
        subsystems.add(subsystem, std::make_unique<Spec>(title, text, display, specPath));
    }
    return plugins;
}

bool isPlainFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

// dlopen one plug-in (never closed) and register what it returns.
void loadPlugin(const QString& name, const QDir& directory, const SubsystemCollection& subsystems,
                CodecCollection& codecs, QStringList& errors)
{
    if (!isPlainFileName(name)) {
        errors << QStringLiteral("%1: not a plain file name, refused").arg(name);
        return;
    }
    const QByteArray path = QFile::encodeName(directory.absoluteFilePath(name));
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        errors << QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(::dlerror()));
        return;
    }
    auto entry = reinterpret_cast<CodecRegisterFunction>(::dlsym(handle, EntryPoint));
    if (!entry) {
        errors << QStringLiteral("%1: no %2").arg(name, QLatin1String(EntryPoint));
        return;
    }
    CodecInfo** registered = nullptr;
    try {
        registered = entry(&subsystems);
    } catch (const std::exception& e) {
        errors << QStringLiteral("%1: %2 failed: %3").arg(name, QLatin1String(EntryPoint), QString::fromLocal8Bit(e.what()));
        return;
    } catch (...) {
        errors << QStringLiteral("%1: %2 failed").arg(name, QLatin1String(EntryPoint));
        return;
    }
    if (!registered || !registered[0]) {
        errors << QStringLiteral("%1: registered no codec").arg(name);
        return;
    }
    for (CodecInfo** info = registered; *info; ++info) {
        const QString codec = (*info)->getName();
        if (!(*info)->isValid())
            errors << QStringLiteral("%1: %2").arg(codec, (*info)->errorText());
        else if (!codecs.add(*info))
            errors << QStringLiteral("%1: duplicate codec name, ignored").arg(codec);
    }
}

void appendErrors(const QStringList& errors)
{
    if (errors.isEmpty())
        return;
    const QString text = errors.join(QLatin1Char('\n'));
    if (CollectionRegister::dlerror.isNull())
        CollectionRegister::dlerror = text;
    else
        CollectionRegister::dlerror += QLatin1Char('\n') + text;
}

} // namespace

CodecCollection* CollectionRegister::collection = nullptr;
SubsystemCollection* CollectionRegister::subsystems = nullptr;
QString CollectionRegister::dlerror;

bool CodecCollection::add(const CodecInfo* info)
{
    const QString& name = info->getName();
    if (m_codecs.contains(name))
        return false;
    m_names << name;
    m_codecs.insert(name, info);
    return true;
}

int CollectionRegister::loadAll(const QString& configurationFile, const QString& directory)
{
    const int count = collection ? collection->count() : 0;
    QString dir = directory;
    if (QDir::isRelativePath(dir)) {
        if (!QCoreApplication::instance()) {
            appendErrors({QStringLiteral("cannot resolve %1: no application").arg(directory)});
            return count;
        }
        dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(dir);
    }
    dir = QDir::cleanPath(dir);
    const QString conf = QDir::cleanPath(QDir(dir).absoluteFilePath(configurationFile));

    LoadedPaths& loaded = loadedPaths();
    if (loaded.loaded) {
        if (loaded.configurationFile != conf || loaded.directory != dir)
            appendErrors({QStringLiteral("codec collection already loaded from %1").arg(loaded.configurationFile)});
        return count;
    }
    loaded = {true, conf, dir};

    // Both live until the process ends: codecs and decoders share their parts.
    static SubsystemCollection subsystemStore;
    static CodecCollection codecStore;
    subsystems = &subsystemStore;
    collection = &codecStore;

    QStringList errors;
    const QStringList plugins = readConfiguration(conf, subsystemStore, errors);
    const QDir pluginDir(dir);
    for (const QString& plugin : plugins)
        loadPlugin(plugin, pluginDir, subsystemStore, codecStore, errors);
    appendErrors(errors);
    return codecStore.count();
}

} // namespace Codec
