#pragma once

// Surfex::PropertySheet: the values shader programs read by property name — floats, vectors, float arrays
// (matrices), textures with their "_ST" (scale/offset) and "_TexelSize" companions, and buffer handles.
// Every material owns one; the shader system keeps one global sheet. The device's parameter writer reads a
// sheet through IShaderPropertySheet: each lookup answers from the device's built-in values (IDs tagged in
// bits 30-31), the sheet, the global sheet or a shared default, and says which.
//
// Shared between the main thread and the graphics worker by reference count (made with a count of 1,
// destroyed by the last Release). The maps themselves have no lock.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/Texture/TexEnv.h"

struct BuiltinShaderParamValues;

namespace Surfex
{
class PropertySheet : public ThreadSharedObject, public IShaderPropertySheet, public TexEnvOwner
{
public:
    struct ArrayEntry
    {
        uint32_t offset = 0;
        int32_t count = 0;
    };
    struct TextureEntry
    {
        std::unique_ptr<TexEnv> texEnv;
        // Into this sheet's vectors (map nodes never move) or into the device's built-in vectors.
        float* scaleOffset = nullptr;
        float* texelSize = nullptr;
    };

    PropertySheet();
    // A copy with a count of 1 and no owner; texture records are copied and their companions resolved in the
    // copy, with the source's companion values.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(ShaderPropertyNameID name, float value) { EmplaceFloat(name) = value; }
    void SetVector(ShaderPropertyNameID name, const Vector4f& value) { EmplaceVector(name, value) = value; }
    void SetVectorFloats(ShaderPropertyNameID name, float x, float y, float z, float w)
    {
        SetVector(name, Vector4f(x, y, z, w));
    }
    // An absent vector is inserted as zero with that component set; components outside 0-3 are ignored.
    void SetVectorComponent(ShaderPropertyNameID name, int component, float value);
    // In place when the stored array holds count floats or more; otherwise moved to the end of the buffer.
    void SetArray(ShaderPropertyNameID name, int count, const float* values);
    void SetBuffer(ShaderPropertyNameID name, uint64_t handle) { m_Buffers[name] = handle; }
    void AddColorProperty(ShaderPropertyNameID name) { m_ColorProperties.insert(name); }

