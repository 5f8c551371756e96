#include "MDecoder.h"

#include "CodecCollection.h"
#include "Config.h"

#include <QDebug>

#include <exception>

namespace {

const QString Dash = QStringLiteral("-");
constexpr int MicrosecondDigits = 6;
constexpr qsizetype DateTimeLinkTexts = 3;

} // namespace

MDecoder::MDecoder(const QString& storeName) : m_storeName(storeName)
{
    loadCodecs(QStringLiteral("codecs.conf"), QStringLiteral("codecs"));
}

MDecoder::MDecoder(const QString& storeName, const QString& configurationFile, const QString& codecDirectory)
    : m_storeName(storeName)
{
    loadCodecs(configurationFile, codecDirectory);
}

MDecoder::~MDecoder() = default;

void MDecoder::loadCodecs(const QString& configurationFile, const QString& directory)
{
    Codec::CollectionRegister::loadAll(configurationFile, directory);
    if (!Codec::CollectionRegister::dlerror.isNull()) {
        qDebug("Codec collection register error:");
        qDebug().noquote() << Codec::CollectionRegister::dlerror;
    }
}

bool MDecoder::buildColumns()
{
    m_columns.clear();
    m_columnFields.fill(nullptr);
    Config config(m_storeName, Config::User);
    if (!m_group)
        m_group = std::make_unique<CodecGroup>(config, false);
    else
        m_group->refresh(config, false);
    for (unsigned link = 0; link < LinkCount; ++link) {
        const Codec::Decoder* decoder = m_group->decoder(link);
        if (!decoder)
            continue;
        const Codec::Fields& fields = decoder->codecInfo()->getFields();
        m_columnFields[link] = &fields;
        for (const Codec::FieldDescription* field : fields) {
            auto [it, added] = m_columns.try_emplace(field->type());
            Column& column = it->second;
            if (added) {
                column.title = field->getName();
                column.keys.fill(-1);
            } else if (!column.title.split(QLatin1Char('|')).contains(field->getName())) {
                column.title += QLatin1Char('|') + field->getName();
            }
            column.keys[link] = *field;
        }
    }
    return true;
}

void MDecoder::refreshFilters()
{
    Config config(m_storeName, Config::User);
    if (!m_group)
        m_group = std::make_unique<CodecGroup>(config, true);
    else
        m_group->refresh(config, true);
}

QStringList MDecoder::columnTitles() const
{
    QStringList titles = {tr("Date"), tr("Time"), tr("Link")};
    for (const auto& entry : m_columns)
        titles << entry.second.title;
    return titles;
}

Codec::Decoder* MDecoder::decoderFor(unsigned link) const
{
    if (!m_group || link >= LinkCount)
        return nullptr;
    return m_group->decoder(link);
}

void MDecoder::appendDateTimeLink(const BinPacket& packet)
{
    // Local-time conversion is the dearest part of a row; packets of one second share it.
    if (!m_secondValid || m_second != packet.seconds()) {
        m_second = packet.seconds();
        m_secondValid = true;
        m_dateTime.setSecsSinceEpoch(m_second);
        m_dateText = m_dateTime.date().toString(Qt::TextDate);
        m_timeText = m_dateTime.time().toString(Qt::TextDate) + QLatin1Char('.');
    }
    m_row << m_dateText;
    m_row << m_timeText + QStringLiteral("%1").arg(packet.microseconds(), MicrosecondDigits, 10, QLatin1Char('0'));
    m_row << QString::number(packet.hdlc());
}

void MDecoder::appendMarkedColumns()
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_row << Dash;
    error = true;
    highlight = 0;
}

void MDecoder::warnThrow(const Codec::Decoder& decoder, const char* what)
{
    const QString codec = decoder.codecInfo() ? decoder.codecInfo()->getName() : QString();
    if (m_warnedCodecs.contains(codec))
        return;
    m_warnedCodecs.insert(codec);
    qWarning().noquote() << QStringLiteral("MDecoder: codec '%1' failed: %2").arg(codec, QString::fromLocal8Bit(what));
}

const QStringList& MDecoder::shortDecode(const BinPacket* packet)
{
    m_row.clear();
    error = false;
    highlight = 0;
    if (!packet)
        return m_row;
    appendDateTimeLink(*packet);
    const unsigned link = packet->hdlc();
    if (link >= LinkCount) {
        qDebug("MDecoder::shortDecode: Invalid HDLC reference");
        appendMarkedColumns();
        return m_row;
    }
    Codec::Decoder* decoder = decoderFor(link);
    if (!decoder)
        return m_row;
    if (packet->data_length() < FcsLength || m_columnFields[link] != &decoder->codecInfo()->getFields()) {
        appendMarkedColumns();
        return m_row;
    }
    bool failed = true;
    try {
        decoder->decode(packet->data(), packet->data_length() - FcsLength);
        error = !decoder->lastDecodeOk();
        highlight = decoder->highlight();
        for (const auto& entry : m_columns) {
            const long key = entry.second.keys[link];
            const QString text = key >= 0 ? decoder->getField(key) : QString();
            m_row << (text.isEmpty() ? Dash : text);
        }
        failed = false;
    } catch (const std::exception& e) {
        warnThrow(*decoder, e.what());
    } catch (...) {
        warnThrow(*decoder, "unknown exception");
    }
    if (failed) {
        m_row.resize(DateTimeLinkTexts);
        appendMarkedColumns();
    }
    return m_row;
}

QList<DecodedLayer> MDecoder::fullDecode(const BinPacket* packet)
{
    QList<DecodedLayer> layers;
    Codec::Decoder* decoder = packet ? decoderFor(packet->hdlc()) : nullptr;
    if (!decoder || packet->data_length() < FcsLength)
        return layers;
    try {
        decoder->decode(packet->data(), packet->data_length() - FcsLength);
        for (const QString& name : decoder->codecInfo()->getSubsystems()) {
            const QString text = decoder->getTextBySubsystem(name);
            if (!text.isEmpty())
                layers.append({name, text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)});
        }
    } catch (const std::exception& e) {
        warnThrow(*decoder, e.what());
        layers.clear();
    } catch (...) {
        warnThrow(*decoder, "unknown exception");
        layers.clear();
    }
    return layers;
}

bool MDecoder::passesFilter(const BinPacket* packet)
{
    if (!m_group)
        return false;
    if (!packet)
        return false;
    Codec::Decoder* decoder = decoderFor(packet->hdlc());
    if (!decoder || !decoder->filter() || !decoder->filter()->enabled)
        return true;
    if (packet->data_length() < FcsLength)
        return false;
    try {
        decoder->decode(packet->data(), packet->data_length() - FcsLength);
        return decoder->filterPassed();
    } catch (const std::exception& e) {
        warnThrow(*decoder, e.what());
    } catch (...) {
        warnThrow(*decoder, "unknown exception");
    }
    return false;
}
