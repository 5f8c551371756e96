#pragma once
// An in-memory subsystem collection over the V5 descriptions and frames for the V5
// front tests; the debug-line capture comes from the test support.

#include "DebugCapture.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace v5fronttest {

// The real descriptions for "lapv5" and "v5", else tests/v5/data/<name>.db.
QString dataFile(const QString& name);

// LAPV5 and V5 under the titles "LAPV5" and "V5"; display texts "<title> (test)".
std::unique_ptr<Codec::SubsystemCollection> collection(const QString& lapv5 = dataFile("lapv5"),
                                                       const QString& v5 = dataFile("v5"));

// Octets of a hex text; blanks are ignored.
QByteArray frame(const char* hex);

// Frames as captured: envelope address first.
namespace frames {
inline const char* establish = "FCE1 FCE1 0000 48 0101 00";
inline const char* signal = "FCE1 FCE1 0204 48 0101 02 0001 81 0202 FF80";
inline const char* portControl = "FCE3 FCE3 0000 48 0101 10 2001 81";
inline const char* allocation = "FCE5 FCE5 0204 48 8003 20 4002 0101 4202 0105";
inline const char* switchOver = "FCE7 FCE7 0204 48 0001 18 5001 81 5102 0110";
inline const char* linkControl = "FCE9 FCE9 0000 48 01FF 30 3001 84";
inline const char* rr = "FCE1 FCE1 0101";
inline const char* sabme = "FCE5 FCE5 7F";
inline const char* isdnI = "0011 0001 0002 0801 0105";
inline const char* isdnRR = "0011 0001 0101";
} // namespace frames

} // namespace v5fronttest
