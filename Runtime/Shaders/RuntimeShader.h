#pragma once

// Surfex::RuntimeShader: a shader in the form materials and render loops use — its property sheet, its
// sub-shaders (its own, then its fallback's), the sub-shader chosen as active and one per render path, the
// render queue and the projector switch. Shader building makes it from the parse tree, then resolves the
// fallback and the dependencies; the shader asset selects the sub-shaders (again whenever the global
// maximum level of detail changes). Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Surfex
{
class PropertySheet;
class SubShader;

// Named render queues.
enum RenderQueue
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueAlphaTest = 2450,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000
};

// Render paths with a sub-shader slot each.
enum
{
    kRenderPathSlotVertexLit = 0,
    kRenderPathSlotVertexLitLightmapped = 1,
    kRenderPathSlotForward = 2,
    kRenderPathSlotPrePass = 3,
    kRenderPathSlotCount = 4
};

// Reads a queue value: a queue name (case ignored) optionally followed by a signed decimal offset read as
// strtol reads it ("Transparent+1" 3001, "Geometry 5" 2005). False (out unchanged) when nothing matches.
// An offset that leaves the 32-bit range is refused.
bool ParseRenderQueue(const char* text, int32_t& outQueue);

// A shader's dependency list: (dependency name, shader name) pairs.
using ShaderDependencyList = std::vector<std::pair<std::string, std::string>>;
// The shader instance IDs a shader asset keeps for its references (what the name look-up may consult).
using ShaderReferenceIDs = std::vector<int32_t>;

class RuntimeShader;
// Finds the built runtime shader of a shader by name, or null. Installed by the shader asset layer (the
// shader name map); without one no fallback or dependency is found. An unbaked look-up may append the
// shader it found to references (so that a later baked load finds it); null references: nothing recorded.
using FindShaderReferenceFunction = const RuntimeShader* (*)(const std::string& name,
                                                              ShaderReferenceIDs* references, bool baked);
void SetFindShaderReferenceFunction(FindShaderReferenceFunction function);
FindShaderReferenceFunction GetFindShaderReferenceFunction();

class RuntimeShader
{
public:
    // No sub-shaders, render-path slots -1, active 0, queue 2000, maximum LOD -1, projectors not ignored.
    RuntimeShader();
    // Releases the property sheet and destroys the sub-shaders (which release their passes).
    ~RuntimeShader();
    // What a look-up answers for a shader whose build is in progress: no sub-shaders.
    static const RuntimeShader& UnderConstruction();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Appends copies (sharing passes) of the fallback shader's sub-shaders; a missing fallback is reported on
    // the console, and so is one still under construction (a cycle of fallbacks, reported by the shader that
    // closes it). A fallback that is this shader itself adds nothing.
    void ResolveFallback(const std::string& fallbackName, ShaderReferenceIDs* references, bool baked);
    // Reports missing dependency shaders; drops the sub-shaders that cannot run (last to first); the rest
    // compute their channel masks and collect the properties their device states read.
    void ResolveDependencies(ShaderReferenceIDs* references, bool baked);
    // Chooses the render-path and active sub-shaders by level of detail and reads the queue and projector
    // tags of the active one.
    void SelectSubShaders();

    // The tag's value ID in the active sub-shader (activeOnly) or the first sub-shader that has it; -1.
    ShaderTagID GetTag(ShaderTagID name, bool activeOnly) const;
    // The sub-shader's own queue, else the shader's.
    int32_t GetSubShaderQueue(int index) const;
    // The dependency pair of that name, or null.
    const std::pair<std::string, std::string>* FindDependency(const std::string& name) const;
    // A new copy of the property sheet (count 1; the caller releases it). Null without a sheet.
    PropertySheet* MakePropertySheet() const;
    // Every pass of every sub-shader makes its device states for the key (PassState::GetDeviceStates).
    void CreateStateObjects(uint32_t stateKey, const PropertySheet* props);
    // Every pass releases its device objects.
    void ReleaseGpuResources();

    // Appends a sub-shader, taking ownership (shader building).
    void AddSubShader(SubShader* subShader);
    void ReserveSubShaders(size_t count) { m_SubShaders.reserve(count); }
    size_t GetSubShaderCount() const { return m_SubShaders.size(); }
    SubShader* GetSubShader(size_t index) const { return index < m_SubShaders.size() ? m_SubShaders[index] : nullptr; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    int32_t GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    // -1 when the render path has no sub-shader. [Limit: slot 0-3]
    int32_t GetRenderPathSubShader(int slot) const
    {
        return slot >= 0 && slot < kRenderPathSlotCount ? m_RenderPathSubShaders[slot] : -1;
    }
    int32_t GetQueue() const { return m_Queue; }
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    DynamicArray<ShaderPropertyNameID>& GetStateProperties() { return m_StateProperties; }
    const DynamicArray<ShaderPropertyNameID>& GetStateProperties() const { return m_StateProperties; }
    PropertySheet* GetPropertySheet() const { return m_PropertySheet; }
    // Takes over the caller's reference.
    void SetPropertySheet(PropertySheet* sheet);
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    ShaderDependencyList& GetDependencies() { return m_Dependencies; }
    const ShaderDependencyList& GetDependencies() const { return m_Dependencies; }

private:
    DynamicArray<SubShader*> m_SubShaders;
    int32_t m_RenderPathSubShaders[kRenderPathSlotCount];
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = kQueueGeometry;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    DynamicArray<ShaderPropertyNameID> m_StateProperties;
    PropertySheet* m_PropertySheet = nullptr;
    std::string m_Name;
    std::string m_FallbackName;
    ShaderDependencyList m_Dependencies;
};
} // namespace Surfex
