#pragma once
// The decoder part every SS7 codec front shares: the CCS7 root with the subsystems'
// descriptions, the MTP3 layer and one user-part layer of the last frame, the getters of
// the fields read from the summary row and the MTP3 layer, and the stages every SS7
// front runs (spec-none, FISU, the SS7 filter decision).
//
// A front derives as FrontDecoder<Front, Ss7DecoderCore>, binds ss7Getters<Front>()
// plus its own, and adopts its Ss7Filter.

#include "DecoderCore.h"
#include "FieldType.h"
#include "TreePath.h"

#include <QString>

#include <memory>
#include <vector>

namespace engine {
class CTree;
class TLayerNode;
}

namespace ss7 {
class CCS7;
}

namespace Codec {

class Ss7Filter;

class Ss7DecoderCore : public DecoderCore {
public:
    ~Ss7DecoderCore() override;

protected:
    explicit Ss7DecoderCore(const CodecInfo& info);

    // A CCS7 root with every subsystem's chosen variant ("Error loading subsystem '%1'").
    bool loadCcs7();
    ss7::CCS7* ccs7() const;

    // Takes the filter; the base's filter pointer points at it.
    void adoptSs7Filter(std::unique_ptr<Ss7Filter> filter);
    Ss7Filter* ss7Filter() const { return m_ss7Filter; }

    // Frees the last frame's results and forgets its layers.
    void cleanSs7();

    // After decodeFrame: the MTP3 layer (key 1) and, under it, the user part's layer of
    // the given key. The deepest layer's name: "MTP2", "MTP3" or userName.
    QString findSs7Layers(int userKey, const QString& userName);

    // The stages every SS7 front runs, each only while the verdict still holds: the
    // codec's spec-none flag of the deepest layer, then the FISU stage.
    bool passFrontStages(const QString& deepest, unsigned length) const;
    // False when skip FISU is on and the frame has 3 octets or less.
    bool passFISUFilter(unsigned length) const;
    // CCS7::FilterMessage over the filter record and the layer tree. May throw.
    bool passFilterMessage(const void* data, unsigned length) const;

    // The getters of Proto, Type, NI, OPC, DPC, CIC and Info, for a front of type Front.
    template <class Front>
    static std::vector<typename GetterTable<Front>::ByType> ss7Getters()
    {
        return {{fieldType(FieldType::Proto), &Ss7DecoderCore::get_field_proto},
                {fieldType(FieldType::Type), &Ss7DecoderCore::get_field_mtype},
                {fieldType(FieldType::NI), &Ss7DecoderCore::get_field_ni},
                {fieldType(FieldType::OPC), &Ss7DecoderCore::get_field_opc},
                {fieldType(FieldType::DPC), &Ss7DecoderCore::get_field_dpc},
                {fieldType(FieldType::CIC), &Ss7DecoderCore::get_field_cic},
                {fieldType(FieldType::Info), &Ss7DecoderCore::get_field_info}};
    }

    // The codec name.
    QString get_field_proto() const;
    // Summary columns 6, 4, 3, 5 and 10.
    QString get_field_mtype() const;
    QString get_field_opc() const;
    QString get_field_dpc() const;
    QString get_field_cic() const;
    QString get_field_info() const;
    // "MAIN.NInd" of the MTP3 tree in decimal; empty without an MTP3 layer.
    QString get_field_ni() const;

    engine::CTree* m_mtp3Tree = nullptr;
    engine::CTree* m_userTree = nullptr;
    engine::TLayerNode* m_mtp3Node = nullptr;
    engine::TLayerNode* m_userNode = nullptr;

private:
    Ss7Filter* m_ss7Filter = nullptr;
    TreePath m_niPath{"MAIN.NInd"};
};

} // namespace Codec
