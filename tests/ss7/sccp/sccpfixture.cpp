/*
 * Supplies the SCCP/TCAP front tests with a subsystem collection and with frames. The collection
 * maps each title to a description file, one of which a test can replace or leave out. Frames come
 * from the corpus by name or are encoded from a TCAP package outwards, through UDT to the MTP
 * frame, and end in bytes(), which copies them. The two directories are macros that the build must
 * define.
 */
#include "sccpfixture.h"

#include <stdexcept>

namespace sccptest {

using namespace ss7frames::sccp;

QString dataFile(const char* name)
{
    return QStringLiteral(SS7_TEST_DATA "/") + QString::fromLatin1(name);
}

QString descriptionFile(const char* name)
{
    return QStringLiteral(SS7_DESCRIPTIONS "/") + QString::fromLatin1(name);
}

std::unique_ptr<Codec::SubsystemCollection> collection(const QString& sccpFile,
                                                       const QString& without)
{
    auto c = std::make_unique<Codec::SubsystemCollection>();
    const struct {
        const char* name;
        const char* file;
    } parts[] = {{"MTP2", "mtp2.db"}, {"MTP3", "mtp3.db"}, {"SCCP", "sccp.db"},
                 {"TCAP", "tcap.db"}, {"MAP", "map.db"}};
    for (const auto& p : parts) {
        const QString name = QString::fromLatin1(p.name);
        if (name == without)
            continue;
        // A replacement path is used as given, with no directory put before it, so callers pass a
        // full path such as the one dataFile returns.
        const QString file = name == QLatin1String("SCCP") && !sccpFile.isEmpty()
                                 ? sccpFile
                                 : descriptionFile(p.file);
        addVariant(*c, name, name, file);
    }
    return c;
}

QByteArray bytes(const ss7frames::Bytes& frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

QByteArray corpusFrame(const char* name)
{
    for (const ss7frames::NamedFrame& f : sccpCorpus())
        if (f.name == name)
            return bytes(f.bytes);
    // A misspelled name stops the test at once, where an empty frame would fail later and less
    // clearly.
    throw std::logic_error(std::string("no corpus frame ") + name);
}

QByteArray mapBegin()
{
    return bytes(typicalBegin());
}

QByteArray capBegin()
{
    return corpusFrame("InitialDP SSN 146");
}

QByteArray fisu()
{
    return bytes(ss7frames::fisu());
}

QByteArray mapPackage(uint8_t package)
{
    tc::Package p;
    p.type = package;
    // Begin has the originating ID alone, End and Abort the destination ID alone, and Continue has
    // both. Another package type gets neither.
    if (package == tc::Begin || package == tc::Continue)
        p.otid = {1, 2, 3, 4};
    if (package == tc::End || package == tc::Continue || package == tc::Abort)
        p.dtid = {5, 6, 7, 8};
    // An abort carries a cause in place of components.
    if (package == tc::Abort)
        p.pAbortCause = 1;
    else
        p.components = {tc::invoke(1, 2, {})};
    return bytes(sccpMsu(udt(gtAddress(6, "4917010900"), gtAddress(7, "491701000"),
                             tc::encode(p))));
}

} // namespace sccptest
