/*
 * Keeps a material's values in two places: the saved properties, which are serialized, and a
 * property sheet made by the shader, which passes are applied with. BuildProperties makes the
 * sheet, adds the shader's defaults to the saved properties where they have no entry, lays the
 * saved values over the sheet and computes the hashes; GetPropertySheet does this on first use.
 * Setters for floats, colours and textures write both places, then mark the material changed and
 * refresh the hashes that depend on the property. Applying a pass adds the material's keywords to
 * the global set for that call and hands the state hash and the sheet to the shader. Changed
 * materials wait in one locked list, so clearing them all needs no walk over the others.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
const char* const kEditModeInstancingError =
    "Instantiating material due to calling renderer.material during edit mode. This will leak materials into "
    "the scene. You most likely want to use renderer.sharedMaterial instead.";

// Instance IDs rather than pointers: once such a material is destroyed its ID no longer resolves,
// and the getter makes a new one. 0 stands for none made yet.
int s_DefaultMaterialID = 0;
int s_PlaceholderMaterialID = 0;

// The materials holding cached pass state; each knows its index. Materials are main-thread objects, but one
// may be destroyed on a loading thread, so the list has a lock.
struct MaterialsHoldingCachedPasses
{
    // Guards the list and the writes of m_CachedPassSlot in the materials; the slot is read
    // without it only as a first check that is repeated under the lock.
    Mutex mutex;
    // The material at index i has m_CachedPassSlot == i; a material outside the list has -1. Each
    // change to the list has to update both sides.
    std::vector<Kavra::Material*> materials;
};
MaterialsHoldingCachedPasses& HoldingCachedPasses()
{
    // Never deleted, because a material's destructor still reaches the list through
    // ClearCachedPasses.
    static MaterialsHoldingCachedPasses* s_List = new MaterialsHoldingCachedPasses(); // outlives every material
    return *s_List;
}

// The runtime form of a shader, parsed first when it waits for it; null for a null shader.
Surfex::RuntimeShader* RuntimeOf(Shader* shader)
{
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfWaiting();
    // May be null for a shader that is not null, so callers test this result and not just the
    // shader.
    return shader->GetRuntimeShader();
}

// The material's keywords are in the global set for one pass application; the set is put back however the
// application ends.
class GlobalKeywordScope
{
public:
    // The keywords are added, not substituted: a global set of binary 0101 and material keywords
    // 0010 give 0111 inside the scope and 0101 again after it.
    explicit GlobalKeywordScope(ShaderKeywordSet keywords)
        : m_Global(GetGlobalShaderKeywords()), m_Saved(m_Global)
    {
        m_Global |= keywords;
    }
    // Puts back the whole saved value, so other changes made to the global set during the scope
    // are dropped as well.
    ~GlobalKeywordScope() { m_Global = m_Saved; }
    GlobalKeywordScope(const GlobalKeywordScope&) = delete;
    GlobalKeywordScope& operator=(const GlobalKeywordScope&) = delete;

private:
    // Must stay declared before m_Saved: members are initialised in declaration order, and m_Saved
    // is copied from the set through this reference.
    ShaderKeywordSet& m_Global;
    ShaderKeywordSet m_Saved;
};

// Whether a program variant the pass would choose now reads the property: the programs' name indices are
// sorted, so each look-up is a binary search.
bool PassUsesProperty(const Surfex::Pass& pass, ShaderPropertyNameID name)
{
    const Surfex::PassState* state = pass.GetState();
    if (state == nullptr)
        return false;
    const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        Surfex::Program* program = state->GetProgram(slot);
        Surfex::SubProgram* variant = program != nullptr ? program->FindVariant(keywords) : nullptr;
        const GpuProgramParameters* params = variant != nullptr ? variant->GetParams() : nullptr;
        // A slot without a program, a fitting variant or parameters reads nothing; the remaining
        // slots are still searched.
        if (params == nullptr)
            continue;
        // Filled in by FindParam; only whether a parameter was found matters here.
        int constantBuffer = -1;
        if (params->FindParam(name, &constantBuffer) != nullptr)
            return true;
        for (const GpuProgramParameters::TextureParameter& texture : params->GetTextureParams())
            if (texture.nameID == name)
                return true;
        // The name is in the low 32 bits of the packed value and the cast drops the rest:
        // 0x0000000300000011 is compared as 0x11.
        for (uint64_t buffer : params->GetBufferParams())
            if (ShaderPropertyNameID(uint32_t(buffer)) == name)
                return true;
    }
    return false;
}

// The hash is 0 when the runtime shader lists no state properties, so materials of such a shader
// share one value whatever their sheets hold.
uint32_t ComputeStateHash(const Surfex::RuntimeShader& runtime, const Surfex::PropertySheet* sheet)
{
    const DynamicArray<ShaderPropertyNameID>& properties = runtime.GetStateProperties();
    return properties.empty() ? 0u : Surfex::ComputeFloatPropertyHash(properties, sheet);
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Alpha passes through unchanged; only the three colour channels are converted.
ColorRGBAf ToLinear(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

// A copy of a saved map in byte order of the property names, for writing (the stored order does not depend
// on the order in which names were registered).
template <class Value> struct NameOrderedEntries
{
    using key_type = FastPropertyName;
    using mapped_type = Value;
    using Entry = std::pair<FastPropertyName, Value>;

    explicit NameOrderedEntries(const std::map<FastPropertyName, Value>& map) : entries(map.begin(), map.end())
    {
        // The comparison is by bytes and thus case-sensitive: "_Zoom" comes before "_alpha", as
        // 'Z' is 0x5A and 'a' is 0x61.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::string_view(ShaderPropertyName::GetName(a.first.index)) <
                   std::string_view(ShaderPropertyName::GetName(b.first.index));
        });
    }
    // From here to end() and in the type names above, it offers the part of std::map's interface
    // that lets the transfer handle it as a map.
    size_t size() const { return entries.size(); }
    void clear() { entries.clear(); }
    // Appends without sorting: the name order comes from the constructor alone.
    void insert(Entry&& entry) { entries.push_back(std::move(entry)); }
    auto begin() { return entries.begin(); }
    auto end() { return entries.end(); }

    std::vector<Entry> entries;
};

// The choice is made at compile time. Writing goes through a sorted copy and leaves the map as it
// is; other transfers get the map itself, so that reading fills it directly.
template <class Map, class TransferFunction>
void TransferSavedMap(Map& map, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
    {
        NameOrderedEntries<typename Map::mapped_type> ordered(map);
        transfer.Transfer(ordered, name);
    }
    else
    {
        transfer.Transfer(map, name);
    }
}

} // namespace

// Stored form of the saved properties ------------------------------------------------------------------------

template <class TransferFunction> void FastPropertyName::Transfer(TransferFunction& transfer)
{
    // An index holds only for the running process, since it depends on the order of registration.
    // The name is what gets stored, and reading turns it back into this run's index.
    if constexpr (TransferFunction::IsReading())
    {
        EngineString name;
        transfer.Transfer(name, "name");
        index = ShaderPropertyName::Init(name.c_str());
    }
    else
    {
        // Transfers that neither read nor write, such as the type tree build, use an empty name,
        // so the index is not looked up for them.
        EngineString name(TransferFunction::IsWriting() ? ShaderPropertyName::GetName(index) : "");
        transfer.Transfer(name, "name");
    }
}

// Other stored forms that hold property names (compute shaders) use it too.
template void FastPropertyName::Transfer(BinaryWriteTransfer&);
template void FastPropertyName::Transfer(BinaryReadTransfer&);
template void FastPropertyName::Transfer(RemapPPtrTransfer&);
template void FastPropertyName::Transfer(TypeTreeBuildTransfer&);
// Arrays of trivially copyable structures holding one are probed for a plain layout.
template void FastPropertyName::Transfer(PlainLayoutProbe&);

template <class TransferFunction> void KavraTexEnv::Transfer(TransferFunction& transfer)
{
    // The order of these three calls is the order of the fields in the binary form, so it cannot
    // change without changing the stored data.
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template <class TransferFunction> void KavraPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferSavedMap(m_TexEnvs, "m_TexEnvs", transfer);
    TransferSavedMap(m_Floats, "m_Floats", transfer);
    TransferSavedMap(m_Colors, "m_Colors", transfer);
}

// Answers a pointer into the map's own node, which later insertions leave valid, or null when the
// name has no entry. Unlike operator[], the look-up adds nothing; the setters rely on that to
// update only existing entries.
KavraTexEnv* KavraPropertySheet::FindTexEnv(ShaderPropertyNameID name)
{
    auto found = m_TexEnvs.find(FastPropertyName{name});
    return found != m_TexEnvs.end() ? &found->second : nullptr;
}

float* KavraPropertySheet::FindFloat(ShaderPropertyNameID name)
{
    auto found = m_Floats.find(FastPropertyName{name});
    return found != m_Floats.end() ? &found->second : nullptr;
}

ColorRGBAf* KavraPropertySheet::FindColor(ShaderPropertyNameID name)
{
    auto found = m_Colors.find(FastPropertyName{name});
    return found != m_Colors.end() ? &found->second : nullptr;
}

void KavraPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

namespace Kavra
{
Material::Material(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // ReleaseSheetReference and not ReleasePropertySheet, which would mark the material changed
    // and could put it on the list while it is being destroyed.
    ReleaseSheetReference();
    // Takes the material off the shared list; otherwise the list would keep a pointer to a
    // destroyed object. With the sheet already released, the reset inside reads no change count
    // from it.
    ClearCachedPasses();
}

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Writing can therefore add entries to the saved properties. Values already there are kept,
    // and nothing is added when the shader reference does not resolve.
    if constexpr (TransferFunction::IsWriting())
    {
        // A material never built has not merged its shader's declarations yet: stored with them.
        if (m_PropertySheet == nullptr)
            if (Surfex::RuntimeShader* runtime = RuntimeOf(ResolveShader()))
                if (const Surfex::PropertySheet* defaults = runtime->GetPropertySheet())
                    MergeDefaults(*defaults);
    }
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)

void Material::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Before BuildProperties, which ends by computing hashes from the keyword set.
    RebuildKeywordSet();
    // BuildProperties would release the old sheet too, but this also marks the material changed
    // when the shader yields no new sheet.
    ReleasePropertySheet();
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    // Any negative value means the shader's own queue is used; see GetRenderQueue.
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties.Clear();
    // Without a shader of its own and without the error shader there is nothing to make a sheet
    // from, so the material stays without one.
    if (ResolveShader() != nullptr || Shader::GetErrorShader() != nullptr)
    {
        RebuildKeywordSet();
        BuildProperties();
    }
}

// Counts the property sheet alone; the saved maps and the keyword names are not included.
int Material::GetMemoryFootprint() const
{
    return m_PropertySheet != nullptr ? int(m_PropertySheet->GetMemoryUsage()) : 0;
}

// Creation ---------------------------------------------------------------------------------------------------

Material* Material::CreateFromCode(int afterLoadMode, MemoryLabel label)
{
    auto* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, label, kCreateObjectDefault));
    if (material == nullptr)
        return nullptr;
    // Reset gives the new object its default state and OnAfterLoad then runs as it would after
    // reading a stored one. Both build a sheet, and the second replaces the first.
    material->Reset();
    material->OnAfterLoad(afterLoadMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = CreateFromCode(4, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    // With a null shader the material stays as created: its reference is empty and GetShader
    // answers the error shader for it.
    if (shader != nullptr)
    {
        material->SetName(shader->GetName());
        material->m_Shader = shader;
        material->BuildProperties();
    }
    return material;
}

// Takes over the name, the shader and the saved properties. Keywords, render queue and owner are
// not copied here, unlike in GetInstantiatedMaterial.
Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = CreateFromCode(4, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    KavraPropertySheet& saved = material->m_SavedProperties;
    saved.m_TexEnvs.insert(source.m_SavedProperties.m_TexEnvs.begin(), source.m_SavedProperties.m_TexEnvs.end());
    saved.m_Floats.insert(source.m_SavedProperties.m_Floats.begin(), source.m_SavedProperties.m_Floats.end());
    saved.m_Colors.insert(source.m_SavedProperties.m_Colors.begin(), source.m_SavedProperties.m_Colors.end());
    material->BuildProperties();
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner, bool allowOutsidePlayMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    // The material already belongs to this owner, so repeated calls for one owner answer the same
    // instance instead of a copy of a copy.
    if (material->m_OwnerInstanceID == ownerID)
        return material;
    // Only reports: the instance is made all the same.
    if (!allowOutsidePlayMode && !IsInPlayMode())
        ErrorStringObject(kEditModeInstancingError, ownerID);

    // A procedural material's copy starts unlinked and gets its own textures with its first rebuild.
    Material* instance = material->GetClassID() == ClassID::ProceduralMaterial
                             ? ProceduralMaterial::Clone(static_cast<ProceduralMaterial&>(*material))
                             : CreateFromCode(4, kMemBaseObject);
    if (instance == nullptr)
        return nullptr;
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerInstanceID = ownerID;
    // The sheet is copied, not shared, so later changes to the instance do not reach the source.
    // The copy also carries values that exist only in the sheet, such as matrices and buffers.
    if (material->m_PropertySheet != nullptr)
        instance->AdoptPropertySheet(KAVRA_NEW(Surfex::PropertySheet, kMemShader)(*material->m_PropertySheet));
    else
        // The sheet made at creation came from the instance's empty reference: rebuilt from the shader on use.
        instance->ReleasePropertySheet();
    instance->m_CustomRenderQueue = material->m_CustomRenderQueue;
    // Assigned whole, which replaces the entries that creating the instance had merged in.
    instance->m_SavedProperties = material->m_SavedProperties;
    instance->m_ShaderKeywords = material->m_ShaderKeywords;
    instance->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes can be copied rather than computed, as they follow from the shader, keywords and
    // values just taken over. If the source had no sheet, they are computed anew when the instance
    // builds its own.
    instance->m_ShadowCasterHash = material->m_ShadowCasterHash;
    instance->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    instance->m_StateHash = material->m_StateHash;
    return instance;
}

Material* Material::GetDefaultMaterial()
{
    // A stale or unset ID resolves to null and leads on to creation.
    if (Material* existing = PPtr<Material>::Dereference(s_DefaultMaterialID))
        return existing;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = PPtr<Shader>::Dereference(mapper->FindShaderInstanceID("Diffuse"));
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = CreateMaterial(shader, kHideAndDontSave);
    // A failed creation leaves 0, so the next call tries again.
    s_DefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Its shader reference stays empty, so it draws with the error shader. As with the default
// material, one object is shared and made again after it has been destroyed.
Material* Material::GetPlaceholderMaterial()
{
    if (Material* existing = PPtr<Material>::Dereference(s_PlaceholderMaterialID))
        return existing;
    Material* material = CreateFromCode(4, kMemBaseObject);
    if (material != nullptr)
        material->SetHideFlags(kHideAndDontSave);
    s_PlaceholderMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Shader -----------------------------------------------------------------------------------------------------

Shader* Material::ResolveShader() const
{
    // Null both for an empty reference and for one whose shader cannot be found. Callers that must
    // not fall back to the error shader use this, the others GetShader.
    return m_Shader.GetInstanceID() != 0 ? PPtr<Shader>::Dereference(m_Shader.GetInstanceID()) : nullptr;
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = shader;
    BuildProperties();
    // After BuildProperties, which marks the material changed: this clears the mark and takes the
    // material off the list again.
    ClearCachedPasses();
}

// Null only when the material's own shader does not resolve and there is no error shader either.
Shader* Material::GetShader() const
{
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Takes over the caller's reference: none is added here, and ReleaseSheetReference later gives
// back exactly that one. Null leaves the material without a sheet.
void Material::AdoptPropertySheet(Surfex::PropertySheet* sheet)
{
    ReleaseSheetReference();
    m_PropertySheet = sheet;
    if (sheet != nullptr)
    {
        sheet->SetOwner(this, &Material::OnSheetTexEnvChanged);
        // Changes counted before the adoption are treated as seen; only later ones make
        // ArePropertiesChanged answer true through the count.
        m_SeenTexEnvChanges = sheet->GetTexEnvChangeCount();
    }
    MarkPropertiesChanged();
}

void Material::ReleaseSheetReference()
{
    if (m_PropertySheet == nullptr)
        return;
    // The sheet may outlive this reference, so it must not keep calling back into this material.
    // An owner set by someone else in the meantime is left in place.
    if (m_PropertySheet->GetOwner() == this)
        m_PropertySheet->SetOwner(nullptr);
    m_PropertySheet->Release();
    m_PropertySheet = nullptr;
}

// The flag and the list entry go together: a changed material outside the list would be passed
// over by ClearAllCachedPasses.
void Material::MarkPropertiesChanged()
{
    m_PropertiesChanged = true;
    NoteCachedPassState();
}

// Called by the sheet with the pointer given to SetOwner, which must be a Material. The changed
// flag is not set here; ArePropertiesChanged sees such a change by the sheet's count.
void Material::OnSheetTexEnvChanged(void* owner)
{
    static_cast<Material*>(owner)->NoteCachedPassState();
}

void Material::NoteCachedPassState()
{
    // Setters come through here on each call, so a material already listed gets by without the
    // lock. Relaxed order is enough, as no other data is read on the strength of this value.
    if (m_CachedPassSlot.load(std::memory_order_relaxed) >= 0)
        return;
    MaterialsHoldingCachedPasses& list = HoldingCachedPasses();
    Mutex::AutoLock lock(list.mutex);
    // Checked again, since another thread may have entered the material between the first check
    // and the lock; a second entry would break the match of slot and index.
    if (m_CachedPassSlot.load(std::memory_order_relaxed) >= 0)
        return;
    // The size before the push is the index the material gets: with three in the list it is stored
    // as 3 and lands in materials[3].
    m_CachedPassSlot.store(int32_t(list.materials.size()), std::memory_order_relaxed);
    list.materials.push_back(this);
}

// Answers the shader the sheet was sought from, which may be the error shader or null. On the
// early returns the material is left without a sheet, so callers still have to check
// m_PropertySheet.
Shader* Material::BuildProperties()
{
    ReleaseSheetReference();
    Shader* shader = GetShader();
    Surfex::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr)
        return shader;
    Surfex::PropertySheet* sheet = runtime->MakePropertySheet();
    if (sheet == nullptr)
        return shader;
    AdoptPropertySheet(sheet);
    // Must run while the sheet still holds the shader's own values. Defaults enter the saved
    // properties unconverted, and ApplySavedProperties then writes them back, converting colour
    // properties in linear colour space.
    MergeDefaults(*sheet);
    ApplySavedProperties();
    // Last, because the hashes are computed from the values now in the sheet.
    UpdateHashes();
    return shader;
}

Surfex::PropertySheet* Material::GetPropertySheet()
{
    if (m_PropertySheet == nullptr)
        BuildProperties();
    // Still null when the shader has no runtime form or makes no sheet; callers check.
    return m_PropertySheet;
}

void Material::MergeDefaults(const Surfex::PropertySheet& defaults)
{
    // emplace leaves existing entries alone: with 0.8 saved and a default of 0.5, the saved value
    // stays 0.8. The same holds for the colours and textures below.
    for (const auto& [name, value] : defaults.GetFloats())
        m_SavedProperties.m_Floats.emplace(FastPropertyName{name}, value);
    // The scale/offset and texel-size companions of texture properties belong to the textures: their slots
    // point into the sheet's own vectors.
    std::vector<const float*> companions;
    for (const auto& entry : defaults.GetTextures())
        companions.insert(companions.end(), {entry.second.scaleOffset, entry.second.texelSize});
    // Bound by reference on purpose: the test below compares addresses, and a copy's address would
    // match no companion.
    for (const auto& [name, value] : defaults.GetVectors())
    {
        if (std::find(companions.begin(), companions.end(), &value.x) != companions.end())
            continue;
        m_SavedProperties.m_Colors.emplace(FastPropertyName{name}, ColorRGBAf(value.x, value.y, value.z, value.w));
    }
    for (const auto& [name, entry] : defaults.GetTextures())
    {
        // Only scale and offset are taken from the shader; the texture reference stays empty.
        KavraTexEnv saved;
        saved.m_Scale = Vector2f(entry.texEnv->GetScaleX(), entry.texEnv->GetScaleY());
        saved.m_Offset = Vector2f(entry.texEnv->GetOffsetX(), entry.texEnv->GetOffsetY());
        m_SavedProperties.m_TexEnvs.emplace(FastPropertyName{name}, saved);
    }
}

// Needs a sheet. The loops follow the sheet's entries, so a saved value this shader does not know
// is not applied but stays saved, and takes effect again under a shader that has it.
void Material::ApplySavedProperties()
{
    Surfex::PropertySheet& sheet = *m_PropertySheet;
    const bool linear = IsLinearColorSpace();
    for (const auto& entry : sheet.GetFloats())
        if (const float* saved = m_SavedProperties.FindFloat(entry.first))
            sheet.SetFloat(entry.first, *saved);
    for (const auto& entry : sheet.GetVectors())
    {
        const ColorRGBAf* saved = m_SavedProperties.FindColor(entry.first);
        if (saved == nullptr)
            continue;
        // Saved colours are as the user gave them, while the sheet holds what the shader reads. In
        // linear colour space the conversion applies to colour properties only; other vectors pass
        // through as plain numbers.
        const ColorRGBAf color = linear && sheet.IsColorProperty(entry.first) ? ToLinear(*saved) : *saved;
        sheet.SetVectorFloats(entry.first, color.r, color.g, color.b, color.a);
    }
    for (const auto& entry : sheet.GetTextures())
    {
        const KavraTexEnv* saved = m_SavedProperties.FindTexEnv(entry.first);
        if (saved == nullptr)
            continue;
        // A reference that does not resolve is applied as no texture.
        Texture* texture = saved->m_Texture.GetInstanceID() != 0 ? saved->m_Texture.Get() : nullptr;
        sheet.SetTextureWithScaleAndOffset(entry.first, texture, saved->m_Scale.x, saved->m_Scale.y,
                                           saved->m_Offset.x, saved->m_Offset.y);
    }
}

int Material::GetRenderQueue() const
{
    // 0 counts as a custom queue; only negative values fall through to the shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    return shader != nullptr ? shader->GetRenderQueue() : int(Surfex::kQueueGeometry);
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr)
        return 0;
    // The pass count comes from the parsed form, so a waiting shader is parsed first.
    shader->ParseIfWaiting();
    return shader->GetActiveSubShaderPassCount();
}

EngineString Material::GetTag(const char* tag, bool currentSubShaderOnly, const char* defaultValue) const
{
    // The material's own shader only: without one the answer is the default value, not a tag of
    // the error shader. A null default becomes an empty string.
    const Surfex::RuntimeShader* runtime = RuntimeOf(ResolveShader());
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return EngineString(defaultValue != nullptr ? defaultValue : "");
    const Surfex::ShaderTagID value = runtime->GetTag(Surfex::GetShaderTagID(tag), currentSubShaderOnly);
    // A negative ID means the shader does not have the tag.
    if (value < 0)
        return EngineString(defaultValue != nullptr ? defaultValue : "");
    return EngineString(Surfex::GetShaderTagName(value));
}

// Applying passes --------------------------------------------------------------------------------------------

const VertexChannelBindings* Material::SetPass(int passIndex, int subShaderIndex)
{
    // Opened first, so that building the sheet, hashing and choosing variants below all see the
    // material's keywords.
    GlobalKeywordScope keywords(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (m_PropertySheet == nullptr)
        BuildProperties();
    // A sheet built just above has set the changed flag, so the first application also clears.
    // Further calls without a change skip this step.
    if (ArePropertiesChanged())
        ClearCachedPasses();
    if (shader == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, m_StateHash, m_PropertySheet);
}

// A null shader means the material's own. Unlike SetPass this leaves the changed flag alone, so
// the next SetPass still sees the change.
const VertexChannelBindings* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    GlobalKeywordScope keywords(m_ShaderKeywordSet);
    if (shader == nullptr)
        shader = GetShader();
    if (m_PropertySheet == nullptr)
        BuildProperties();
    if (shader == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, m_StateHash, m_PropertySheet);
}

// The pass may be null, as a shader need not have it. The runtime form is taken without parsing
// here, so the caller must have had the shader parsed.
const VertexChannelBindings* Material::ApplyPassOf(Surfex::Pass* pass, Shader* shader)
{
    if (pass == nullptr || shader == nullptr)
        return nullptr;
    return pass->ApplyPass(m_StateHash, m_PropertySheet, shader->GetRuntimeShader());
}

const VertexChannelBindings* Material::SetShadowCasterPass(int subShaderIndex)
{
    return SetShadowCasterPassWithShader(nullptr, subShaderIndex);
}

// Common to casters and collectors, which differ only in the member function that finds the pass.
const VertexChannelBindings* Material::SetShadowPassWithShader(Shader* shader, int subShaderIndex,
                                                               ShadowPassGetter getPass)
{
    GlobalKeywordScope keywords(m_ShaderKeywordSet);
    if (shader == nullptr)
        shader = GetShader();
    if (m_PropertySheet == nullptr)
        BuildProperties();
    // Called for its effect as well: it parses a waiting shader before getPass asks for one of its
    // passes.
    if (RuntimeOf(shader) == nullptr)
        return nullptr;
    return ApplyPassOf((shader->*getPass)(subShaderIndex), shader);
}

const VertexChannelBindings* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    return SetShadowPassWithShader(shader, subShaderIndex, &Shader::GetShadowCasterPass);
}

const VertexChannelBindings* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return SetShadowCollectorPassWithShader(nullptr, subShaderIndex);
}

const VertexChannelBindings* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    return SetShadowPassWithShader(shader, subShaderIndex, &Shader::GetShadowCollectorPass);
}

// Properties -------------------------------------------------------------------------------------------------

void Material::SetFloat(ShaderPropertyNameID name, float value)
{
    // Before the saved look-up: building the sheet merges the shader's defaults into the saved
    // properties, so on a material never built the entry exists only afterwards. The other setters
    // follow the same order.
    Surfex::PropertySheet* sheet = GetPropertySheet();
    // A name without a saved entry goes to the sheet alone, so its value is not stored and is lost
    // when the sheet is rebuilt.
    if (float* saved = m_SavedProperties.FindFloat(name))
        *saved = value;
    if (sheet != nullptr)
        sheet->SetFloat(name, value);
    MarkPropertiesChanged();
    // After the sheet has the new value, which the hashes are computed from.
    UpdateHashesForProperty(name);
}

// Reads the sheet and answers 0 for a name it does not hold, which a caller cannot tell from a
// stored 0; HasProperty can.
float Material::GetFloat(ShaderPropertyNameID name)
{
    const Surfex::PropertySheet* sheet = GetPropertySheet();
    const float* value = sheet != nullptr ? sheet->GetFloat(name) : nullptr;
    return value != nullptr ? *value : 0.0f;
}

void Material::SetColor(ShaderPropertyNameID name, const ColorRGBAf& color)
{
    Surfex::PropertySheet* sheet = GetPropertySheet();
    // Saved as given, while the sheet below gets the converted colour. Saving the converted one
    // would convert it a second time at the next rebuild.
    if (ColorRGBAf* saved = m_SavedProperties.FindColor(name))
        *saved = color;
    if (sheet != nullptr)
    {
        const ColorRGBAf value = IsLinearColorSpace() && sheet->IsColorProperty(name) ? ToLinear(color) : color;
        sheet->SetVectorFloats(name, value.r, value.g, value.b, value.a);
    }
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

void Material::SetColorComponent(ShaderPropertyNameID name, int component, float value)
{
    // An index outside 0 to 3 is ignored before anything is built or marked.
    if (component < 0 || component > 3)
        return;
    Surfex::PropertySheet* sheet = GetPropertySheet();
    if (ColorRGBAf* saved = m_SavedProperties.FindColor(name))
    {
        // The order matches the vector's x, y, z, w: component 2 changes b here and z in the
        // sheet.
        float* channels[4] = {&saved->r, &saved->g, &saved->b, &saved->a};
        *channels[component] = value;
    }
    if (sheet != nullptr)
    {
        // Unlike a whole colour, a single component is converted whichever it is, alpha included.
        const bool convert = IsLinearColorSpace() && sheet->IsColorProperty(name);
        sheet->SetVectorComponent(name, component, convert ? GammaToLinearSpace(value) : value);
    }
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

// Reads the sheet and undoes the conversion made when the colour was set, so the answer is in the
// space SetColor takes. An unknown name gives all zeros, alpha included.
ColorRGBAf Material::GetColor(ShaderPropertyNameID name)
{
    const Surfex::PropertySheet* sheet = GetPropertySheet();
    const Vector4f* vector = sheet != nullptr ? sheet->GetVector(name) : nullptr;
    if (vector == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (IsLinearColorSpace() && sheet->IsColorProperty(name))
        return ColorRGBAf(LinearToGammaSpace(vector->x), LinearToGammaSpace(vector->y),
                          LinearToGammaSpace(vector->z), vector->w);
    return ColorRGBAf(vector->x, vector->y, vector->z, vector->w);
}

// Reads 16 floats from values. Matrices have no saved form: they live in the sheet, are not stored
// with the material and are gone after a rebuild.
void Material::SetMatrix(ShaderPropertyNameID name, const float values[16])
{
    if (Surfex::PropertySheet* sheet = GetPropertySheet())
        sheet->SetArray(name, 16, values);
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

void Material::SetTexture(ShaderPropertyNameID name, Texture* texture)
{
    Surfex::RuntimeShader* runtime = RuntimeOf(ResolveShader());
    // Called for its effect: the sheet gets built, and the defaults merged on the way give a
    // declared texture the saved entry looked up next.
    if (runtime != nullptr)
        GetPropertySheet();
    // Updated even when the shader does not resolve, so the choice is kept and applied once a
    // sheet is built.
    if (KavraTexEnv* saved = m_SavedProperties.FindTexEnv(name))
        saved->m_Texture = PPtr<Texture>(texture);
    if (runtime == nullptr || m_PropertySheet == nullptr)
        return;
    m_PropertySheet->SetTexture(name, texture);
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

// Answered from the saved properties, unlike the other getters, so no sheet is built. Null for a
// name without an entry, an empty reference or one that does not resolve.
Texture* Material::GetTexture(ShaderPropertyNameID name) const
{
    auto found = m_SavedProperties.m_TexEnvs.find(FastPropertyName{name});
    if (found == m_SavedProperties.m_TexEnvs.end() || found->second.m_Texture.GetInstanceID() == 0)
        return nullptr;
    return found->second.m_Texture.Get();
}

void Material::SetTextureOffset(ShaderPropertyNameID name, const Vector2f& offset)
{
    Surfex::PropertySheet* sheet = GetPropertySheet();
    if (KavraTexEnv* saved = m_SavedProperties.FindTexEnv(name))
        saved->m_Offset = offset;
    if (sheet != nullptr)
        sheet->SetTextureOffset(name, offset.x, offset.y);
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

void Material::SetTextureScale(ShaderPropertyNameID name, const Vector2f& scale)
{
    Surfex::PropertySheet* sheet = GetPropertySheet();
    if (KavraTexEnv* saved = m_SavedProperties.FindTexEnv(name))
        saved->m_Scale = scale;
    if (sheet != nullptr)
        sheet->SetTextureScale(name, scale.x, scale.y);
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

void Material::SetTextureScaleOffsetComponent(ShaderPropertyNameID name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    Surfex::PropertySheet* sheet = GetPropertySheet();
    if (KavraTexEnv* saved = m_SavedProperties.FindTexEnv(name))
    {
        // Indices 0 and 1 are the scale's x and y, 2 and 3 the offset's: index 2 changes
        // m_Offset.x.
        float* slots[4] = {&saved->m_Scale.x, &saved->m_Scale.y, &saved->m_Offset.x, &saved->m_Offset.y};
        *slots[index] = value;
    }
    if (sheet != nullptr)
        sheet->SetTextureScaleOffsetComponent(name, index, value);
    MarkPropertiesChanged();
    UpdateHashesForProperty(name);
}

// The sheet comes first, then the saved entry, which still answers for textures the current shader
// lacks. A scale of 1, the neutral one, is the last resort.
Vector2f Material::GetTextureScale(ShaderPropertyNameID name)
{
    const Surfex::PropertySheet* sheet = GetPropertySheet();
    if (const Surfex::TexEnv* texEnv = sheet != nullptr ? sheet->FindTexEnv(name) : nullptr)
        return Vector2f(texEnv->GetScaleX(), texEnv->GetScaleY());
    if (const KavraTexEnv* saved = m_SavedProperties.FindTexEnv(name))
        return saved->m_Scale;
    return Vector2f(1.0f, 1.0f);
}

// The handle is kept in the sheet only, so it is not stored and has to be set again after a
// rebuild.
void Material::SetBuffer(ShaderPropertyNameID name, uint64_t handle)
{
    if (Surfex::PropertySheet* sheet = GetPropertySheet())
        sheet->SetBuffer(name, handle);
    MarkPropertiesChanged();
}

// Answered from the sheet, so a saved value that the current shader does not have does not count.
bool Material::HasProperty(ShaderPropertyNameID name)
{
    const Surfex::PropertySheet* sheet = GetPropertySheet();
    return sheet != nullptr && sheet->HasProperty(name);
}

// Takes the values but not the shader, keywords or render queue, so the hashes are computed again
// against this material's own shader. The source is not const because asking for its sheet may
// build it.
void Material::CopyPropertiesFrom(Material& other)
{
    if (&other == this)
        return;
    m_SavedProperties = other.m_SavedProperties;
    if (const Surfex::PropertySheet* source = other.GetPropertySheet())
        AdoptPropertySheet(KAVRA_NEW(Surfex::PropertySheet, kMemShader)(*source));
    MarkPropertiesChanged();
    UpdateHashes();
}

// Keywords ---------------------------------------------------------------------------------------------------

void Material::EnableKeyword(const EngineString& name)
{
    // An exact, case-sensitive match; a name already present changes nothing and saves the
    // recomputing. Sizes are compared first, so memcmp never reads past the shorter name.
    for (const EngineString& present : m_ShaderKeywords)
        if (present.size() == name.size() && std::memcmp(present.data(), name.data(), name.size()) == 0)
            return;
    m_ShaderKeywords.push_back(name);
    // Before UpdateHashes, which hashes with the keyword set; SetShaderKeywords keeps the same
    // order.
    RebuildKeywordSet();
    UpdateHashes();
}

void Material::SetShaderKeywords(const std::vector<EngineString>& names)
{
    m_ShaderKeywords = names;
    RebuildKeywordSet();
    UpdateHashes();
}

void Material::RebuildKeywordSet()
{
    // Started from nothing, so keywords no longer named lose their bits. Names with indices 3 and
    // 5 give 8 + 32 = 40, and a repeated name sets the same bit again.
    m_ShaderKeywordSet = 0;
    for (const EngineString& name : m_ShaderKeywords)
        // A name past the registry's 64 indices gets no bit: bit (index AND 63) would switch on another
        // keyword's variants.
        m_ShaderKeywordSet |= ShaderKeywordBit(GetShaderKeywordIndex(std::string(name.c_str(), name.size())));
}

// State ------------------------------------------------------------------------------------------------------

void Material::ReleasePropertySheet()
{
    // The next GetPropertySheet or pass application finds no sheet and builds one. Marking the
    // change is what this adds to ReleaseSheetReference.
    ReleaseSheetReference();
    MarkPropertiesChanged();
}

void Material::ClearCachedPasses()
{
    if (m_CachedPassSlot.load(std::memory_order_relaxed) >= 0)
    {
        // Out of the list: the last one takes this one's place.
        MaterialsHoldingCachedPasses& list = HoldingCachedPasses();
        Mutex::AutoLock lock(list.mutex);
        // Read again under the lock: since the first check, another material's removal may have
        // moved this one, or a clearing of all materials may have taken it out.
        const int32_t slot = m_CachedPassSlot.load(std::memory_order_relaxed);
        if (slot >= 0)
        {
            Material* last = list.materials.back();
            // Removal without shifting the rest: with four materials and slot 1, the one at index
            // 3 moves to index 1, gets slot 1, and the list shrinks to three.
            list.materials[size_t(slot)] = last;
            last->m_CachedPassSlot.store(slot, std::memory_order_relaxed);
            list.materials.pop_back();
            // Must follow the store into last: when this material is itself the last one, that
            // store gave it its old slot again, and -1 has to win.
            m_CachedPassSlot.store(-1, std::memory_order_relaxed);
        }
    }
    ResetCachedPassState();
}

void Material::ResetCachedPassState()
{
    // No display lists are recorded per material yet: the list stays empty and only the flag is cleared.
    m_PropertiesChanged = false;
    // The current count is what ArePropertiesChanged compares with later. Without a sheet the
    // value is not consulted.
    m_SeenTexEnvChanges = m_PropertySheet != nullptr ? m_PropertySheet->GetTexEnvChangeCount() : 0;
}

bool Material::ArePropertiesChanged() const
{
    // Two sources of change: the flag is set by this class's own setters, while the count catches
    // texture changes made on the sheet directly.
    return m_PropertiesChanged ||
           (m_PropertySheet != nullptr && m_PropertySheet->GetTexEnvChangeCount() != m_SeenTexEnvChanges);
}

void Material::UpdateHashes()
{
    // Cleared first, so that a missing shader, sheet or shadow pass leaves 0 and not a hash of
    // earlier values.
    m_ShadowCasterHash = 0;
    m_ShadowCollectorHash = 0;
    m_StateHash = 0;
    Shader* shader = ResolveShader();
    Surfex::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || m_PropertySheet == nullptr)
        return;
    if (const Surfex::Pass* caster = shader->GetShaderShadowCasterPass())
        m_ShadowCasterHash = caster->ComputeParameterHash(m_ShaderKeywordSet, m_PropertySheet);
    if (const Surfex::Pass* collector = shader->GetShaderShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputeParameterHash(m_ShaderKeywordSet, m_PropertySheet);
    m_StateHash = ComputeStateHash(*runtime, m_PropertySheet);
    // Uses the hash just computed, the one SetPass later hands to the shader, so the state objects
    // are requested for the same values.
    runtime->CreateStateObjects(m_StateHash, m_PropertySheet);
}

// The cheaper form of UpdateHashes after a single change: a hash that does not depend on the
// property keeps its value. The sheet must already hold the new value.
void Material::UpdateHashesForProperty(ShaderPropertyNameID name)
{
    Shader* shader = ResolveShader();
    Surfex::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || m_PropertySheet == nullptr)
        return;
    // The check comes first, so a property that the caster pass does not read costs no hashing
    // over all its parameters.
    if (const Surfex::Pass* caster = shader->GetShaderShadowCasterPass())
        if (PassUsesProperty(*caster, name))
            m_ShadowCasterHash = caster->ComputeParameterHash(m_ShaderKeywordSet, m_PropertySheet);
    if (const Surfex::Pass* collector = shader->GetShaderShadowCollectorPass())
        if (PassUsesProperty(*collector, name))
            m_ShadowCollectorHash = collector->ComputeParameterHash(m_ShaderKeywordSet, m_PropertySheet);
    const DynamicArray<ShaderPropertyNameID>& stateProperties = runtime->GetStateProperties();
    if (std::find(stateProperties.begin(), stateProperties.end(), name) != stateProperties.end())
    {
        m_StateHash = ComputeStateHash(*runtime, m_PropertySheet);
        runtime->CreateStateObjects(m_StateHash, m_PropertySheet);
    }
}

void Material::ClearAllCachedPasses()
{
    // A material outside the list has its flag clear and its sheet's change count seen: clearing it would
    // change nothing. Only the materials of the object registry are cleared, as a search of the registry by
    // class would find them: one not registered (still being read on a loading thread) stays in the list.
    // The registry's lock first, as a material's destruction takes it before the list's.
    ObjectRegistryLock registry;
    MaterialsHoldingCachedPasses& list = HoldingCachedPasses();
    Mutex::AutoLock lock(list.mutex);
    size_t kept = 0;
    for (Material* material : list.materials)
    {
        // The pointer is compared too, so an ID that resolves to another object does not count as
        // this material being registered.
        if (Object::LookupInstanceID(material->GetInstanceID()) != material)
        {
            // Kept materials are packed to the front with their new index. kept never passes the
            // position being read, so no unread entry is overwritten: if only the third of three
            // stays, it moves to index 0 and the list shrinks to one.
            material->m_CachedPassSlot.store(int32_t(kept), std::memory_order_relaxed);
            list.materials[kept++] = material;
            continue;
        }
        // Done by hand rather than with ClearCachedPasses, which takes the same lock and would
        // remove entries from the list during this walk.
        material->m_CachedPassSlot.store(-1, std::memory_order_relaxed);
        material->ResetCachedPassState();
    }
    list.materials.resize(kept);
}

size_t Material::CountMaterialsHoldingCachedPasses()
{
    MaterialsHoldingCachedPasses& list = HoldingCachedPasses();
    Mutex::AutoLock lock(list.mutex);
    // A snapshot: other threads may add or remove materials as soon as the lock is released.
    return list.materials.size();
}

void Material::UpdateAllHashes()
{
    std::vector<Object*> materials;
    // The search covers Material and the classes derived from it, which is what makes the
    // static_cast below valid.
    Object::FindAllDerivedObjects(ClassID::Material, &materials, false);
    for (Object* object : materials)
        static_cast<Material*>(object)->UpdateHashes();
}

namespace
{
// Handed over by address, so it needs static lifetime. It gives the shader side a way to the
// materials without naming their class.
const ShaderMaterialHooks kMaterialHooks = {&Material::ClearAllCachedPasses, &Material::UpdateAllHashes};

void InitializeMaterialClass()
{
    SetShaderMaterialHooks(&kMaterialHooks);
}
} // namespace

void Material::CleanupClass()
{
    // Removes the hooks only if they are still these; a table installed by someone else stays.
    if (GetShaderMaterialHooks() == &kMaterialHooks)
        SetShaderMaterialHooks(nullptr);
    // Only the IDs are forgotten and nothing is destroyed here; the getters make new materials
    // when next asked.
    s_DefaultMaterialID = 0;
    s_PlaceholderMaterialID = 0;
}
} // namespace Kavra

void RegisterMaterialClass()
{
    RegisterClassCallbacks(ClassID::Material, &Kavra::Material::RegisterClass, &Kavra::InitializeMaterialClass,
                           nullptr, &Kavra::Material::CleanupClass);
}
