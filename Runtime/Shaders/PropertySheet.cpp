/*
 * Stores named shader values in sheets and resolves a name through layers: depending on the kind
 * of value, the device's built-in table, the sheet's own maps, the global sheet, and finally a
 * shared zero, identity or default texture. Floats, vectors and textures live in maps, with a hash
 * index of pointers into those maps for fast lookup. Setting a texture also maintains two
 * companion vectors, scale/offset and texel size, kept among the sheet's vectors or in the
 * built-in table. The global sheet and the built-in and default texture records are process-wide;
 * CreateGlobalPropertySheet sets them up and hooks them into the graphics layer, and
 * DestroyGlobalPropertySheet undoes both.
 */
#include "Runtime/Shaders/PropertySheet.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/Texture/Texture.h"

namespace Surfex
{
namespace
{
// Lookups return the addresses of these constants when nothing is stored, so they need static
// lifetime and must stay constant.
const float kZeroFloat = 0.0f;
const Vector4f kZeroVector(0, 0, 0, 0);
const uint64_t kZeroHandle = 0;

// Built on first use and kept for the life of the process, because LookupFloatArray hands out a
// pointer into it.
const Matrix4x4f& IdentityMatrix()
{
    static const Matrix4x4f identity = [] {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}

// Null outside the span between creation and destruction, so the lookups here test it before
// falling through to global values.
PropertySheet* s_GlobalSheet = nullptr;
std::unique_ptr<TexEnv> s_DefaultTexEnvs[kTexDimCount];
std::unique_ptr<TexEnv> s_BuiltinTexEnvs[kBuiltinTextureCount];

// The -1 test has to come first: as an unsigned value -1 is 0xFFFFFFFF, which would pass the tag
// comparison and be taken for a built-in.
bool IsBuiltinID(ShaderPropertyNameID name)
{
    return name != -1 && static_cast<uint32_t>(name) >= kShaderPropertyBuiltinVectorTag;
}
// Strips the tag bits only. The result is not checked against a table size, so callers compare it
// with the count of the table they index.
int BuiltinIndex(ShaderPropertyNameID name)
{
    return static_cast<int>(static_cast<uint32_t>(name) & kShaderPropertyIndexMask);
}
} // namespace

// With a device present its own table is returned; otherwise one shared fallback table is used, so
// callers can read and write built-in values at any time. Values written to the fallback are not
// carried over to a device by this function.
BuiltinShaderParamValues& GetBuiltinShaderParamValues()
{
    if (IsGfxDevicePresent())
        return GetGfxDevice().GetBuiltinParamValues();
    static BuiltinShaderParamValues* fallback = [] {
        // Allocated once and not deleted, so references to it stay valid during static
        // destruction.
        auto* values = new BuiltinShaderParamValues();
        // Clearing must come before the loop below, which then replaces the zero matrices with
        // identity.
        std::memset(static_cast<void*>(values), 0, sizeof(*values));
        for (Matrix4x4f& matrix : values->matrices)
            matrix.SetIdentity();
        return values;
    }();
    return *fallback;
}

PropertySheet* GetGlobalPropertySheet()
{
    return s_GlobalSheet;
}

const TexEnv& GetDefaultTexEnv(int dimension)
{
    // An out-of-range dimension is treated as kTexDimAny, which keeps the array accesses below
    // within bounds.
    if (dimension < 0 || dimension >= kTexDimCount)
        dimension = kTexDimAny;
    // The record is filled lazily: while its effective texture ID is 0, each call asks for the
    // default ID again, and once one is bound that query stops.
    if (TexEnv* record = s_DefaultTexEnvs[dimension].get())
    {
        // The default texture of the dimension, once the built-in textures provide one.
        if (record->GetEffectiveTextureID() == 0)
            if (const TextureID id = GetDefaultTextureID(dimension); id != 0)
                record->BindRawTexture(id, 1.0f, 1.0f);
        return *record;
    }
    // Serves calls made before CreateGlobalPropertySheet or after DestroyGlobalPropertySheet. The
    // list needs one record per dimension: if kTexDimCount grew past six, the remaining elements
    // would be null and the dereference below would fail.
    static const TexEnv* const kBeforeStartUp[kTexDimCount] = {
        new TexEnv(0, 0), new TexEnv(1, 1), new TexEnv(2, 2), new TexEnv(3, 3), new TexEnv(4, 4), new TexEnv(5, 5)};
    return *kBeforeStartUp[dimension];
}

namespace
{
// What the graphics device reads of the shader system's sheets: recorded display lists refresh their
// values from the global sheet.
class PropertySheetServices : public IGfxPropertySheetServices
{
public:
    const IShaderPropertySheet* GetGlobalSheet() override { return GetGlobalPropertySheet(); }
    const IShaderPropertySheet* AsShaderPropertySheet(const PropertySheet* sheet) override { return sheet; }
};
PropertySheetServices s_PropertySheetServices;
} // namespace

// Also returns null for a valid slot while the records do not exist, that is, before creation and
// after destruction.
TexEnv* GetBuiltinTexEnv(int slot)
{
    return slot >= 0 && slot < kBuiltinTextureCount ? s_BuiltinTexEnvs[slot].get() : nullptr;
}

// Stricter than IsBuiltinID, which accepts several tags: here the tag must be exactly the texture
// tag. The name -1 has all tag bits set, so it is ruled out separately.
TexEnv* FindBuiltinTexEnv(ShaderPropertyNameID name)
{
    if (name == -1 || (static_cast<uint32_t>(name) & kShaderPropertyTagMask) != kShaderPropertyBuiltinTextureTag)
        return nullptr;
    return GetBuiltinTexEnv(BuiltinIndex(name));
}

// Registered as the name lookup callback. A name with any tag bits is looked up only among the
// built-in records; an untagged one is looked up only in the global sheet. Null means no record
// was found.
const TexEnv* LookupTexEnvForName(ShaderPropertyNameID name)
{
    if (name == -1)
        return nullptr;
    if ((static_cast<uint32_t>(name) & kShaderPropertyTagMask) != 0)
        return FindBuiltinTexEnv(name);
    return s_GlobalSheet != nullptr ? s_GlobalSheet->FindTexEnv(name) : nullptr;
}

// Returns false, leaving outVector untouched, when the slot is out of range or its record does not
// exist.
bool SetBuiltinTextureProperty(int slot, Texture* texture, float* outVector, int builtinVectorIndex)
{
    TexEnv* binding = GetBuiltinTexEnv(slot);
    if (binding == nullptr)
        return false;
    binding->SetFromTexture(texture, outVector, builtinVectorIndex);
    return true;
}

void CreateGlobalPropertySheet()
{
    // A repeated call keeps the existing sheet and its values, whereas the texture records below
    // are replaced by fresh ones.
    if (s_GlobalSheet == nullptr)
        s_GlobalSheet = KAVRA_NEW(PropertySheet, kMemShader)();
    SetGfxPropertySheetServices(&s_PropertySheetServices);
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        s_DefaultTexEnvs[dimension] = std::make_unique<TexEnv>(dimension, dimension);
    const void* table[kBuiltinTextureCount];
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot)
    {
        s_BuiltinTexEnvs[slot] = std::make_unique<TexEnv>(kTexDimAny, kTexDimAny);
        // The table carries raw pointers; ownership stays with s_BuiltinTexEnvs, so the records
        // must outlive the table's registration.
        table[slot] = s_BuiltinTexEnvs[slot].get();
    }
    SetBuiltinTextureBindingTable(table, kBuiltinTextureCount);
    SetTexEnvNameLookupFunction(&LookupTexEnvForName);
}

void DestroyGlobalPropertySheet()
{
    // Withdraws the services only if they are still the ones registered here, so a replacement
    // installed by other code is left alone.
    if (GetGfxPropertySheetServices() == &s_PropertySheetServices)
        SetGfxPropertySheetServices(nullptr);
    if (s_GlobalSheet != nullptr)
    {
        s_GlobalSheet->Release();
        s_GlobalSheet = nullptr;
    }
    for (auto& record : s_DefaultTexEnvs)
        record.reset();
    // The callback and the table are withdrawn before the built-in records are freed, so the
    // graphics layer is not left holding pointers to deleted records.
    SetTexEnvNameLookupFunction(nullptr);
    SetBuiltinTextureBindingTable(nullptr, 0);
    for (auto& binding : s_BuiltinTexEnvs)
        binding.reset();
}

PropertySheet::PropertySheet() : ThreadSharedObject(kMemShader) {}

// Copies values but not the indexes, since those hold pointers into the other sheet's maps.
// Textures are rebuilt one by one because each record is owned uniquely and refers back to its
// sheet. The copy starts without an owner.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(kMemShader), IShaderPropertySheet(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors),
      m_Arrays(other.m_Arrays), m_FloatBuffer(other.m_FloatBuffer), m_ColorProperties(other.m_ColorProperties),
      m_Buffers(other.m_Buffers), m_Owner(nullptr)
{
    for (auto& [name, value] : m_Floats)
        m_FloatIndex.Add(name, &value);
    for (auto& [name, value] : m_Vectors)
        m_VectorIndex.Add(name, &value);
    for (const auto& [name, source] : other.m_Textures)
    {
        TextureEntry& entry = EmplaceTexture(name);
        entry.texEnv = std::make_unique<TexEnv>(*source.texEnv);
        entry.texEnv->owner = this;
        // The copied slot still points at the source's vector. It is cleared here and set again by
        // ResolveTextureCompanions to this sheet's companion.
        entry.texEnv->scaleOffsetSlot = nullptr;
        ResolveTextureCompanions(name, entry);
        // Both entries share one address when the companion is a built-in vector. The copy is
        // skipped then, as memcpy does not allow overlapping ranges.
        if (source.scaleOffset != nullptr && entry.scaleOffset != source.scaleOffset)
            std::memcpy(entry.scaleOffset, source.scaleOffset, 4 * sizeof(float));
        if (source.texelSize != nullptr && entry.texelSize != source.texelSize)
            std::memcpy(entry.texelSize, source.texelSize, 4 * sizeof(float));
    }
}

PropertySheet::~PropertySheet() = default;

// Linear probing with wrap-around: in a table of 16 the mask is 15, so a name hashing to an
// occupied slot 15 tries slot 0 next. The table size must be a power of two for the mask to work,
// and at least one slot must be free or the loop would not end. Add ensures both.
template <class T>
void PropertySheet::NameIndex<T>::Place(ShaderPropertyNameID name, T* value)
{
    const uint32_t mask = uint32_t(m_Names.size()) - 1;
    uint32_t slot = Hash(name) & mask;
    while (m_Names[slot] != kNoName)
        slot = (slot + 1) & mask;
    m_Names[slot] = name;
    m_Values[slot] = value;
}

// Expects a name that is not in the index yet, as duplicates are not detected; the Emplace
// functions call it only after a real insertion, and the copy constructor once per map element.
// The index stores the address of the map's value, so that value must not move afterwards.
template <class T>
void PropertySheet::NameIndex<T>::Add(ShaderPropertyNameID name, T* value)
{
    // kNoName marks empty slots, so it cannot be stored as a key. Its value is kept aside and not
    // counted.
    if (name == kNoName)
    {
        m_NoNameValue = value;
        return;
    }
    // Keeps the table at most half full. The first name allocates 16 slots; the eighth still fits
    // (2 * 8 = 16), and the ninth (18 > 16) doubles the table to 32.
    if (2 * (m_Count + 1) > m_Names.size())
    {
        std::vector<ShaderPropertyNameID> names(std::max<size_t>(16, 2 * m_Names.size()), kNoName);
        std::vector<T*> values(names.size(), nullptr);
        // After the swaps the local vectors hold the old contents and the members the empty,
        // larger table. Every old name must be placed again because its slot depends on the new
        // mask.
        names.swap(m_Names);
        values.swap(m_Values);
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] != kNoName)
                Place(names[i], values[i]);
        }
    }
    Place(name, value);
    ++m_Count;
}

