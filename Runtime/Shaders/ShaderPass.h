#pragma once

// Surfex::Pass: one pass of a runtime shader. A normal pass applies its render state and programs to the
// device; a grab pass copies the current target into a temporary render texture and publishes it to shaders
// as a global texture; a use-pass placeholder never runs. Passes are shared between a shader's sub-shaders
// and the sub-shaders copied from it as a fallback, by a plain reference count (main thread only).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/ShaderTags.h"

struct BuiltinTextureBinding;

namespace Surfex
{
class PassState;
class PropertySheet;
class RuntimeShader;

// The light modes a pass's "LIGHTMODE" tag names (stored in bits 16 and up of the pass's light-mode word).
enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10
};
// The upper-case name of a light mode; null outside 0-9.
const char* GetLightModeName(int lightMode);

// Pass options (low bits of the light-mode word).
enum PassOptions
{
    kPassOptionSoftVegetation = 1
};

// What the device's capability record says about passes. The three shader-loading flags of the record
// are, in order: passes without programs (fixed function) can run, grab passes can run, (unused here).
bool DeviceRunsFixedFunctionPasses();
bool DeviceRunsGrabPasses();
// Render textures are supported and the non-power-of-two render-texture level is above 0.
bool DeviceSupportsImageEffects();

// The name of the shader being built, for the support messages of passes and sub-shaders (main thread).
void SetBuildingShaderName(const std::string& name);
const std::string& GetBuildingShaderName();

class Pass
{
public:
    // Kind: kPassNormal, kPassUse or kPassGrab. Count 1, grab texture name -1, binding nothing.
    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // Destroys the pass when the count reaches 0.
    void Release();
    int32_t GetRefCount() const { return m_RefCount; }

    // Releases the render state's programs and the texture combiners.
    void ReleaseGpuResources();
    // Sets the light mode and options from the tags; answers the light mode.
    int ParseLightModeTags();
    // Whether the pass can run on this device; makes the texture combiners of a normal pass. Prints the
    // reason to the console when it cannot.
    bool IsSupported(const PropertySheet* props);
    // Applies the pass; answers the channel bindings to draw with, or null when nothing was applied.
    const VertexChannelBindings* ApplyPass(uint32_t stateKey, const PropertySheet* props,
                                           const RuntimeShader* shader);
    // Completes the default channel bindings; answers the channel mask (the mesh channels read, ORed with
    // the programs' mask).
    uint32_t GetChannelBindings(const PropertySheet* props);
    // The 32-bit hash of the pass identity, the caller's key and the current parameter values of the
    // programs' variants for the global keyword set.
    uint32_t ComputeParameterHash(uint64_t key, const PropertySheet* props) const;
    // Returns the frame's grab textures to the temporary pool and empties the list (the render loop calls it
    // after each camera).
    static void ReleaseGrabTextures();

    // The texture binding of a stage with any dimension, and its dimension and texgen mode.
    static const BuiltinTextureBinding* LookupStageTexture(const ParserTexEnv& stage, const PropertySheet* props);
    static void LookupStageTextureInfo(const ParserTexEnv& stage, const PropertySheet* props, int& outDimension,
                                       int& outTexGen);

    // Owned; null for grab and use passes.
    PassState* GetState() const { return m_State; }
    void SetState(PassState* state);
    VertexChannelBindings& GetBindings() { return m_Channels; }
    const VertexChannelBindings& GetBindings() const { return m_Channels; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetKind() const { return m_Kind; }
    DynamicArray<ParserTexEnv>& GetTextureStages() { return m_Stages; }
    const DynamicArray<ParserTexEnv>& GetTextureStages() const { return m_Stages; }
    TextureCombinersHandle GetTextureCombiners() const { return m_Combiners; }
    uint32_t GetLightModeWord() const { return m_LightModeAndOptions; }
    int GetLightMode() const { return int(m_LightModeAndOptions >> 16); }
    uint32_t GetOptions() const { return m_LightModeAndOptions & 0xFFFFu; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // The value ID of a tag, or -1.
    ShaderTagID GetTag(ShaderTagID name) const;
    // The ordinary properties the pass's state, stages and programs read, with their byte total.
    PropertyNamesSet& GetUsedProperties() { return m_UsedProperties; }
    const PropertyNamesSet& GetUsedProperties() const { return m_UsedProperties; }
    ShaderPropertyNameID GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(ShaderPropertyNameID name) { m_GrabTextureName = name; }

private:
    ~Pass();
    template <class T> friend void ::DeleteObjectLabeled(T* ptr, MemoryLabel label);
    const VertexChannelBindings* ApplyGrabPass();
    void BindDefaultChannels(const PropertySheet* props);

    PassState* m_State = nullptr;
    VertexChannelBindings m_Channels;
    uint32_t m_ChannelMask = 0;
    std::string m_Name;
    int32_t m_Kind;
    // Where the stages of a pass with few of them lie (most have one or two), instead of a block of their own;
    // before the list, so that it outlives it.
    static constexpr size_t kInlineStages = 2;
    alignas(ParserTexEnv) unsigned char m_InlineStages[kInlineStages * sizeof(ParserTexEnv)];
    DynamicArray<ParserTexEnv> m_Stages;
    // The stage records the device's combiner set points at: the pass keeps them for as long as the
    // set lives (the set is deleted before them, and with them when the GPU resources go).
    std::vector<ShaderCombinerStage> m_CombinerStages;
    TextureCombinersHandle m_Combiners = nullptr;
    int32_t m_RefCount = 1;
    uint32_t m_LightModeAndOptions = 0;
    ShaderTagMap m_Tags;
    ShaderPropertyNameID m_GrabTextureName = -1;
    PropertyNamesSet m_UsedProperties;
};

// The hash of the floats the sheet gives for each property ID (the global sheet when props is null).
uint32_t ComputeFloatPropertyHash(const DynamicArray<ShaderPropertyNameID>& properties, const PropertySheet* props);
} // namespace Surfex
