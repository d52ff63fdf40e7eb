#pragma once

// Kavra::Material (class 21, registered as "Material", base NamedObject): binds a shader to property
// values. Two views of the values: the saved set (KavraPropertySheet), which is what is stored, and a live
// Surfex::PropertySheet built from the shader's declared properties, which is what passes read. Colours
// are saved in gamma space and go into the live sheet converted to linear space when the active colour
// space is linear (colour properties only, alpha never). Setters write the saved set only for names it
// already holds; other names live in the sheet until the next rebuild.
//
// A material whose shader reference does not resolve works with the error shader (its sheet, pass count,
// queue and passes) and keeps its three state hashes at 0. Main thread only; the sheet is shared with the
// graphics worker by reference count.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Texture;
class VertexChannelBindings;

namespace Surfex
{
class PropertySheet;
class RuntimeShader;
class Pass;
} // namespace Surfex

// A property name as the stored form keeps it: the name text ("name", a string), never the ID. Maps keyed
// by it are ordered by ID.
struct FastPropertyName
{
    ShaderPropertyNameID index = -1;

    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool operator<(const FastPropertyName& other) const { return index < other.index; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
};

// One saved texture property: the texture reference, scale (1, 1) and offset (0, 0) by default.
struct KavraTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "KavraTexEnv"; }
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The saved properties of a material: three maps by name ID. An insertion keeps an existing entry of the
// same ID (the first one wins, also when a stored map names a property twice). Written in byte order of the
// name texts, whatever the IDs.
struct KavraPropertySheet
{
    using TexEnvMap = std::map<FastPropertyName, KavraTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBAf>;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "KavraPropertySheet"; }
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    KavraTexEnv* FindTexEnv(ShaderPropertyNameID name);
    float* FindFloat(ShaderPropertyNameID name);
    ColorRGBAf* FindColor(ShaderPropertyNameID name);
    void Clear();
};

