#pragma once

// The render state of a pass: its fixed-function, fog, blend, depth, raster and stencil values (each a
// literal or a property reference), its six program slots, and the device state objects made for each
// property-sheet key. Pass building fills it once from the parsed render state; at draw time Apply sets
// fog, the program variants for the global keyword set, lighting and material, and the state objects of the
// key on the device. Main thread only; program references are shared with other passes.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Shader;
class VertexChannelBindings;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct ParsedRenderState;
struct PropertyNamesSet;

namespace Surfex
{
class PropertySheet;
class Program;
class RuntimeShader;
class SubProgram;
struct StateColor;
struct StateFloat;
struct StencilGroup;

// One stencil face group in device order: comparison, then the pass, fail and depth-fail operations.
struct StencilFaceValues
{
    FloatValue comp;
    FloatValue pass;
    FloatValue fail;
    FloatValue zFail;
};

// Whether a group is unset: the literal comparison 8 (always) and three literal 0 (keep) operations.
bool IsDefaultStencilGroup(const StencilFaceValues& group);
// A parsed value in its runtime form: a property reference keeps only its ID (the literal becomes 0).
FloatValue ConvertStateFloat(const StateFloat& value);
// A whole-vector reference keeps only that ID; otherwise each component converts on its own.
VectorValue ConvertStateColor(const StateColor& color);
// Parsed order (pass, fail, depth-fail, comparison) to device order (comparison, pass, fail, depth-fail).
StencilFaceValues ConvertStencilGroup(const StencilGroup& group);

// A float of the render state as an integer: truncated toward zero, NaN 0, values beyond int32 saturated.
int32_t StateValueToInt(float value);

// The fog mode passes with fog mode -1 follow (0 off; the scene's render settings write it when they apply).
void SetGlobalFogMode(int mode);
int GetGlobalFogMode();
// On by default; a render loop that uses the stencil buffer itself turns it off while it runs, and passes
// then leave the stencil state alone.
void SetPassStencilSwitch(bool on);
bool GetPassStencilSwitch();

// What the support test needs of the device's blending.
struct PassBlendCaps
{
    // Source factor source colour (3, 6) and destination factor destination colour (2, 4).
    bool sameSideColorFactors = true;
    bool separateAlphaBlend = true;
    bool subtractiveBlend = true;  // operations 1, 2
    bool minMaxBlend = false;      // operations 3, 4
    bool advancedBlendOps = false; // operations 5-20
};
// The OpenGL ES devices blend with either side's colour, separate alpha and subtraction; minimum and maximum
// follow the capability record; no device here has the further operations. Tests may stand in a table
// (null: back to the device's).
PassBlendCaps GetPassBlendCaps();

// The pass value helpers below on a given device (the pass state applies through its device reference).
void ApplyBlendStateOn(GfxDevice& device, const DeviceBlendState* state, const FloatValue& alphaRef,
                       const PropertySheet* properties);
void ApplyMaterialStateOn(GfxDevice& device, const VectorValue& ambient, const VectorValue& diffuse,
                          const VectorValue& specular, const VectorValue& emission,
                          const FloatValue& shininess, const PropertySheet* properties);
void ApplyColorStateOn(GfxDevice& device, const VectorValue& color, const PropertySheet* properties);
void ApplyFogStateOn(GfxDevice& device, int mode, const FloatValue& start, const FloatValue& end,
                     const FloatValue& density, const VectorValue& color, const PropertySheet* properties);
void OverridePassBlendCapsForTests(const PassBlendCaps* caps);

class PassState
{
public:
    // A device-state cache entry: the property-sheet key and the four device state objects made for it.
    struct DeviceStates
    {
        int32_t key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };

    // Empty cache and property list, no programs, both flags clear, the values of a pass that says nothing.
    PassState();
    // The same, converted from a parsed render state at once (FromParsed), without first working out the
    // values of a pass that says nothing (FromParsed sets every one of them).
    PassState(const ParsedRenderState& parsed, DynamicArray<ShaderPropertyNameID>& subShaderProperties,
              PropertyNamesSet& passProperties);
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;
    // Drops the program references (the device keeps its state objects).
    ~PassState();

    // Converts the parsed render state, notes the values the pass uses (shininess, the five colours, the fog
    // values, the alpha-test and stencil references) in the two used-property collections, then makes the
    // device states of key 0 against the global property sheet.
    void FromParsed(const ParsedRenderState& parsed, DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                    PropertyNamesSet& passProperties);
    // Finds or makes the cache entry of the key: every value read as its literal or the sheet's float (the
    // global sheet when null), truncated and clamped, into four value-initialised descriptors.
    void GetDeviceStates(int32_t key, const PropertySheet* props);
    // Records which ordinary properties the device-state values refer to; the dependence flag is set by an
    // ID that is not a float property of the shader's own sheet. Each recorded ID joins the shader's list.
    void CollectStateProperties(const PropertySheet* shaderProps,
                                DynamicArray<ShaderPropertyNameID>& shaderProperties);
    // Programs usable and the key-0 blend settings within what the device blends with.
    bool IsSupported() const;
    // An attached program has a variant for one of the shadow keywords.
    bool UsesShadowKeywords() const;
    // The variants for the global keyword set into out (six slots). A failed look-up, or a combined GLSL
    // fragment variant without a vertex one, takes the first variant of each program of the error shader's
    // first pass instead and queues the owner for release (once per pass and owner). False when that
    // happens without an error shader: out is then all null.
    bool ChoosePrograms(Shader* owner, SubProgram* out[kShaderTypeCount]);
    // The same with the owner found on demand as the shader asset of that runtime shader.
    bool ChooseProgramsFor(Shader* owner, const RuntimeShader* ownerShader,
                           SubProgram* out[kShaderTypeCount]);
    // Applies fog, programs, lighting and material, colour, then the device states of the key (the key of
    // the state properties' current values when the states depend on them; the first entry when no entry
    // has the key). Answers the chosen vertex variant's bindings, or null; outApplied false when nothing
    // could be applied (no programs to hand over).
    const VertexChannelBindings* Apply(uint32_t stateKey, const PropertySheet* props,
                                       const RuntimeShader* shader, bool* outApplied = nullptr);
    // Drops the six program references (when the pass releases its device resources).
    void ReleasePrograms();

