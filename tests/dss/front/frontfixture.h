#pragma once
// An in-memory subsystem collection over the installed DSS descriptions and frames for
// the DSS1 codec front tests.

#include "Subsystem.h"
#include "Variant.h"

#include "dssframes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace dsstest {

// LAPD for both L2 subsystems; DSS1, EDSS1 and "GSM A-bis" for the L3 ones. Without
// edss1 the collection has no "EDSS1_L3/PRI".
std::unique_ptr<Codec::SubsystemCollection> collection(bool edss1 = true);

QByteArray bytes(const dssframes::Bytes& b);
// An I frame of SAPI 0, TEI 0 from the user side carrying the layer-3 message.
QByteArray userFrame(const dssframes::Bytes& layer3, int tei = 0);
// SETUP with bearer capability, channel 5 by number, calling and called numbers.
QByteArray setupFrame(uint32_t ref, const char* called, const char* calling = "5551234");
QByteArray disconnectFrame(uint32_t ref, int cause);

} // namespace dsstest
