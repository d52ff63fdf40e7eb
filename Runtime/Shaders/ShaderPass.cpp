/*
 * Implements the life cycle of a pass: it is built around a render state and texture stages,
 * tested against the device, completed with channel bindings and then applied. IsSupported creates
 * the texture combiners that ApplyPass later hands to the device, so it has to run first for a
 * pass that draws without programs. Property values come from the sheet the caller gives or, when
 * that is null, from the global sheet. The two hash functions reduce current property values to 32
 * bits with one shared seed. The name of the shader being built is shared state that IsSupported
 * reads for its console messages.
 */
#include "Runtime/Shaders/ShaderPass.h"

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Surfex
{
namespace
{
// The order must match the LightMode enum, because ParseLightModeTags stores the index of the
// matching name as the light mode. The names must stay upper case to match what GetLightModeName
// promises.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

// Texture-coordinate generation modes of a texture property.
enum
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};

// Shader inputs of the channel bindings.
enum
{
    kInputPosition = 1,
    kInputColor = 2,
    kInputNormal = 3,
    kInputAllTexCoords = 4,
    kInputTexCoord0 = 5,
    kInputTexCoordCount = 8
};

// Source channels of the mesh, the first argument of Bind; the kInput values above are the
// targets. The two sets number colour and normal differently, so they can't be swapped.
enum
{
    kChannelPosition = 0,
    kChannelNormal = 1,
    kChannelColor = 2,
    kChannelUV0 = 3
};

constexpr uint32_t kParameterHashSeed = 0x9747B28Cu;
constexpr size_t kStackHashBufferLimit = 1999;

std::string s_BuildingShaderName;

// Folds only ASCII letters, independent of the locale. The last comparison rejects a mere prefix:
// "VERTEX" against "VERTEXLM" stops at the end of the first, where 0 differs from 'L'.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        char ca = *a, cb = *b;
        if (ca >= 'a' && ca <= 'z')
            ca = char(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = char(cb - 'a' + 'A');
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

const PropertySheet* SheetOrGlobal(const PropertySheet* props)
{
    return props != nullptr ? props : GetGlobalPropertySheet();
}

// Binds what a texture unit reads for the texgen mode of its texture property.
void BindForTexGen(VertexChannelBindings& bindings, int unit, int texGen)
{
    switch (texGen)
    {
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
        bindings.Bind(kChannelNormal, kInputNormal);
        break;
    case kTexGenObject:
        break;
    default:
        // Each unit reads the first UV set through its own input: unit 2 binds to input 5 + 2 = 7.
        // Units outside 0-7 have no input and are skipped.
        if (unit >= 0 && unit < kInputTexCoordCount)
            bindings.Bind(kChannelUV0, kInputTexCoord0 + unit);
        break;
    }
}

// A missing sheet, or a lookup that leaves the mode negative, counts as no generation, so the unit
// falls back to mesh UVs.
int TexGenOf(const PropertySheet* sheet, ShaderPropertyNameID name)
{
    if (sheet == nullptr)
        return kTexGenNone;
    int dimension = -1, texGen = -1;
    sheet->LookupTextureInfo(name, dimension, texGen);
    return texGen < 0 ? kTexGenNone : texGen;
}
} // namespace

const char* GetLightModeName(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeNames[lightMode] : nullptr;
}

bool DeviceRunsFixedFunctionPasses()
{
    return GetGraphicsCaps().shaderFlags[0];
}

bool DeviceRunsGrabPasses()
{
    return GetGraphicsCaps().shaderFlags[1];
}

bool DeviceSupportsImageEffects()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRenderTextureSupport > 0;
}

void SetBuildingShaderName(const std::string& name)
{
    s_BuildingShaderName = name;
}

const std::string& GetBuildingShaderName()
{
    return s_BuildingShaderName;
}

Pass::Pass(int kind) : m_Kind(kind), m_Stages(kMemShader)
{
    // The first two stages use the buffer inside the pass, so the common small pass needs no
    // separate block. This is also why the buffer has to outlive the list.
    m_Stages.use_external_storage(reinterpret_cast<ParserTexEnv*>(m_InlineStages), kInlineStages);
}

