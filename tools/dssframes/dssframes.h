#pragma once

// Builds LAPD frames (ITU-T Q.921), their Q.931 / EN 300 403-1 layer-3 messages and GSM
// A-bis RSL (3GPP TS 48.058) and OML (GSM 12.21) messages from their fields, as a
// decoder sees them: no flags and no frame check sequence. Written from the standards,
// independent of the codec's descriptions.

#include <cstdint>
#include <string_view>
#include <vector>

namespace dssframes {

using Bytes = std::vector<uint8_t>;

// pcap link type of LAPD frames without FCS.
constexpr uint32_t kLinkTypeLapd = 203;

// Address field, Q.921 3.3.
struct Address {
    int sapi = 0;
    int cr = 0;
    int tei = 0;
};

enum class SType { RR = 0, RNR = 1, REJ = 2 };
enum class UType { SABME, DM, UI, DISC, UA, FRMR, XID };

// The U control octet of a frame type with the P/F bit clear.
uint8_t uControl(UType type);
const char* name(SType type);
const char* name(UType type);

Bytes address(const Address& a);
Bytes iFrame(const Address& a, int ns, int nr, int p, const Bytes& info);
Bytes sFrame(const Address& a, SType type, int nr, int pf);
Bytes uFrame(const Address& a, UType type, int pf, const Bytes& info = {});

// TEI management message (Q.921 5.3, Table 8) carried in a SAPI 63 UI frame.
Bytes teiManagement(int ri, int message, int ai);
// The FRMR information field of a rejected control field.
Bytes frmrInfo(uint16_t rejectedControl, int vs, int vr, int cr, int wxyz);

// Q.931 call reference (4.3): length 0 is the dummy reference; 1 and 2 carry a flag and
// a 7- or 15-bit value; more octets are given as they stand.
struct CallRef {
    int length = 1;
    int flag = 0;
    uint32_t value = 0;
    Bytes extra = {};
};

Bytes q931(const CallRef& cr, int type, const Bytes& elements, int pd = 8);
// A variable-length information element; several can be concatenated.
Bytes ie(int id, const Bytes& contents);
Bytes operator+(Bytes a, const Bytes& b);

// Single-octet elements
Bytes shift(int codeset, bool locking);
Bytes sendingComplete();
Bytes moreData();
Bytes congestionLevel(int level);
Bytes repeatIndicator(int value);

// Q.931 4.5 elements
Bytes bearerSpeech();
// PRI channel by number (N/M 0) or by slot map (N/M 1), optionally with an explicit
// interface identifier.
Bytes channelId(int channel, bool slotMap = false, int interfaceId = -1);
Bytes calledNumber(std::string_view digits, int ton = 0, int npi = 1);
// With3a adds octet 3a (presentation and screening).
Bytes callingNumber(std::string_view digits, bool with3a, int ton = 0, int npi = 1,
                    int presentation = 0, int screening = 3);
Bytes cause(int value, int location = 2, bool with3a = false, const Bytes& diagnostics = {});
Bytes progress(int description, int location = 2);
Bytes display(std::string_view text);
Bytes callState(int state);
Bytes restartIndicator(int restartClass);
Bytes facility(const Bytes& apdu);

// Q.931 message types used by the corpora and tests.
namespace mt {
constexpr int ALERTING = 0x01, CALL_PROCEEDING = 0x02, PROGRESS = 0x03, SETUP = 0x05,
              CONNECT = 0x07, SETUP_ACK = 0x0D, CONNECT_ACK = 0x0F, USER_INFORMATION = 0x20,
              SUSPEND_REJECT = 0x21, RESUME_REJECT = 0x22, HOLD = 0x24, SUSPEND = 0x25,
              RESUME = 0x26, HOLD_ACK = 0x28, SUSPEND_ACK = 0x2D, RESUME_ACK = 0x2E,
              HOLD_REJECT = 0x30, RETRIEVE = 0x31, RETRIEVE_ACK = 0x33, RETRIEVE_REJECT = 0x37,
              DISCONNECT = 0x45, RESTART = 0x46, RELEASE = 0x4D, RESTART_ACK = 0x4E,
              RELEASE_COMPLETE = 0x5A, SEGMENT = 0x60, FACILITY = 0x62, REGISTER = 0x64,
              NOTIFY = 0x6E, STATUS_ENQUIRY = 0x75, CONGESTION_CONTROL = 0x79,
              INFORMATION = 0x7B, STATUS = 0x7D;
}

// A-bis RSL (48.058 8.1): message discriminator (group, T bit), message type, elements.
Bytes rsl(int group, int tbit, int type, const Bytes& elements);
Bytes rslTv(int id, const Bytes& value);
Bytes rslTlv(int id, const Bytes& value);
// Channel number (48.058 9.3.1) of a Bm channel on a time slot.
Bytes rslChannelNumber(int cbits, int tn);

// A-bis OML (12.21 8.1): discriminator, placement, sequence, length and contents; for
// formatted O&M (0x80) the contents are message type, object class, instance (BTS, TRX,
// TS) and attributes.
Bytes oml(int discriminator, int placement, int sequence, const Bytes& contents);
Bytes omlFormatted(int type, int objectClass, int bts, int trx, int ts, const Bytes& attributes);

} // namespace dssframes
