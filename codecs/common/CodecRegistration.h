#pragma once
// The registration array a plug-in's codec_register_v2_0 returns: the codec infos of
// the latest call, then null. Infos of earlier calls stay alive (the framework may still
// hold them) and are freed when the plug-in unloads.

#include "CodecInfo.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace Codec {

template <std::size_t Count>
class CodecRegistration {
public:
    // The array's address is the same for every call.
    CodecInfo** publish(std::array<std::unique_ptr<CodecInfo>, Count> infos)
    {
        for (std::size_t i = 0; i < Count; ++i) {
            m_array[i] = infos[i].get();
            m_made.push_back(std::move(infos[i]));
        }
        m_array[Count] = nullptr;
        return m_array.data();
    }

    CodecInfo** array() { return m_array.data(); }

private:
    std::vector<std::unique_ptr<CodecInfo>> m_made;
    std::array<CodecInfo*, Count + 1> m_array{};
};

} // namespace Codec