Pass::~Pass()
{
    // The combiner set points into m_CombinerStages. The destructor body runs before members are
    // destroyed, so the set is gone before its records. Without a device there is nothing to call
    // and the handle is dropped.
    if (m_Combiners != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    delete m_State;
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        KAVRA_DELETE(this, kMemShader);
}

void Pass::SetState(PassState* state)
{
    // Setting the state already held must do nothing; otherwise the delete below would free the
    // state that is about to be kept.
    if (state == m_State)
        return;
    delete m_State;
    m_State = state;
}

void Pass::ReleaseGpuResources()
{
    if (m_State != nullptr)
        m_State->ReleasePrograms();
    if (m_Combiners != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    // The cleared handle makes the next IsSupported call build the combiners again. The state
    // object itself stays, with its programs released.
    m_Combiners = nullptr;
    m_CombinerStages.clear();
}

ShaderTagID Pass::GetTag(ShaderTagID name) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(name);
    return found != m_Tags.end() ? found->second : -1;
}

int Pass::ParseLightModeTags()
{
    int lightMode = 0;
    const ShaderTagID lightModeValue = GetTag(GetShaderTagID("LIGHTMODE"));
    if (lightModeValue != -1)
    {
        const char* value = GetShaderTagName(lightModeValue);
        lightMode = -1;
        // The loop ends at the first match, as lightMode is then no longer negative. An unknown
        // value is logged and treated as mode 0, so the stored word never holds -1.
        for (int mode = 0; mode < kLightModeCount && lightMode < 0; ++mode)
            if (EqualsIgnoringCase(value, kLightModeNames[mode]))
                lightMode = mode;
        if (lightMode < 0)
        {
            ErrorString(std::string("Invalid lightMode: ") + value);
            lightMode = 0;
        }
    }
    else
    {
        // Without the tag, a pass with lighting enabled counts as a vertex-lit pass and any other
        // as one that is always drawn.
        lightMode = m_State != nullptr && m_State->lighting ? kLightModeVertex : kLightModeAlways;
    }

    uint32_t options = 0;
    const ShaderTagID requireValue = GetTag(GetShaderTagID("REQUIREOPTIONS"));
    // The option is found as a substring in any letter case, so it may stand among other words in
    // the tag value.
    if (requireValue != -1 && ToUpperASCII(GetShaderTagName(requireValue)).find("SOFTVEGETATION") != std::string::npos)
        options |= kPassOptionSoftVegetation;

    // The mode goes above bit 16 and the options below it: FORWARDBASE with soft vegetation gives
    // 4 << 16 | 1 = 0x40001.
    m_LightModeAndOptions = (uint32_t(lightMode) << 16) | options;
    return lightMode;
}

bool Pass::IsSupported(const PropertySheet* props)
{
    if (m_Kind == kPassUse)
        return false;
    if (m_Kind == kPassGrab)
        return DeviceSupportsImageEffects() && DeviceRunsGrabPasses();

    const char* shaderName = GetBuildingShaderName().c_str();
    const bool hasVertex = m_State != nullptr && m_State->GetProgram(kShaderVertex) != nullptr;
    const bool hasFragment = m_State != nullptr && m_State->GetProgram(kShaderFragment) != nullptr;
    // A device without fixed function needs both a vertex and a fragment program; one of them
    // alone is not enough.
    if (!DeviceRunsFixedFunctionPasses() && (!hasVertex || !hasFragment))
    {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                      shaderName, m_Name.c_str());
        return false;
    }
    if (m_State == nullptr || !m_State->IsSupported())
    {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName, m_Name.c_str());
        return false;
    }
    // Combiners from an earlier call are reused, whatever props holds now. ReleaseGpuResources has
    // to run before they can be built anew.
    if (m_Combiners != nullptr)
        return true;

    // Each record keeps the address of an element of m_Stages, so the stage list must not grow or
    // be reallocated while the combiner set lives. Reserving first avoids reallocating the records
    // while they are added.
    m_CombinerStages.clear();
    m_CombinerStages.reserve(m_Stages.size());
    for (const ParserTexEnv& stage : m_Stages)
        m_CombinerStages.push_back({&stage, stage.colorCombiner, stage.alphaCombiner});
    const bool readsColorOrLighting = m_State->lighting || hasVertex ||
                                      m_Channels.GetSourceForTarget(kInputColor) >= 0 ||
                                      m_State->vertexColorValue != 0;
    if (IsGfxDevicePresent())
        m_Combiners = GetGfxDevice().CreateTextureCombiners(int(m_CombinerStages.size()), m_CombinerStages.data(), props,
                                                            readsColorOrLighting, m_State->combinerSpecularFlag);
    // A pass with programs needs a combiner set too. With no device present the handle stays null,
    // and the pass is reported as unsupported.
    if (m_Combiners == nullptr)
    {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
        return false;
    }
    return true;
}

