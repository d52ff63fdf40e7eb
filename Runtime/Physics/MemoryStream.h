#pragma once

// MemoryStream: the engine's byte stream for the kit's cooked meshes. Either owned (a buffer of the
// given capacity, File label, 16-byte aligned, grown as stores need) or over caller memory of a given
// length (for reading only). Values are raw little-endian bytes. Reads are bounded by the bytes written
// (over caller memory: the length given): a read that would pass them copies nothing and leaves the
// position, so the typed reads give 0 there.

#include <cstddef>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

class MemoryStream : public PhysicsKit::Stream
{
public:
    static constexpr uint32_t kSmallGrowth = 4096;

    // Owned, empty, with room for `capacity` bytes.
    explicit MemoryStream(uint32_t capacity);
    // Over `size` bytes of caller memory, all of them readable; the caller keeps the memory alive.
    MemoryStream(const void* memory, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t ReadByte() const override;
    uint16_t ReadWord() const override;
    uint32_t ReadDword() const override;
    float ReadFloat() const override;
    double ReadDouble() const override;
    void ReadBuffer(void* buffer, uint32_t size) const override;
    Stream& StoreByte(uint8_t value) override;
    Stream& StoreWord(uint16_t value) override;
    Stream& StoreDword(uint32_t value) override;
    Stream& StoreFloat(float value) override;
    Stream& StoreDouble(double value) override;
    // Appends at the written length; when that reaches or passes the capacity the buffer grows by 4096
    // bytes for stores of at most 4096, else by twice the store. A store into caller memory, or one that
    // would pass 4 GiB, is refused with an error.
    Stream& StoreBuffer(const void* buffer, uint32_t size) override;

    bool OwnsBuffer() const { return m_Owned; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    void SetReadPosition(uint32_t position) { m_ReadPosition = position; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const uint8_t* GetData() const { return m_Buffer; }
    // Bytes copied by growth since creation (the old contents moved into each new buffer).
    uint64_t GetGrowthCopiedBytes() const { return m_GrowthCopied; }

private:
    bool m_Owned;
    mutable uint32_t m_ReadPosition = 0;
    uint32_t m_Length;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
    uint64_t m_GrowthCopied = 0;
};