namespace Kavra
{
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)

    static constexpr int kHideAndDontSave = 13;

    // Custom queue -1, everything else empty, no sheet.
    Material(MemoryLabel label, ObjectCreateMode mode);
    // Releases the sheet and the cached passes.
    ~Material() override;

    // Rebuilds the keyword set, drops the sheet, marks the properties changed and builds the sheet again.
    void OnAfterLoad(int mode) override;
    // Queue -1, no sheet, saved set emptied (shader reference and keyword list kept); with a shader (or
    // the error shader) the keyword set and the sheet are rebuilt, which refills the saved set with the
    // shader's defaults.
    void Reset() override;
    // The sheet's memory estimate (0 without a sheet).
    int GetMemoryFootprint() const override;

    // Stored form after NamedObject's (version 3): "m_Shader", "m_ShaderKeywords", "m_CustomRenderQueue",
    // "m_SavedProperties" (version 2: "m_TexEnvs", "m_Floats", "m_Colors"). Writing a material without a
    // sheet whose shader resolves first merges the shader's defaults into the saved set.
    DECLARE_OBJECT_SERIALIZE()

    // Creation ---------------------------------------------------------------------------------------------
    // A new material (memory label BaseObject, new instance ID, Reset, OnAfterLoad with mode 4).
    static Material* CreateFromCode(int afterLoadMode = 4, MemoryLabel label = kMemBaseObject);
    // Named after the shader, the shader set, the sheet built. A null shader gives a material without one.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // Named like the source with its shader; the source's saved entries added; keywords and custom queue
    // not copied.
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // The material itself when it was instantiated for this owner (0 for a null owner); otherwise a copy
    // named "<name> (Instance)" owned by the owner (a null material stands for the default material).
    // Outside play mode without allowOutsidePlayMode the copy is still made, after an error.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner, bool allowOutsidePlayMode);
    // The engine's default material: the "Diffuse" shader (the error shader when none), hide flags 13; made
    // again when it was destroyed. Null only when it cannot be made.
    static Material* GetDefaultMaterial();
    // A material with no shader and hide flags 13, made once for the life of the process.
    static Material* GetPlaceholderMaterial();
    // Forgets the placeholder and default materials (the process's object model stops).
    static void CleanupClass();

    // Shader --------------------------------------------------------------------------------------------------
    // Non-null: the reference, a rebuilt sheet, the cached passes dropped. Null: only the reference becomes 0
    // (the sheet, the saved values and the hashes stay).
    void SetShader(Shader* shader);
    // The shader, or the error shader when the reference does not resolve (null when neither exists).
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    // Rebuilds the sheet from the shader (the error shader when the reference does not resolve); returns
    // the shader used. Without a runtime form the material stays without a sheet.
    Shader* BuildProperties();
    // The sheet, built first when missing (null when no shader has a runtime form).
    Surfex::PropertySheet* GetPropertySheet();
    // The sheet as it is, without building.
    Surfex::PropertySheet* GetPropertySheetIfBuilt() const { return m_PropertySheet; }
    bool HasPropertySheet() const { return m_PropertySheet != nullptr; }

    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The custom queue when it is 0 or more, else the shader's (the error shader's; 2000 without either).
    int GetRenderQueue() const;
    // Passes of the active sub-shader of the shader (the error shader when none; 0 without either).
    int GetPassCount() const;
    // The shader's value of the tag (the active sub-shader only, or the first sub-shader that has it), else
    // the default text.
    EngineString GetTag(const char* tag, bool currentSubShaderOnly, const char* defaultValue) const;

    // Applying passes -----------------------------------------------------------------------------------------
    // The material's keywords are ORed into the global keyword set for the call and the set is put back on
    // return and on unwind. The indices are not checked here: callers compare with GetPassCount. Answers the
    // pass's channel bindings, or null.
    const VertexChannelBindings* SetPass(int passIndex, int subShaderIndex = 0);
    // As SetPass when the shader is the material's own; otherwise that shader's pass with this material's
    // sheet and state hash.
    const VertexChannelBindings* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const VertexChannelBindings* SetShadowCasterPass(int subShaderIndex);
    const VertexChannelBindings* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const VertexChannelBindings* SetShadowCollectorPass(int subShaderIndex);
    const VertexChannelBindings* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);

    // Properties (name IDs) ---------------------------------------------------------------------------------
    void SetFloat(ShaderPropertyNameID name, float value);
    // The sheet's float, 0 when absent.
    float GetFloat(ShaderPropertyNameID name);
    void SetColor(ShaderPropertyNameID name, const ColorRGBAf& color);
    // component 0-3 (others ignored); converted in linear space whatever the component, alpha included.
    void SetColorComponent(ShaderPropertyNameID name, int component, float value);
    // The sheet's vector, back in gamma space for colour properties in linear space; (0, 0, 0, 0) when absent.
    ColorRGBAf GetColor(ShaderPropertyNameID name);
    // Sheet only (never saved).
    void SetMatrix(ShaderPropertyNameID name, const float values[16]);
    void SetTexture(ShaderPropertyNameID name, Texture* texture);
    // The saved texture (dereferenced), null when absent or unresolvable.
    Texture* GetTexture(ShaderPropertyNameID name) const;
    void SetTextureOffset(ShaderPropertyNameID name, const Vector2f& offset);
    void SetTextureScale(ShaderPropertyNameID name, const Vector2f& scale);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y (others ignored).
    void SetTextureScaleOffsetComponent(ShaderPropertyNameID name, int index, float value);
    // The sheet record's scale, else the saved scale, else (1, 1).
    Vector2f GetTextureScale(ShaderPropertyNameID name);
    // Sheet only; hashes untouched.
    void SetBuffer(ShaderPropertyNameID name, uint64_t handle);
    bool HasProperty(ShaderPropertyNameID name);
    // The other's saved set and sheet (the other's built first); the shader reference is not copied.
    void CopyPropertiesFrom(Material& other);

    // Keywords -------------------------------------------------------------------------------------------------
    // Appends a name not yet present (exact bytes), then rebuilds the set and the hashes; otherwise nothing.
    void EnableKeyword(const EngineString& name);
    void SetShaderKeywords(const std::vector<EngineString>& names);
    const std::vector<EngineString>& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    // Bit of each listed keyword's index; a name past the registry's 64 indices has no bit.
    void RebuildKeywordSet();

    // State -------------------------------------------------------------------------------------------------
    // Drops the sheet (rebuilt on next use) and marks the properties changed.
    void ReleasePropertySheet();
    // Releases the cached pass records and clears the properties-changed flag.
    void ClearCachedPasses();
    // Recomputes the shadow-caster, shadow-collector and state hashes (0 without a resolving shader or sheet)
    // and makes the state objects for the state hash.
    void UpdateHashes();
    // Recomputes only the hashes whose property lists hold the name.
    void UpdateHashesForProperty(ShaderPropertyNameID name);
    // Set by every sheet change, also a texture notice through the sheet (its change count moved).
    bool ArePropertiesChanged() const;
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    uint32_t GetStateHash() const { return m_StateHash; }
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    KavraPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const KavraPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    // Every material drops its cached passes (the shader system reloaded or released shaders). Only the
    // materials holding cached pass state (properties changed, or a texture notice through the sheet, since
    // their last clear) have anything to drop: they are kept in a list as they take such state, and this
    // visits the list alone, not every material, under the object registry's lock and the list's own.
    static void ClearAllCachedPasses();
    // How many materials hold cached pass state now (what the next ClearAllCachedPasses visits).
    static size_t CountMaterialsHoldingCachedPasses();
    // Every material recomputes its hashes (after a shader reload).
    static void UpdateAllHashes();

