/*
 * Holds the render state of one shader pass and puts it on the graphics device at draw time.
 * Parsed settings become values that are either a literal or a property reference; the blend,
 * depth, raster and stencil settings are baked into device state objects cached by key, while fog,
 * material, colour and the alpha and stencil references are read when drawing. FromParsed fills
 * the values and builds the entry for key 0, CollectStateProperties records which properties feed
 * the baked states, and Apply picks programs and a cache entry and sends everything to the device.
 * If a program lookup fails, the error shader's first pass supplies the programs instead.
 */
#include "Runtime/Shaders/PassState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PassBuilding.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"

namespace Surfex
{
namespace
{
// The device's combined OpenGL ES program kind (vertex and fragment stages in one program).
constexpr int32_t kCombinedGLSLProgramType = 6;

// Used by passes whose own fogMode is -1; see the start of Apply.
int s_GlobalFogMode = 0;
bool s_PassStencilSwitch = true;
// Borrowed pointer, read on each GetPassBlendCaps call, so the object behind it must stay alive
// until the override is set back to null.
const PassBlendCaps* s_BlendCapsOverride = nullptr;

const PropertySheet* SheetOrGlobal(const PropertySheet* props)
{
    return props != nullptr ? props : GetGlobalPropertySheet();
}

// A value as the device states read it: the literal, or the sheet's float for its property.
float ReadValue(const FloatValue& value, const PropertySheet* sheet)
{
    // A nameID of -1 marks a literal; with another value the number comes from the sheet and val
    // is ignored. A missing sheet or property reads as 0, so device states can be built before the
    // property exists.
    if (value.nameID == -1)
        return value.val;
    if (sheet == nullptr)
        return 0.0f;
    int source = 0;
    const float* found = sheet->PropertySheet::LookupFloat(value.nameID, source);
    return found != nullptr ? *found : 0.0f;
}

// Converts first and clamps second, so a property with an absurd value still gives an index in
// range: with bounds 0 to 8, 12.7 becomes 12 and then 8, -3 becomes 0, and NaN becomes 0.
int32_t ReadInt(const FloatValue& value, const PropertySheet* sheet, int32_t low, int32_t high)
{
    return std::clamp(StateValueToInt(ReadValue(value, sheet)), low, high);
}

// Writes one face of the stencil description. A default group leaves the caller's prefilled values
// alone, and enable is set but never cleared here, so one configured face is enough to switch the
// stencil test on while the other face keeps its prefilled function and operations.
void SetFace(const StencilFaceValues& group, const PropertySheet* sheet, int32_t& comp, int32_t& pass,
             int32_t& fail, int32_t& zFail, bool& enable)
{
    if (IsDefaultStencilGroup(group))
        return;
    comp = ReadInt(group.comp, sheet, 0, 8);
    pass = ReadInt(group.pass, sheet, 0, 7);
    fail = ReadInt(group.fail, sheet, 0, 7);
    zFail = ReadInt(group.zFail, sheet, 0, 7);
    enable = true;
}

// A property reference never counts as the literal, even if the property currently holds that
// number, because its value can differ from one draw to the next.
bool IsLiteral(const FloatValue& value, float literal)
{
    return value.nameID == -1 && value.val == literal;
}

// The shader asset whose runtime shader this is (the owner queued after an error-shader draw), or null.
Shader* FindOwningShader(const RuntimeShader* runtime)
{
    if (runtime == nullptr)
        return nullptr;
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(ClassID::Shader, &objects, true);
    for (Object* object : objects)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->GetRuntimeShader() == runtime)
            return shader;
    }
    return nullptr;
}
} // namespace

// Pass values --------------------------------------------------------------------------------------------

namespace
{
// Reads a value for the immediate device calls. Without a sheet it falls back to val, which
// ConvertStateFloat sets to 0 for property references. With a sheet the lookup result is
// dereferenced directly, so the named property has to be present in it, whereas ReadValue accepts
// a missing one.
float Resolve(const FloatValue& value, const PropertySheet* properties)
{
    if (value.nameID == -1 || properties == nullptr)
        return value.val;
    int source = 0;
    return *properties->PropertySheet::LookupFloat(value.nameID, source);
}

ColorRGBAf Resolve(const VectorValue& value, const PropertySheet* properties)
{
    // A property for the whole vector takes precedence over the components. Otherwise the four
    // components are resolved one by one, so a colour can mix literals and float properties, such
    // as a fixed red with an alpha taken from a property.
    if (value.nameID != -1 && properties != nullptr)
    {
        int source = 0;
        const Vector4f& v = *properties->PropertySheet::LookupVector(value.nameID, source);
        return ColorRGBAf(v.x, v.y, v.z, v.w);
    }
    return ColorRGBAf(Resolve(value.components[0], properties), Resolve(value.components[1], properties),
                      Resolve(value.components[2], properties), Resolve(value.components[3], properties));
}
} // namespace

