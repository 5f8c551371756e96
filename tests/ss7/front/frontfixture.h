#pragma once
// Test variants for the SS7 codec fronts: a variant of a subsystem whose display text is
// "<title> (test)" and whose listed text is "test <title>".

#include "Subsystem.h"
#include "Variant.h"

#include <QString>

namespace ss7test {

void addVariant(Codec::SubsystemCollection& c, const QString& subsystem, const QString& title,
                const QString& path);

} // namespace ss7test
