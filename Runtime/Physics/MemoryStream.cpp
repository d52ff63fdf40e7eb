/*
 * Keeps a byte buffer with separate read and write positions: stores append at the length, reads
 * advance their own cursor. The typed reads and stores are thin wrappers that pass the raw bytes
 * of a value to ReadBuffer or StoreBuffer, where the bounds, growth and refusal rules live.
 * Whether the stream owns its buffer decides both whether it may be written and whether the
 * destructor frees it.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr size_t kAlignment = 16;

uint8_t* AllocateBuffer(uint32_t capacity)
{
    // A capacity of 0 still allocates one byte, so an owned stream starts with a real block;
    // m_Capacity stays 0 and the first store grows it.
    return static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(kMemFile, capacity > 0 ? capacity : 1, kAlignment));
}
} // namespace

MemoryStream::MemoryStream(uint32_t capacity)
    : m_Owned(true), m_Length(0), m_Capacity(capacity), m_Buffer(AllocateBuffer(capacity))
{
}

// Null memory gives an empty stream whatever the size says. The const is cast away only to fit the
// shared pointer field: StoreBuffer refuses streams that do not own their memory.
MemoryStream::MemoryStream(const void* memory, uint32_t size)
    : m_Owned(false), m_Length(memory != nullptr ? size : 0), m_Capacity(memory != nullptr ? size : 0),
      m_Buffer(static_cast<uint8_t*>(const_cast<void*>(memory)))
{
}

MemoryStream::~MemoryStream()
{
    if (m_Owned)
        KAVRA_FREE(kMemFile, m_Buffer);
}

// The bound is computed in 64 bits because SetReadPosition accepts any value: position 0xFFFFFFFF
// plus 4 would wrap to 3 in 32 bits and pass the test.
void MemoryStream::ReadBuffer(void* buffer, uint32_t size) const
{
    // Bounded by the bytes written, not the capacity: an owned stream never hands out bytes it never
    // received.
    if (buffer == nullptr || uint64_t(m_ReadPosition) + size > m_Length)
        return;
    if (size > 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

uint8_t MemoryStream::ReadByte() const
{
    // Stays 0 when ReadBuffer refuses the read, which is how a read past the end yields 0.
    uint8_t value = 0;
    ReadBuffer(&value, sizeof(value));
    return value;
}

uint16_t MemoryStream::ReadWord() const
{
    uint16_t value = 0;
    ReadBuffer(&value, sizeof(value));
    return value;
}

uint32_t MemoryStream::ReadDword() const
{
    uint32_t value = 0;
    ReadBuffer(&value, sizeof(value));
    return value;
}

float MemoryStream::ReadFloat() const
{
    float value = 0.0f;
    ReadBuffer(&value, sizeof(value));
    return value;
}

double MemoryStream::ReadDouble() const
{
    double value = 0.0;
    ReadBuffer(&value, sizeof(value));
    return value;
}

PhysicsKit::Stream& MemoryStream::StoreBuffer(const void* buffer, uint32_t size)
{
    if (!m_Owned)
    {
        LogEngineMessage("A memory stream over caller memory cannot be written.", 0, "", __LINE__, kLogError, 0);
        return *this;
    }
    if (size == 0 || buffer == nullptr)
        return *this;
    // Reaching the capacity exactly also grows: length 4000 plus 96 in a buffer of 4096 grows it
    // to 8192.
    if (uint64_t(m_Length) + size >= m_Capacity)
    {
        // The growth is at least the store's size, so one step is enough. A store of 10000 bytes
        // adds 20000 to the capacity.
        const uint64_t growth = size <= kSmallGrowth ? uint64_t(kSmallGrowth) : 2ull * size;
        if (uint64_t(m_Capacity) + growth > 0xFFFFFFFFull)
        {
            LogEngineMessage("A memory stream cannot grow past 4 GiB.", 0, "", __LINE__, kLogError, 0);
            // Returns before anything is changed, so the contents and length stay as they were.
            return *this;
        }
        const uint32_t capacity = uint32_t(m_Capacity + growth);
        uint8_t* grown = AllocateBuffer(capacity);
        if (m_Length > 0)
            std::memcpy(grown, m_Buffer, m_Length);
        m_GrowthCopied += m_Length;
        // Freed only after the written bytes have been copied to the new block. Pointers from
        // GetData taken before a growth are invalid from here on.
        KAVRA_FREE(kMemFile, m_Buffer);
        m_Buffer = grown;
        m_Capacity = capacity;
    }
    std::memcpy(m_Buffer + m_Length, buffer, size);
    m_Length += size;
    return *this;
}

PhysicsKit::Stream& MemoryStream::StoreByte(uint8_t value)
{
    return StoreBuffer(&value, sizeof(value));
}

PhysicsKit::Stream& MemoryStream::StoreWord(uint16_t value)
{
    return StoreBuffer(&value, sizeof(value));
}

PhysicsKit::Stream& MemoryStream::StoreDword(uint32_t value)
{
    return StoreBuffer(&value, sizeof(value));
}

PhysicsKit::Stream& MemoryStream::StoreFloat(float value)
{
    return StoreBuffer(&value, sizeof(value));
}

PhysicsKit::Stream& MemoryStream::StoreDouble(double value)
{
    return StoreBuffer(&value, sizeof(value));
}
