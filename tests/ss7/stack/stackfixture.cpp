/*
 * Maps short description names to file paths, which zrtest::rootWith uses to build a CCS7 root,
 * and passes hex text on to zrtest::hexOctets.
 */
#include "stackfixture.h"

#include "StackRoot.h"

namespace ss7test {

QString descriptionPath(const QString& name)
{
    if (name == "mtp2")
        return QStringLiteral(SS7_DESCRIPTIONS "mtp2.db");
    return QStringLiteral(SS7_TEST_DATA "stack_%1.db").arg(name);
}

std::unique_ptr<ss7::CCS7> rootWith(const QStringList& names)
{
    return zrtest::rootWith<ss7::CCS7>(names, descriptionPath);
}

std::vector<uint8_t> octets(const char* hex)
{
    return zrtest::hexOctets(hex);
}

} // namespace ss7test
