#pragma once
// Writes and reads muscle-clip records with the engine's own binary writer and reader over a byte array.

#include <cstdint>
#include <cstring>
#include <functional>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Motorig/Core/Memory.h"

namespace motorig_test
{
inline ByteArray WriteBytes(motorig::memory::Allocator* allocator,
                            const std::function<void(BinaryWriteTransfer&)>& write)
{
    ByteArray bytes;
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    transfer.SetUserData(allocator);
    write(transfer);
    transfer.EndTransfer();
    return bytes;
}

// Returns the position the read reached.
inline uint64_t ReadBytes(const ByteArray& bytes, motorig::memory::Allocator* allocator,
                          const std::function<void(BinaryReadTransfer&)>& read)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    transfer.SetUserData(allocator);
    read(transfer);
    return transfer.GetCachedReader().GetPosition();
}

inline uint32_t WordAt(const ByteArray& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

inline void PutWord(ByteArray& bytes, uint32_t word)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(p[i]);
}
} // namespace motorig_test
