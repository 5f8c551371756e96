/*
 * Passes title and path into one new Spec, derives both texts from the title, and hands ownership
 * to the collection.
 */
#include "frontfixture.h"

namespace ss7test {

void addVariant(Codec::SubsystemCollection& c, const QString& subsystem, const QString& title,
                const QString& path)
{
    c.add(subsystem, std::make_unique<Codec::Spec>(title, QStringLiteral("test ") + title,
                                                   title + QStringLiteral(" (test)"), path));
}

} // namespace ss7test
