#pragma once
// The decoder of the codec "SS7/ISUP": a CCS7 root with the MTP2, MTP3 and ISUP
// descriptions, the summary fields of the last frame and the filter stages.

#include "Ss7DecoderCore.h"
#include "TreePath.h"

namespace Codec {

class IsupCodecInfo;
class IsupFilter;

class IsupDecoder : public FrontDecoder<IsupDecoder, Ss7DecoderCore> {
public:
    // Frames are at most this long; the monitor's data_length() - 2 of a body under
    // 2 octets wraps far above it.
    static constexpr unsigned MaxFrameLength = 300;

    // Ready once the descriptions loaded and every field is bound; otherwise
    // errorMessage() says why and there is no filter.
    explicit IsupDecoder(const IsupCodecInfo& info);
    ~IsupDecoder() override;

    // Decodes one frame and, while the filter is enabled, runs the filter stages.
    // True when no level of the listing is marked. Nothing thrown leaves it.
    bool decode(const void* data, unsigned length) override;

    // The texts of a failed field binding.
    static Getters::Errors bindErrors();

protected:
    bool loadProtocol();
    bool tune_addr_map();
    void fill_infofield_list();
    void fill_message_names();
    bool passCVFilter(const QString& causeValue) const;
    void clean();

    // Proto, Type, NI, OPC, DPC, CIC and Info are the SS7 core's.
    QString get_field_cgpn() const;
    QString get_field_cdpn() const;
    QString get_field_cause_value() const;

private:
    bool runStages(const void* data, unsigned length, const QString& deepest);
    QString digits(const TreePath& path) const;

    IsupFilter* m_isupFilter = nullptr;

    TreePath m_cgpnPath{"pCallingPartyNumber.fAS_CallingPartyNumber"};
    TreePath m_cdpnPath{"pCalledPartyNumber.fAS_CalledPartyNumber"};
    TreePath m_cvPath{"pCauseIndicators.CV"};
};

} // namespace Codec
