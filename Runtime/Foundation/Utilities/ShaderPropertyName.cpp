/*
 * Gives each distinct shader property name an ID and maps IDs and name hashes back. Init looks the
 * text up in a name-ordered map; on a miss it tries the built-in vector, matrix and texture
 * tables, then takes the next counter value, and stores the result. GetName decodes tagged IDs
 * from the tables and scans the map for the rest, while FindByNameHash sees just the names that
 * have passed through Init.
 */
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/CRC32.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
// The keys are pointers, so the ordering must go by content; comparing addresses would give the
// same name from two callers two entries.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using NameRegistry = std::map<const char*, ShaderPropertyNameID, CStringLess,
                              StlAllocator<std::pair<const char* const, ShaderPropertyNameID>, kMemShader>>;

NameRegistry* s_Registry = nullptr;
ShaderPropertyNameID s_NextID = 0;
// Shader texts are parsed on loading threads as well as on the main thread: every registry access holds it.
std::mutex s_RegistryLock;

const char* const kNonInit = "<noninit>";
} // namespace

uint32_t ComputeShaderPropertyNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

void ShaderPropertyName::Init(ShaderPropertyNameID& outID, const char* name)
{
    if (name == nullptr)
    {
        outID = -1;
        return;
    }
    // Held from lookup to insertion, so two threads asking for the same new name cannot both give
    // it an ID.
    std::lock_guard<std::mutex> lock(s_RegistryLock);
    if (s_Registry == nullptr)
    {
        InitBuiltinShaderParamNames();
        s_Registry = KAVRA_NEW(NameRegistry, kMemShader)();
    }

    NameRegistry::iterator found = s_Registry->find(name);
    if (found != s_Registry->end())
    {
        outID = found->second;
        return;
    }

    int index = 0;
    ShaderPropertyNameID id;
    // A built-in vector at index 5 gets 0x40000005 and leaves the counter alone; a matrix at index
    // 5 gets 0x80000005, which is negative as a signed ID.
    if (FindBuiltinVector(name, index))
        id = static_cast<ShaderPropertyNameID>(kShaderPropertyBuiltinVectorTag | uint32_t(index));
    else if (FindBuiltinMatrix(name, index))
        id = static_cast<ShaderPropertyNameID>(kShaderPropertyBuiltinMatrixTag | uint32_t(index));
    else if (FindBuiltinTexture(name, index))
        id = static_cast<ShaderPropertyNameID>(kShaderPropertyBuiltinTextureTag | uint32_t(index));
    else
        id = s_NextID++;

    size_t length = std::strlen(name);
    // The map keeps just the pointer, so it needs a copy that outlives the caller's text; the
    // extra byte is the terminator.
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    s_Registry->emplace(copy, id);
    outID = id;
}

const char* ShaderPropertyName::GetName(ShaderPropertyNameID id)
{
    // Tested before decoding: the bits of -1 would otherwise read as a texture tag with index
    // 0x3FFFFFFF.
    if (id == -1)
        return kNonInit;

    uint32_t bits = static_cast<uint32_t>(id);
    int index = static_cast<int>(bits & kShaderPropertyIndexMask);
    switch (bits & kShaderPropertyTagMask)
    {
    case kShaderPropertyBuiltinVectorTag:
        return index < kBuiltinVectorCount ? GetBuiltinVectorName(index) : kNonInit;
    case kShaderPropertyBuiltinMatrixTag:
        return index < kBuiltinMatrixCount ? GetBuiltinMatrixName(index) : kNonInit;
    case kShaderPropertyBuiltinTextureTag:
        return index < kBuiltinTextureCount ? GetBuiltinTextureName(index) : kNonInit;
    default:
        break;
    }

    std::lock_guard<std::mutex> lock(s_RegistryLock);
    if (s_Registry == nullptr)
        return kNonInit;
    for (const auto& entry : *s_Registry)
    {
        if (entry.second == id)
            return entry.first;
    }
    return kNonInit;
}

void ShaderPropertyName::FindByNameHash(ShaderPropertyNameID& outID, uint32_t hash)
{
    outID = -1;
    std::lock_guard<std::mutex> lock(s_RegistryLock);
    if (s_Registry == nullptr)
        return;
    for (const auto& entry : *s_Registry)
    {
        if (ComputeShaderPropertyNameHash(entry.first) == hash)
            outID = entry.second;
    }
}

void FindShaderPropertyByNameHash(ShaderPropertyNameID& outID, uint32_t hash)
{
    ShaderPropertyName::FindByNameHash(outID, hash);
}

void ShaderPropertyName::Cleanup()
{
    std::lock_guard<std::mutex> lock(s_RegistryLock);
    if (s_Registry != nullptr)
    {
        // The keys dangle from here until the map is deleted, so nothing may look up a name in
        // between.
        for (auto& entry : *s_Registry)
            delete[] entry.first;
        KAVRA_DELETE(s_Registry, kMemShader);
        s_Registry = nullptr;
    }
    CleanupBuiltinShaderParamNames();
}