// An existing value is returned unchanged; only a new name starts at zero and enters the index.
// Both containers have to be updated together, since the lookups read the index while HasProperty
// reads the map.
float& PropertySheet::EmplaceFloat(ShaderPropertyNameID name)
{
    auto [entry, added] = m_Floats.try_emplace(name, 0.0f);
    if (added)
        m_FloatIndex.Add(name, &entry->second);
    return entry->second;
}

// The initial value applies only when the name is new, so a vector set earlier survives when a
// texture later claims it as a companion.
Vector4f& PropertySheet::EmplaceVector(ShaderPropertyNameID name, const Vector4f& initial)
{
    auto [entry, added] = m_Vectors.try_emplace(name, initial);
    if (added)
        m_VectorIndex.Add(name, &entry->second);
    return entry->second;
}

// A new entry has no TexEnv yet. The caller must supply one before any lookup reaches the entry,
// because lookups dereference it unchecked.
PropertySheet::TextureEntry& PropertySheet::EmplaceTexture(ShaderPropertyNameID name)
{
    auto [entry, added] = m_Textures.try_emplace(name);
    if (added)
        m_TextureIndex.Add(name, &entry->second);
    return entry->second;
}

// Components outside 0 to 3 are ignored. On a new name the others start at zero: setting component
// 2 to 5 gives (0, 0, 5, 0).
void PropertySheet::SetVectorComponent(ShaderPropertyNameID name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EmplaceVector(name, kZeroVector).GetPtr()[component] = value;
}

