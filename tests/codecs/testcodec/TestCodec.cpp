// A tiny codec for tests, table-driven: by default three registrations over the
// subsystems TL2, TL3, TLB; built with ZR_TESTCODEC_FILTERSETUP, the five codecs the
// filter setup tests offer (DSS1/PRI, SS7/ISUP, V5, EDSS1/PRI, SS7/TCAP), with
// their information lists and filters that accept and record every key.
// Frame: octet 0 message type; octet 1 flags (bit 0: level marked "flagged",
// bit 1: filter fails); octet 2 OPC/TEI; octets 3-4 CIC/CallRef little-endian;
// octet 5 on: CdPN in ASCII. Under 5 octets: a marked "short frame". A CdPN of
// exactly "THROW" makes decode throw, for hosts that must survive a failing codec.

#include "CodecCollection.h"
#include "Decoder.h"

#include <QDebug>
#include <QFile>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace Codec;

constexpr unsigned MinimumFrame = 5;
constexpr unsigned char FlagMarked = 0x01;
constexpr unsigned char FlagFilterFails = 0x02;
const QByteArray ThrowCdPN("THROW");
constexpr unsigned NamedTypes = 128;

enum class Getter { Proto, Type, Octet2, None, CdPN, Word34 };

struct FieldSpec {
    long type;
    const char* name;
    Getter getter;
};

const std::vector<FieldSpec> FieldsA = {
    {30, "Proto", Getter::Proto}, {40, "Type", Getter::Type},  {42, "OPC", Getter::Octet2},
    {43, "DPC", Getter::None},    {46, "CdPN", Getter::CdPN},  {44, "CIC", Getter::Word34},
};
const std::vector<FieldSpec> FieldsB = {
    {30, "Proto", Getter::Proto},
    {40, "Type", Getter::Type},
    {42, "TEI", Getter::Octet2},
    {44, "CallRef", Getter::Word34},
};

// Built when the plug-in loads.
struct StaticFields {
    StaticFields(const char* name, const std::vector<FieldSpec>& specs) : fields(QString::fromLatin1(name))
    {
        for (const FieldSpec& spec : specs)
            fields.add(spec.type, QString::fromLatin1(spec.name));
    }
    Fields fields;
};

const StaticFields TestAFields("TestAFields", FieldsA);
const StaticFields TestBFields("TestBFields", FieldsB);

QString messageName(unsigned type)
{
    switch (type) {
    case 1: return QStringLiteral("ALPHA");
    case 2: return QStringLiteral("BETA");
    case 3: return QStringLiteral("GAMMA");
    default: return QStringLiteral("M%1").arg(type);
    }
}

using InfoLists = Decoder::InfoFieldLists;

struct CodecKind {
    QString name;
    QStringList subsystems;
    const Fields* fields;
    const std::vector<FieldSpec>* getters;
    bool setSpecClearsNone;
    InfoLists infoLists;
    // The filter's keys; empty: every key is accepted and recorded.
    QStringList filterKeys;
};



class TestCodecInfo : public CodecInfo {
public:
    TestCodecInfo(const SubsystemCollection* collection, const CodecKind& kind)
        : m_kind(kind), m_collection(collection)
    {
        if (!collection) {
            m_error = QStringLiteral("SubsystemCollection is not initialized");
            return;
        }
        for (const QString& name : m_kind.subsystems) {
            const Subsystem* subsystem = (*collection)[name];
            if (!subsystem || !subsystem->first()) {
                m_error = QStringLiteral("Can't find %1 subsystem specification").arg(name);
                return;
            }
            TestCodecInfo::setSpec(name, *subsystem->first());
        }
        m_valid = true;
    }

    CodecInfo* duplicate() const override { return new TestCodecInfo(*this); }
    const QString& getName() const override { return m_kind.name; }
    const QStringList& getSubsystems() const override { return m_kind.subsystems; }
    const Subsystem* getSubsystem(const QString& name) const override
    {
        return m_collection ? (*m_collection)[name] : nullptr;
    }
    const Spec* getSpec(const QString& name) const override { return m_specs.value(name, nullptr); }
    bool setSpec(const QString& name, const Spec& spec) override
    {
        if (!m_kind.subsystems.contains(name))
            return false;
        m_specs.insert(name, &spec);
        if (m_kind.setSpecClearsNone)
            m_specNone.insert(name, false);
        return true;
    }
    void setSpecNone(const QString& name, bool value) override { m_specNone.insert(name, value); }
    bool getSpecNone(const QString& name) const override { return m_specNone.value(name, true); }
    const Fields& getFields() const override { return *m_kind.fields; }
    Decoder* newDecoder() const override;

    const CodecKind& kind() const { return m_kind; }

private:
    TestCodecInfo(const TestCodecInfo&) = default;

