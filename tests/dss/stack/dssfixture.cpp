/*
 * Turns description names and hex texts into the roots and octets the DSS tests run on, and
 * flattens a decoded level chain into lines they can compare; loading and hex parsing are left to
 * zrtest.
 */
#include "dssfixture.h"

#include "StackRoot.h"
#include "listing.h"
#include "support/leveldump.h"

namespace dsstest {

QString descriptionPath(const QString& name)
{
    static const QStringList installed = {"lapd", "dss1", "edss1", "abis"};
    if (installed.contains(name))
        return QStringLiteral(DSS_DESCRIPTIONS "%1.db").arg(name);
    return QStringLiteral(DSS_TEST_DATA "%1.db").arg(name);
}

std::unique_ptr<dss::DSS> rootWith(const QStringList& names)
{
    return zrtest::rootWith<dss::DSS>(names, descriptionPath);
}

std::vector<uint8_t> octets(const char* hex)
{
    return zrtest::hexOctets(hex);
}

QStringList listing(const engine::LevelMessage* top)
{
    QStringList out;
    // Levels are walked from top through next(), so a null top gives an empty list.
    for (const engine::LevelMessage* l = top; l; l = l->next())
        for (const std::string& line : enginetest::levelLines(l, 0))
            out << QString::fromStdString(line);
    return out;
}

bool marked(const engine::LevelMessage* top) { return top && top->isMarked(); }

} // namespace dsstest