// All arrays share m_FloatBuffer, each owning a range given by offset and count. A negative count,
// or null values with a positive count, leaves the sheet unchanged.
void PropertySheet::SetArray(ShaderPropertyNameID name, int count, const float* values)
{
    if (count < 0 || (count > 0 && values == nullptr))
        return;
    auto found = m_Arrays.find(name);
    // A new or longer array is appended and its entry moved there. With 4 floats at offset 0 and
    // nothing else stored, setting 8 puts them at offset 4 and the buffer grows to 12; the first 4
    // are no longer referenced. Appending can reallocate the buffer, which invalidates pointers
    // returned earlier by GetArray or LookupFloatArray.
    if (found == m_Arrays.end() || found->second.count < count)
    {
        ArrayEntry& entry = m_Arrays[name];
        entry.offset = static_cast<uint32_t>(m_FloatBuffer.size());
        m_FloatBuffer.reserve(m_FloatBuffer.size() + size_t(count));
        m_FloatBuffer.insert(m_FloatBuffer.end(), values, values + count);
        entry.count = count;
        return;
    }
    // An equal or shorter array overwrites its range in place, so offsets of other arrays stay
    // valid.
    std::copy(values, values + count, m_FloatBuffer.begin() + found->second.offset);
    found->second.count = count;
}

