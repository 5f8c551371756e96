#pragma once

#include "base.h"
#include "error.h"

#include <memory>
#include <vector>

namespace engine {

// Fixed-capacity array of object pointers; it never owns them unless told to delete them.
template <class T>
class CArray : public TBase {
public:
    explicit CArray(int capacity) : m_capacity(capacity < 0 ? 0 : capacity)
    {
        m_slots.reserve(static_cast<std::size_t>(m_capacity));
    }

    int AddElement(T* element)
    {
        if (count() >= m_capacity)
            throw TError(0, "Codec internal error", "CArray: AddElement : Array limits exceeded!");
        m_slots.push_back(element);
        return count() - 1;
    }

    // Null outside 0..count-1.
    T* at(int index) const
    {
        return index >= 0 && index < count() ? m_slots[static_cast<std::size_t>(index)] : nullptr;
    }
    T* operator[](int index) const { return at(index); }

    int count() const { return static_cast<int>(m_slots.size()); }
    int capacity() const { return m_capacity; }

    // For an owner that owns its elements, right before it destroys the array.
    void DeleteElements()
    {
        for (T*& element : m_slots) {
            std::default_delete<T>()(element);
            element = nullptr;
        }
    }

private:
    int m_capacity;
    std::vector<T*> m_slots;
};

} // namespace engine