void ApplyBlendStateOn(GfxDevice& device, const DeviceBlendState* state, const FloatValue& alphaRef,
                       const PropertySheet* properties)
{
    // A recording device gets the unresolved value together with its sheet; otherwise the value is
    // turned into a number here, before the call. The material, colour and fog functions below
    // split the same way.
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, properties);
    else
        device.SetBlendState(state, Resolve(alphaRef, properties));
}

void ApplyMaterialStateOn(GfxDevice& device, const VectorValue& ambient, const VectorValue& diffuse,
                          const VectorValue& specular, const VectorValue& emission,
                          const FloatValue& shininess, const PropertySheet* properties)
{
    if (device.IsRecording())
        device.RecordSetMaterial(ambient, diffuse, specular, emission, shininess, properties);
    else
        device.SetMaterial(Resolve(ambient, properties), Resolve(diffuse, properties),
                           Resolve(specular, properties), Resolve(emission, properties),
                           Resolve(shininess, properties));
}

void ApplyColorStateOn(GfxDevice& device, const VectorValue& color, const PropertySheet* properties)
{
    if (device.IsRecording())
        device.RecordSetColor(color, properties);
    else
        device.SetColor(Resolve(color, properties));
}

void ApplyFogStateOn(GfxDevice& device, int mode, const FloatValue& start, const FloatValue& end,
                     const FloatValue& density, const VectorValue& color, const PropertySheet* properties)
{
    // The mode is passed on as it is, including 0; turning fog off is decided by the caller, as
    // Apply does with DisableFog.
    if (device.IsRecording())
    {
        device.RecordEnableFog(mode, color, start, end, density, properties);
        return;
    }
    const ColorRGBAf c = Resolve(color, properties);
    GfxFogParams fog;
    fog.mode = mode;
    fog.color = Vector4f(c.r, c.g, c.b, c.a);
    fog.start = Resolve(start, properties);
    fog.end = Resolve(end, properties);
    fog.density = Resolve(density, properties);
    device.EnableFog(fog);
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The checks come first because
// converting NaN or an out-of-range float to an integer is undefined behaviour in C++.
int32_t StateValueToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2 to the power 31 because INT32_MAX has no exact float form; the largest float
    // below it is 2147483520, which converts without overflow.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Default means comp 8 and the other three 0, all as literals. GetDeviceStates uses this to see
// whether the shared group was set at all, and SetFace uses it to leave a face untouched.
bool IsDefaultStencilGroup(const StencilFaceValues& group)
{
    return IsLiteral(group.comp, 8.0f) && IsLiteral(group.pass, 0.0f) && IsLiteral(group.fail, 0.0f) &&
           IsLiteral(group.zFail, 0.0f);
}

FloatValue ConvertStateFloat(const StateFloat& value)
{
    // A reference drops its literal, so val is 0 whenever nameID is set and no stale number can
    // show up when there is no sheet to read.
    return value.nameID == -1 ? FloatValue{value.val, -1} : FloatValue{0.0f, value.nameID};
}

VectorValue ConvertStateColor(const StateColor& color)
{
    VectorValue result;
    // When one property supplies the whole colour, the components are reset to literal zeros.
    // Resolve falls back to them without a sheet, which then gives (0, 0, 0, 0).
    if (color.nameID != -1)
    {
        for (FloatValue& component : result.components)
            component = FloatValue{0.0f, -1};
        result.nameID = color.nameID;
        return result;
    }
    for (int i = 0; i < 4; ++i)
        result.components[i] = ConvertStateFloat(color.comps[i]);
    result.nameID = -1;
    return result;
}

StencilFaceValues ConvertStencilGroup(const StencilGroup& group)
{
    return StencilFaceValues{ConvertStateFloat(group.comp), ConvertStateFloat(group.pass),
                             ConvertStateFloat(group.fail), ConvertStateFloat(group.zFail)};
}

void SetGlobalFogMode(int mode)
{
    s_GlobalFogMode = mode;
}

int GetGlobalFogMode()
{
    return s_GlobalFogMode;
}

void SetPassStencilSwitch(bool on)
{
    s_PassStencilSwitch = on;
}

bool GetPassStencilSwitch()
{
    return s_PassStencilSwitch;
}

// A test override replaces the whole set. Otherwise minMaxBlend comes from the device and the
// other fields keep the defaults of PassBlendCaps.
PassBlendCaps GetPassBlendCaps()
{
    if (s_BlendCapsOverride != nullptr)
        return *s_BlendCapsOverride;
    PassBlendCaps caps;
    caps.minMaxBlend = GetGraphicsCaps().hasBlendMinMax;
    return caps;
}

// Stores the pointer and not a copy; passing null returns to the device's own capabilities.
void OverridePassBlendCapsForTests(const PassBlendCaps* caps)
{
    s_BlendCapsOverride = caps;
}

// Until device states are built the cache is empty, and IsSupported then judges the pass by its
// programs alone.
PassState::PassState() : m_DeviceStates(kMemDynamicArray), m_StateProperties(kMemDynamicArray)
{
    UseInlineLists();
    // The values only; the device states come with FromParsed or on demand.
    ParsedRenderState defaults;
    InitDefaultRenderState(defaults);
    alphaTestRef = ConvertStateFloat(defaults.alphaTestRef);
    shininess = ConvertStateFloat(defaults.shininess);
    color = ConvertStateColor(defaults.color);
    matDiffuse = ConvertStateColor(defaults.matDiffuse);
    matAmbient = ConvertStateColor(defaults.matAmbient);
    matSpecular = ConvertStateColor(defaults.matSpecular);
    matEmission = ConvertStateColor(defaults.matEmission);
    stencilRef = ConvertStateFloat(defaults.stencilRef);
    fogStart = ConvertStateFloat(defaults.fogStart);
    fogEnd = ConvertStateFloat(defaults.fogEnd);
    fogDensity = ConvertStateFloat(defaults.fogDensity);
    fogColor = ConvertStateColor(defaults.fogColor);
    srcBlend = ConvertStateFloat(defaults.srcBlend);
    dstBlend = ConvertStateFloat(defaults.dstBlend);
    srcBlendAlpha = ConvertStateFloat(defaults.srcBlendAlpha);
    dstBlendAlpha = ConvertStateFloat(defaults.dstBlendAlpha);
    blendOp = ConvertStateFloat(defaults.blendOp);
    blendOpAlpha = ConvertStateFloat(defaults.blendOpAlpha);
    colorMask = ConvertStateFloat(defaults.colorMask);
    alphaTestFunc = ConvertStateFloat(defaults.alphaTestFunc);
    alphaToMask = ConvertStateFloat(defaults.alphaToMask);
    zWrite = ConvertStateFloat(defaults.zWrite);
    zTest = ConvertStateFloat(defaults.zTest);
    cull = ConvertStateFloat(defaults.cull);
    offsetUnits = ConvertStateFloat(defaults.offsetUnits);
    offsetFactor = ConvertStateFloat(defaults.offsetFactor);
    stencilReadMask = ConvertStateFloat(defaults.stencilReadMask);
    stencilWriteMask = ConvertStateFloat(defaults.stencilWriteMask);
    stencil = ConvertStencilGroup(defaults.stencil);
    stencilFront = ConvertStencilGroup(defaults.stencilFront);
    stencilBack = ConvertStencilGroup(defaults.stencilBack);
}

PassState::PassState(const ParsedRenderState& parsed, DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                     PropertyNamesSet& passProperties)
    : m_DeviceStates(kMemDynamicArray), m_StateProperties(kMemDynamicArray)
{
    // Has to come before FromParsed, which already appends the first cache entry; the inline
    // storage must be in place by then.
    UseInlineLists();
    FromParsed(parsed, subShaderProperties, passProperties);
}

// Points both lists at buffers inside this object, so a pass with a single set of device states
// and few state properties needs no separate allocation. The lists then refer to the object's own
// memory, so a PassState must not be relocated by copying its bytes.
void PassState::UseInlineLists()
{
    m_DeviceStates.use_external_storage(reinterpret_cast<DeviceStates*>(m_FirstDeviceStates), 1);
    m_StateProperties.use_external_storage(m_InlineStateProperties, kInlineStateProperties);
}

PassState::~PassState()
{
    ReleasePrograms();
}

// Drops the reference that SetProgram took for each filled slot, then clears the slot and the mask
// together, so a second call, or the destructor afterwards, releases nothing twice.
void PassState::ReleasePrograms()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
    m_ProgramSlots = 0;
}