PropertySheet::TextureEntry& PropertySheet::GetOrCreateTextureEntry(ShaderPropertyNameID name)
{
    TextureEntry& entry = EmplaceTexture(name);
    // True only for an entry just added. The record must exist before the companions are resolved,
    // as that step writes through texEnv.
    if (!entry.texEnv)
    {
        entry.texEnv = std::make_unique<TexEnv>(kTexDimNone, kTexDimAny);
        entry.texEnv->owner = this;
        ResolveTextureCompanions(name, entry);
    }
    return entry;
}

// Finds where the texture's companion vectors live and caches their addresses. For a texture named
// _MainTex these are _MainTex_ST and _MainTex_TexelSize. Addresses already cached are kept, so
// repeated calls do little.
void PropertySheet::ResolveTextureCompanions(ShaderPropertyNameID name, TextureEntry& entry)
{
    auto resolve = [this, name](const char* suffix, const Vector4f& initial) -> float* {
        const std::string companion = std::string(ShaderPropertyName::GetName(name)) + suffix;
        int index = 0;
        // A companion that is a built-in vector is written straight into the shared table, so it
        // is not private to this sheet. Otherwise it becomes an ordinary vector of this sheet,
        // visible to GetVector under its own name.
        if (FindBuiltinVector(companion.c_str(), index) && index >= 0 && index < kBuiltinVectorCount)
            return GetBuiltinShaderParamValues().vectors[index].GetPtr();
        const ShaderPropertyNameID id = ShaderPropertyName::Init(companion.c_str());
        return EmplaceVector(id, initial).GetPtr();
    };
    // The default means scale 1 and offset 0, which leaves texture coordinates unchanged.
    if (entry.scaleOffset == nullptr)
        entry.scaleOffset = resolve("_ST", Vector4f(1, 1, 0, 0));
    if (entry.texelSize == nullptr)
        entry.texelSize = resolve("_TexelSize", Vector4f(1, 1, 1, 1));
    entry.texEnv->scaleOffsetSlot = entry.scaleOffset;
}

// Writes scale to x and y and offset to z and w. The texture's UV scale multiplies the scale but
// not the offset: a scale of 2 with a UV scale of 0.5 is stored as 1.
void PropertySheet::RefillScaleOffset(TextureEntry& entry)
{
    if (entry.scaleOffset == nullptr)
        return;
    const TexEnv& texEnv = *entry.texEnv;
    entry.scaleOffset[0] = texEnv.GetUVScaleX() * texEnv.GetScaleX();
    entry.scaleOffset[1] = texEnv.GetUVScaleY() * texEnv.GetScaleY();
    entry.scaleOffset[2] = texEnv.GetOffsetX();
    entry.scaleOffset[3] = texEnv.GetOffsetY();
}