    // A texture object (null clears): the record takes its ID, dimension, UV scale and mip bias and joins its
    // list of users; the texel-size slot becomes (texel size x, y, GL width, height), (1, 1, 1, 1) for null;
    // the scale/offset slot is refilled. A texture whose dimension differs from a declared one other than
    // any stays set, with "Error assigning %s texture to %s texture property '%s': Dimensions must match".
    TexEnv& SetTexture(ShaderPropertyNameID name, Texture* texture);
    // The same, then the offset and the scale stored in the record (how a material applies its saved values).
    TexEnv& SetTextureWithScaleAndOffset(ShaderPropertyNameID name, Texture* texture, float scaleX, float scaleY,
                                         float offsetX, float offsetY);
    // A two-dimensional texture given by its ID (render targets without a texture object); ID 0 clears.
    TexEnv& SetTextureWithID(ShaderPropertyNameID name, TextureID id, int width, int height, float texelSizeX,
                             float texelSizeY, float uvScaleX, float uvScaleY);
    void SetTextureOffset(ShaderPropertyNameID name, float x, float y);
    void SetTextureScale(ShaderPropertyNameID name, float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(ShaderPropertyNameID name, int component, float value);
    // The entry of a texture property, made (no texture, declared dimension any) when absent.
    TextureEntry& GetOrCreateTextureEntry(ShaderPropertyNameID name);
    // Points the entry's companion slots at "<name>_ST" and "<name>_TexelSize" where still unset.
    void ResolveTextureCompanions(ShaderPropertyNameID name, TextureEntry& entry);

    const float* GetFloat(ShaderPropertyNameID name) const;
    const Vector4f* GetVector(ShaderPropertyNameID name) const;
    const float* GetArray(ShaderPropertyNameID name, int& outCount) const;
    const uint64_t* GetBuffer(ShaderPropertyNameID name) const;
    TexEnv* FindTexEnv(ShaderPropertyNameID name) const;
    const TextureEntry* FindTextureEntry(ShaderPropertyNameID name) const;
    bool IsColorProperty(ShaderPropertyNameID name) const { return m_ColorProperties.count(name) != 0; }
    bool HasProperty(ShaderPropertyNameID name) const;
    size_t GetMemoryUsage() const;

    // Lookups for binding (IShaderPropertySheet).
    const float* LookupFloat(ShaderPropertyNameID name, int& outSource) const override;
    const Vector4f* LookupVector(ShaderPropertyNameID name, int& outSource) const override;
    const float* LookupFloatArray(ShaderPropertyNameID name, int wantedCount, int& outCount,
                                  int& outSource) const override;
    const BuiltinTextureBinding* LookupTexture(ShaderPropertyNameID name, int dimension,
                                               int& outSource) const override;
    const uint64_t* LookupBuffer(ShaderPropertyNameID name, int& outSource) const override;
    void LookupTextureInfo(ShaderPropertyNameID name, int& outDimension, int& outTexGen) const override;
    // The texture record that serves a lookup of a property that is not a built-in (a per-dimension default
    // when nothing does).
    const TexEnv& LookupTexEnv(ShaderPropertyNameID name, int dimension, int& outSource) const;

    // A texture's mip bias or UV scale notice changed one of this sheet's records: the change count goes up
    // (the owning material compares it to rebuild what it derived from the sheet) and the owner's notice, when
    // one was given, hears of it.
    void OnTexEnvChanged() override
    {
        ++m_TexEnvChangeCount;
        if (m_OwnerNotice != nullptr && m_Owner != nullptr)
            m_OwnerNotice(m_Owner);
    }
    uint32_t GetTexEnvChangeCount() const { return m_TexEnvChangeCount; }

    // Called with the owner after each texture notice; the owner sets it again (or null) before it lets go of
    // the sheet, which may outlive it in other hands. A copy of a sheet has neither owner nor notice.
    using OwnerNotice = void (*)(void* owner);
    void SetOwner(void* owner, OwnerNotice notice = nullptr)
    {
        m_Owner = owner;
        m_OwnerNotice = notice;
    }
    void* GetOwner() const { return m_Owner; }

    const std::map<ShaderPropertyNameID, float>& GetFloats() const { return m_Floats; }
    const std::map<ShaderPropertyNameID, Vector4f>& GetVectors() const { return m_Vectors; }
    const std::map<ShaderPropertyNameID, TextureEntry>& GetTextures() const { return m_Textures; }
    const std::vector<float>& GetFloatBuffer() const { return m_FloatBuffer; }

protected:
    ~PropertySheet() override;

private:
    // Each name's value in its map (map nodes never move and no entry is ever removed), found by one hashed
    // probe into a small open-addressed table of names instead of a walk down the map's nodes. Kept in step
    // with the map on every insertion; at most half full, so a search ends after a probe or two.
    template <class T>
    class NameIndex
    {
    public:
        T* Find(ShaderPropertyNameID name) const
        {
            if (name == kNoName)
                return m_NoNameValue;
            if (m_Names.empty())
                return nullptr;
            const uint32_t mask = uint32_t(m_Names.size()) - 1;
            for (uint32_t slot = Hash(name) & mask;; slot = (slot + 1) & mask)
            {
                const ShaderPropertyNameID held = m_Names[slot];
                if (held == name)
                    return m_Values[slot];
                if (held == kNoName)
                    return nullptr;
            }
        }
        void Add(ShaderPropertyNameID name, T* value);

    private:
        static constexpr ShaderPropertyNameID kNoName = -1; // marks an empty slot (the name itself is kept aside)
        static uint32_t Hash(ShaderPropertyNameID name) { return (uint32_t(name) * 0x9E3779B1u) >> 7; }
        void Place(ShaderPropertyNameID name, T* value);

        std::vector<ShaderPropertyNameID> m_Names; // power-of-two size, or empty
        std::vector<T*> m_Values;
        uint32_t m_Count = 0;
        T* m_NoNameValue = nullptr;
    };

    // The entry of a name, inserted (and indexed) when absent.
    float& EmplaceFloat(ShaderPropertyNameID name);
    Vector4f& EmplaceVector(ShaderPropertyNameID name, const Vector4f& initial);
    TextureEntry& EmplaceTexture(ShaderPropertyNameID name);

    void RefillScaleOffset(TextureEntry& entry);
    // Sets the record's texture and the texel-size slot, logging the sheet's dimension error.
    void AssignTexture(ShaderPropertyNameID name, TextureEntry& entry, Texture* texture);
    void FillTexelSize(TextureEntry& entry, const Texture* texture);

    std::map<ShaderPropertyNameID, float> m_Floats;
    std::map<ShaderPropertyNameID, Vector4f> m_Vectors;
    std::map<ShaderPropertyNameID, ArrayEntry> m_Arrays;
    std::vector<float> m_FloatBuffer;
    std::map<ShaderPropertyNameID, TextureEntry> m_Textures;
    std::set<ShaderPropertyNameID> m_ColorProperties;
    std::map<ShaderPropertyNameID, uint64_t> m_Buffers;
    NameIndex<float> m_FloatIndex;
    NameIndex<Vector4f> m_VectorIndex;
    NameIndex<TextureEntry> m_TextureIndex;
    void* m_Owner = nullptr;
    OwnerNotice m_OwnerNotice = nullptr;
    uint32_t m_TexEnvChangeCount = 0;
};

// The global property sheet (null outside InitializeShaderSystem … CleanupShaderSystem).
PropertySheet* GetGlobalPropertySheet();
// The default texture record of a dimension (0-5; others give the "any" record), bound to the default
// texture ID provider's texture of that dimension once there is one. Valid while the shader system runs;
// before start-up a shared record of the same contents (ID 0).
const TexEnv& GetDefaultTexEnv(int dimension);
// The device's built-in values, or a zeroed table while no device is present.
BuiltinShaderParamValues& GetBuiltinShaderParamValues();

// The device's built-in texture bindings, one per built-in texture slot (null for other slots and outside
// start-up … shutdown); FindBuiltinTexEnv takes a built-in texture name ID (other IDs give null).
TexEnv* GetBuiltinTexEnv(int slot);
TexEnv* FindBuiltinTexEnv(ShaderPropertyNameID name);
// The binding a default texture name stands for: a built-in texture slot or the global sheet's binding.
const TexEnv* LookupTexEnvForName(ShaderPropertyNameID name);
// Assigns a built-in texture slot (null clears) and writes the texel vector (texel size, GL size) to
// outVector and the device's built-in vector of that index (-1 none). False for a slot outside the table.
bool SetBuiltinTextureProperty(int slot, Texture* texture, float* outVector, int builtinVectorIndex);

// Made and cleared by the shader system's start-up and shutdown (with the built-in texture bindings).
void CreateGlobalPropertySheet();
void DestroyGlobalPropertySheet();
} // namespace Surfex
