/*
 * Supplies the V5 front tests with a two-subsystem collection and with frames made from hex text.
 * The collection just records the description paths, so a wrong path shows up later, when a
 * decoder loads it.
 */
#include "v5frontfixture.h"

#include "v5fixture.h"

namespace v5fronttest {

QString dataFile(const QString& name)
{
    return v5test::descriptionPath(name);
}

std::unique_ptr<Codec::SubsystemCollection> collection(const QString& lapv5, const QString& v5)
{
    auto c = std::make_unique<Codec::SubsystemCollection>();
    auto add = [&](const QString& subsystem, const QString& path) {
        c->add(subsystem, std::make_unique<Codec::Spec>(subsystem, QStringLiteral("test ") + subsystem,
                                                        subsystem + QStringLiteral(" (test)"), path));
    };
    add(QStringLiteral("LAPV5"), lapv5);
    add(QStringLiteral("V5"), v5);
    return c;
}

QByteArray frame(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace v5fronttest