// Stores a program with its own reference and returns its channel mask, or 0 if it was rejected.
// Setting the program already in the slot takes no second reference. Each filled slot has its bit
// in m_ProgramSlots, so slot 1 sets the value 2, and ChooseProgramsFor tests the whole mask
// against 0 to spot a pass without programs.
uint32_t PassState::SetProgram(int slot, Program* program)
{
    if (program == nullptr || slot < 0 || slot >= kShaderTypeCount)
        return 0;
    if (!program->IsSupported())
    {
        // An unsupported program is not stored, but the flag remains and makes IsSupported report
        // false for the whole pass.
        m_UnsupportedProgram = true;
        return 0;
    }
    if (m_Programs[slot] != program)
    {
        program->AddRef();
        if (m_Programs[slot] != nullptr)
            m_Programs[slot]->Release();
        m_Programs[slot] = program;
        m_ProgramSlots |= 1u << slot;
    }
    return program->GetChannelMask();
}

void PassState::FromParsed(const ParsedRenderState& parsed,
                           DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                           PropertyNamesSet& passProperties)
{
    alphaTestRef = ConvertStateFloat(parsed.alphaTestRef);
    shininess = ConvertStateFloat(parsed.shininess);
    color = ConvertStateColor(parsed.color);
    matDiffuse = ConvertStateColor(parsed.matDiffuse);
    matAmbient = ConvertStateColor(parsed.matAmbient);
    matSpecular = ConvertStateColor(parsed.matSpecular);
    matEmission = ConvertStateColor(parsed.matEmission);
    stencilRef = ConvertStateFloat(parsed.stencilRef);
    lighting = parsed.lighting;
    separateSpecular = parsed.separateSpecular;
    fogStart = ConvertStateFloat(parsed.fogStart);
    fogEnd = ConvertStateFloat(parsed.fogEnd);
    fogDensity = ConvertStateFloat(parsed.fogDensity);
    fogColor = ConvertStateColor(parsed.fogColor);
    fogMode = parsed.fogMode;
    vertexColorValue = parsed.colorMaterial;
    programNumber = parsed.gpuProgramID;
    srcBlend = ConvertStateFloat(parsed.srcBlend);
    dstBlend = ConvertStateFloat(parsed.dstBlend);
    srcBlendAlpha = ConvertStateFloat(parsed.srcBlendAlpha);
    dstBlendAlpha = ConvertStateFloat(parsed.dstBlendAlpha);
    blendOp = ConvertStateFloat(parsed.blendOp);
    blendOpAlpha = ConvertStateFloat(parsed.blendOpAlpha);
    colorMask = ConvertStateFloat(parsed.colorMask);
    alphaTestFunc = ConvertStateFloat(parsed.alphaTestFunc);
    alphaToMask = ConvertStateFloat(parsed.alphaToMask);
    zWrite = ConvertStateFloat(parsed.zWrite);
    zTest = ConvertStateFloat(parsed.zTest);
    cull = ConvertStateFloat(parsed.cull);
    offsetUnits = ConvertStateFloat(parsed.offsetUnits);
    offsetFactor = ConvertStateFloat(parsed.offsetFactor);
    stencilReadMask = ConvertStateFloat(parsed.stencilReadMask);
    stencilWriteMask = ConvertStateFloat(parsed.stencilWriteMask);
    stencil = ConvertStencilGroup(parsed.stencil);
    stencilFront = ConvertStencilGroup(parsed.stencilFront);
    stencilBack = ConvertStencilGroup(parsed.stencilBack);

    // Notes the properties that Apply reads on each draw. Those behind the baked blend, depth,
    // raster and stencil states are left out here, since CollectStateProperties gathers them
    // separately.
    NoteUsedProperty(subShaderProperties, passProperties, shininess.nameID, 4);
    for (const VectorValue* value : {&color, &matDiffuse, &matAmbient, &matSpecular, &matEmission})
        NoteUsedVector(subShaderProperties, passProperties, *value);
    NoteUsedProperty(subShaderProperties, passProperties, fogStart.nameID, 4);
    NoteUsedProperty(subShaderProperties, passProperties, fogEnd.nameID, 4);
    NoteUsedProperty(subShaderProperties, passProperties, fogDensity.nameID, 4);
    NoteUsedVector(subShaderProperties, passProperties, fogColor);
    NoteUsedProperty(subShaderProperties, passProperties, alphaTestRef.nameID, 4);
    NoteUsedProperty(subShaderProperties, passProperties, stencilRef.nameID, 4);

    // Must follow the conversions above, because GetDeviceStates reads the member values. On an
    // empty cache this entry becomes the first one, which serves as the fallback in
    // FindDeviceStates and Apply and gives IsSupported its blend settings.
    GetDeviceStates(0, GetGlobalPropertySheet());
}