const VertexChannelBindings* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* props,
                                             const RuntimeShader* shader)
{
    if (m_Kind == kPassUse)
        return nullptr;
    if (m_Kind == kPassGrab)
        return ApplyGrabPass();
    if (m_State == nullptr)
        return nullptr;
    bool applied = true;
    const VertexChannelBindings* bindings = m_State->Apply(stateKey, props, shader, &applied);
    if (!applied)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Asked only after the state has been applied, since that decides which programs are active.
    // Combiners are set only when neither stage runs a program.
    if (!device.IsShaderActive(kShaderVertex) && !device.IsShaderActive(kShaderFragment) && m_Combiners != nullptr)
        device.SetTextureCombiners(m_Combiners, props);
    // Bindings supplied by the state take precedence; the pass's own are the fallback.
    return bindings != nullptr ? bindings : &m_Channels;
}

void Pass::BindDefaultChannels(const PropertySheet* props)
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    m_Channels.Bind(kChannelPosition, kInputPosition);
    if (m_State != nullptr && m_State->lighting)
        m_Channels.Bind(kChannelNormal, kInputNormal);
    if (m_State != nullptr && m_State->vertexColorValue != 0)
        m_Channels.Bind(kChannelColor, kInputColor);
    for (size_t i = 0; i < m_Stages.size(); ++i)
        BindForTexGen(m_Channels, int(i), TexGenOf(sheet, m_Stages[i].textureName));

    Program* fragment = m_State != nullptr ? m_State->GetProgram(kShaderFragment) : nullptr;
    // With a fragment program but no vertex program, the textures it samples still need
    // coordinates from the mesh. Every variant is scanned, because the keywords that select one at
    // draw time can change later.
    if (fragment != nullptr && m_State->GetProgram(kShaderVertex) == nullptr)
    {
        for (size_t v = 0; v < fragment->GetVariantCount(); ++v)
        {
            const GpuProgramParameters* params = fragment->GetVariant(v)->GetParams();
            if (params == nullptr)
                continue;
            for (const GpuProgramParameters::TextureParameter& texture : params->GetTextureParams())
                BindForTexGen(m_Channels, texture.index, TexGenOf(sheet, texture.nameID));
        }
    }
}

uint32_t Pass::GetChannelBindings(const PropertySheet* props)
{
    const bool hasVertexProgram = m_State != nullptr && m_State->GetProgram(kShaderVertex) != nullptr;
    // Defaults are added only while nothing is bound. Afterwards the masks are no longer empty, so
    // a later call takes one of the other branches and does not rebuild them from another sheet.
    if (m_Channels.GetTargetMask() == 0 && m_Channels.GetSourceMask() == 0)
    {
        BindDefaultChannels(props);
    }
    else if (hasVertexProgram)
    {
        m_Channels.Unbind(kInputAllTexCoords);
    }
    else
    {
        const int allSource = m_Channels.GetSourceForTarget(kInputAllTexCoords);
        if (allSource >= 0)
        {
            const PropertySheet* sheet = SheetOrGlobal(props);
            // Replaces the single binding for all texture coordinates with one per stage: with two
            // stages, its source goes to inputs 5 and 6. Stages whose texture generates its own
            // coordinates are left out. The general binding is removed afterwards, so a second
            // call has nothing left to expand.
            for (size_t i = 0; i < m_Stages.size() && i < size_t(kInputTexCoordCount); ++i)
            {
                const TexEnv* record = sheet != nullptr ? sheet->FindTexEnv(m_Stages[i].textureName) : nullptr;
                if (record == nullptr || record->GetTexGen() == kTexGenNone)
                    m_Channels.Bind(allSource, kInputTexCoord0 + int(i));
            }
            m_Channels.Unbind(kInputAllTexCoords);
        }
        m_Channels.Bind(kChannelPosition, kInputPosition);
    }
    return m_Channels.GetSourceMask() | m_ChannelMask;
}