private:
    // The shader the reference names, when it resolves.
    Shader* ResolveShader() const;
    // The sheet's owner is this material; takes over the caller's reference.
    void AdoptPropertySheet(Surfex::PropertySheet* sheet);
    void MarkPropertiesChanged();
    // Into the list of materials holding cached pass state, once until the next clear.
    void NoteCachedPassState();
    // The sheet's texture notice (the sheet's owner is a material).
    static void OnSheetTexEnvChanged(void* owner);
    // Gives the sheet back (its owner and notice cleared first when they are this material's); none after.
    void ReleaseSheetReference();
    // The flag cleared and the sheet's change count taken as seen.
    void ResetCachedPassState();
    // Adds what the saved set lacks from a shader's default sheet (companion "_ST"/"_TexelSize" never).
    void MergeDefaults(const Surfex::PropertySheet& defaults);
    void ApplySavedProperties();
    const VertexChannelBindings* ApplyPassOf(Surfex::Pass* pass, Shader* shader);
    // The shadow caster and collector passes differ only in which of the shader's passes they apply.
    using ShadowPassGetter = Surfex::Pass* (Shader::*)(int) const;
    const VertexChannelBindings* SetShadowPassWithShader(Shader* shader, int subShaderIndex,
                                                         ShadowPassGetter getPass);

    PPtr<Shader> m_Shader;
    Surfex::PropertySheet* m_PropertySheet = nullptr;
    bool m_PropertiesChanged = false;
    // The sheet's texture change count last seen (texture notices move it).
    uint32_t m_SeenTexEnvChanges = 0;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerInstanceID = 0;
    KavraPropertySheet m_SavedProperties;
    std::vector<EngineString> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet = 0;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateHash = 0;
    // Index in the list of materials holding cached pass state; -1 when not in it. Written under the list's
    // lock; read without it only by this material's own thread to skip the lock.
    std::atomic<int32_t> m_CachedPassSlot = -1;
};
} // namespace Kavra

// The shader layer's material registration joins RegisterShaderClasses.
void RegisterMaterialClass();