// Falls back to the first entry when the key is unknown, and returns null for an empty cache. The
// pointer refers into m_DeviceStates, so don't keep it across a GetDeviceStates call, which may
// append and move the entries.
const PassState::DeviceStates* PassState::FindDeviceStates(int32_t key) const
{
    for (const DeviceStates& entry : m_DeviceStates)
        if (entry.key == key)
            return &entry;
    return m_DeviceStates.empty() ? nullptr : &m_DeviceStates[0];
}

// Makes sure an entry for the key exists, using the property values found in props, or in the
// global sheet if props is null. An existing key returns at once without comparing values, so the
// caller must use a different key for each combination of values.
void PassState::GetDeviceStates(int32_t key, const PropertySheet* props)
{
    for (const DeviceStates& entry : m_DeviceStates)
        if (entry.key == key)
            return;
    const PropertySheet* sheet = SheetOrGlobal(props);

    // Value-initialised to the last byte: equal settings must compare equal in the device's caches.
    BlendStateDesc blend;
    std::memset(&blend, 0, sizeof(blend));
    blend.srcBlend = ReadInt(srcBlend, sheet, 0, 10);
    blend.dstBlend = ReadInt(dstBlend, sheet, 0, 10);
    blend.srcBlendAlpha = ReadInt(srcBlendAlpha, sheet, 0, 10);
    blend.dstBlendAlpha = ReadInt(dstBlendAlpha, sheet, 0, 10);
    blend.blendOp = ReadInt(blendOp, sheet, 0, 20);
    blend.blendOpAlpha = ReadInt(blendOpAlpha, sheet, 0, 20);
    blend.renderTargetWriteMask = uint32_t(ReadInt(colorMask, sheet, 0, 15));
    blend.alphaTest = ReadInt(alphaTestFunc, sheet, 0, 8);
    blend.alphaToMask = StateValueToInt(ReadValue(alphaToMask, sheet)) != 0;

    DepthStateDesc depth;
    std::memset(&depth, 0, sizeof(depth));
    depth.depthWrite = StateValueToInt(ReadValue(zWrite, sheet)) != 0;
    depth.depthFunc = ReadInt(zTest, sheet, 0, 8);

    RasterStateDesc raster;
    std::memset(&raster, 0, sizeof(raster));
    raster.cullMode = ReadInt(cull, sheet, 0, 2);
    // Depth bias goes through an integer, so offset units of 1.9 count as 1, while the slope
    // factor below keeps its fraction.
    raster.depthBias = float(StateValueToInt(ReadValue(offsetUnits, sheet)));
    const float slope = ReadValue(offsetFactor, sheet);
    // A slope the polygon offset cannot use (NaN, infinite) counts as none.
    raster.slopeScaledDepthBias = std::isfinite(slope) ? slope : 0.0f;

    StencilStateDesc stencilDesc;
    std::memset(&stencilDesc, 0, sizeof(stencilDesc));
    stencilDesc.stencilEnable = false;
    // The masks keep their low eight bits instead of being clamped: 255 stays 255, 300 becomes 44
    // and -1 becomes 255.
    stencilDesc.readMask = uint8_t(StateValueToInt(ReadValue(stencilReadMask, sheet)) & 0xFF);
    stencilDesc.writeMask = uint8_t(StateValueToInt(ReadValue(stencilWriteMask, sheet)) & 0xFF);
    // Both faces start out always passing and keeping the stored value, which is what a face with
    // a default group ends up with.
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = kFuncAlways;
    stencilDesc.stencilPassOpFront = stencilDesc.stencilFailOpFront = stencilDesc.stencilZFailOpFront =
        kStencilOpKeep;
    stencilDesc.stencilPassOpBack = stencilDesc.stencilFailOpBack = stencilDesc.stencilZFailOpBack =
        kStencilOpKeep;
    const StencilFaceValues* front = &stencilFront;
    const StencilFaceValues* back = &stencilBack;
    // The shared stencil group, if set, overrides the per-face groups according to the cull mode:
    // 1 gives it to the back face, 0 to both, and 2 to the front. The face it doesn't replace
    // keeps its own group. cullMode was clamped to 0 to 2 above, so the default case stands for 2.
    if (!IsDefaultStencilGroup(stencil))
    {
        switch (raster.cullMode)
        {
        case 1:
            back = &stencil;
            break;
        case 0:
            front = &stencil;
            back = &stencil;
            break;
        default:
            front = &stencil;
            break;
        }
    }
    SetFace(*front, sheet, stencilDesc.stencilFuncFront, stencilDesc.stencilPassOpFront,
            stencilDesc.stencilFailOpFront, stencilDesc.stencilZFailOpFront, stencilDesc.stencilEnable);
    SetFace(*back, sheet, stencilDesc.stencilFuncBack, stencilDesc.stencilPassOpBack,
            stencilDesc.stencilFailOpBack, stencilDesc.stencilZFailOpBack, stencilDesc.stencilEnable);

    // Without a graphics device the entry is still stored, with null state pointers, so the key is
    // known and m_FirstBlend is filled for IsSupported.
    DeviceStates entry{key, nullptr, nullptr, nullptr, nullptr};
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        entry.blend = device.CreateBlendState(blend);
        entry.depth = device.CreateDepthState(depth);
        entry.raster = device.CreateRasterState(raster);
        entry.stencil = device.CreateStencilState(stencilDesc);
    }
    // Tested before the append, so this copy belongs to the first entry and later property
    // combinations don't change it.
    if (m_DeviceStates.empty())
        m_FirstBlend = blend;
    m_DeviceStates.push_back(entry);
}