uint32_t Pass::ComputeParameterHash(uint64_t key, const PropertySheet* props) const
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    // The first 16 bytes hold the pass address and the caller's key, 8 bytes each; the parameter
    // blocks of the selected variants follow.
    size_t size = 16;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        Program* program = m_State != nullptr ? m_State->GetProgram(slot) : nullptr;
        SubProgram* variant = program != nullptr ? program->FindVariant(keywords) : nullptr;
        params[slot] = variant != nullptr ? variant->GetParams() : nullptr;
        if (params[slot] != nullptr)
            size += params[slot]->GetBufferSize();
    }

    alignas(16) uint8_t stackBuffer[kStackHashBufferLimit];
    // Blocks up to 1984 bytes fit on the stack, as 1984 + 15 = 1999; larger ones come from the
    // temporary allocator and must be freed before returning.
    const bool onStack = size + 15 <= kStackHashBufferLimit;
    uint8_t* buffer = onStack ? stackBuffer : static_cast<uint8_t*>(KAVRA_MALLOC(kMemTempAlloc, size));
    // Zeroed so that any byte the parameter writer leaves untouched has a fixed value; stale
    // memory would give different hashes for equal parameters.
    std::memset(buffer, 0, size);
    // Because the address is part of the data, two passes with equal values normally hash
    // differently, and the result has no meaning outside this process.
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(this));
    std::memcpy(buffer, &identity, 8);
    std::memcpy(buffer + 8, &key, 8);
    uint8_t* write = buffer + 16;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
        if (params[slot] != nullptr && sheet != nullptr)
            write = params[slot]->PrepareValues(*sheet, write, buffer, nullptr, nullptr);
    // Only the bytes up to the final write position are hashed. With no sheet at all, that is just
    // the address and the key.
    const uint32_t hash = ComputeMurmurHash32(buffer, size_t(write - buffer), kParameterHashSeed);
    if (!onStack)
        KAVRA_FREE(kMemTempAlloc, buffer);
    return hash;
}

const BuiltinTextureBinding* Pass::LookupStageTexture(const ParserTexEnv& stage, const PropertySheet* props)
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    if (sheet == nullptr)
        return &GetDefaultTexEnv(kTexDimAny).GetBinding();
    int source = 0;
    return sheet->LookupTexture(stage.textureName, kTexDimAny, source);
}

void Pass::LookupStageTextureInfo(const ParserTexEnv& stage, const PropertySheet* props, int& outDimension,
                                  int& outTexGen)
{
    // Both outputs are set first, so a caller gets -1 for each when no sheet exists.
    outDimension = -1;
    outTexGen = -1;
    if (const PropertySheet* sheet = SheetOrGlobal(props))
        sheet->LookupTextureInfo(stage.textureName, outDimension, outTexGen);
}

uint32_t ComputeFloatPropertyHash(const DynamicArray<ShaderPropertyNameID>& properties, const PropertySheet* props)
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    // Pass states list a handful of properties: their values fit on the stack.
    constexpr size_t kStackValues = 32;
    float stackValues[kStackValues];
    std::vector<float> heapValues;
    float* values = stackValues;
    if (properties.size() > kStackValues)
    {
        heapValues.resize(properties.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < properties.size(); ++i)
    {
        int source = 0;
        values[i] = sheet != nullptr ? *sheet->PropertySheet::LookupFloat(properties[i], source) : 0.0f;
    }
    // Hashes the raw float bytes in list order: the same values in another order give other input,
    // and 0.0 and -0.0 count as different. With no sheet, every value is 0.
    return ComputeMurmurHash32(values, properties.size() * sizeof(float), kParameterHashSeed);
}
} // namespace Surfex
