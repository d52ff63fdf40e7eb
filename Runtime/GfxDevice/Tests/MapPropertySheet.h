/*
 * Answers shader property lookups from public maps that a test fills directly. Each pointer lookup
 * writes the source of the value to outSource and returns the address of stored data, falling back
 * to a zero, identity or default member instead of null. The map searches share Next, which steps
 * from this sheet to the global one and stops there. Results point into the sheets, so the sheets,
 * and the entries found in them, must outlive their use.
 */
#pragma once

// A property sheet over plain maps, with an optional global sheet (source 1) and the device's built-in
// values (source 2), following the shader system's lookup order: unnamed, built-in, the sheet, the global
// sheet, missing.

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"

class MapPropertySheet : public IShaderPropertySheet
{
public:
    std::map<ShaderPropertyNameID, float> floats;
    std::map<ShaderPropertyNameID, Vector4f> vectors;
    std::map<ShaderPropertyNameID, std::vector<float>> arrays;
    std::map<ShaderPropertyNameID, BuiltinTextureBinding> textures;
    std::map<ShaderPropertyNameID, uint64_t> buffers;
    // Not owned. Its own global pointer is ignored, because Next ends the walk at any sheet other
    // than this one. It must not point back to this sheet, or a missing name would be searched for
    // without end.
    const MapPropertySheet* global = nullptr;
    // Not owned. While it is null, a name with built-in tag bits is searched for in the maps like
    // an ordinary name.
    const BuiltinShaderParamValues* builtins = nullptr;
    // The device's built-in texture bindings as the shader system would hand them out (read when builtins is set).
    BuiltinTextureBinding builtinTextures[kBuiltinTextureCount] = {};

    MapPropertySheet()
    {
        m_Identity.SetIdentity();
        // One default binding per dimension 0 to 5, so that a missing texture still reports the
        // dimension asked for.
        for (int d = 0; d < 6; ++d)
        {
            m_DefaultTextures[d].SetDefault();
            m_DefaultTextures[d].dimension = d;
        }
    }

    // Adds or replaces a binding. SetDefault clears what an earlier call left in the entry, and
    // the returned reference lets a test adjust further fields in place; later insertions into the
    // map do not invalidate it.
    BuiltinTextureBinding& SetTexture(ShaderPropertyNameID name, TextureID id, int dimension)
    {
        BuiltinTextureBinding& binding = textures[name];
        binding.SetDefault();
        binding.textureID = id;
        binding.dimension = dimension;
        return binding;
    }

    const float* LookupFloat(ShaderPropertyNameID name, int& outSource) const override
    {
        // This test has to precede IsBuiltin: -1 converted to uint32_t has every bit set and would
        // pass for a tagged name. The comma expression stores the source first and then returns
        // the address.
        if (name == -1)
            return outSource = kPropertySourceUnnamed, &m_Zero.x;
        // A built-in scalar is the x component of the built-in vector at that index.
        if (IsBuiltin(name) && builtins != nullptr)
            return outSource = kPropertySourceBuiltin, &builtins->GetVector(Index(name)).x;
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (auto it = sheet->floats.find(name); it != sheet->floats.end())
                return outSource = SourceOf(sheet), &it->second;
        return outSource = kPropertySourceMissing, &m_Zero.x;
    }

    const Vector4f* LookupVector(ShaderPropertyNameID name, int& outSource) const override
    {
        if (name == -1)
            return outSource = kPropertySourceUnnamed, &m_Zero;
        if (IsBuiltin(name) && builtins != nullptr)
            return outSource = kPropertySourceBuiltin, &builtins->GetVector(Index(name));
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (auto it = sheet->vectors.find(name); it != sheet->vectors.end())
                return outSource = SourceOf(sheet), &it->second;
        return outSource = kPropertySourceMissing, &m_Zero;
    }