// A refused texture is only reported; callers carry on. The message reads the texture's own
// dimension, so this relies on SetTexture not failing for null.
void PropertySheet::AssignTexture(ShaderPropertyNameID name, TextureEntry& entry, Texture* texture)
{
    if (!entry.texEnv->SetTexture(texture))
        ErrorFormat("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                    GetTextureDimensionName(texture->GetDimension()),
                    GetTextureDimensionName(entry.texEnv->GetDeclaredDimension()), ShaderPropertyName::GetName(name));
}

// Layout is texel size in x and y, then width and height in z and w. Without a texture all four
// are 1.
void PropertySheet::FillTexelSize(TextureEntry& entry, const Texture* texture)
{
    if (entry.texelSize == nullptr)
        return;
    if (texture == nullptr)
    {
        entry.texelSize[0] = entry.texelSize[1] = entry.texelSize[2] = entry.texelSize[3] = 1.0f;
        return;
    }
    entry.texelSize[0] = texture->GetTexelSizeX();
    entry.texelSize[1] = texture->GetTexelSizeY();
    entry.texelSize[2] = static_cast<float>(texture->GetGLWidth());
    entry.texelSize[3] = static_cast<float>(texture->GetGLHeight());
}

// Keeps the scale and offset set earlier. The scale/offset vector is refilled after the assignment
// because it depends on the record's UV scale, which belongs to the texture.
TexEnv& PropertySheet::SetTexture(ShaderPropertyNameID name, Texture* texture)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    ResolveTextureCompanions(name, entry);
    AssignTexture(name, entry, texture);
    FillTexelSize(entry, texture);
    RefillScaleOffset(entry);
    return *entry.texEnv;
}

TexEnv& PropertySheet::SetTextureWithScaleAndOffset(ShaderPropertyNameID name, Texture* texture, float scaleX,
                                                    float scaleY, float offsetX, float offsetY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    ResolveTextureCompanions(name, entry);
    AssignTexture(name, entry, texture);
    // Both must be stored in the record before RefillScaleOffset, which reads them back from
    // there.
    entry.texEnv->SetOffset(offsetX, offsetY);
    entry.texEnv->SetScale(scaleX, scaleY);
    RefillScaleOffset(entry);
    FillTexelSize(entry, texture);
    return *entry.texEnv;
}

// Binds a raw texture ID, treated as 2D, with sizes supplied by the caller. The texel size vector
// is written without a null check because ResolveTextureCompanions has just set it.
TexEnv& PropertySheet::SetTextureWithID(ShaderPropertyNameID name, TextureID id, int width, int height,
                                        float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    ResolveTextureCompanions(name, entry);
    if (id != 0)
    {
        entry.texEnv->SetTextureID(id, kTexDim2D, uvScaleX, uvScaleY);
        entry.texelSize[0] = texelSizeX;
        entry.texelSize[1] = texelSizeY;
        entry.texelSize[2] = static_cast<float>(width);
        entry.texelSize[3] = static_cast<float>(height);
    }
    else
    {
        // ID 0 unbinds the texture and ignores the size arguments. Resetting the UV scale to 1
        // makes the refilled vector hold the plain scale again.
        entry.texEnv->SetTextureID(0, kTexDimNone, 1.0f, 1.0f);
        entry.texelSize[0] = entry.texelSize[1] = entry.texelSize[2] = entry.texelSize[3] = 1.0f;
    }
    RefillScaleOffset(entry);
    return *entry.texEnv;
}

void PropertySheet::SetTextureOffset(ShaderPropertyNameID name, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    entry.texEnv->SetOffset(x, y);
    if (entry.scaleOffset != nullptr)
    {
        // Only z and w change, so the scale half of the vector is preserved.
        entry.scaleOffset[2] = entry.texEnv->GetOffsetX();
        entry.scaleOffset[3] = entry.texEnv->GetOffsetY();
    }
}

void PropertySheet::SetTextureScale(ShaderPropertyNameID name, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    entry.texEnv->SetScale(x, y);
    if (entry.scaleOffset != nullptr)
    {
        // The UV scale has to be applied here too, to match what RefillScaleOffset would store.
        entry.scaleOffset[0] = entry.texEnv->GetScaleX() * entry.texEnv->GetUVScaleX();
        entry.scaleOffset[1] = entry.texEnv->GetScaleY() * entry.texEnv->GetUVScaleY();
    }
}