    CodecKind m_kind;
    const SubsystemCollection* m_collection;
    QMap<QString, const Spec*> m_specs;
    QMap<QString, bool> m_specNone;
};

QList<unsigned> numberList(const QString& value, bool* ok)
{
    QList<unsigned> numbers;
    *ok = true;
    for (const QString& piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool pieceOk = false;
        const unsigned n = piece.trimmed().toUInt(&pieceOk);
        if (!pieceOk) {
            *ok = false;
            return {};
        }
        numbers << n;
    }
    return numbers;
}

class TestFilter : public Decoder::Filter {
public:
    explicit TestFilter(const QStringList& keys) : m_keys(keys), m_acceptsAll(keys.isEmpty()) {}

    const QStringList& getFields() const override { return m_keys; }
    bool setField(const QString& key, const QString& value) override
    {
        if (!m_acceptsAll && !m_keys.contains(key))
            return false;
        bool ok = true;
        if (key == QLatin1String("cic"))
            m_cic = numberList(value, &ok);
        else if (key == QLatin1String("messages"))
            m_messages = numberList(value, &ok);
        if (!ok)
            return false;
        m_values.insert(key, value);
        if (m_acceptsAll && !m_keys.contains(key))
            m_keys << key;
        return true;
    }
    QString getField(const QString& key) const override { return m_values.value(key); }

    bool passes(const QByteArray& frame) const
    {
        if (frame.size() > 1 && (static_cast<unsigned char>(frame[1]) & FlagFilterFails))
            return false;
        if (!m_cic.isEmpty()) {
            if (frame.size() < static_cast<int>(MinimumFrame))
                return false;
            const unsigned cic = static_cast<unsigned char>(frame[3]) | (static_cast<unsigned char>(frame[4]) << 8);
            if (!m_cic.contains(cic))
                return false;
        }
        if (!m_messages.isEmpty())
            return !frame.isEmpty() && m_messages.contains(static_cast<unsigned char>(frame[0]));
        return true;
    }

private:
    QStringList m_keys;
    bool m_acceptsAll;
    QMap<QString, QString> m_values;
    QList<unsigned> m_cic;
    QList<unsigned> m_messages;
};

struct Level {
    QStringList lines;
    bool marked = false;
};

class TestDecoder : public Decoder {
public:
    explicit TestDecoder(const TestCodecInfo& info)
        : Decoder(info), m_testFilter(info.kind().filterKeys)
    {
        m_info = static_cast<const TestCodecInfo*>(codecInfo());
        if (!loadDescriptions())
            return;
        m_infoFieldLists = m_info->kind().infoLists;
        m_messageNames = m_infoFieldLists.value(QStringLiteral("messages"));
        m_filter = &m_testFilter;
        m_ready = true;
    }

    bool decode(const void* data, unsigned length) override
    {
        m_levels.clear();
        m_error = QString();
        m_frame = QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
        m_decoded = true;
        m_lastDecodeOk = false;
        m_passed = false;
        if (m_frame.size() > static_cast<qsizetype>(MinimumFrame) && m_frame.mid(MinimumFrame) == ThrowCdPN)
            throw std::runtime_error("testcodec: decode asked to throw");
        buildLevels();
        const QStringList& subsystems = m_info->getSubsystems();
        const QString deepest = length >= MinimumFrame ? subsystems.last() : subsystems.first();
        m_passed = true;
        if (m_testFilter.enabled)
            m_passed = m_info->getSpecNone(deepest) && m_testFilter.passes(m_frame);
        m_lastDecodeOk = true;
        for (const Level& level : m_levels)
            m_lastDecodeOk = m_lastDecodeOk && !level.marked;
        return m_lastDecodeOk;
    }

    QString errorMessage() const override { return m_error; }

    QString getField(long key) const override
    {
        const std::vector<FieldSpec>& getters = *m_info->kind().getters;
        if (key < 0 || key >= static_cast<long>(getters.size()))
            return QString();
        const Getter getter = getters[static_cast<std::size_t>(key)].getter;
        if (getter == Getter::Proto)
            return m_info->getName();
        if (!m_decoded)
            return QString();
        const qsizetype n = m_frame.size();
        switch (getter) {
        case Getter::Type:
            if (n < 1)
                return QString("");
            return typeText(octet(0));
        case Getter::Octet2:
            return n > 2 ? QString::number(octet(2)) : QString("");
        case Getter::Word34:
            return n >= static_cast<qsizetype>(MinimumFrame) ? QString::number(word34()) : QString("");
        case Getter::CdPN:
            return n > static_cast<qsizetype>(MinimumFrame) ? QString::fromLatin1(m_frame.mid(MinimumFrame))
                                                            : QString("");
        case Getter::Proto:
        case Getter::None:
            break;
        }
        return QString("");
    }

