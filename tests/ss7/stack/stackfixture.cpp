#include "stackfixture.h"

#include "db/loaddb.h"
#include "error.h"

#include <QByteArray>
#include <QtGlobal>

namespace ss7test {

QString descriptionPath(const QString& name)
{
    if (name == "mtp2")
        return QStringLiteral(SS7_DESCRIPTIONS "mtp2.db");
    return QStringLiteral(SS7_TEST_DATA "stack_%1.db").arg(name);
}

std::unique_ptr<ss7::CCS7> rootWith(const QStringList& names)
{
    auto root = std::make_unique<ss7::CCS7>();
    for (const QString& n : names) {
        try {
            engine::LoadDB(descriptionPath(n).toUtf8().constData(), root.get(), 0, nullptr);
        } catch (const engine::TError& e) {
            qWarning("%s: %s / %s", qPrintable(n), e.where(), e.what());
            return nullptr;
        }
    }
    return root;
}

std::vector<uint8_t> octets(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return std::vector<uint8_t>(b.begin(), b.end());
}

} // namespace ss7test
