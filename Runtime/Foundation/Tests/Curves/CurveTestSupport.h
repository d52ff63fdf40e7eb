/*
 * Turns one value into its stored bytes and back through the binary transfers, and builds its type
 * tree, so tests can compare exact layouts. The Put functions append fields to a byte vector by
 * hand, which gives expected bytes made without the transfer code. A log helper looks for a
 * message among captured texts.
 */
#pragma once

// Stored-form helpers for value types (not objects): write one field into bytes and read it back.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace curvetest
{
template <class T> std::vector<uint8_t> WriteValue(T& value)
{
    serialize_test::VectorCacheWriter cache(64);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    transfer.Transfer(value, "value");
    transfer.EndTransfer();
    return cache.bytes;
}

// Returns the number of bytes consumed.
template <class T> uint64_t ReadValue(T& value, const std::vector<uint8_t>& bytes)
{
    serialize_test::VectorCacheReader cache(bytes, 64);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    transfer.Transfer(value, "value");
    return transfer.EndTransfer();
}

template <class T> void BuildTypeTree(T& value, const char* name, const char* typeName, TypeTreeNode& root)
{
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    transfer.TransferWithTypeString(value, name, typeName, kMetaNone);
}

inline void PutU32(std::vector<uint8_t>& bytes, uint32_t v)
{
    // Low byte first on any host: 0x1234 is appended as 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}
inline void PutF32(std::vector<uint8_t>& bytes, float f)
{
    uint32_t v;
    // Copies the bit pattern; a plain conversion would turn 1.5f into the integer 1.
    std::memcpy(&v, &f, 4);
    PutU32(bytes, v);
}
inline void PutString(std::vector<uint8_t>& bytes, const std::string& s)
{
    PutU32(bytes, uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    // Pads the whole vector, not the string alone, to a multiple of four: "abc" in an empty vector
    // takes 4 + 3 bytes and one zero.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

inline const TypeTreeNode& Child(const TypeTreeNode& node, size_t index)
{
    return *std::next(node.m_Children.begin(), long(index));
}

// Whether a captured console text starts with the message line.
inline bool HasMessage(const ScopedLogCapture& capture, const std::string& message)
{
    // The newline takes part in the comparison, so a message that merely begins a longer line does
    // not match.
    for (const std::string& text : capture.Texts())
        if (text.compare(0, message.size() + 1, message + "\n") == 0)
            return true;
    return false;
}
} // namespace curvetest