// Components 0 and 1 are the x and y scale, 2 and 3 the x and y offset. Each case passes the other
// axis back unchanged, because the record's setters take pairs.
void PropertySheet::SetTextureScaleOffsetComponent(ShaderPropertyNameID name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    TexEnv& texEnv = *entry.texEnv;
    switch (component)
    {
    case 0: texEnv.SetScale(value, texEnv.GetScaleY()); break;
    case 1: texEnv.SetScale(texEnv.GetScaleX(), value); break;
    case 2: texEnv.SetOffset(value, texEnv.GetOffsetY()); break;
    default: texEnv.SetOffset(texEnv.GetOffsetX(), value); break;
    }
    if (entry.scaleOffset == nullptr)
        return;
    // The vector gets the scaled value while the record keeps the raw one: setting component 0 to
    // 2 with a UV scale of 0.5 stores 1 in the vector. Offsets are stored as given.
    if (component == 0)
        entry.scaleOffset[0] = value * texEnv.GetUVScaleX();
    else if (component == 1)
        entry.scaleOffset[1] = value * texEnv.GetUVScaleY();
    else
        entry.scaleOffset[component] = value;
}

// Reads this sheet only. A missing name gives a pointer to the shared zero, so it looks the same
// as a stored zero; HasProperty tells them apart.
const float* PropertySheet::GetFloat(ShaderPropertyNameID name) const
{
    const float* found = m_FloatIndex.Find(name);
    return found != nullptr ? found : &kZeroFloat;
}

const Vector4f* PropertySheet::GetVector(ShaderPropertyNameID name) const
{
    const Vector4f* found = m_VectorIndex.Find(name);
    return found != nullptr ? found : &kZeroVector;
}

// The pointer leads into the shared float buffer and holds only until a later SetArray makes that
// buffer reallocate.
const float* PropertySheet::GetArray(ShaderPropertyNameID name, int& outCount) const
{
    auto found = m_Arrays.find(name);
    if (found == m_Arrays.end())
    {
        outCount = 0;
        return nullptr;
    }
    outCount = found->second.count;
    return m_FloatBuffer.data() + found->second.offset;
}

const uint64_t* PropertySheet::GetBuffer(ShaderPropertyNameID name) const
{
    auto found = m_Buffers.find(name);
    return found != m_Buffers.end() ? &found->second : &kZeroHandle;
}

TexEnv* PropertySheet::FindTexEnv(ShaderPropertyNameID name) const
{
    const TextureEntry* found = m_TextureIndex.Find(name);
    return found != nullptr ? found->texEnv.get() : nullptr;
}

const PropertySheet::TextureEntry* PropertySheet::FindTextureEntry(ShaderPropertyNameID name) const
{
    return m_TextureIndex.Find(name);
}

// Looks at this sheet only, not the global one. Companion vectors created for a texture count as
// properties too, and so does a buffer whose stored handle is 0.
bool PropertySheet::HasProperty(ShaderPropertyNameID name) const
{
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_Arrays.count(name) != 0 ||
           m_Textures.count(name) != 0 || m_Buffers.count(name) != 0;
}

size_t PropertySheet::GetMemoryUsage() const
{
    return 344 + 8 * (m_Floats.size() + m_ColorProperties.size()) + 20 * m_Vectors.size() +
           12 * (m_Arrays.size() + m_Buffers.size()) + 28 * m_Textures.size() + m_FloatBuffer.size();
}

// Tries the built-in table for tagged names, otherwise this sheet and then the global one.
// outSource reports which layer answered, so a caller can tell a stored zero from a missing value.
const float* PropertySheet::LookupFloat(ShaderPropertyNameID name, int& outSource) const
{
    if (name == -1)
    {
        outSource = kPropertySourceUnnamed;
        return &kZeroFloat;
    }
    if (IsBuiltinID(name))
    {
        // A tagged ID outside the device's table has no value (never an index past it).
        const int index = BuiltinIndex(name);
        if (index < kBuiltinVectorCount)
        {
            outSource = kPropertySourceBuiltin;
            // Built-in values are vectors, so a float read takes the x component.
            return &GetBuiltinShaderParamValues().vectors[index].x;
        }
        outSource = kPropertySourceMissing;
        return &kZeroFloat;
    }
    if (const float* found = m_FloatIndex.Find(name))
    {
        outSource = kPropertySourceSheet;
        return found;
    }
    if (s_GlobalSheet != nullptr)
    {
        if (const float* global = s_GlobalSheet->m_FloatIndex.Find(name))
        {
            outSource = kPropertySourceGlobal;
            return global;
        }
    }
    outSource = kPropertySourceMissing;
    return &kZeroFloat;
}

