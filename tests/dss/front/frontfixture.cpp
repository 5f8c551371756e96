/*
 * Builds the inputs shared by the front tests: a subsystem collection filled through add, and
 * frames composed layer by layer. A layer-3 message comes from f::q931, f::iFrame wraps it for
 * LAPD, and bytes turns the result into the QByteArray that a decoder takes. setupFrame goes
 * through userFrame, while disconnectFrame sets its own address.
 */
#include "frontfixture.h"

namespace dsstest {

namespace f = dssframes;
using dssframes::operator+;

namespace {

void add(Codec::SubsystemCollection& c, const QString& subsystem, const QString& title,
         const char* file)
{
    c.add(subsystem, std::make_unique<Codec::Spec>(title, QStringLiteral("test ") + title,
                                                   title + QStringLiteral(" (test)"),
                                                   QStringLiteral(DSS_DESCRIPTIONS "/") + file));
}

} // namespace

std::unique_ptr<Codec::SubsystemCollection> collection(bool edss1)
{
    auto c = std::make_unique<Codec::SubsystemCollection>();
    add(*c, "DSS1_L2", "LAPD", "lapd.db");
    add(*c, "EDSS1_L2", "LAPD", "lapd.db");
    add(*c, "DSS1_L3/PRI", "DSS1", "dss1.db");
    // A second variant under the same subsystem; tests pick it by title, and DSS1 sorts before it.
    add(*c, "DSS1_L3/PRI", "GSM A-bis", "abis.db");
    if (edss1) {
        add(*c, "EDSS1_L3/PRI", "EDSS1", "edss1.db");
        add(*c, "EDSS1_L3/PRI", "GSM A-bis", "abis.db");
    }
    return c;
}

QByteArray bytes(const f::Bytes& b)
{
    // The constructor copies the data, so the result may outlive b.
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

QByteArray userFrame(const f::Bytes& layer3, int tei)
{
    return bytes(f::iFrame({0, 0, tei}, 1, 2, 0, layer3));
}

QByteArray setupFrame(uint32_t ref, const char* called, const char* calling)
{
    return userFrame(f::q931({1, 0, ref}, f::mt::SETUP,
                             f::bearerSpeech() + f::channelId(5) + f::callingNumber(calling, true) +
                                 f::calledNumber(called)));
}

QByteArray disconnectFrame(uint32_t ref, int cause)
{
    // Both middle values are 1 where setupFrame has 0: the DISCONNECT travels against the SETUP
    // but names the same call.
    return bytes(f::iFrame({0, 1, 0}, 3, 4, 0, f::q931({1, 1, ref}, f::mt::DISCONNECT, f::cause(cause))));
}

} // namespace dsstest
