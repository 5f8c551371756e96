#include "DecoderCore.h"

#include "CodecInfo.h"

#include "db/loaddb.h"
#include "layer.h"
#include "listing.h"
#include "stack.h"
#include "tree.h"
#include "valuenames.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace Codec {

DecoderCore::DecoderCore(const CodecInfo& info) : Decoder(info) {}

DecoderCore::~DecoderCore()
{
    m_filter = nullptr;
}

QString DecoderCore::engineText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void DecoderCore::addMessageNames(const engine::TNameTables& names, QMap<unsigned, QString>& list)
{
    for (int t = 0; t < 256; ++t) {
        if (const std::string* name = names.messageName(t))
            list.insert(static_cast<unsigned>(t), QString::fromStdString(*name));
    }
}

void DecoderCore::addCauseNames(const engine::TNameTables& names, QMap<unsigned, QString>& list)
{
    for (int v = 0; v < 128; ++v) {
        if (const std::string* name = names.causeName(v))
            list.insert(static_cast<unsigned>(v), QString::fromStdString(*name));
    }
}

bool DecoderCore::loadSubsystems(std::unique_ptr<engine::TProtocolStack> root, LoadErrorText style)
{
    m_root = std::move(root);
    const CodecInfo* info = codecInfo();
    for (const QString& name : info->getSubsystems()) {
        const Spec* spec = info->getSpec(name);
        if (!spec) {
            m_error = QStringLiteral("Error loading subsystem '%1'").arg(name);
            if (style == LoadErrorText::WithError)
                m_error += QLatin1Char('\n');
            return false;
        }
        const QString failed = QStringLiteral("Error loading subsystem '%1'").arg(spec->display());
        const std::unique_ptr<const SpecFile> file = spec->createFile();
        // The file system's own encoding of the name, not Latin-1.
        const QByteArray path = QFile::encodeName(QFileInfo(file->fileName()).absoluteFilePath());
        try {
            engine::LoadDB(path.constData(), m_root.get(), 1, nullptr);
        } catch (const engine::TError& error) {
            m_error = failed;
            if (style == LoadErrorText::WithError)
                m_error += QStringLiteral("\n%1:%2").arg(engineText(error.where()), engineText(error.what()));
        } catch (const std::exception& error) {
            m_error = failed;
            if (style == LoadErrorText::WithError)
                m_error += QStringLiteral("\n:%1").arg(engineText(error.what()));
        }
        if (!m_error.isNull())
            return false;
    }
    return true;
}

void DecoderCore::adoptFilter(std::unique_ptr<Decoder::Filter> filter)
{
    m_ownedFilter = std::move(filter);
    m_filter = m_ownedFilter.get();
}

bool DecoderCore::startDecode()
{
    m_filterPassed = false;
    m_lastDecodeOk = false;
    return m_ready && m_root;
}

bool DecoderCore::frameLengthOk(const void* data, unsigned length, unsigned maxLength, const char* who)
{
    if (length <= maxLength && (data || length == 0))
        return true;
    qDebug("%s: bad frame length %u", who, length);
    return false;
}

void DecoderCore::decodeFrame(const void* data, unsigned length)
{
    if (length > static_cast<unsigned>(INT32_MAX))
        throw engine::TError(0, "DecoderCore :: decodeFrame", "Invalid arguments");
    // The row is reused, so that its columns keep their storage from frame to frame.
    if (m_summaryRow)
        m_summaryRow->reset();
    else
        m_summaryRow = std::make_unique<engine::TSummaryRow>();
    m_levelChain = std::make_unique<engine::LevelMessage>(m_summaryRow.get());
    if (m_lazyListing) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_frame.assign(bytes, bytes + length);
        m_levelChain->setSilent(true);
    }
    engine::CTree* output = nullptr;
    engine::TLayerNode* layers = nullptr;
    // Decode hands out the layer tree only when it returns; the caller owns it.
    m_root->Decode(static_cast<const uint8_t*>(data), static_cast<int32_t>(length), m_levelChain.get(),
                   &output, nullptr, &layers);
    m_layerTree.reset(layers);
    m_outputTree = output;
}

