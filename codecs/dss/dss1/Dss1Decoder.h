#pragma once
// The decoders of the codecs "DSS1/PRI" and "EDSS1/PRI": a DSS root with the LAPD and
// layer-3 descriptions, the summary fields of the last frame and the filter stages.

#include "DecoderCore.h"
#include "TreePath.h"

namespace engine {
class CTree;
class TLayerNode;
}

namespace dss {
class DSS;
}

namespace Codec {

class Dss1Filter;

class BaseDss1Decoder : public FrontDecoder<BaseDss1Decoder> {
public:
    // Frames are at most this long.
    static constexpr unsigned MaxFrameLength = 300;

    ~BaseDss1Decoder() override;

    // Decodes one frame and, while the filter is enabled, runs the filter stages.
    // True when no level of the listing is marked. Nothing thrown leaves it.
    bool decode(const void* data, unsigned length) override;

    // The texts of a failed field binding.
    static Getters::Errors bindErrors();

protected:
    // Loads the descriptions of info's subsystems; channelPath is the layer-3 path of
    // the channel number that Info shows as the time slot.
    BaseDss1Decoder(const CodecInfo& info, const char* channelPath);

    bool loadProtocol();
    bool tune_addr_map();
    void fill_message_names();
    void fill_infofield_list();
    bool cvFilter(const QString& causeValue) const;
    void clean();

    QString get_field_proto() const;
    QString get_field_mtype() const;
    QString get_field_tei() const;
    QString get_field_cic() const;
    QString get_field_info() const;
    QString get_field_cgpn() const;
    QString get_field_cdpn() const;
    QString get_field_cause_value() const;

private:
    dss::DSS* dssRoot() const;
    bool runStages(const void* data, unsigned length, const QString& deepest);
    QString chars(const TreePath& path) const;

    engine::CTree* m_l2Tree = nullptr;
    engine::CTree* m_l3Tree = nullptr;
    engine::TLayerNode* m_l2Node = nullptr;
    engine::TLayerNode* m_l3Node = nullptr;
    Dss1Filter* m_dssFilter = nullptr;

    TreePath m_numberMapPath{"pChannelIdentification.fNumberMap"};
    TreePath m_channelPath;
    TreePath m_cgpnPath{"pCallingPartyNumber.fNumberDigits_CgPN"};
    TreePath m_cdpnPath{"pCalledPartyNumber.fNumberDigits_CdPN"};
    TreePath m_cvPath{"pCause.CV"};
};

class Dss1Decoder : public BaseDss1Decoder {
public:
    explicit Dss1Decoder(const CodecInfo& info);
};

class Edss1Decoder : public BaseDss1Decoder {
public:
    explicit Edss1Decoder(const CodecInfo& info);
};

} // namespace Codec
