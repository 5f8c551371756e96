#pragma once

// ISUP message encoders (ITU-T Q.763): the message layout of clause 1.3 (CIC, message
// type, mandatory fixed part, pointers, mandatory variable part, optional part) and the
// parameter formats of clause 3. Independent of any protocol description, so that a
// decoder can be checked against these frames and against tshark.

#include "ss7frames.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ss7frames::isup {

// Message type codes (Q.763 table 4).
namespace msg {
constexpr uint8_t IAM = 1, SAM = 2, INR = 3, INF = 4, COT = 5, ACM = 6, CON = 7, FOT = 8,
                  ANM = 9, REL = 12, SUS = 13, RES = 14, RLC = 16, CCR = 17, RSC = 18,
                  BLO = 19, UBL = 20, BLA = 21, UBA = 22, GRS = 23, CGB = 24, CGU = 25,
                  CGBA = 26, CGUA = 27, FAR = 31, FAA = 32, FRJ = 33, LPA = 36, PAM = 40,
                  GRA = 41, CQM = 42, CQR = 43, CPG = 44, USR = 45, UCIC = 46, CFN = 47,
                  OLM = 48, CRG = 49, NRM = 50, FAC = 51, UPT = 52, UPA = 53, IDR = 54,
                  IRS = 55, SGM = 56, LOP = 64, APM = 65, PRI = 66, SDN = 67;
} // namespace msg

// Parameter codes used by name here (Q.763 table 5).
namespace par {
constexpr uint8_t EndOfOptional = 0, CallReference = 1, TransmissionMediumRequirement = 2,
                  AccessTransport = 3, CalledPartyNumber = 4, SubsequentNumber = 5,
                  NatureOfConnection = 6, ForwardCallIndicators = 7,
                  OptionalForwardCallIndicators = 8, CallingPartysCategory = 9,
                  CallingPartyNumber = 10, RedirectingNumber = 11, RedirectionNumber = 12,
                  InformationRequestIndicators = 14, InformationIndicators = 15,
                  ContinuityIndicators = 16, BackwardCallIndicators = 17,
                  CauseIndicators = 18, CircuitGroupSupervisionType = 21,
                  RangeAndStatus = 22, FacilityIndicator = 24,
                  UserToUserInformation = 32, SuspendResumeIndicators = 34,
                  EventInformation = 36, CircuitStateIndicator = 38, GenericNumber = 192;
} // namespace par

// One optional parameter: code and value octets (without the length octet).
struct Parameter {
    uint8_t code = 0;
    Bytes value;
};

// A message in the Q.763 1.3 layout. fixed is the whole mandatory fixed part; variable
// holds the mandatory variable parameters in order (values without the length octet).
// With optionalPart the message carries the pointer to the optional part, which is 0
// when optional is empty; otherwise the parameters follow, closed by the end octet.
struct Message {
    uint16_t cic = 0;
    uint8_t type = 0;
    Bytes fixed;
    std::vector<Bytes> variable;
    bool optionalPart = false;
    std::vector<Parameter> optional;
};

// The ISUP octets that follow the routing label.
Bytes encode(const Message& message);

// Address digits as text: '0'-'9', and 'a'-'f' (or 'A'-'F') for the nibbles 10-15
// (B = code 11, C = code 12, E = 14, ST = 15 written as 'f'). Packed two to an octet,
// the first digit in the low nibble; an odd count leaves a filler 0 nibble.
Bytes packDigits(std::string_view digits);

// Called party number (3.9): O/E and NAI, INN and numbering plan, digits.
Bytes calledPartyNumber(std::string_view digits, uint8_t nai = 3, bool innNotAllowed = false,
                        uint8_t npi = 1);
// Calling party number (3.10): O/E and NAI, NI, numbering plan, presentation, screening.
Bytes callingPartyNumber(std::string_view digits, uint8_t nai = 3, uint8_t presentation = 0,
                         uint8_t screening = 3, uint8_t npi = 1, bool incomplete = false);
// Subsequent number (3.51): O/E, digits.
Bytes subsequentNumber(std::string_view digits);
// Cause indicators (3.12): coding standard, location, the recommendation octet when
// given (extension bit 0 in octet 1), cause value and diagnostics.
Bytes causeIndicators(uint8_t cause, uint8_t location = 0, Bytes diagnostics = {},
                      uint8_t coding = 0, int recommendation = -1);
// Range and status (3.43): range, and the status field of range + 1 bits when wanted.
Bytes rangeAndStatus(uint8_t range, bool withStatus, uint32_t status = 0);

// The ISUP frames of the oracle and robustness tests, each as a whole MSU (SI 5): one
// frame per message type with its mandatory and typical optional parameters, every
// parameter code of tshark's ITU table used at least once; IAMs with odd and even CdPN
// and CgPN, without CgPN, with ST and B/C/E digits and with 0 digits; causes in REL,
// RLC, CPG and ACM with and without diagnostics.
std::vector<NamedFrame> isupCorpus();

// One MSU (SI 5, NI 2, DPC 200, OPC 100, SLS 1) per message type 0-255, CIC = type,
// without parameters: what tshark's -V run names as message types.
std::vector<Bytes> messageTypeFrames();

// mtpCorpus() followed by isupCorpus().
std::vector<NamedFrame> oracleCorpus();

// The typical IAM as an MSU: 10-digit CdPN, CgPN and 3 further optional parameters.
Bytes typicalIam(uint16_t cic = 1);

// The benchmark traffic: about a third FISU/LSSU, the rest ISUP, mostly IAM, ACM, ANM,
// REL and RLC; the same count and seed always give the same frames.
std::vector<NamedFrame> benchMix(uint32_t count, uint32_t seed);

} // namespace ss7frames::isup
