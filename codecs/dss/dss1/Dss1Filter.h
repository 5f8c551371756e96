#pragma once
// The filter settings of both DSS1 decoders over one DssFilter record.

#include "Decoder.h"
#include "FilterKeys.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace dss {
class DSS;
class DssFilter;
}

namespace Codec {

class Dss1Filter : public Decoder::Filter {
public:
    // Creates the record, binds it to the root's names and applies the defaults. The
    // root must outlive the filter.
    explicit Dss1Filter(dss::DSS* root);
    ~Dss1Filter() override;
    Dss1Filter(const Dss1Filter&) = delete;
    Dss1Filter& operator=(const Dss1Filter&) = delete;

    // tei, cic, cgpn, cdpn, messages, cv, show_unknown_cv.
    const QStringList& getFields() const override;
    // False, changing nothing, for a key the filter does not know.
    bool setField(const QString& key, const QString& value) override;
    QString getField(const QString& key) const override;

    // While on, only frames whose cause value is in the list pass.
    bool isCVFilter() const { return m_cvActive; }
    bool inCVList(const QString& text) const;

    // The record that DSS::FilterMessage evaluates.
    operator dss::DssFilter*() const { return m_data.get(); }

private:
    void set_map();

    // An empty text is "any" (no pattern) and keeps the no-filter flag; any other text
    // clears it for good.
    bool tuneTEI(const QString& value);
    bool tuneCIC(const QString& value);
    bool tuneCGPN(const QString& value);
    bool tuneCDPN(const QString& value);
    bool tuneMESSAGES_LIST(const QString& value);
    bool tuneCV_LIST(const QString& value);
    bool tuneSHOW_UNKNOWN_CV(const QString& value);

    std::unique_ptr<dss::DssFilter> m_data;
    FilterKeyTable<Dss1Filter> m_keys;
    QStringList m_cvList;
    bool m_cvActive = false;
};

} // namespace Codec
