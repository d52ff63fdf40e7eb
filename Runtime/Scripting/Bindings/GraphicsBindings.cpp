// The callbacks of KavraEngine.RenderSettings, QualitySettings, Graphics (full-screen copies, the active
// target, random-write targets, indirect draws), LightmapSettings, Screen and GL (immediate mode, the
// saved matrices, clears).

#include "Runtime/Scripting/Bindings/GraphicsBindings.h"

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Compute/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The native buffer a managed ComputeBuffer holds in its one field; null for a null object.
ComputeBuffer* NativeComputeBuffer(ScriptingObjectPtr buffer)
{
    return static_cast<ComputeBuffer*>(ScriptingObjectGetTrackedRecord(buffer));
}

// A lightmap's texture as scripts see it: the wrapper of the Texture2D behind the ID, or null.
ScriptingObjectPtr LightmapTextureWrapper(int instanceID)
{
    return ScriptingWrapperForObject(PPtr<Texture2D>::Dereference(instanceID));
}

// The ID of the texture a lightmap field names; 0 when there is none.
int LightmapTextureID(ScriptingObjectPtr wrapper)
{
    const int id = WrapperInstanceIDArgument(wrapper);
    return PPtr<Texture2D>::Dereference(id) != nullptr ? id : 0;
}

void LightmapToFields(const ScriptingReferencePairRecord& record, ScriptingReferencePair& fields)
{
    fields[0] = LightmapTextureWrapper(record.first);
    fields[1] = LightmapTextureWrapper(record.second);
}

void FieldsToLightmap(const ScriptingReferencePair& fields, ScriptingReferencePairRecord& record)
{
    record.first = LightmapTextureID(fields[0]);
    record.second = LightmapTextureID(fields[1]);
}
} // namespace

float RenderSettings_get_fogEndDistance()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0f;
}

// Stored, then fog and ambient reach the device.
void RenderSettings_set_fogEndDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogEndDistanceFromScript(value);
}

void RenderSettings_INTERNAL_set_ambientLight(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLightFromScript(*value);
}

int32_t QualitySettings_GetQualityLevel()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

// A negative distance is stored as 0.
void QualitySettings_set_shadowDistance(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowDistance(value);
}

// Only a changed value is stored; then the settings' consistency check and the screen's resolution again.
void QualitySettings_set_antiAliasing(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetAntiAliasing(value);
}

// Refused with a log line without compute and indirect-draw support, or without a buffer the device
// knows; else one draw whose arguments the buffer holds.
void Graphics_DrawProceduralIndirect(int32_t topology, ScriptingObjectPtr buffer, int32_t argsOffset)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (!caps.hasComputeShaders || !caps.hasIndirectDraw || !IsGfxDevicePresent())
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    const ComputeBuffer* native = NativeComputeBuffer(buffer);
    if (native == nullptr || native->GetHandle() == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, native->GetHandle(), uint32_t(argsOffset));
    device.GetFrameStats().AddDraw(0, 0);
}

// The source over the whole destination (null: the back buffer) through the built-in copy material.
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ImageFilters::Blit(WrapperToNativeObject<Texture>(source),
                       WrapperToNativeObject<RenderTexture>(destination));
}

// Through a material: pass -1 draws every pass.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, ScriptingBool setRenderTarget)
{
    Kavra::Material* native = WrapperToNativeObject<Kavra::Material>(material);
    if (native == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::BlitMaterial(WrapperToNativeObject<Texture>(source),
                               WrapperToNativeObject<RenderTexture>(destination), native, pass,
                               setRenderTarget != 0);
}

// Null (or a destroyed texture): the screen.
void Graphics_Internal_SetRT(ScriptingObjectPtr texture, int32_t mipLevel, int32_t face)
{
    RenderTexture::SetActive(WrapperToNativeObject<RenderTexture>(texture), mipLevel, face, 0);
}

void Graphics_ClearRandomWriteTargets()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int32_t index, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = NativeComputeBuffer(buffer);
    if (native == nullptr)
        RaiseNullReferenceException("GetRef");
    if (IsGfxDevicePresent())
        GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetHandle());
}