    // The program of a slot (0-5, by ShaderType), or null. The slot holds one reference on it.
    Program* GetProgram(int slot) const
    {
        return slot >= 0 && slot < kShaderTypeCount ? m_Programs[slot] : nullptr;
    }
    // Attaches a program: null answers 0; a program that is not usable sets the unsupported-program flag and
    // is not stored (0); otherwise the slot takes a reference and the program's channel mask is answered.
    uint32_t SetProgram(int slot, Program* program);
    bool HasUnsupportedProgram() const { return m_UnsupportedProgram; }
    void SetUnsupportedProgram() { m_UnsupportedProgram = true; }

    size_t GetDeviceStateCount() const { return m_DeviceStates.size(); }
    const DeviceStates& GetDeviceStatesAt(size_t index) const { return m_DeviceStates[index]; }
    // The entry of the key, else the first; null before any was made.
    const DeviceStates* FindDeviceStates(int32_t key) const;
    const DynamicArray<ShaderPropertyNameID>& GetStateProperties() const { return m_StateProperties; }
    bool StatesDependOnProperties() const { return m_StatesDependOnProperties; }

    // Values (runtime form), public for the pass and its tests.
    FloatValue alphaTestRef, shininess;
    VectorValue color, matDiffuse, matAmbient, matSpecular, matEmission;
    FloatValue stencilRef;
    // Fixed-function lighting on.
    bool lighting = false;
    bool separateSpecular = false;
    FloatValue fogStart, fogEnd, fogDensity;
    VectorValue fogColor;
    // -1: the global fog mode.
    int32_t fogMode = -1;
    // Not 0: the pass reads the vertex colour channel (colour material).
    int32_t vertexColorValue = 0;
    int32_t programNumber = -1;
    FloatValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, blendOp, blendOpAlpha, colorMask,
        alphaTestFunc, alphaToMask;
    FloatValue zWrite, zTest;
    FloatValue cull, offsetUnits, offsetFactor;
    FloatValue stencilReadMask, stencilWriteMask;
    StencilFaceValues stencil, stencilFront, stencilBack;
    // The second flag the texture stages are made with (separate specular added by the combiners).
    bool combinerSpecularFlag = false;

private:
    // Points the device-state list and the state-property list at their inline rooms.
    void UseInlineLists();

    // The list lies in the inline room (before it, so that it outlives it) until a second key needs more (most
    // passes only ever have key 0).
    alignas(DeviceStates) unsigned char m_FirstDeviceStates[sizeof(DeviceStates)];
    DynamicArray<DeviceStates> m_DeviceStates;
    // The blend settings of the first entry (key 0), which the support test reads.
    BlendStateDesc m_FirstBlend = BlendStateDesc::Default();
    Program* m_Programs[kShaderTypeCount] = {};
    // Bit per filled program slot.
    uint32_t m_ProgramSlots = 0;
    bool m_UnsupportedProgram = false;
    bool m_StatesDependOnProperties = false;
    // The properties the device states read lie in the inline room (before the list, so that it outlives it)
    // while there are few of them (a pass's blend factors or stencil reference, mostly).
    static constexpr size_t kInlineStateProperties = 4;
    ShaderPropertyNameID m_InlineStateProperties[kInlineStateProperties];
    DynamicArray<ShaderPropertyNameID> m_StateProperties;
    // The owner last queued for release from this pass (instance ID; 0 none).
    int32_t m_QueuedOwner = 0;
};

} // namespace Surfex

// The values a shader pass hands the device: literals, or property references resolved from the sheet (or
// handed unresolved to a recording device).
void ApplyBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                     const Surfex::PropertySheet* properties);
void ApplyMaterialState(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                        const Surfex::VectorValue& specular, const Surfex::VectorValue& emission,
                        const Surfex::FloatValue& shininess, const Surfex::PropertySheet* properties);
void ApplyColorState(const Surfex::VectorValue& color, const Surfex::PropertySheet* properties);
void ApplyFogState(int mode, const Surfex::FloatValue& start, const Surfex::FloatValue& end,
                   const Surfex::FloatValue& density, const Surfex::VectorValue& color,
                   const Surfex::PropertySheet* properties);
