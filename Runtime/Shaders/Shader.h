#pragma once

// Shader (class 48, base TextAsset): the asset that carries one shader, its source text (the text asset's
// "m_Script") and the runtime form built from it. A shader is in one of three states: parsed (it owns its
// runtime shader), failed (it uses the shared error runtime shader, that of the built-in error shader), or
// waiting for parse (no runtime shader; between a threaded load or a device reset and the next parse).
//
// Also kept here: the two built-in shaders other code needs by name ("Internal-ErrorShader.shader",
// "Internal-Clear.shader"), the end-of-frame release of shaders whose programs turned out unusable, the
// reload of every shader after a device reset, and the global maximum level of detail. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Surfex
{
class Pass;
class PropertySheet;
} // namespace Surfex

class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset)

    // Starts the shader system while no error runtime shader exists; takes the error runtime shader
    // (possibly null); post-parses at once unless mode is kCreateObjectFromNonMainThread.
    Shader(MemoryLabel label, ObjectCreateMode mode);
    // Destroys an own runtime shader; forgets the cached error shader when this is it.
    ~Shader() override;

    // Unless on the error runtime shader, every pass releases its device objects.
    bool ReleaseMainThreadResources() override;
    // Parses the script text and selects the sub-shaders.
    void OnAfterLoad(int awakeMode) override;
    // A shader on the error runtime shader drops it and waits for parse.
    void OnAfterLoadThreaded() override;
    // The name the source declares (empty until parsed).
    const char* GetName() const override { return m_ShaderName.c_str(); }
    const EngineString& GetScriptClassName() const override { return m_ShaderName; }
    // Stores the text, clears the shadow passes, parses and post-parses; answers IsSupported.
    bool SetScript(const EngineString& text, bool actualAsset) override;
    bool SetScript(const EngineString& text) override;

    // After the text asset's fields: "m_Dependencies" (vector of PPtr<Shader>), "m_ShaderIsBaked" (bool,
    // always written as 1), then alignment to 4. The reference pass visits every dependency.
    DECLARE_OBJECT_SERIALIZE()

    // Rebuilds the runtime shader from the text (see Shader.cpp for the steps); a failure leaves the shader
    // on the error runtime shader with a console line saying why.
    void Parse(const char* source, size_t length);
    // Selects the sub-shaders and finds the shadow passes (both null without a runtime shader).
    void PostParse();
    // When waiting for parse: parses the script text and post-parses, keeping the building shader name.
    void ParseIfWaiting();
    bool IsWaitingForParse() const { return m_NeedsParsing; }
    // Its text is being parsed and built (a look-up from that build, directly or through other shaders,
    // finds it without sub-shaders).
    bool IsBeingBuilt() const { return m_BeingBuilt; }
    // Its parse waits for a shader further down a chain too deep to parse by nesting (the same answer to a
    // look-up as being built).
    bool IsWaitingForChain() const { return m_WaitingForChain; }
    // The runtime shader is not the error runtime shader (with no error shader: not null).
    bool IsSupported() const;

    // The runtime shader: own, the error runtime shader, or null while waiting for parse (or when nothing
    // could be built and the built-in error shader is missing).
    Surfex::RuntimeShader* GetRuntimeShader() const { return m_Shader; }
    // A new property sheet with the declared properties and their defaults (count 1; the caller releases
    // it); null without a runtime shader or sheet.
    Surfex::PropertySheet* MakePropertySheet() const;
    // Every pass of every sub-shader makes its state objects for the key; nothing without a runtime shader.
    void CreateStateObjects(uint32_t stateKey, const Surfex::PropertySheet* props);
    // Applies a pass with this shader as owner; null when nothing was applied (or the indices are out of
    // range, or there is no runtime shader).
    const VertexChannelBindings* ApplyPass(int subShaderIndex, int passIndex, uint32_t stateKey,
                                           const Surfex::PropertySheet* props);

    // Null when the sub-shader does not cast shadows; else its shadow-caster pass, or the shader's when
    // it has none.
    Surfex::Pass* GetShadowCasterPass(int subShaderIndex) const;
    // The sub-shader's shadow-collector pass, or the shader's when it has none.
    Surfex::Pass* GetShadowCollectorPass(int subShaderIndex) const;
    // The first pass over all sub-shaders whose "LIGHTMODE" is "SHADOWCASTER" / "SHADOWCOLLECTOR"
    // (case ignored); null.
    Surfex::Pass* GetShaderShadowCasterPass() const { return m_ShadowCasterPass; }
    Surfex::Pass* GetShaderShadowCollectorPass() const { return m_ShadowCollectorPass; }

    // The runtime shader's active sub-shader (0 without one).
    int GetActiveSubShaderIndex() const;
    // The pass count of the active sub-shader (0 without a runtime shader).
    int GetActiveSubShaderPassCount() const;
    // The runtime shader's render queue (geometry without one).
    int GetRenderQueue() const;
    // Index of the first sub-shader whose tag has that value, or -1.
    int FindSubShaderWithTag(Surfex::ShaderTagID name, Surfex::ShaderTagID value) const;
    // The shader a dependency of the source names (looked up as while building), or null.
    Shader* FindDependencyShader(const std::string& dependencyName);

    // Instance IDs of the shaders the source names (fallback, dependencies, passes used).
    Surfex::ShaderReferenceIDs& GetDependencies() { return m_Dependencies; }
    const Surfex::ShaderReferenceIDs& GetDependencies() const { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The built-in error shader, looked up once (its runtime shader becomes the error runtime shader);
    // null when the built-in resources lack it.
    static Shader* GetErrorShader();
    // The built-in clear shader, looked up once; null when missing.
    static Shader* GetClearShader();
    // The runtime shader every shader that cannot run uses; null while no error shader was loaded.
    static Surfex::RuntimeShader* GetErrorRuntimeShader();

    // Queues the shader to be reset to the error runtime shader at the end of the frame.
    static void QueueRelease(Shader* shader);
    // End of frame: every queued shader still alive and not yet on the error runtime shader drops its
    // runtime shader for the error one; the list is emptied and every material drops its cached passes.
    static void ReleasePendingShaders();
    static size_t GetPendingReleaseCount();
    // After a device reset: every shader drops its runtime shader, then every shader other than the error
    // shader is parsed again from its script text.
    static void ReloadAll();
    // Stores a changed level and reselects the sub-shaders of every shader; an equal level does nothing.
    static void SetGlobalMaximumLOD(int32_t lod);
    static int32_t GetGlobalMaximumLOD();
    // Engine shutdown: destroys the error runtime shader, forgets it in the error shader, shuts the shader
    // system down.
    static void Cleanup();

private:
    void ClearShadowPasses();
    void FindShadowPasses();
    void DropRuntimeShader();
    void ParseScript();
    // One build from the text; false when it was thrown away because a shader it needs is still to be parsed.
    bool BuildFrom(const char* source, size_t length);

    Surfex::RuntimeShader* m_Shader;
    Surfex::Pass* m_ShadowCasterPass;
    Surfex::Pass* m_ShadowCollectorPass;
    EngineString m_ShaderName;
    Surfex::ShaderReferenceIDs m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
    bool m_BeingBuilt = false;
    bool m_WaitingForChain = false;
};

// What the shaders tell every material: after the end-of-frame release and a reload, every material drops its
// cached per-pass state; after a reload every material recomputes its state keys. The material layer
// installs them; null entries (or no hooks) do nothing.
struct ShaderMaterialHooks
{
    void (*clearAllCachedPasses)();
    void (*updateAllHashes)();
};
void SetShaderMaterialHooks(const ShaderMaterialHooks* hooks);
const ShaderMaterialHooks* GetShaderMaterialHooks();

// The shader a shader source names, as found while building (fallbacks, dependencies, passes used): baked,
// only the dependency list is consulted (by the shaders' names, superseded built-in names allowed); not
// baked, the name map, and the shader found is appended to the dependency list once. A shader found
// waiting for parse is parsed first. The building shader name is kept. Null when none.
Shader* FindShaderReference(const std::string& name, Surfex::ShaderReferenceIDs* dependencies, bool baked);
// The same look-up answering the found shader's runtime shader: what shader building is given
// (Surfex::SetFindShaderReferenceFunction).
const Surfex::RuntimeShader* FindRuntimeShaderReference(const std::string& name,
                                                        Surfex::ShaderReferenceIDs* dependencies, bool baked);
