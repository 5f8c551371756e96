#pragma once
// The decoder of the codec "V5": a V5 root with the LAPV5 and V5 descriptions, the
// summary fields of the last frame and the filter decision.

#include "DecoderCore.h"
#include "TreePath.h"

namespace v5 {
class V5;
}

namespace Codec {

class V5CodecInfo;
class V5Filter;

class V5Decoder : public FrontDecoder<V5Decoder> {
public:
    static constexpr unsigned MaxFrameLength = 300;

    // Ready once the descriptions loaded and every field is bound; otherwise
    // errorMessage() says why and there is no filter.
    explicit V5Decoder(const V5CodecInfo& info);
    ~V5Decoder() override;

    // Decodes one frame and, while the filter is enabled, runs the filter decision.
    // True when no level of the listing is marked. Nothing thrown leaves it.
    bool decode(const void* data, unsigned length) override;

    // Debug lines (category zr.codec.v5): the subsystems, the request, the title and
    // each level's first line.
    QString getTextBySubsystem(const QString& subsystem) const override;

    // The texts of a failed field binding.
    static Getters::Errors bindErrors();

    v5::V5* v5Root() const;

    QString get_field_proto() const;
    QString get_field_mtype() const;
    QString get_field_info() const;
    // The V5 time slot number of the layer-3 message; bound to no field type.
    QString get_field_tsl() const;

protected:
    bool loadProtocol();
    bool tune_addr_map();
    void fill_infofield_list();
    void clean();

private:
    V5Filter* m_v5Filter = nullptr;
    engine::CTree* m_l3Tree = nullptr;
    engine::TLayerNode* m_l3Node = nullptr;
    TreePath m_tslPath{"pV5TimeSlotIdentification.fV5TimeSlotNumber"};
};

} // namespace Codec
