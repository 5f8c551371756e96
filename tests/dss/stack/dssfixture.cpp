#include "dssfixture.h"

#include "db/loaddb.h"
#include "error.h"
#include "listing.h"
#include "support/leveldump.h"

#include <QByteArray>
#include <QtGlobal>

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
    auto root = std::make_unique<dss::DSS>();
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

QStringList listing(const engine::LevelMessage* top)
{
    QStringList out;
    for (const engine::LevelMessage* l = top; l; l = l->next())
        for (const std::string& line : enginetest::levelLines(l, 0))
            out << QString::fromStdString(line);
    return out;
}

bool marked(const engine::LevelMessage* top) { return top && top->isMarked(); }

} // namespace dsstest