// Follows the same order as LookupFloat, returning whole vectors and a shared zero vector when
// nothing is found.
const Vector4f* PropertySheet::LookupVector(ShaderPropertyNameID name, int& outSource) const
{
    if (name == -1)
    {
        outSource = kPropertySourceUnnamed;
        return &kZeroVector;
    }
    if (IsBuiltinID(name))
    {
        const int index = BuiltinIndex(name);
        if (index < kBuiltinVectorCount)
        {
            outSource = kPropertySourceBuiltin;
            return &GetBuiltinShaderParamValues().vectors[index];
        }
        outSource = kPropertySourceMissing;
        return &kZeroVector;
    }
    if (const Vector4f* found = m_VectorIndex.Find(name))
    {
        outSource = kPropertySourceSheet;
        return found;
    }
    if (s_GlobalSheet != nullptr)
    {
        if (const Vector4f* global = s_GlobalSheet->m_VectorIndex.Find(name))
        {
            outSource = kPropertySourceGlobal;
            return global;
        }
    }
    outSource = kPropertySourceMissing;
    return &kZeroVector;
}

const float* PropertySheet::LookupFloatArray(ShaderPropertyNameID name, int wantedCount, int& outCount,
                                             int& outSource) const
{
    // Caps the count at the 16 floats of a matrix, which is all the identity or built-in matrix
    // can supply. A request for 32 floats that finds nothing gets 16, and a negative request gets
    // 0.
    const int identityCount = std::clamp(wantedCount, 0, 16);
    if (name == -1)
    {
        outSource = kPropertySourceUnnamed;
        outCount = identityCount;
        return IdentityMatrix().GetPtr();
    }
    if (IsBuiltinID(name))
    {
        const int index = BuiltinIndex(name);
        if (index < kBuiltinMatrixCount)
        {
            outSource = kPropertySourceBuiltin;
            outCount = identityCount;
            return GetBuiltinShaderParamValues().matrices[index].GetPtr();
        }
        outSource = kPropertySourceMissing;
        outCount = identityCount;
        return IdentityMatrix().GetPtr();
    }
    // A stored array serves when more than a matrix is wanted or it holds all that is wanted.
    for (int pass = 0; pass < 2; ++pass)
    {
        const PropertySheet* sheet = pass == 0 ? this : s_GlobalSheet;
        if (sheet == nullptr)
            continue;
        auto found = sheet->m_Arrays.find(name);
        if (found == sheet->m_Arrays.end())
            continue;
        const int stored = found->second.count;
        // Asking for 16 with 12 stored skips this sheet, since a partial matrix is not served, and
        // goes on to the global one. Asking for 64 with 32 stored returns those 32, so callers
        // must respect outCount.
        if (wantedCount > 16 || stored >= wantedCount)
        {
            outSource = pass == 0 ? kPropertySourceSheet : kPropertySourceGlobal;
            outCount = std::max(0, std::min(stored, wantedCount));
            return sheet->m_FloatBuffer.data() + found->second.offset;
        }
    }
    outSource = kPropertySourceMissing;
    outCount = identityCount;
    return IdentityMatrix().GetPtr();
}

// Unlike LookupTexture, this does not consult the built-in records. A texture of the wrong
// dimension is passed over rather than returned, and the last resort is the default record for the
// wanted dimension.
const TexEnv& PropertySheet::LookupTexEnv(ShaderPropertyNameID name, int dimension, int& outSource) const
{
    if (const TextureEntry* found = m_TextureIndex.Find(name))
    {
        const TexEnv& own = *found->texEnv;
        if (own.Matches(dimension))
        {
            outSource = kPropertySourceSheet;
            return own;
        }
        const ShaderPropertyNameID fallback = own.GetDefaultNamePropertyID();
        // The record's default name is searched in the global sheet, even when this is that sheet,
        // because it can differ from the name asked for.
        if (!IsBuiltinID(fallback) && s_GlobalSheet != nullptr)
        {
            const TexEnv* global = s_GlobalSheet->FindTexEnv(fallback);
            if (global != nullptr && global->Matches(dimension))
            {
                outSource = kPropertySourceGlobal;
                return *global;
            }
        }
    }
    if (s_GlobalSheet != nullptr && s_GlobalSheet != this)
    {
        const TexEnv* global = s_GlobalSheet->FindTexEnv(name);
        if (global != nullptr && global->Matches(dimension))
        {
            outSource = kPropertySourceGlobal;
            return *global;
        }
    }
    outSource = kPropertySourceMissing;
    return GetDefaultTexEnv(dimension);
}

