#pragma once

// Lists of 32-bit integers: IntVector, a growable list, and SortedIntSet, an ascending list without
// repeats used as a set (binary search on lookup and insertion).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Containers/DynamicArray.h"

class IntVector : public DynamicArray<int32_t>
{
public:
    using DynamicArray<int32_t>::DynamicArray;

    // Inserts value before pos and returns its place; a full list doubles its capacity (1 from 0).
    iterator InsertAux(iterator pos, int32_t value) { return insert(pos, value); }
};

class SortedIntSet
{
public:
    explicit SortedIntSet(MemoryLabel label = kMemDynamicArray) : m_Values(label) {}

    // (position of value, whether it was inserted): the first element not less than value is found by
    // binary search; value goes there only when that element differs.
    std::pair<size_t, bool> Insert(int32_t value)
    {
        IntVector::iterator it = std::lower_bound(m_Values.begin(), m_Values.end(), value);
        const size_t position = size_t(it - m_Values.begin());
        if (it != m_Values.end() && *it == value)
            return {position, false};
        m_Values.InsertAux(it, value);
        return {position, true};
    }
    bool Contains(int32_t value) const { return std::binary_search(m_Values.begin(), m_Values.end(), value); }

    size_t size() const { return m_Values.size(); }
    bool empty() const { return m_Values.empty(); }
    int32_t operator[](size_t i) const { return m_Values[i]; }
    const int32_t* begin() const { return m_Values.begin(); }
    const int32_t* end() const { return m_Values.end(); }
    void clear() { m_Values.clear(); }

private:
    IntVector m_Values;
};