// Lists the properties that feed the baked device states and adds the new ones to
// shaderProperties. alphaTestRef and stencilRef are missing on purpose of this list: Apply passes
// them beside the state objects, so a change in them needs no new cache entry.
void PassState::CollectStateProperties(const PropertySheet* shaderProps,
                                       DynamicArray<ShaderPropertyNameID>& shaderProperties)
{
    m_StateProperties.clear();
    m_StatesDependOnProperties = false;
    const FloatValue* const values[] = {&alphaTestFunc,
                                        &srcBlend,
                                        &dstBlend,
                                        &srcBlendAlpha,
                                        &dstBlendAlpha,
                                        &colorMask,
                                        &alphaToMask,
                                        &blendOp,
                                        &blendOpAlpha,
                                        &zWrite,
                                        &zTest,
                                        &cull,
                                        &offsetUnits,
                                        &offsetFactor,
                                        &stencilReadMask,
                                        &stencilWriteMask,
                                        &stencil.comp,
                                        &stencil.pass,
                                        &stencil.fail,
                                        &stencil.zFail,
                                        &stencilFront.comp,
                                        &stencilFront.pass,
                                        &stencilFront.fail,
                                        &stencilFront.zFail,
                                        &stencilBack.comp,
                                        &stencilBack.pass,
                                        &stencilBack.fail,
                                        &stencilBack.zFail};
    // Gathered on the stack and stored at once: one allocation for the list instead of one per doubling.
    ShaderPropertyNameID names[std::size(values)];
    size_t count = 0;
    for (const FloatValue* value : values)
    {
        const int32_t name = value->nameID;
        if (!IsOrdinaryProperty(name))
            continue;
        // Several settings may share one property, for instance the same name for srcBlend and
        // srcBlendAlpha; it is stored once. The array has one place per setting, so it can't
        // overflow.
        if (std::find(names, names + count, name) == names + count)
            names[count++] = name;
        // If the shader's sheet has a float for each property used, the flag stays false and Apply
        // looks up the caller's stateKey. One property outside that sheet is enough to set it, and
        // Apply then derives the key from the current values itself.
        if (shaderProps == nullptr || shaderProps->GetFloats().count(name) == 0)
            m_StatesDependOnProperties = true;
    }
    m_StateProperties.assign(names, names + count);
    for (ShaderPropertyNameID name : m_StateProperties)
        if (std::find(shaderProperties.begin(), shaderProperties.end(), name) == shaderProperties.end())
            shaderProperties.push_back(name);
}