// A new array of new LightmapData records; null when the class is missing from the engine assembly.
ScriptingArrayPtr LightmapSettings_get_lightmaps()
{
    ScriptingClassPtr klass = FindScriptingClass("KavraEngine.dll", "KavraEngine", "LightmapData");
    if (klass == nullptr)
        return nullptr;
    DynamicArray<ScriptingReferencePairRecord> records;
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        records.resize(settings->GetLightmaps().size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i].first = settings->GetLightmaps()[i].m_Lightmap.GetInstanceID();
            records[i].second = settings->GetLightmaps()[i].m_IndirectLightmap.GetInstanceID();
        }
    }
    return ScriptingArrayFromRecordList(records, klass, &LightmapToFields);
}

// A null array empties the list; a null element raises and leaves the manager as it was.
void LightmapSettings_set_lightmaps(ScriptingArrayPtr lightmaps)
{
    DynamicArray<ScriptingReferencePairRecord> records;
    RecordListFromScriptingArray(lightmaps, records, &FieldsToLightmap);
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    DynamicArray<LightmapData> entries;
    entries.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        entries[i].m_Lightmap.SetInstanceID(records[i].first);
        entries[i].m_IndirectLightmap.SetInstanceID(records[i].second);
    }
    settings->SetLightmaps(entries.data(), entries.size());
}

// 0 to 3; anything else (compared unsigned, so every negative value too) raises and changes nothing.
void LightmapSettings_set_lightmapsMode(int32_t mode)
{
    if (uint32_t(mode) > 3u)
        RaiseArgumentException("Invalid value for lightmapsmode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(mode);
}

void Screen_set_showCursor(ScriptingBool value)
{
    if (const auto show = GetScreenHostFunctions().showCursor)
        show(value != 0);
}

void Screen_set_lockCursor(ScriptingBool value)
{
    if (const auto lock = GetScreenHostFunctions().lockCursor)
        lock(value != 0);
}

int32_t Screen_get_width()
{
    const auto width = GetScreenHostFunctions().width;
    return width != nullptr ? width() : 0;
}

int32_t Screen_get_height()
{
    const auto height = GetScreenHostFunctions().height;
    return height != nullptr ? height() : 0;
}

float Screen_get_dpi()
{
    const auto dpi = GetScreenHostFunctions().dpi;
    return dpi != nullptr ? dpi() : 0.0f;
}

int32_t Screen_get_orientation()
{
    const auto orientation = GetScreenHostFunctions().orientation;
    return orientation != nullptr ? orientation() : 0;
}

void Screen_set_orientation(int32_t value)
{
    if (const auto request = GetScreenHostFunctions().requestOrientation)
        request(value);
}

// -1 keeps the screen awake (the idle timer off); any other value lets it sleep.
void Screen_set_sleepTimeout(int32_t value)
{
    if (const auto timeout = GetScreenHostFunctions().setSleepTimeout)
        timeout(value);
}

void GL_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_TexCoord2(float x, float y)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

// Script modes: 1 lines, 4 triangles, 5 triangle strip, 7 quads.
void GL_Begin(int32_t mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
    case 1:
        type = kPrimitiveLines;
        break;
    case 4:
        type = kPrimitiveTriangles;
        break;
    case 5:
        type = kPrimitiveTriangleStrip;
        break;
    case 7:
        type = kPrimitiveQuads;
        break;
    default:
        ScriptingRaiseKavraException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(type);
}

void GL_End()
{
    GetGfxDevice().ImmediateEnd();
}

// Pixel coordinates 0..1 over the target, depth -1..100.
void GL_LoadOrtho()
{
    LoadFullScreenOrthoMatrix(false, GetGfxDevice(), -1.0f, 100.0f);
}

// View, world and projection onto the binding's stacks.
void GL_PushMatrix()
{
    PushDeviceMatrices(GetGfxDevice());
}

// Back to the tops of the stacks (loaded even when a stack was already empty).
void GL_PopMatrix()
{
    PopDeviceMatrices(GetGfxDevice());
}

void GL_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor,
                                     const ColorRGBAf* color, float depth)
{
    uint32_t mask = 0;
    if (clearColor != 0)
        mask |= kGfxClearColor;
    if (clearDepth != 0)
        mask |= kGfxClearDepth | kGfxClearStencil;
    GraphicsHelper::Clear(mask, *color, depth, 0);
}

// 1 when the project renders in linear colour space on a device that can, else 0 (gamma; also before
// the player settings exist).
int32_t QualitySettings_get_activeColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GraphicsBindings.def"
#undef KAVRA_BINDING
