#pragma once
// A codec's protocol-description variants as the filter setup offers them.

#include <QList>
#include <QString>

namespace zrfilterconf {

struct Variant {
    QString key;  // the variant's title
    QString text; // what the list shows
};

struct SubsystemVariants {
    QString subsystem;
    QList<Variant> variants; // in the order of their names
};

// The subsystems in the codec's own order.
using CodecVariants = QList<SubsystemVariants>;

} // namespace zrfilterconf