// Checks programs first, then the blend settings of the first cache entry against the device's
// capabilities. Settings driven by properties are therefore judged by the values they had when
// that entry was built.
bool PassState::IsSupported() const
{
    if (m_UnsupportedProgram)
        return false;
    if (m_DeviceStates.empty())
        return true;
    const BlendStateDesc& blend = m_FirstBlend;
    const PassBlendCaps caps = GetPassBlendCaps();
    if ((blend.srcBlend == 3 || blend.srcBlend == 6 || blend.dstBlend == 2 || blend.dstBlend == 4) &&
        !caps.sameSideColorFactors)
        return false;
    // Without separate alpha blending the alpha factors and operation must equal the colour ones;
    // a single difference makes the pass unsupported.
    if (!caps.separateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
         blend.blendOpAlpha != blend.blendOp))
        return false;
    // Operations 1 and 2 need subtractiveBlend, and 3 and 4 need minMaxBlend, for colour and alpha
    // alike. With blendOp 0 and blendOpAlpha 4, a device lacking minMaxBlend fails on the second
    // round of the loop.
    for (int32_t op : {blend.blendOp, blend.blendOpAlpha})
    {
        if ((op == 1 || op == 2) && !caps.subtractiveBlend)
            return false;
        if ((op == 3 || op == 4) && !caps.minMaxBlend)
            return false;
    }
    if (blend.blendOp >= 5 && !caps.advancedBlendOps)
        return false;
    return true;
}

