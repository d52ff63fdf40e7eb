// Script field data: the stored bytes of a script instance's fields, read into a new instance of one of
// the scripts of a test image (every converter row, the field rules, inheritance, self-referring lists,
// serialization callbacks, a child whose constructor raises, object references). The first byte picks
// the script (Tools/Fuzz/ScriptFieldImage.h), the rest is the field data.
//
// The input is read and first written through the class's shared method cache (the command lists a
// script behaviour of the class uses), the copy without one (lists built for the call): whatever was read
// must be stable, the fields written, read into the other new instance and written again give the same
// bytes, and that read takes exactly the bytes written.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ScriptFieldImage.h"

namespace
{
ScriptingClassPtr g_Classes[fuzz::kScriptFieldClassCount];
ScriptMethodCache* g_Caches[fuzz::kScriptFieldClassCount];

bool WriteFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, ScriptMethodCache* cache,
                 ByteArray& bytes)
{
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(writer, kTransferNone);
    TransferScriptInstance(instance, klass, cache, transfer);
    return transfer.EndTransfer();
}

uint64_t ReadFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, ScriptMethodCache* cache,
                    const ByteArray& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(reader, 0, bytes.size(), kTransferNone);
    TransferScriptInstance(instance, klass, cache, transfer);
    return transfer.EndTransfer();
}

[[noreturn]] void Fail(const char* what, ScriptingClassPtr klass)
{
    std::fprintf(stderr, "fuzz: script %s %s\n", ScriptingClassGetName(klass), what);
    std::abort();
}

// A new instance with its constructor run; null when the constructor raised.
ScriptingObjectPtr NewInstance(ScriptingClassPtr klass)
{
    try
    {
        return NewConstructedScriptingObject(klass);
    }
    catch (const vantor::ManagedException&)
    {
        return nullptr;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!fuzz::StartScriptFieldRuntime())
        std::abort();
    for (size_t i = 0; i < fuzz::kScriptFieldClassCount; ++i)
    {
        g_Classes[i] = ftest::ClassOfScript(fuzz::kScriptFieldClasses[i]);
        g_Caches[i] =
            g_Classes[i] != nullptr ? CreateRetainedScriptMethodCache(g_Classes[i], false, nullptr) : nullptr;
        if (g_Caches[i] == nullptr)
        {
            std::fprintf(stderr, "fuzz: no script class %s\n", fuzz::kScriptFieldClasses[i]);
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const size_t index = input.U8() % fuzz::kScriptFieldClassCount;
    ScriptingClassPtr klass = g_Classes[index];
    ScriptMethodCache* cache = g_Caches[index];
    ScriptingObjectPtr instance = NewInstance(klass);
    if (instance == nullptr)
        return 0;
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadFields(instance, klass, cache, stored);

    ByteArray first(kMemTempAlloc);
    if (!WriteFields(instance, klass, cache, first))
        Fail("fields could not be written", klass);
    ScriptingObjectPtr copy = NewInstance(klass);
    if (copy == nullptr)
        return 0;
    if (ReadFields(copy, klass, nullptr, first) != first.size())
        Fail("fields written were not read back whole", klass);
    ByteArray second(kMemTempAlloc);
    if (!WriteFields(copy, klass, nullptr, second))
        Fail("fields read back could not be written", klass);
    if (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin()))
    {
        std::fprintf(stderr, "fuzz: %zu bytes written, then %zu different ones after reading them\n",
                     size_t(first.size()), size_t(second.size()));
        Fail("fields are not stable", klass);
    }
    fuzz::ResetObjects();
    return 0;
}
