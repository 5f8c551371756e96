#pragma once
// Frames and an in-memory subsystem collection for the ISUP codec front tests; the
// debug-line capture comes from the test support.

#include "DebugCapture.h"
#include "frontfixture.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace isuptest {

// The test descriptions and the real MTP2 description.
QString dataFile(const char* name);
QString mtp2File();

// A collection with MTP2 (real), MTP3 (isup_mtp3.db) and ISUP (the given file) under
// the titles "MTP2", "MTP3" and "ISUP"; the display texts are "<title> (test)".
std::unique_ptr<Codec::SubsystemCollection> collection(const QString& isupFile = dataFile("isup_front.db"));
using ss7test::addVariant;

// Signal units as captured: MTP2 header without flags or check bits.
QByteArray fisu();
// A message signal unit: SIO (service indicator, network indicator), ITU routing label.
QByteArray msu(int si, int ni, int dpc, int opc, int sls, const QByteArray& sif);
// ISUP bodies: CIC, message type, then the rest.
QByteArray isup(int cic, int type, const QByteArray& rest);
// IAM with a called party number and, unless null, a calling party number (digits as
// hexadecimal characters, odd counts allowed).
QByteArray iam(int cic, const QString& cdpn, const QString& cgpn = QString());
QByteArray rel(int cic, int cause);
QByteArray rlc(int cic);
QByteArray acm(int cic);
QByteArray anm(int cic);
// An ISUP frame (SI 5, NI 2, SLS 1) between the point codes.
QByteArray isupFrame(const QByteArray& body, int dpc = 200, int opc = 100);

} // namespace isuptest
