// A stand-in plug-in: it links the engine and exports only its own report/pending pair.
#include "error.h"

#define ISO_CAT2(a, b) a##b
#define ISO_CAT(a, b) ISO_CAT2(a, b)
#define ISO_EXPORT(name) ISO_CAT(ISO_PREFIX, name)

extern "C" __attribute__((visibility("default"))) void ISO_EXPORT(report)(int code)
{
    engine::reporter().report(code);
}

extern "C" __attribute__((visibility("default"))) int ISO_EXPORT(pending)()
{
    return engine::reporter().pending();
}