bool DecoderCore::finishDecode(bool verdict)
{
    m_filterPassed = verdict;
    m_lastDecodeOk = !m_levelChain || !m_levelChain->isMarked();
    return m_lastDecodeOk;
}

bool DecoderCore::failDecode()
{
    m_filterPassed = false;
    m_lastDecodeOk = false;
    return false;
}

void DecoderCore::cleanFrame()
{
    m_layerTree.reset();
    m_levelChain.reset();
    m_listing.reset();
    m_listingBuilt = false;
    m_outputTree = nullptr;
    m_error = QString();
}

engine::TLayerNode* DecoderCore::findLayer(int key) const
{
    return m_layerTree ? m_layerTree->find(key) : nullptr;
}

QString DecoderCore::column(int n) const
{
    if (!m_levelChain)
        return QString();
    const char* text = m_levelChain->getColumn(n);
    if (!text)
        return QString();
    // The initial texts come from static data, without a heap block.
    if (text[0] == '\0')
        return QStringLiteral("");
    if (text[0] == '-' && text[1] == '\0')
        return QStringLiteral("-");
    return QString::fromUtf8(text);
}

const engine::LevelMessage* DecoderCore::listing() const
{
    if (!m_levelChain || !m_lazyListing)
        return m_levelChain.get();
    if (!m_listingBuilt) {
        m_listingBuilt = true;
        if (m_listingRow)
            m_listingRow->reset();
        else
            m_listingRow = std::make_unique<engine::TSummaryRow>();
        m_listing = std::make_unique<engine::LevelMessage>(m_listingRow.get());
        engine::CTree* output = nullptr;
        engine::TLayerNode* layers = nullptr;
        // The same decode as the first one; a frame that threw there throws at the same
        // place here, and its listing is the part made before.
        try {
            m_root->Decode(m_frame.data(), static_cast<int32_t>(m_frame.size()), m_listing.get(),
                           &output, nullptr, &layers);
        } catch (...) {
        }
        std::unique_ptr<engine::TLayerNode> drop(layers);
    }
    return m_listing.get();
}

const char* DecoderCore::levelTitle(const engine::LevelMessage& level)
{
    const engine::TString* first = level.list(engine::LevelMessage::Full);
    return first && first->hasText() ? first->getText() : nullptr;
}

void DecoderCore::appendLevelLines(const engine::LevelMessage& level, QString& text)
{
    for (const engine::TString* line = level.list(engine::LevelMessage::Full); line; line = line->getNext()) {
        if (!line->hasText())
            continue;
        text += QString::fromUtf8(line->getText());
        text += QLatin1Char('\n');
    }
}

QString DecoderCore::getAllAsText() const
{
    const engine::LevelMessage* chain = listing();
    if (!chain)
        return QString();
    QString text(QLatin1String(""));
    for (const engine::LevelMessage* level = chain; level; level = level->next()) {
        text += QLatin1String("Layer: ");
        appendLevelLines(*level, text);
    }
    if (!m_listingTrailer.isNull()) {
        text += m_listingTrailer;
        text += QLatin1Char('\n');
    }
    return text;
}

QString DecoderCore::getTextBySubsystem(const QString& subsystem) const
{
    const CodecInfo* info = codecInfo();
    if (!m_levelChain || !info->getSubsystems().contains(subsystem))
        return QString();
    const Spec* spec = info->getSpec(subsystem);
    if (!spec)
        return QString();
    const QByteArray title = spec->title().toUtf8();
    QString text(QLatin1String(""));
    for (const engine::LevelMessage* level = listing(); level; level = level->next()) {
        const char* first = levelTitle(*level);
        if (!first || title != first)
            continue;
        appendLevelLines(*level, text);
    }
    return text;
}

} // namespace Codec
