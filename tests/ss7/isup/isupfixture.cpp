/*
 * Builds SS7 signal units from the inside out: digits become number contents, a length octet goes
 * in front, iam and rel place the result behind pointer octets, isup prefixes circuit and message
 * type, and msu adds the header, service octet and label. msu shifts its values in unmasked, so
 * callers keep point codes within 14 bits. Separately, collection assembles the three subsystems
 * from which the tests make their decoders.
 */
#include "isupfixture.h"

#include <algorithm>

namespace isuptest {

namespace {

// Address digits two per octet, the first in the low half.
QByteArray packDigits(const QString& digits)
{
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int low = QString(digits[i]).toInt(nullptr, 16);
        // An odd count leaves the last high half zero: "123" gives 21 03.
        const int high = i + 1 < digits.size() ? QString(digits[i + 1]).toInt(nullptr, 16) : 0;
        out.append(static_cast<char>(low | (high << 4)));
    }
    return out;
}

// Called or calling party number contents: nature of address with the odd/even bit,
// numbering plan, digits.
QByteArray number(const QString& digits)
{
    QByteArray out;
    // The top bit marks an odd digit count, telling a reader to drop the filler half: "123" starts
    // with 83, "1234" with 03.
    out.append(static_cast<char>(0x03 | ((digits.size() % 2) << 7)));
    out.append(static_cast<char>(0x10));
    out.append(packDigits(digits));
    return out;
}

QByteArray withLength(const QByteArray& contents)
{
    return QByteArray(1, static_cast<char>(contents.size())) + contents;
}

// Cause indicators: ITU coding, location 1 (private network serving the local user).
QByteArray cause(int value)
{
    QByteArray out;
    out.append(static_cast<char>(0x81));
    out.append(static_cast<char>(0x80 | value));
    return out;
}

} // namespace

QString dataFile(const char* name)
{
    return QStringLiteral(SS7_TEST_DATA "/") + QString::fromLatin1(name);
}

QString mtp2File()
{
    return QStringLiteral(SS7_DESCRIPTIONS "/mtp2.db");
}

std::unique_ptr<Codec::SubsystemCollection> collection(const QString& isupFile)
{
    auto c = std::make_unique<Codec::SubsystemCollection>();
    addVariant(*c, QStringLiteral("MTP2"), QStringLiteral("MTP2"), mtp2File());
    addVariant(*c, QStringLiteral("MTP3"), QStringLiteral("MTP3"), dataFile("isup_mtp3.db"));
    addVariant(*c, QStringLiteral("ISUP"), QStringLiteral("ISUP"), isupFile);
    return c;
}

QByteArray fisu()
{
    // The explicit length keeps the final zero octet, the length indicator that marks a fill-in
    // unit.
    return QByteArray("\x81\x81\x00", 3);
}

QByteArray msu(int si, int ni, int dpc, int opc, int sls, const QByteArray& sif)
{
    QByteArray out;
    out.append(static_cast<char>(0x81));
    out.append(static_cast<char>(0x81));
    // Counts the service octet, four label octets and the SIF; the six-bit field stops at 63 for
    // anything longer.
    out.append(static_cast<char>(std::min<qsizetype>(63, sif.size() + 5)));
    out.append(static_cast<char>(si | (ni << 6)));
    // DPC takes bits 0-13, OPC 14-27, SLS 28-31, sent low octet first: 200, 100 and 1 give C8 00
    // 19 10.
    const quint32 label = static_cast<quint32>(dpc) | (static_cast<quint32>(opc) << 14) |
                          (static_cast<quint32>(sls) << 28);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((label >> (8 * i)) & 0xff));
    return out + sif;
}

QByteArray isup(int cic, int type, const QByteArray& rest)
{
    QByteArray out;
    out.append(static_cast<char>(cic & 0xff));
    out.append(static_cast<char>((cic >> 8) & 0x0f));
    out.append(static_cast<char>(type));
    return out + rest;
}

QByteArray iam(int cic, const QString& cdpn, const QString& cgpn)
{
    // NCI, FCI (2), CPC 10 (ordinary subscriber), TMR 3 (3.1 kHz audio).
    QByteArray rest("\x00\x00\x00\x0a\x03", 5);
    const QByteArray called = withLength(number(cdpn));
    // Pointers count from their own octet, so 2 steps over the optional-part pointer to the called
    // number.
    rest.append(static_cast<char>(2));
    if (cgpn.isNull()) {
        rest.append(static_cast<char>(0));
        rest.append(called);
    } else {
        // For called number "123" the parameter is 5 octets, so this pointer is 6.
        rest.append(static_cast<char>(called.size() + 1));
        rest.append(called);
        rest.append(static_cast<char>(10));
        rest.append(withLength(number(cgpn)));
        rest.append(static_cast<char>(0));
    }
    return isup(cic, 1, rest);
}

QByteArray rel(int cic, int value)
{
    QByteArray rest;
    rest.append(static_cast<char>(2));
    rest.append(static_cast<char>(0));
    rest.append(withLength(cause(value)));
    return isup(cic, 12, rest);
}

QByteArray rlc(int cic)
{
    return isup(cic, 16, QByteArray(1, '\0'));
}

QByteArray acm(int cic)
{
    return isup(cic, 6, QByteArray("\x12\x14\x00", 3));
}

QByteArray anm(int cic)
{
    return isup(cic, 9, QByteArray(1, '\0'));
}

QByteArray isupFrame(const QByteArray& body, int dpc, int opc)
{
    return msu(5, 2, dpc, opc, 1, body);
}

} // namespace isuptest