const BuiltinTextureBinding* PropertySheet::LookupTexture(ShaderPropertyNameID name, int dimension,
                                                          int& outSource) const
{
    // A built-in record of the device, when it serves the wanted dimension.
    auto builtin = [dimension](ShaderPropertyNameID id) -> const BuiltinTextureBinding* {
        const TexEnv* binding = FindBuiltinTexEnv(id);
        return binding != nullptr && binding->Matches(dimension) ? &binding->GetBinding() : nullptr;
    };
    // A tagged name without a matching built-in record does not stop here; it goes on through the
    // sheets to the default texture.
    if (IsBuiltinID(name))
    {
        if (const BuiltinTextureBinding* binding = builtin(name))
        {
            outSource = kPropertySourceBuiltin;
            return binding;
        }
    }
    if (const TextureEntry* found = m_TextureIndex.Find(name))
    {
        const TexEnv& own = *found->texEnv;
        if (own.Matches(dimension))
        {
            outSource = kPropertySourceSheet;
            return &own.GetBinding();
        }
        // Not served by its own texture: its default texture, from the global sheet or the device.
        const ShaderPropertyNameID fallback = own.GetDefaultNamePropertyID();
        if (IsBuiltinID(fallback))
        {
            if (const BuiltinTextureBinding* binding = builtin(fallback))
            {
                outSource = kPropertySourceBuiltin;
                return binding;
            }
        }
        else if (s_GlobalSheet != nullptr)
        {
            const TexEnv* global = s_GlobalSheet->FindTexEnv(fallback);
            if (global != nullptr && global->Matches(dimension))
            {
                outSource = kPropertySourceGlobal;
                return &global->GetBinding();
            }
        }
    }
    // Skipped when this is the global sheet, whose own entry for the name has already been tried
    // above.
    if (s_GlobalSheet != nullptr && s_GlobalSheet != this)
    {
        const TexEnv* global = s_GlobalSheet->FindTexEnv(name);
        if (global != nullptr && global->Matches(dimension))
        {
            outSource = kPropertySourceGlobal;
            return &global->GetBinding();
        }
    }
    // The result is still usable although the source says missing: it is the default texture's
    // binding.
    outSource = kPropertySourceMissing;
    return &GetDefaultTexEnv(dimension).GetBinding();
}

// Reports what is bound, without matching a wanted dimension or following a record's default name.
// Both outputs are -1 when no record exists, and a tagged name does not fall back to the sheets.
void PropertySheet::LookupTextureInfo(ShaderPropertyNameID name, int& outDimension, int& outTexGen) const
{
    if (IsBuiltinID(name))
    {
        if (const TexEnv* binding = FindBuiltinTexEnv(name))
        {
            outDimension = binding->GetDimension();
            outTexGen = binding->GetTexGen();
            return;
        }
        outDimension = outTexGen = -1;
        return;
    }
    const TexEnv* texEnv = FindTexEnv(name);
    if (texEnv == nullptr && s_GlobalSheet != nullptr)
        texEnv = s_GlobalSheet->FindTexEnv(name);
    if (texEnv == nullptr)
    {
        outDimension = outTexGen = -1;
        return;
    }
    outDimension = texEnv->GetDimension();
    outTexGen = texEnv->GetTexGen();
}

// A stored handle of 0 counts as unset, so a sheet holding 0 still lets the global sheet's buffer
// through. GetBuffer, by contrast, returns the stored 0.
const uint64_t* PropertySheet::LookupBuffer(ShaderPropertyNameID name, int& outSource) const
{
    if (name == -1)
    {
        outSource = kPropertySourceUnnamed;
        return &kZeroHandle;
    }
    auto found = m_Buffers.find(name);
    if (found != m_Buffers.end() && found->second != 0)
    {
        outSource = kPropertySourceSheet;
        return &found->second;
    }
    if (s_GlobalSheet != nullptr)
    {
        auto global = s_GlobalSheet->m_Buffers.find(name);
        if (global != s_GlobalSheet->m_Buffers.end() && global->second != 0)
        {
            outSource = kPropertySourceGlobal;
            return &global->second;
        }
    }
    outSource = kPropertySourceMissing;
    return &kZeroHandle;
}
} // namespace Surfex