    QString getField(const QString& name) const override
    {
        const FieldDescription* field = m_info->getFields().find(name);
        return field ? getField(static_cast<long>(*field)) : QString();
    }

    QString getAllAsText() const override
    {
        if (!m_decoded)
            return QString();
        QString text("");
        for (const Level& level : m_levels) {
            text += QLatin1String("Layer: ");
            for (const QString& line : level.lines) {
                if (!line.isEmpty())
                    text += line + QLatin1Char('\n');
            }
        }
        return text;
    }

    QString getTextBySubsystem(const QString& subsystem) const override
    {
        if (!m_decoded || !m_info->getSubsystems().contains(subsystem))
            return QString();
        const Spec* spec = m_info->getSpec(subsystem);
        QString text("");
        for (const Level& level : m_levels) {
            if (level.lines.isEmpty() || !spec || level.lines.first() != spec->title())
                continue;
            for (const QString& line : level.lines) {
                if (!line.isEmpty())
                    text += line + QLatin1Char('\n');
            }
        }
        return text;
    }

    bool filterPassed() const override { return m_passed; }

private:
    unsigned octet(qsizetype at) const { return static_cast<unsigned char>(m_frame[at]); }
    unsigned word34() const { return octet(3) | (octet(4) << 8); }

    static QString typeText(unsigned type)
    {
        if (type == 0 || type >= NamedTypes)
            return QStringLiteral("0x") + QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
        return messageName(type);
    }

    QString title(int subsystem) const
    {
        const Spec* spec = m_info->getSpec(m_info->getSubsystems().value(subsystem));
        return spec ? spec->title() : QString();
    }

    // The first line of each chosen description must be its title.
    bool loadDescriptions()
    {
        for (const QString& name : m_info->getSubsystems()) {
            const Spec* spec = m_info->getSpec(name);
            if (!spec) {
                m_error = QStringLiteral("Error loading subsystem '%1'").arg(name);
                return false;
            }
            const auto file = spec->createFile();
            QFile description(file->fileName());
            QString first;
            if (description.open(QIODevice::ReadOnly))
                first = QString::fromUtf8(description.readLine()).trimmed();
            if (first != spec->title()) {
                m_error = QStringLiteral("Error loading subsystem '%1'").arg(spec->display());
                return false;
            }
        }
        return true;
    }

    void buildLevels()
    {
        if (m_frame.size() < static_cast<qsizetype>(MinimumFrame)) {
            m_levels.push_back({{title(0), QStringLiteral("short frame")}, true});
            return;
        }
        Level link;
        link.lines << title(0) << QStringLiteral("type=%1").arg(octet(0))
                   << QStringLiteral("flags=%1").arg(QStringLiteral("%1").arg(octet(1), 2, 16, QLatin1Char('0')).toUpper());
        if (octet(1) & FlagMarked) {
            link.lines << QStringLiteral("flagged");
            link.marked = true;
        }
        m_levels.push_back(link);
        Level upper;
        upper.lines << title(1);
        if (m_info->getSubsystems().value(1) == QLatin1String("TLB"))
            upper.lines << QStringLiteral("tei=%1").arg(octet(2)) << QStringLiteral("callref=%1").arg(word34());
        else
            upper.lines << QStringLiteral("cic=%1").arg(word34())
                        << QStringLiteral("cdpn=%1").arg(QString::fromLatin1(m_frame.mid(MinimumFrame)));
        m_levels.push_back(upper);
    }

    const TestCodecInfo* m_info = nullptr;
    TestFilter m_testFilter;
    QString m_error;
    QByteArray m_frame;
    std::vector<Level> m_levels;
    bool m_decoded = false;
    bool m_passed = false;
};

Decoder* TestCodecInfo::newDecoder() const
{
    return new TestDecoder(*this);
}

#ifdef ZR_TESTCODEC_FILTERSETUP
QMap<unsigned, QString> causes()
{
    return {{16, QStringLiteral("Normal call clearing")}, {47, QStringLiteral("Resource unavailable, unspecified")},
        {100, QString("")}};
}

#else
const QStringList TestFilterKeys
    = {QStringLiteral("cic"), QStringLiteral("messages"), QStringLiteral("show_unknown_messages")};

InfoLists testLists()
{
    QMap<unsigned, QString> messages;
    for (unsigned type = 1; type < NamedTypes; ++type)
        messages.insert(type, messageName(type));
    return {{QStringLiteral("messages"), messages}};
}

#endif

