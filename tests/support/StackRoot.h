#pragma once
// A codec stack's protocol root holding named descriptions, one decode by such a root,
// and octets from hex text, for the codecs' stack tests. Header only (zrtest_stackroot).

#include "db/loaddb.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "stack.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrtest {

// A new Root with the descriptions of names loaded in order, each from pathOf(name);
// null, with a warning naming the one that failed, when one fails to load.
template <class Root, class PathOf>
std::unique_ptr<Root> rootWith(const QStringList& names, PathOf&& pathOf)
{
    auto root = std::make_unique<Root>();
    for (const QString& n : names) {
        try {
            engine::LoadDB(pathOf(n).toUtf8().constData(), root.get(), 0, nullptr);
        } catch (const engine::TError& e) {
            qWarning("%s: %s / %s", qPrintable(n), e.where(), e.what());
            return nullptr;
        }
    }
    return root;
}

// One decode of frame by root: the level chain from top, the output tree, the remarks,
// the layer tree and Decode's result. Decode's exceptions pass.
struct StackDecode {
    engine::TSummaryRow row;
    engine::LevelMessage top{&row};
    engine::CTree* tree = nullptr;
    std::unique_ptr<engine::TLayerNode> layers;
    std::string remark;
    int32_t result = 0;

    StackDecode(engine::TProtocolStack& root, const std::vector<uint8_t>& frame)
    {
        engine::TLayerNode* l = nullptr;
        result = root.Decode(frame.data(), int32_t(frame.size()), &top, &tree, &remark, &l);
        layers.reset(l);
    }
};

// Octets of a hex text; blanks are ignored.
inline std::vector<uint8_t> hexOctets(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return std::vector<uint8_t>(b.begin(), b.end());
}

} // namespace zrtest
