#pragma once

#include <cstdint>

// Every shader property name gets a stable 32-bit ID. IDs below 0x40000000 are registered names, numbered
// from 0 in the order of first use; the two top bits tag the engine's built-in parameters, whose index in
// their table (BuiltinShaderParamNames.h) is in the low 30 bits. -1 means "not initialised".
using ShaderPropertyNameID = int32_t;

enum : uint32_t
{
    kShaderPropertyBuiltinVectorTag = 0x40000000u,
    kShaderPropertyBuiltinMatrixTag = 0x80000000u,
    kShaderPropertyBuiltinTextureTag = 0xC0000000u,
    kShaderPropertyTagMask = 0xC0000000u,
    kShaderPropertyIndexMask = 0x3FFFFFFFu
};

class ShaderPropertyName
{
public:
    // The ID of a name: the registered one, a tagged built-in one, or the next counter value. The first
    // call prepares the built-in tables and the registry. The registry is locked: shader texts are parsed
    // on loading threads too. A null name gives -1.
    static void Init(ShaderPropertyNameID& outID, const char* name);
    static ShaderPropertyNameID Init(const char* name)
    {
        ShaderPropertyNameID id = -1;
        Init(id, name);
        return id;
    }

    // "<noninit>" for -1, for a counter value not handed out, or before the registry exists. The text
    // stays valid until `Cleanup`.
    static const char* GetName(ShaderPropertyNameID id);

    // The ID of the registered name whose `ComputeShaderPropertyNameHash` equals the hash; when several
    // match, the last in name order wins; -1 when none does.
    static void FindByNameHash(ShaderPropertyNameID& outID, uint32_t hash);

    // Frees every name copy and the registry and releases the built-in tables. The ID counter is never
    // reset, so an ID once given never names another property.
    static void Cleanup();
};

void FindShaderPropertyByNameHash(ShaderPropertyNameID& outID, uint32_t hash);

// The low 28 bits of the CRC-32 of the name's bytes.
uint32_t ComputeShaderPropertyNameHash(const char* name);