bool PassState::UsesShadowKeywords() const
{
    for (Program* program : m_Programs)
        if (program != nullptr && program->UsesShadowKeywords())
            return true;
    return false;
}

bool PassState::ChoosePrograms(Shader* owner, SubProgram* out[kShaderTypeCount])
{
    return ChooseProgramsFor(owner, nullptr, out);
}

// Fills out with the variant for the current global keywords in each slot. On failure it queues
// the owner once and substitutes the error shader's programs. The result is true whenever out can
// be drawn with, error programs included, and false only when the error shader can't supply a pass
// state.
bool PassState::ChooseProgramsFor(Shader* owner, const RuntimeShader* ownerShader,
                                  SubProgram* out[kShaderTypeCount])
{
    // A pass without programs is valid: all outputs are null, and Apply then binds an empty shader
    // set.
    if (m_ProgramSlots == 0)
    {
        for (int slot = 0; slot < kShaderTypeCount; ++slot)
            out[slot] = nullptr;
        return true;
    }
    const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
    bool failed = false;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        out[slot] = nullptr;
        if (m_Programs[slot] == nullptr)
            continue;
        int lookupFailed = 0;
        out[slot] = m_Programs[slot]->FindVariant(keywords, &lookupFailed);
        // A null variant alone is no failure; only the flag from FindVariant counts. The loop
        // still runs to the end, and the outputs are overwritten later if anything failed.
        if (lookupFailed != 0)
            failed = true;
    }
    // A combined program holds both stages, so a fragment variant of that kind without its vertex
    // partner can't be drawn and is treated like a failed lookup.
    if (!failed && out[kShaderVertex] == nullptr && out[kShaderFragment] != nullptr)
    {
        const GpuProgram* fragment = out[kShaderFragment]->GetGpuProgram();
        failed = fragment != nullptr && fragment->GetProgramType() == kCombinedGLSLProgramType;
    }
    if (!failed)
        return true;

    // The owner is drawn with the error shader from now on; queue it once from this pass.
    if (owner == nullptr)
        owner = FindOwningShader(ownerShader);
    // Remembering the instance ID keeps later failing draws from queueing the same owner again.
    if (owner != nullptr && owner->GetInstanceID() != m_QueuedOwner)
    {
        m_QueuedOwner = owner->GetInstanceID();
        Shader::QueueRelease(owner);
    }
    // Clears variants that were found before the failure, so they can't be mixed with those of the
    // error shader.
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
        out[slot] = nullptr;
    Shader* errorShader = Shader::GetErrorShader();
    RuntimeShader* errorRuntime = errorShader != nullptr ? errorShader->GetRuntimeShader() : nullptr;
    if (errorRuntime == nullptr || errorRuntime->GetSubShaderCount() == 0)
        return false;
    const Pass* errorPass = errorRuntime->GetActiveSubShader().GetPass(0);
    const PassState* errorState = errorPass != nullptr ? errorPass->GetState() : nullptr;
    if (errorState == nullptr)
        return false;
    // Variant 0 is taken without looking at keywords, so the fallback doesn't depend on another
    // keyword lookup.
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
        if (Program* program = errorState->GetProgram(slot))
            out[slot] = program->GetVariant(0);
    return true;
}

