#pragma once
// The decoder of the codec "SS7/TCAP": a CCS7 root with the MTP2, MTP3, SCCP, TCAP and
// MAP descriptions, the summary fields of the last frame and the filter stages.

#include "Ss7DecoderCore.h"

namespace Codec {

class SccpCodecInfo;
class SccpFilter;

class SccpDecoder : public FrontDecoder<SccpDecoder, Ss7DecoderCore> {
public:
    // Frames are at most this long; the monitor's data_length() - 2 of a body under
    // 2 octets wraps far above it.
    static constexpr unsigned MaxFrameLength = 300;

    // Ready once the descriptions loaded and every field is bound; otherwise
    // errorMessage() says why and there is no filter.
    explicit SccpDecoder(const SccpCodecInfo& info);
    ~SccpDecoder() override;

    // Decodes one frame and, while the filter is enabled, runs the filter stages.
    // True when no level of the listing is marked. Nothing thrown leaves it.
    bool decode(const void* data, unsigned length) override;

    // The texts of a failed field binding.
    static Getters::Errors bindErrors();

protected:
    bool loadProtocol();
    bool tune_addr_map();
    void fill_infofield_list();
    // The message-name map stays empty, so rows keep the default colour.
    void fill_message_names();
    void clean();

    // Proto, Type, NI, OPC, DPC, CIC and Info are the SS7 core's; these are empty.
    QString get_field_cgpn() const;
    QString get_field_cdpn() const;
    QString get_field_cause_value() const;

private:
    // The MTP3 and SCCP layers of the last frame; the deepest layer's name, "TCAP" for
    // a layer of INAP/CAP and "MAP" for one of MAP.
    QString findLayers();
    bool runStages(const void* data, unsigned length, const QString& deepest);

    SccpFilter* m_sccpFilter = nullptr;
};

} // namespace Codec
