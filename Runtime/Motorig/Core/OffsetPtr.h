#pragma once

// A link between records of one block: the signed distance in bytes from the link's own address to its
// target (0 = none), and a plain pointer refreshed from the distance whenever the link is followed. Only
// the distance counts, so records copied or moved together as bytes keep every link valid.

#include <cstdint>

namespace motorig
{
template <class T> class OffsetPtr
{
public:
    OffsetPtr() = default;
    // Copies would point elsewhere than their source: records move as bytes, never by copy.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        m_Pointer = m_Offset == 0 ? nullptr
                                  : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(m_Offset));
        return m_Pointer;
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
        m_Pointer = target;
    }
    void Reset() { Set(nullptr); }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](uint32_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
    mutable T* m_Pointer = nullptr;
};
static_assert(sizeof(OffsetPtr<int>) == 16);
} // namespace motorig
