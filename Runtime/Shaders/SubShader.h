#pragma once

// Surfex::SubShader: one alternative way to render a shader, an ordered list of passes with tags and a
// level of detail. Each entry of the pass list holds one reference on its pass; a copy made for a fallback
// shares the passes. After building, unsupported passes are removed, the passes are classified by light
// mode (render-path bits, shadow passes, queue) and their channel masks are combined.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Surfex
{
class Pass;
class PropertySheet;

// Render-path bits of a sub-shader.
enum RenderPathFlags
{
    kRenderPathVertexLit = 1,
    kRenderPathVertexLitLightmapped = 2,
    kRenderPathForward = 4,
    kRenderPathPrePass = 8
};

class SubShader
{
public:
    // No passes, LOD 0, casts shadows, both shadow passes -1, queue -1.
    SubShader();
    // Releases every pass once.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A new sub-shader (memory label Shader) sharing the source's passes (each retained once more), with its
    // tags, channel mask, LOD, shadow casting and shadow pass indices; the pass count is the source's array
    // size; render paths, the three result flags and the queue start cleared.
    static SubShader* CloneFrom(const SubShader& source);

    // Appends a pass, taking over the caller's reference; the pass count rises by one.
    void AppendPass(Pass* pass);
    // Room for count passes (building).
    void ReservePasses(size_t count) { m_Passes.reserve(count); }
    // Passes appended by name (AppendPassesNamed) count as the caller says.
    void AddToPassCount(int32_t count) { m_PassCount += count; }
    // Inserts a pass first, retaining it; the pass count rises by one.
    void PrependPass(Pass* pass);
    // Appends (and retains) every pass of the source whose name equals the text (case counts); the pass
    // count is left to the caller.
    void AppendPassesNamed(const SubShader& source, const std::string& name);

    // Drops the passes that cannot run here (see the source for the rules); false when the whole
    // sub-shader cannot run. props: the shader's property sheet.
    bool RemoveUnsupportedPasses(const PropertySheet* props);
    // Render-path bits, forward-add flags, shadow pass indices, shadow casting and the queue from the
    // passes' light modes and the tags. Logs an invalid "QUEUE" value.
    void UpdateLightModeFlags();
    // The channel mask: the OR of every pass's GetChannelBindings.
    void UpdateChannels(const PropertySheet* props);
    // Each pass releases its device objects.
    void ReleaseDeviceResources();
    // The first pass below the pass count whose "LIGHTMODE" tag names the light mode (case ignored); -1.
    int FindPassByLightMode(int lightMode) const;

    size_t GetPassArraySize() const { return m_Passes.size(); }
    Pass* GetPass(size_t index) const { return index < m_Passes.size() ? m_Passes[index] : nullptr; }
    // The passes materials use.
    int32_t GetPassCount() const { return m_PassCount; }

    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // The value ID of a tag, or -1.
    ShaderTagID GetTag(ShaderTagID name) const;
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    DynamicArray<ShaderPropertyNameID>& GetUsedPropertyIDs() { return m_UsedPropertyIDs; }
    int32_t GetLOD() const { return m_LOD; }
    void SetLOD(int32_t lod) { m_LOD = lod; }
    uint32_t GetRenderPathFlags() const { return m_RenderPathFlags; }
    bool HasForwardAddPass() const { return m_HasForwardAddPass; }
    bool GetForwardAddShadowSupport() const { return m_ForwardAddShadowSupport; }
    bool OnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft; }
    // RemoveUnsupportedPasses dropped at least one pass that the device could not run.
    bool PassesWereRemoved() const { return m_PassesRemoved; }
    bool CastsShadows() const { return m_CastsShadows; }
    int32_t GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int32_t GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // The queue of the "QUEUE" tag, -1 when none.
    int32_t GetQueue() const { return m_Queue; }

private:
    DynamicArray<Pass*> m_Passes;
    int32_t m_PassCount = 0;
    ShaderTagMap m_Tags;
    uint32_t m_ChannelMask = 0;
    DynamicArray<ShaderPropertyNameID> m_UsedPropertyIDs;
    int32_t m_LOD = 0;
    uint32_t m_RenderPathFlags = 0;
    bool m_HasForwardAddPass = false;
    bool m_ForwardAddShadowSupport = false;
    bool m_OnlyShadowPassesLeft = false;
    bool m_PassesRemoved = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_ShadowCollectorPass = -1;
    int32_t m_Queue = -1;
};
} // namespace Surfex
