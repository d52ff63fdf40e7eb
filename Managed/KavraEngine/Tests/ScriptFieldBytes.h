#pragma once

// Writing and reading a managed object's script fields in the stored binary form, for the tests of
// managed classes that are kept in scenes and assets.

#include <cstdint>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace enginetest
{
// Appends the fields of `instance` (of `klass`) to `bytes`; false when the writer could not finish.
inline bool WriteScriptFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, ByteArray& bytes)
{
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(writer, kTransferNone);
    TransferScriptInstance(instance, klass, nullptr, transfer);
    return transfer.EndTransfer();
}

// Reads all of `bytes` into `instance`; answers where the reader stopped (bytes.size() when it read all).
inline uint64_t ReadScriptFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, const ByteArray& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(reader, 0, bytes.size(), kTransferNone);
    TransferScriptInstance(instance, klass, nullptr, transfer);
    return transfer.EndTransfer();
}
} // namespace enginetest
