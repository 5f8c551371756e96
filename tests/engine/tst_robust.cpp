#include "error.h"
#include "listing.h"
#include "protocol.h"
#include "support/bitproto.h"
#include "tree.h"

#include <QtTest>

#include <memory>
#include <random>

using namespace engine;

namespace {

// Decodes one frame from an exact-size copy; false when something other than TError
// escaped or the position left the frame.
bool survives(TProtocol& p, const std::vector<uint8_t>& frame, bool withLevel, QString* why)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size() ? frame.size() : 1]);
    std::copy(frame.begin(), frame.end(), exact.get());
    TSummaryRow row;
    LevelMessage level(&row);
    CTree tree(&p);
    int32_t pos = 0;
    std::string remark;
    try {
        p.decodeMessage(exact.get(), int32_t(frame.size()), withLevel ? &level : nullptr, &tree,
                        &pos, &remark);
    } catch (const TError&) {
        return true;
    } catch (const std::exception& e) {
        *why = QString("std::exception: %1").arg(e.what());
        return false;
    }
    if (pos < 0 || pos > int32_t(frame.size()) * 8) {
        *why = QString("position %1 outside %2 octets").arg(pos).arg(frame.size());
        return false;
    }
    return true;
}

} // namespace

class TstRobust : public QObject {
    Q_OBJECT

private slots:
    void randomFrames()
    {
        std::mt19937 rng(20261218);
        for (int order : {1, 2}) {
            auto b = enginetest::makeBitProtocol(order);
            for (int round = 0; round < 3000; ++round) {
                std::vector<uint8_t> frame(std::size_t(rng() % 65));
                for (auto& o : frame)
                    o = uint8_t(rng());
                // Often steer the optional parameter's tag and the selectors to known values.
                if (frame.size() > 4 && rng() % 2)
                    frame[4] = 0x0A;
                QString why;
                if (!survives(*b.protocol, frame, round % 2 == 0, &why))
                    QFAIL(qPrintable(why));
            }
        }
    }

    void truncations()
    {
        for (int order : {1, 2}) {
            auto b = enginetest::makeBitProtocol(order);
            for (const auto& full : enginetest::canonicalFrames()) {
                for (std::size_t n = 0; n <= full.size(); ++n) {
                    const std::vector<uint8_t> frame(full.begin(), full.begin() + long(n));
                    for (bool withLevel : {true, false}) {
                        QString why;
                        if (!survives(*b.protocol, frame, withLevel, &why))
                            QFAIL(qPrintable(why));
                    }
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TstRobust)
#include "tst_robust.moc"