    // Returns a pointer to the first float and sets outCount to how many may be read, which can be
    // fewer than wantedCount.
    const float* LookupFloatArray(ShaderPropertyNameID name, int wantedCount, int& outCount,
                                  int& outSource) const override
    {
        // The unnamed, built-in and missing cases return a 4x4 matrix, so at most 16 floats can be
        // read: a request for 20 gives 16.
        outCount = std::min(wantedCount, 16);
        if (name == -1)
            return outSource = kPropertySourceUnnamed, m_Identity.m_Data;
        if (IsBuiltin(name) && builtins != nullptr)
            return outSource = kPropertySourceBuiltin, builtins->GetMatrix(Index(name)).m_Data;
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (auto it = sheet->arrays.find(name); it != sheet->arrays.end())
            {
                // A sheet array is bounded by its own size rather than by 16: 20 wanted from 32
                // stored gives 20, and from 8 stored gives 8.
                outCount = std::min(int(it->second.size()), wantedCount);
                return outSource = SourceOf(sheet), it->second.data();
            }
        return outSource = kPropertySourceMissing, m_Identity.m_Data;
    }

    // An unnamed texture has no source of its own: -1 skips the built-ins, goes through the maps
    // and normally ends as missing. The dimension only selects the fallback; a binding that is
    // found is returned whatever its dimension.
    const BuiltinTextureBinding* LookupTexture(ShaderPropertyNameID name, int dimension,
                                               int& outSource) const override
    {
        if (name != -1 && IsBuiltin(name) && builtins != nullptr)
            return outSource = kPropertySourceBuiltin, &builtinTextures[Index(name)];
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (auto it = sheet->textures.find(name); it != sheet->textures.end())
                return outSource = SourceOf(sheet), &it->second;
        // Out-of-range dimensions are clamped to the table, so -1 uses entry 0 and 7 uses entry 5.
        return outSource = kPropertySourceMissing, &m_DefaultTextures[std::clamp(dimension, 0, 5)];
    }

    const uint64_t* LookupBuffer(ShaderPropertyNameID name, int& outSource) const override
    {
        if (name == -1)
            return outSource = kPropertySourceUnnamed, &m_ZeroHandle;
        // A stored handle of 0 counts as absent, so a zero entry in this sheet lets a non-zero one
        // in the global sheet show through.
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (auto it = sheet->buffers.find(name); it != sheet->buffers.end() && it->second != 0)
                return outSource = SourceOf(sheet), &it->second;
        return outSource = kPropertySourceMissing, &m_ZeroHandle;
    }

    void LookupTextureInfo(ShaderPropertyNameID name, int& outDimension, int& outTexGen) const override
    {
        // Both outputs stay -1 when no binding is found; unlike LookupTexture, this does not fall
        // back to a default binding.
        outDimension = outTexGen = -1;
        const BuiltinTextureBinding* binding = nullptr;
        if (name != -1 && IsBuiltin(name) && builtins != nullptr)
            binding = &builtinTextures[Index(name)];
        // The null check keeps the first match, so a built-in binding or this sheet's entry is not
        // replaced by the global one.
        for (const MapPropertySheet* sheet = this; sheet != nullptr; sheet = Next(sheet))
            if (binding == nullptr)
                if (auto it = sheet->textures.find(name); it != sheet->textures.end())
                    binding = &it->second;
        if (binding != nullptr)
        {
            outDimension = binding->dimension;
            outTexGen = binding->texGen;
        }
    }

private:
    static bool IsBuiltin(ShaderPropertyNameID name) { return (uint32_t(name) & kShaderPropertyTagMask) != 0; }
    static int Index(ShaderPropertyNameID name) { return int(uint32_t(name) & kShaderPropertyIndexMask); }
    // This sheet, then the global one.
    const MapPropertySheet* Next(const MapPropertySheet* sheet) const { return sheet == this ? global : nullptr; }
    int SourceOf(const MapPropertySheet* sheet) const
    {
        return sheet == this ? kPropertySourceSheet : kPropertySourceGlobal;
    }

    // The fallbacks are members because the lookups return their addresses, which must stay valid
    // after the call.
    Vector4f m_Zero;
    Matrix4x4f m_Identity;
    BuiltinTextureBinding m_DefaultTextures[6];
    uint64_t m_ZeroHandle = 0;
};
