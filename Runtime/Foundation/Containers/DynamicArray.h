#pragma once

// Growable array with a memory label. Appending doubles the capacity (1 from 0). It may refer to memory it
// does not own (capacity's top bit set): that memory is never reallocated or freed; growth allocates new
// memory with the array's label and copies.

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template <class T, size_t Align = alignof(T)> class DynamicArray
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;

    explicit DynamicArray(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}
    DynamicArray(size_t count, const T& value, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        resize(count, value);
    }
    DynamicArray(std::initializer_list<T> values, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        reserve(values.size());
        for (const T& v : values)
            new (m_Data + m_Size++) T(v);
    }
    DynamicArray(const DynamicArray& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data), m_Size(other.m_Size), m_Capacity(other.m_Capacity), m_Label(other.m_Label)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~DynamicArray()
    {
        clear();
        release();
    }

    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            release();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            m_Label = other.m_Label;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    // False when the array refers to memory it does not own.
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel get_memory_label() const { return m_Label; }
    // Only while the array holds no memory of its own.
    void set_memory_label(MemoryLabel label) { m_Label = label; }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    void push_back(const T& value)
    {
        if (m_Size == capacity())
        {
            T copy(value); // value may live inside this array
            grow(m_Size + 1);
            new (m_Data + m_Size) T(std::move(copy));
        }
        else
            new (m_Data + m_Size) T(value);
        ++m_Size;
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            T tmp(std::forward<Args>(args)...);
            grow(m_Size + 1);
            new (m_Data + m_Size) T(std::move(tmp));
        }
        else
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        return m_Data[m_Size++];
    }
    // Appends a default-constructed element and returns it.
    T& push_back() { return emplace_back(); }
    void pop_back()
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    void reserve(size_t count)
    {
        if (count > capacity())
            reallocate(count);
    }
    void resize(size_t count)
    {
        reserve(count);
        while (m_Size < count)
            new (m_Data + m_Size++) T();
        shrink_to(count);
    }
    void resize(size_t count, const T& value)
    {
        if (count > capacity())
        {
            T copy(value);
            reserve(count);
            while (m_Size < count)
                new (m_Data + m_Size++) T(copy);
        }
        while (m_Size < count)
            new (m_Data + m_Size++) T(value);
        shrink_to(count);
    }
    // Sizes without constructing: only for trivially constructible elements.
    void resize_uninitialized(size_t count)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        reserve(count);
        m_Size = count;
    }
    void clear() { shrink_to(0); }
    // Frees the array's own memory.
    void clear_dealloc()
    {
        clear();
        release();
        m_Data = nullptr;
        m_Capacity = 0;
    }
    void shrink_to_fit()
    {
        if (owns_data() && m_Size < capacity())
        {
            if (m_Size == 0)
                clear_dealloc();
            else
                reallocate(m_Size);
        }
    }

    template <class It> void assign(It first, It last)
    {
        clear();
        size_t count = static_cast<size_t>(std::distance(first, last));
        reserve(count);
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
    }

    // value may live inside this array.
    iterator insert(iterator pos, const T& value)
    {
        T copy(value);
        return insert(pos, &copy, &copy + 1);
    }
    // Inserts a copy of [first, last) before pos and returns the first inserted element. When the array is
    // too small the capacity becomes the larger of twice the old capacity and the new size. The range must
    // not lie inside this array.
    template <class It> iterator insert(iterator pos, It first, It last)
    {
        const size_t index = static_cast<size_t>(pos - m_Data);
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (count == 0)
            return m_Data + index;
        const size_t needed = m_Size + count;
        if (needed < m_Size)
            throw std::bad_array_new_length();
        if (needed > capacity())
        {
            const size_t doubled = capacity() * 2;
            reallocate(doubled > needed ? doubled : needed);
        }
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (index != m_Size)
                std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index,
                             (m_Size - index) * sizeof(T));
        }
        else
        {
            // From the top, so that every target slot is free (never constructed or already moved from).
            for (size_t i = m_Size; i > index; --i)
            {
                new (m_Data + i - 1 + count) T(std::move(m_Data[i - 1]));
                m_Data[i - 1].~T();
            }
        }
        for (size_t i = 0; i < count; ++i, ++first)
            new (m_Data + index + i) T(*first);
        m_Size = needed;
        return m_Data + index;
    }
    iterator erase(iterator pos) { return erase(pos, pos + 1); }
    iterator erase(iterator first, iterator last)
    {
        size_t index = static_cast<size_t>(first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        for (size_t i = index; i + count < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + count]);
        shrink_to(m_Size - count);
        return m_Data + index;
    }
    // Swaps the last element into place: O(1), order not kept.
    void erase_swap_back(iterator pos)
    {
        if (pos != end() - 1)
            *pos = std::move(back());
        pop_back();
    }

    // Refers to count elements at data without owning them; the array's own memory is freed first.
    void assign_external(T* data, size_t count)
    {
        clear_dealloc();
        m_Data = data;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

    // Starts empty in room for capacity elements at data (none of them constructed), without owning it: the
    // array moves to memory of its own when it outgrows that room. The room must outlive the array's use of it.
    // For plain records only (a growth copies them out and leaves them as they are, as it does a view's).
    void use_external_storage(T* data, size_t capacity)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "elements left behind in the room would never be destroyed");
        assign_external(data, 0);
        m_Capacity = capacity | kNotOwnedBit;
    }

    void swap(DynamicArray& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Label, other.m_Label);
    }

private:
    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr size_t kAlign = Align < 16 ? 16 : Align;

    void shrink_to(size_t count)
    {
        while (m_Size > count)
            m_Data[--m_Size].~T();
    }
    void grow(size_t minimum)
    {
        size_t cap = capacity();
        size_t next = cap == 0 ? 1 : cap * 2;
        reallocate(next < minimum ? minimum : next);
    }
    void reallocate(size_t count)
    {
        if (count > (SIZE_MAX >> 1) / sizeof(T))
            throw std::bad_array_new_length();
        T* fresh;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (owns_data())
            {
                void* p = ReallocateLabeled(m_Data, count * sizeof(T), kAlign, m_Label, kAllocateOptionNone,
                                            "", __LINE__);
                if (p == nullptr)
                    throw std::bad_alloc();
                m_Data = static_cast<T*>(p);
                m_Capacity = count;
                return;
            }
            fresh = allocate(count);
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(fresh), m_Data, m_Size * sizeof(T));
        }
        else if (owns_data())
        {
            fresh = allocate(count);
            for (size_t i = 0; i < m_Size; ++i)
            {
                new (fresh + i) T(std::move(m_Data[i]));
                m_Data[i].~T();
            }
        }
        else
        {
            // Viewed elements belong to their owner: copied (moved only when they cannot be copied), never
            // destroyed.
            fresh = allocate(count);
            for (size_t i = 0; i < m_Size; ++i)
            {
                if constexpr (std::is_copy_constructible_v<T>)
                    new (fresh + i) T(m_Data[i]);
                else
                    new (fresh + i) T(std::move(m_Data[i]));
            }
        }
        release();
        m_Data = fresh;
        m_Capacity = count;
    }
    T* allocate(size_t count)
    {
        void* p = AllocateLabeled(count * sizeof(T), kAlign, m_Label, kAllocateOptionNone, "", __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void release()
    {
        if (owns_data() && m_Data != nullptr)
            FreeLabeled(m_Data, m_Label);
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    MemoryLabel m_Label;
};