#ifdef ZR_TESTCODEC_FILTERSETUP
// 256 messages and 128 causes.
InfoLists benchLists()
{
    QMap<unsigned, QString> messages;
    for (unsigned code = 0; code < 256; ++code)
        messages.insert(code, QStringLiteral("Message, type %1").arg(code));
    QMap<unsigned, QString> causes;
    for (unsigned code = 0; code < 128; ++code)
        causes.insert(code, QStringLiteral("Cause %1").arg(code));
    return {{QStringLiteral("messages"), messages}, {QStringLiteral("cv"), causes}};
}
#endif

std::vector<CodecKind> codecKinds()
{
#ifdef ZR_TESTCODEC_FILTERSETUP
    const InfoLists dss {
        {QStringLiteral("messages"),
            {{1, QStringLiteral("ALERTING")}, {5, QStringLiteral("SETUP")}, {69, QStringLiteral("DISCONNECT")}}},
        {QStringLiteral("cv"), causes()}};
    const InfoLists isup {{QStringLiteral("messages"),
                              {{1, QStringLiteral("IAM")}, {6, QStringLiteral("ACM")}, {12, QStringLiteral("REL")},
                                  {16, QStringLiteral("RLC")}}},
        {QStringLiteral("cv"), causes()}};
    const InfoLists v5 {
        {QStringLiteral("v5lap_subsystems"), {{0, QStringLiteral("PSTN")}, {1, QStringLiteral("Control")}}},
        {QStringLiteral("v5ptstn_messages"),
            {{0, QStringLiteral("ESTABLISH")}, {1, QStringLiteral("ESTABLISH ACK")}, {2, QStringLiteral("SIGNAL")}}},
        {QStringLiteral("v5control_messages"),
            {{16, QStringLiteral("PORT CONTROL")}, {18, QStringLiteral("COMMON CONTROL")}}},
        {QStringLiteral("v5protection_messages"),
            {{24, QStringLiteral("SWITCH-OVER REQ")}, {25, QStringLiteral("SWITCH-OVER COM")}}},
        {QStringLiteral("v5bcc_messages"),
            {{32, QStringLiteral("ALLOCATION")}, {33, QStringLiteral("ALLOCATION COMPLETE")},
                {34, QStringLiteral("ALLOCATION REJECT")}}},
        {QStringLiteral("v5link_control_messages"),
            {{48, QStringLiteral("LINK CONTROL")}, {49, QStringLiteral("LINK CONTROL ACK")}}},
    };
    return {
        {QStringLiteral("DSS1/PRI"), {QStringLiteral("LAPD"), QStringLiteral("DSS1")}, &TestBFields.fields, &FieldsB,
            false, dss, {}},
        {QStringLiteral("SS7/ISUP"), {QStringLiteral("MTP2"), QStringLiteral("MTP3"), QStringLiteral("ISUP")},
            &TestAFields.fields, &FieldsA, false, isup, {}},
        {QStringLiteral("V5"), {QStringLiteral("LAPV5"), QStringLiteral("V5")}, &TestBFields.fields, &FieldsB, false,
            v5, {}},
        {QStringLiteral("EDSS1/PRI"), {QStringLiteral("EDSS1")}, &TestBFields.fields, &FieldsB, false, {}, {}},
        {QStringLiteral("SS7/TCAP"), {QStringLiteral("SCCP")}, &TestAFields.fields, &FieldsA, false, {}, {}},
        // Long lists for the benches; no widget serves it.
        {QStringLiteral("BENCH/LISTS"), {QStringLiteral("SCCP")}, &TestAFields.fields, &FieldsA, false, benchLists(),
            {}},
    };
#else
    return {
        {QStringLiteral("TEST/A"), {QStringLiteral("TL2"), QStringLiteral("TL3")}, &TestAFields.fields, &FieldsA, false,
            testLists(), TestFilterKeys},
        {QStringLiteral("TEST/B"), {QStringLiteral("TL2"), QStringLiteral("TLB")}, &TestBFields.fields, &FieldsB, true,
            testLists(), TestFilterKeys},
        {QStringLiteral("TEST/BAD"), {QStringLiteral("TL2"), QStringLiteral("TL9")}, &TestAFields.fields, &FieldsA,
            false, testLists(), TestFilterKeys},
    };
#endif
}

} // namespace

extern "C" Codec::CodecInfo** codec_register_v2_0(const Codec::SubsystemCollection* subsystems)
{
    // Infos of earlier calls stay alive; the framework may still hold them.
    static std::vector<std::unique_ptr<Codec::CodecInfo>> made;
    static const std::vector<CodecKind> kinds = codecKinds();
    static std::vector<Codec::CodecInfo*> registered(kinds.size() + 1, nullptr);
    qDebug("testcodec: codec_register_v2_0 called");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        made.push_back(std::make_unique<TestCodecInfo>(subsystems, kinds[i]));
        registered[i] = made.back().get();
    }
    return registered.data();
}
