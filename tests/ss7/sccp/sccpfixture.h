#pragma once
// An in-memory subsystem collection over the SCCP/TCAP descriptions as written, and
// frames from ss7frames, for the SCCP/TCAP codec front tests.

#include "DebugCapture.h"
#include "frontfixture.h"
#include "Subsystem.h"
#include "Variant.h"
#include "sccpframes.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace sccptest {

QString dataFile(const char* name);
QString descriptionFile(const char* name);

// MTP2, MTP3, SCCP, TCAP and MAP under their titles; the SCCP file may be replaced.
// Display texts are "<title> (test)". A subsystem named in without is left out.
std::unique_ptr<Codec::SubsystemCollection> collection(const QString& sccpFile = QString(),
                                                       const QString& without = QString());
using ss7test::addVariant;

QByteArray bytes(const ss7frames::Bytes& frame);
// A named frame of the SCCP corpus.
QByteArray corpusFrame(const char* name);
QByteArray mapBegin();
QByteArray capBegin();
QByteArray fisu();
// A MAP dialogue message of that package between the HLR and the VLR.
QByteArray mapPackage(uint8_t package);

} // namespace sccptest