// Sends the pass to the device and returns the chosen vertex variant's channel bindings. Null is
// also the normal result for a pass without a vertex program, so a caller has to read outApplied
// to recognise a failure. On failure the fog state has already been set, but programs and device
// states are untouched.
const VertexChannelBindings* PassState::Apply(uint32_t stateKey, const PropertySheet* props,
                                              const RuntimeShader* shader, bool* outApplied)
{
    if (outApplied != nullptr)
        *outApplied = true;
    GfxDevice& device = GetGfxDevice();
    // Property references without a material sheet read the global one.
    props = SheetOrGlobal(props);

    // Fog.
    const int mode = fogMode == -1 ? s_GlobalFogMode : fogMode;
    if (mode == 0)
        device.DisableFog();
    else
        ApplyFogStateOn(device, mode, fogStart, fogEnd, fogDensity, fogColor, props);

    // Programs.
    SubProgram* chosen[kShaderTypeCount];
    if (!ChooseProgramsFor(nullptr, shader, chosen))
    {
        if (outApplied != nullptr)
            *outApplied = false;
        return nullptr;
    }
    if (m_ProgramSlots == 0 && chosen[kShaderVertex] == nullptr && chosen[kShaderFragment] == nullptr)
    {
        static const GfxShaderSet kNoPrograms;
        GraphicsHelper::SetShaders(device, kNoPrograms, props, mode);
    }
    else
    {
        GfxShaderSet set;
        for (int slot = 0; slot < kShaderTypeCount; ++slot)
        {
            set.subPrograms[slot] = chosen[slot];
            set.programs[slot] = chosen[slot] != nullptr ? chosen[slot]->GetGpuProgram() : nullptr;
            set.params[slot] = chosen[slot] != nullptr ? chosen[slot]->GetParams() : nullptr;
            // The records of the other fog modes only where the program keeps its own, and only for the mode
            // drawn now: looking one up makes it.
            const int fog = mode > 0 && mode < GfxShaderSet::kFogModeCount ? mode : 0;
            if (chosen[slot] != nullptr && chosen[slot]->HasSeparateFogParams())
                set.fogParams[slot][fog] = chosen[slot]->GetParams(fog);
        }
        GraphicsHelper::SetShaders(device, set, props, mode);
    }

    // Fixed-function lighting, material and colour.
    device.SetFFLighting(lighting, separateSpecular, vertexColorValue);
    // Material values are sent only when lighting or a vertex program may use them; the colour is
    // sent in either case.
    if (lighting || m_Programs[kShaderVertex] != nullptr)
        ApplyMaterialStateOn(device, matAmbient, matDiffuse, matSpecular, matEmission, shininess, props);
    ApplyColorStateOn(device, color, props);

    // Device states.
    const int32_t key = m_StatesDependOnProperties
                            ? int32_t(ComputeFloatPropertyHash(m_StateProperties, props))
                            : int32_t(stateKey);
    const DeviceStates* entry = nullptr;
    for (const DeviceStates& candidate : m_DeviceStates)
    {
        if (candidate.key == key)
        {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr && m_StatesDependOnProperties)
    {
        // A new combination of the state properties' values.
        GetDeviceStates(key, props);
        // The search above found no such key, so GetDeviceStates has just appended it and it is
        // the last element. It is fetched afresh because appending may have moved the list.
        entry = &m_DeviceStates[m_DeviceStates.size() - 1];
    }
    // An unknown stateKey uses the first entry. If the cache is empty, the device keeps the states
    // it already has.
    if (entry == nullptr && !m_DeviceStates.empty())
        entry = &m_DeviceStates[0];
    if (entry != nullptr)
    {
        ApplyBlendStateOn(device, entry->blend, alphaTestRef, props);
        device.SetDepthState(entry->depth);
        device.SetRasterState(entry->raster);
        // With the switch off, the stencil state from earlier calls stays active on the device.
        if (s_PassStencilSwitch)
            device.SetStencilState(entry->stencil, StateValueToInt(ReadValue(stencilRef, props)));
    }
    return chosen[kShaderVertex] != nullptr ? &chosen[kShaderVertex]->GetChannelBindings() : nullptr;
}
} // namespace Surfex

// This and the functions below offer the same operations outside the namespace, applied to the
// current device. They leave a null sheet as it is, whereas Apply replaces it with the global one
// first.
void ApplyBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                     const Surfex::PropertySheet* properties)
{
    Surfex::ApplyBlendStateOn(GetGfxDevice(), state, alphaRef, properties);
}

void ApplyMaterialState(const Surfex::VectorValue& ambient, const Surfex::VectorValue& diffuse,
                        const Surfex::VectorValue& specular, const Surfex::VectorValue& emission,
                        const Surfex::FloatValue& shininess, const Surfex::PropertySheet* properties)
{
    Surfex::ApplyMaterialStateOn(GetGfxDevice(), ambient, diffuse, specular, emission, shininess, properties);
}

void ApplyColorState(const Surfex::VectorValue& color, const Surfex::PropertySheet* properties)
{
    Surfex::ApplyColorStateOn(GetGfxDevice(), color, properties);
}

void ApplyFogState(int mode, const Surfex::FloatValue& start, const Surfex::FloatValue& end,
                   const Surfex::FloatValue& density, const Surfex::VectorValue& color,
                   const Surfex::PropertySheet* properties)
{
    Surfex::ApplyFogStateOn(GetGfxDevice(), mode, start, end, density, color, properties);
}
