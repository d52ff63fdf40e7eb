#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"

#include <cstring>
#include <utility>

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/CameraEffectBase.h"
#include "Game/App/ImageEffects/ColorCorrection.h"
#include "Game/App/ImageEffects/DepthOfField.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/GameImage.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Shader.h"

namespace effecttest
{
namespace ke = kavraengine;
namespace slots = kavraengine::icall;

const ColorRGBAf kDark(0.1f, 0.1f, 0.1f, 1.0f);

std::string Utf8(vantor::ManagedString* text)
{
    // The length excludes the terminator. Passing size() + 1 counts the null that std::string
    // keeps behind its characters, so a terminated copy fits without making the string longer.
    std::string out(vantor::StringUtf8Length(text), '\0');
    vantor::StringToUtf8(text, out.data(), out.size() + 1);
    return out;
}
// The dark background as bytes: 0.1 * 255 = 25.5, which rounds to 26.
const pixeltest::Rgb kDarkBytes{26, 26, 26};

namespace
{
// The engine's function behind each slot the recorder stands in for.
std::map<vantor::InternalCallSlot*, const void*>& Originals()
{
    // Filled by Install and keyed by the slot's address. Entries outlive Uninstall and are written
    // again by the next Install.
    static std::map<vantor::InternalCallSlot*, const void*> s_Originals;
    return s_Originals;
}

template <class Fn> vantor::InternalCall<Fn> Original(vantor::InternalCallSlot& slot)
{
    return vantor::InternalCall<Fn>(Originals().at(&slot));
}

Recorder& R()
{
    return Recorder::Get();
}

void Add(Call call)
{
    R().calls.push_back(std::move(call));
}

// Turns a property id back into its name by asking for the id of each known name until one
// matches. An id that is not in the table comes out as a number, such as "#17", and Sets cannot
// then find the call by name, so a newly tested property needs an entry here.
std::string PropertyName(int32_t id)
{
    static const char* const kNames[] = {
        game::texts::kBlurOffsetsProperty,      game::texts::kThresholdProperty,
        game::texts::kFlareTintProperty,        game::texts::kFlareSaturationProperty,
        game::texts::kStreakWidthProperty,      game::texts::kBlendAmountProperty,
        game::texts::kBaseImageProperty,        game::texts::kGhostColorProperties[0],
        game::texts::kGhostColorProperties[1],  game::texts::kGhostColorProperties[2],
        game::texts::kGhostColorProperties[3],  game::texts::kAlphaMaskProperty,
        game::texts::kVignetteAmountProperty,   game::texts::kBloomParamsProperty,
        game::texts::kBloomImageProperty,       game::texts::kRampTextureProperty,
        game::texts::kDistortionMatrixProperty, game::texts::kDistortionCentreProperty,
        game::texts::kDistortionAngleProperty,  game::texts::kRgbRampProperty,
        game::texts::kDepthBlendRampProperty,   game::texts::kDepthRgbRampProperty,
        game::texts::kSaturationProperty,       game::texts::kKeyColorProperty,
        game::texts::kTargetColorProperty,      game::texts::kLookupScaleProperty,
        game::texts::kLookupOffsetProperty,     game::texts::kLookupTextureProperty,
        game::texts::kDofCurveProperty,         game::texts::kDofOffsetsProperty,
        game::texts::kDofForegroundProperty,    game::texts::kDofLowResProperty,
        game::texts::kBokehSpawnProperty,       game::texts::kBokehParamsProperty,
        game::texts::kBokehSpriteProperty,      game::texts::kBokehScreenProperty,
    };
    for (const char* name : kNames)
        if (game::effects::PropertyId(name) == id)
            return name;
    return "#" + std::to_string(id);
}

// The general pattern of the Record functions: note the arguments, then call the engine, so the
// effect still does its real drawing and pixel checks remain possible.
void RecordCopy(vantor::Object* from, vantor::Object* to)
{
    Add(Call{"copy", from, to});
    Original<slots::Graphics_Blit_Fn>(slots::Graphics_Blit)(from, to);
}
// A negative pass means all passes and is printed as such by Ops. The setRT argument is handed on
// but not recorded.
void RecordBlit(vantor::Object* from, vantor::Object* to, vantor::Object* material, int32_t pass,
                int32_t setRT)
{
    Call call{"blit", from, to, material, pass};
    Add(call);
    Original<slots::Graphics_Internal_BlitMaterial_Fn>(slots::Graphics_Internal_BlitMaterial)(
        from, to, material, pass, setRT);
}
// Shares the operation name "target" with RecordSetActive, so a test sees the same entry whichever
// of the two calls changed the render target. Mip and face are not kept.
void RecordSetRT(vantor::Object* target, int32_t mip, int32_t face)
{
    Call call{"target"};
    call.to = target;
    Add(call);
    Original<slots::Graphics_Internal_SetRT_Fn>(slots::Graphics_Internal_SetRT)(target, mip, face);
}
void RecordSetActive(vantor::Object* target)
{
    Call call{"target"};
    call.to = target;
    Add(call);
    Original<slots::RenderTexture_set_active_Fn>(slots::RenderTexture_set_active)(target);
}
void RecordClear(int32_t depth, int32_t colour, ke::Color* background, float depthValue)
{
    Call call{"clear"};
    call.value[0] = background->r;
    call.value[1] = background->g;
    call.value[2] = background->b;
    call.value[3] = background->a;
    // The two flags are packed into the pass field: depth 1 with colour 0 gives 2, and both set
    // give 3. Ops prints none of this, so a test has to read it from Of("clear").
    call.pass = (depth & 1) * 2 + (colour & 1); // 1 colour only, 2 depth only, 3 both
    Add(call);
    Original<slots::GL_INTERNAL_CALL_Internal_Clear_Fn>(slots::GL_INTERNAL_CALL_Internal_Clear)(
        depth, colour, background, depthValue);
}
vantor::Object* RecordGetTemporary(int32_t width, int32_t height, int32_t depth, int32_t format,
                                   int32_t readWrite, int32_t antiAliasing)
{
    // Here the engine goes first, unlike in the other graphics calls, since the texture to be
    // recorded does not exist until it returns.
    vantor::Object* texture = Original<slots::RenderTexture_GetTemporary_Fn>(
        slots::RenderTexture_GetTemporary)(width, height, depth, format, readWrite, antiAliasing);
    Call call{"temp"};
    call.to = texture;
    call.width = width;
    call.height = height;
    call.format = format;
    // The pass field is borrowed for the depth bits. The read-write mode and the anti-aliasing
    // count are not recorded.
    call.pass = depth;
    Add(call);
    return texture;
}
// Pairs with "temp" entries through the same texture pointer; Outstanding counts one against the
// other.
void RecordRelease(vantor::Object* texture)
{
    Call call{"release"};
    call.to = texture;
    Add(call);
    Original<slots::RenderTexture_ReleaseTemporary_Fn>(slots::RenderTexture_ReleaseTemporary)(texture);
}
void RecordDiscard(vantor::Object* texture)
{
    Call call{"discard"};
    call.to = texture;
    Add(call);
    Original<slots::RenderTexture_INTERNAL_CALL_DiscardContents_Fn>(
        slots::RenderTexture_INTERNAL_CALL_DiscardContents)(texture);
}
void RecordRestore(vantor::Object* texture)
{
    Call call{"restore"};
    call.to = texture;
    Add(call);
    Original<slots::RenderTexture_INTERNAL_CALL_MarkRestoreExpected_Fn>(
        slots::RenderTexture_INTERNAL_CALL_MarkRestoreExpected)(texture);
}
void RecordSetColor(vantor::Object* material, int32_t id, ke::Color* colour)
{
    // Recorded as "vector" because vector properties arrive through this slot too: r, g, b and a
    // then hold x, y, z and w, as with the distortion centre.
    Call call{"vector"};
    call.material = material;
    call.property = PropertyName(id);
    call.value[0] = colour->r;
    call.value[1] = colour->g;
    call.value[2] = colour->b;
    call.value[3] = colour->a;
    Add(call);
    Original<slots::Material_INTERNAL_CALL_SetColor_Fn>(slots::Material_INTERNAL_CALL_SetColor)(material, id,
                                                                                                colour);
}
void RecordSetFloat(vantor::Object* material, int32_t id, float value)
{
    Call call{"float"};
    call.material = material;
    call.property = PropertyName(id);
    call.value[0] = value;
    Add(call);
    Original<slots::Material_SetFloat_Fn>(slots::Material_SetFloat)(material, id, value);
}
void RecordSetTexture(vantor::Object* material, int32_t id, vantor::Object* texture)
{
    Call call{"texture"};
    call.material = material;
    call.property = PropertyName(id);
    // The texture goes into from, as the thing being read. Ops shows only the property, so a test
    // that cares which texture was bound looks at this field.
    call.from = texture;
    Add(call);
    Original<slots::Material_SetTexture_Fn>(slots::Material_SetTexture)(material, id, texture);
}
void RecordSetMatrix(vantor::Object* material, int32_t id, ke::Matrix4x4* matrix)
{
    Call call{"matrix"};
    call.material = material;
    call.property = PropertyName(id);
    // The upper-left 2 x 2 block (a rotation about z): m00, m10, m01, m11.
    const float* m = reinterpret_cast<const float*>(matrix);
    // The matrix is stored column by column, so index 4 begins the second column. A rotation by 30
    // degrees gives about 0.866, 0.5, -0.5 and 0.866.
    call.value[0] = m[0];
    call.value[1] = m[1];
    call.value[2] = m[4];
    call.value[3] = m[5];
    Add(call);
    Original<slots::Material_INTERNAL_CALL_SetMatrix_Fn>(slots::Material_INTERNAL_CALL_SetMatrix)(material,
                                                                                                  id, matrix);
}
uint32_t RecordSetPass(vantor::Object* material, int32_t pass)
{
    Call call{"setpass"};
    call.material = material;
    call.pass = pass;
    Add(call);
    // The engine's result is returned unchanged, so the caller reacts to the real outcome of
    // setting the pass.
    return Original<slots::Material_SetPass_Fn>(slots::Material_SetPass)(material, pass);
}
void RecordBegin(int32_t mode)
{
    Call call{"begin"};
    // The primitive mode travels in the pass field, which is why quads appear as "begin 7".
    call.pass = mode;
    Add(call);
    Original<slots::GL_Begin_Fn>(slots::GL_Begin)(mode);
}
void RecordEnd()
{
    Add(Call{"end"});
    Original<slots::GL_End_Fn>(slots::GL_End)();
}
void RecordVertex(float x, float y, float z)
{
    // Only the coordinates are kept, and Ops prints the bare operation name. Exact positions are
    // read through Of("vertex").
    Call call{"vertex"};
    call.value[0] = x;
    call.value[1] = y;
    call.value[2] = z;
    Add(call);
    Original<slots::GL_Vertex3_Fn>(slots::GL_Vertex3)(x, y, z);
}
void RecordTexCoord(float u, float v)
{
    Call call{"texcoord"};
    call.value[0] = u;
    call.value[1] = v;
    Add(call);
    Original<slots::GL_TexCoord2_Fn>(slots::GL_TexCoord2)(u, v);
}
void RecordOrtho()
{
    Add(Call{"ortho"});
    Original<slots::GL_LoadOrtho_Fn>(slots::GL_LoadOrtho)();
}
void RecordPush()
{
    Add(Call{"push"});
    Original<slots::GL_PushMatrix_Fn>(slots::GL_PushMatrix)();
}
void RecordPop()
{
    Add(Call{"pop"});
    Original<slots::GL_PopMatrix_Fn>(slots::GL_PopMatrix)();
}
uint32_t AskImageEffects()
{
    // Tests whether an answer was set, not what it is, so a forced false is honoured. With nothing
    // set the real device answers. The question itself leaves no entry in the list.
    if (R().imageEffects)
        return *R().imageEffects ? 1u : 0u;
    return Original<slots::SystemInfo_get_supportsImageEffects_Fn>(
        slots::SystemInfo_get_supportsImageEffects)();
}
uint32_t AskRenderTextures()
{
    if (R().renderTextures)
        return *R().renderTextures ? 1u : 0u;
    return Original<slots::SystemInfo_get_supportsRenderTextures_Fn>(
        slots::SystemInfo_get_supportsRenderTextures)();
}
uint32_t AskFormat(int32_t format)
{
    // Forcing works per format: an entry in the map settles that format, and others are still
    // answered by the device.
    auto forced = R().formats.find(format);
    if (forced != R().formats.end())
        return forced->second ? 1u : 0u;
    return Original<slots::SystemInfo_SupportsRenderTextureFormat_Fn>(
        slots::SystemInfo_SupportsRenderTextureFormat)(format);
}
int32_t AskShaderLevel()
{
    if (R().shaderLevel)
        return *R().shaderLevel;
    return Original<slots::SystemInfo_get_graphicsShaderLevel_Fn>(
        slots::SystemInfo_get_graphicsShaderLevel)();
}
uint32_t AskCompute()
{
    // Of the device questions this is the one that leaves an entry, made before the forced answer
    // is returned, so a test can check that it was asked once or not at all.
    Call call{"compute query"};
    Add(call);
    if (R().computeShaders)
        return *R().computeShaders ? 1u : 0u;
    return Original<slots::SystemInfo_get_supportsComputeShaders_Fn>(
        slots::SystemInfo_get_supportsComputeShaders)();
}
uint32_t AskCameraHdr(vantor::Object* camera)
{
    // One forced answer serves every camera, since the camera argument is used only when the
    // engine is asked.
    if (R().cameraHdr)
        return *R().cameraHdr ? 1u : 0u;
    return Original<slots::Camera_get_hdr_Fn>(slots::Camera_get_hdr)(camera);
}

void AskTexelSize(vantor::Object* texture, ke::Vector2* size)
{
    // The engine fills in the size first and the sign is changed afterwards: a 16 texel high
    // texture then reports -0.0625 instead of 0.0625. This imitates an upside-down source for
    // every texture asked about while the switch is on.
    Original<slots::Texture_Internal_GetTexelSize_Fn>(slots::Texture_Internal_GetTexelSize)(texture, size);
    if (R().flipTexelHeight)
        size->y = -size->y;
}

uint32_t AskVolumes()
{
    if (R().volumes)
        return *R().volumes ? 1u : 0u;
    return Original<slots::SystemInfo_get_supports3DTextures_Fn>(slots::SystemInfo_get_supports3DTextures)();
}
int32_t AskColorSpace()
{
    // Presence is what counts here too, so a forced colour space of 0 is still used.
    if (R().colorSpace)
        return *R().colorSpace;
    return Original<slots::QualitySettings_get_activeColorSpace_Fn>(
        slots::QualitySettings_get_activeColorSpace)();
}
float RecordEvaluate(vantor::Object* curve, float time)
{
    Call call{"evaluate"};
    call.from = curve;
    call.value[0] = time;
    Add(call);
    // The curve is evaluated even when the test has set a fixed value, which replaces only the
    // result. The entry holds the time that was asked for, not the value returned.
    const float value =
        Original<slots::AnimationCurve_Evaluate_Fn>(slots::AnimationCurve_Evaluate)(curve, time);
    return R().curveValue ? *R().curveValue : value;
}
void RecordSetPixel(vantor::Object* texture, int32_t x, int32_t y, ke::Color* colour)
{
    Call call{"pixel"};
    call.to = texture;
    // Width and height are reused for the pixel's x and y.
    call.width = x;
    call.height = y;
    call.value[0] = colour->r;
    call.value[1] = colour->g;
    call.value[2] = colour->b;
    call.value[3] = colour->a;
    Add(call);
    Original<slots::Texture2D_INTERNAL_CALL_SetPixel_Fn>(slots::Texture2D_INTERNAL_CALL_SetPixel)(texture, x,
                                                                                                  y, colour);
}
void RecordSetVolume(vantor::Object* texture, vantor::ManagedArray* colours, int32_t mip)
{
    Call call{"volume"};
    call.to = texture;
    Add(call);
    auto* array = static_cast<vantor::ArrayOf<ke::Color>*>(colours);
    // The colours are copied out, so the test can look at them after the managed array has changed
    // or gone. A further upload replaces the copy, leaving just the latest one.
    R().volumePixels.assign(array->Elements(), array->Elements() + array->length);
    Original<slots::Texture3D_SetPixels_Fn>(slots::Texture3D_SetPixels)(texture, colours, mip);
}

void RecordInitBuffer(vantor::Object* buffer, int32_t count, int32_t stride, int32_t type)
{
    Call call{"buffer"};
    call.to = buffer;
    // The size fields hold the element count and the stride, and format holds the buffer type.
    call.width = count;
    call.height = stride;
    call.format = type;
    Add(call);
    Original<slots::ComputeBuffer_InitBuffer_Fn>(slots::ComputeBuffer_InitBuffer)(buffer, count, stride,
                                                                                  type);
}
void RecordBufferData(vantor::Object* buffer, vantor::ManagedArray* data, int32_t elementSize)
{
    Call call{"buffer data"};
    call.to = buffer;
    call.width = elementSize;
    Add(call);
    // The cast is unchecked, so the words are meaningful only for an array of 32-bit elements. As
    // with the volume, the copy holds the latest upload alone.
    auto* words = static_cast<vantor::ArrayOf<int32_t>*>(data);
    R().bufferWords.assign(words->Elements(), words->Elements() + words->length);
    Original<slots::ComputeBuffer_InternalSetData_Fn>(slots::ComputeBuffer_InternalSetData)(buffer, data,
                                                                                            elementSize);
}
void RecordDestroyBuffer(vantor::Object* buffer)
{
    Call call{"buffer release"};
    call.to = buffer;
    Add(call);
    Original<slots::ComputeBuffer_DestroyBuffer_Fn>(slots::ComputeBuffer_DestroyBuffer)(buffer);
}
void RecordCopyCount(vantor::Object* from, vantor::Object* to, int32_t offset)
{
    Call call{"copy count", from, to};
    call.width = offset;
    Add(call);
    Original<slots::ComputeBuffer_CopyCount_Fn>(slots::ComputeBuffer_CopyCount)(from, to, offset);
}
void RecordRandomWrite(int32_t index, vantor::Object* buffer)
{
    Call call{"random write"};
    call.to = buffer;
    // The pass field carries the index of the write target.
    call.pass = index;
    Add(call);
    Original<slots::Graphics_Internal_SetRandomWriteTargetBuffer_Fn>(
        slots::Graphics_Internal_SetRandomWriteTargetBuffer)(index, buffer);
}
void RecordClearRandomWrites()
{
    Add(Call{"clear random writes"});
    Original<slots::Graphics_ClearRandomWriteTargets_Fn>(slots::Graphics_ClearRandomWriteTargets)();
}
void RecordDrawIndirect(int32_t topology, vantor::Object* arguments, int32_t offset)
{
    Call call{"draw indirect"};
    call.from = arguments;
    // Topology and byte offset sit in pass and width; the buffer that supplies the draw arguments
    // is in from.
    call.pass = topology;
    call.width = offset;
    Add(call);
    Original<slots::Graphics_DrawProceduralIndirect_Fn>(slots::Graphics_DrawProceduralIndirect)(
        topology, arguments, offset);
}
void RecordSetBuffer(vantor::Object* material, vantor::ManagedString* name, vantor::Object* buffer)
{
    Call call{"buffer property"};
    call.material = material;
    call.from = buffer;
    // This call names its property by string, so the text is taken as it is and needs no lookup
    // through PropertyName.
    call.property = Utf8(name);
    Add(call);
    Original<slots::Material_SetBuffer_Fn>(slots::Material_SetBuffer)(material, name, buffer);
}

struct StandIn
{
    vantor::InternalCallSlot* slot;
    const void* function;
};

// The one list that both Install and Uninstall walk, so a slot added here is also restored. Its
// function must have the slot's exact signature, and the slot must appear in the engine's slot
// table, or Install stops with a failed assertion.
std::vector<StandIn> StandIns()
{
    return {
        {&slots::Graphics_Blit, vantor::InternalCallThunk<&RecordCopy>()},
        {&slots::Graphics_Internal_BlitMaterial, vantor::InternalCallThunk<&RecordBlit>()},
        {&slots::Graphics_Internal_SetRT, vantor::InternalCallThunk<&RecordSetRT>()},
        {&slots::RenderTexture_set_active, vantor::InternalCallThunk<&RecordSetActive>()},
        {&slots::GL_INTERNAL_CALL_Internal_Clear, vantor::InternalCallThunk<&RecordClear>()},
        {&slots::RenderTexture_GetTemporary, vantor::InternalCallThunk<&RecordGetTemporary>()},
        {&slots::RenderTexture_ReleaseTemporary, vantor::InternalCallThunk<&RecordRelease>()},
        {&slots::RenderTexture_INTERNAL_CALL_DiscardContents, vantor::InternalCallThunk<&RecordDiscard>()},
        {&slots::RenderTexture_INTERNAL_CALL_MarkRestoreExpected,
         vantor::InternalCallThunk<&RecordRestore>()},
        {&slots::Material_INTERNAL_CALL_SetColor, vantor::InternalCallThunk<&RecordSetColor>()},
        {&slots::Material_SetFloat, vantor::InternalCallThunk<&RecordSetFloat>()},
        {&slots::Material_SetTexture, vantor::InternalCallThunk<&RecordSetTexture>()},
        {&slots::Material_INTERNAL_CALL_SetMatrix, vantor::InternalCallThunk<&RecordSetMatrix>()},
        {&slots::Material_SetPass, vantor::InternalCallThunk<&RecordSetPass>()},
        {&slots::GL_Begin, vantor::InternalCallThunk<&RecordBegin>()},
        {&slots::GL_End, vantor::InternalCallThunk<&RecordEnd>()},
        {&slots::GL_Vertex3, vantor::InternalCallThunk<&RecordVertex>()},
        {&slots::GL_TexCoord2, vantor::InternalCallThunk<&RecordTexCoord>()},
        {&slots::GL_LoadOrtho, vantor::InternalCallThunk<&RecordOrtho>()},
        {&slots::GL_PushMatrix, vantor::InternalCallThunk<&RecordPush>()},
        {&slots::GL_PopMatrix, vantor::InternalCallThunk<&RecordPop>()},
        {&slots::SystemInfo_get_supportsImageEffects, vantor::InternalCallThunk<&AskImageEffects>()},
        {&slots::SystemInfo_get_supportsRenderTextures, vantor::InternalCallThunk<&AskRenderTextures>()},
        {&slots::SystemInfo_SupportsRenderTextureFormat, vantor::InternalCallThunk<&AskFormat>()},
        {&slots::SystemInfo_get_graphicsShaderLevel, vantor::InternalCallThunk<&AskShaderLevel>()},
        {&slots::SystemInfo_get_supportsComputeShaders, vantor::InternalCallThunk<&AskCompute>()},
        {&slots::Camera_get_hdr, vantor::InternalCallThunk<&AskCameraHdr>()},
        {&slots::Texture_Internal_GetTexelSize, vantor::InternalCallThunk<&AskTexelSize>()},
        {&slots::SystemInfo_get_supports3DTextures, vantor::InternalCallThunk<&AskVolumes>()},
        {&slots::QualitySettings_get_activeColorSpace, vantor::InternalCallThunk<&AskColorSpace>()},
        {&slots::AnimationCurve_Evaluate, vantor::InternalCallThunk<&RecordEvaluate>()},
        {&slots::Texture2D_INTERNAL_CALL_SetPixel, vantor::InternalCallThunk<&RecordSetPixel>()},
        {&slots::Texture3D_SetPixels, vantor::InternalCallThunk<&RecordSetVolume>()},
        {&slots::ComputeBuffer_InitBuffer, vantor::InternalCallThunk<&RecordInitBuffer>()},
        {&slots::ComputeBuffer_InternalSetData, vantor::InternalCallThunk<&RecordBufferData>()},
        {&slots::ComputeBuffer_DestroyBuffer, vantor::InternalCallThunk<&RecordDestroyBuffer>()},
        {&slots::ComputeBuffer_CopyCount, vantor::InternalCallThunk<&RecordCopyCount>()},
        {&slots::Graphics_Internal_SetRandomWriteTargetBuffer,
         vantor::InternalCallThunk<&RecordRandomWrite>()},
        {&slots::Graphics_ClearRandomWriteTargets, vantor::InternalCallThunk<&RecordClearRandomWrites>()},
        {&slots::Graphics_DrawProceduralIndirect, vantor::InternalCallThunk<&RecordDrawIndirect>()},
        {&slots::Material_SetBuffer, vantor::InternalCallThunk<&RecordSetBuffer>()},
    };
}

// Searches the slot table by address, since a slot does not give its own name here and the
// engine's function is resolved by name. Returns null for a slot that the table does not list.
const char* SlotName(const vantor::InternalCallSlot* slot)
{
    size_t count = 0;
    const slots::SlotRow* rows = slots::GetSlotTable(count);
    for (size_t i = 0; i < count; ++i)
        if (rows[i].cache == slot)
            return rows[i].name;
    return nullptr;
}

// The engine's plain blit: _MainTex copied.
std::string CopyShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying mediump vec2 xlv_UV;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
                             "_glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _MainTex;\n"
                             "varying mediump vec2 xlv_UV;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, xlv_UV); }\n"
                             "#endif\n";
    // Depth test, culling and depth writes are turned off, so the copy covers its target whatever
    // the depth buffer holds and leaves that buffer alone.
    return "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { "
           "Pass { "
           "ZTest Always Cull Off ZWrite Off " +
           pixeltest::Program(body) + " } } }";
}

// The protected helpers of the game's test rig.
struct GameRig : gametest::GameTest
{
    // Deriving from the rig opens its protected AddScript to this file. The call is static, so no
    // rig object has to be made.
    static vantor::Object* Add(::GameObject& target, const char* className)
    {
        return AddScript(target, className);
    }
};
} // namespace

Recorder& Recorder::Get()
{
    static Recorder s_Recorder;
    return s_Recorder;
}

void Recorder::Install()
{
    // Calling Install again in the middle of a test only empties the list; names and forced
    // answers stay as they are.
    calls.clear();
    if (installed)
        return;
    for (const StandIn& standIn : StandIns())
    {
        const char* name = SlotName(standIn.slot);
        // A failed assertion returns from Install with the earlier slots already replaced and
        // installed still false. Uninstall does not look at that flag, so it clears those slots as
        // well.
        ASSERT_NE(name, nullptr);
        const void* original = vantor::ResolveInternalCall(name);
        ASSERT_NE(original, nullptr) << name;
        Originals()[standIn.slot] = original;
        standIn.slot->function.store(standIn.function);
    }
    installed = true;
    calls.clear();
}

void Recorder::Uninstall()
{
    // Empties the slots instead of writing the saved functions back. It does no harm when Install
    // was never called, which TearDown relies on.
    for (const StandIn& standIn : StandIns())
        standIn.slot->function.store(nullptr);
    installed = false;
    calls.clear();
    names.clear();
    // The recorder outlives the test, so an answer left behind here would change what the next
    // test is told about the device.
    imageEffects.reset();
    renderTextures.reset();
    formats.clear();
    shaderLevel.reset();
    computeShaders.reset();
    cameraHdr.reset();
    flipTexelHeight = false;
    volumes.reset();
    colorSpace.reset();
    curveValue.reset();
    volumePixels.clear();
    bufferWords.clear();
}

// Looks the name up at the time of reading. "none" stands for a null object and "?" for one that
// the test has not named, so the two remain distinguishable in an expected list.
std::string Recorder::NameOf(const vantor::Object* object) const
{
    if (object == nullptr)
        return "none";
    auto found = names.find(object);
    return found != names.end() ? found->second : "?";
}

std::vector<std::string> Recorder::Ops(bool withTargets) const
{
    // Produces one line per call in the same order, which Blits depends on. Examples are "blit mat
    // all src>dst" with targets, "blit mat all" without them, and "temp 32x16 f0" for a temporary
    // texture of format 0.
    std::vector<std::string> lines;
    for (const Call& call : calls)
    {
        std::string line = call.op;
        if (call.op == "temp")
            line += " " + std::to_string(call.width) + "x" + std::to_string(call.height) + " f" +
                    std::to_string(call.format);
        else if (call.op == "blit")
            line += " " + NameOf(call.material) + " " +
                    (call.pass < 0 ? std::string("all") : std::to_string(call.pass));
        else if (call.op == "vector" || call.op == "float" || call.op == "texture" || call.op == "matrix")
            line += " " + call.property;
        else if (call.op == "setpass" || call.op == "begin")
            line += " " + std::to_string(call.pass);
        if (withTargets && (call.op == "blit" || call.op == "copy"))
            line += " " + NameOf(call.from) + ">" + NameOf(call.to);
        else if (withTargets && (call.op == "target" || call.op == "discard" || call.op == "restore" ||
                                 call.op == "release" || call.op == "temp"))
            line += " " + NameOf(call.to);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Recorder::Blits(bool withTargets) const
{
    // The text is built for all calls and then picked by index, so a line and its call must share
    // the same position.
    std::vector<std::string> all = Ops(withTargets);
    std::vector<std::string> blits;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == "blit" || calls[i].op == "copy")
            blits.push_back(all[i]);
    return blits;
}

// Returns copies, so the result stays usable after the recorder has been cleared or removed.
std::vector<Call> Recorder::Of(const std::string& op) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.op == op)
            found.push_back(call);
    return found;
}

// Finds calls of any operation that names this property, whether float, vector, texture, matrix or
// buffer. Calls without a property are skipped, so an empty name finds nothing.
std::vector<Call> Recorder::Sets(const std::string& property) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (!call.property.empty() && call.property == property)
            found.push_back(call);
    return found;
}

int Recorder::Outstanding() const
{
    // Textures taken minus textures given back within the current list: three "temp" and two
    // "release" entries give 1. A texture taken before the list was cleared and released
    // afterwards makes the count one too low.
    int count = 0;
    for (const Call& call : calls)
        count += call.op == "temp" ? 1 : call.op == "release" ? -1 : 0;
    return count;
}

void ImageEffectFrame::RegisterMoreClasses()
{
    RegisterScriptingClasses();
}

void ImageEffectFrame::SetUp()
{
    gametest::StartRuntimeOnce();
    CameraPixelTest::SetUp();
    // Without a running device there is nothing for the remaining steps to work on, and TearDown
    // checks the same state before undoing them.
    if (HasFatalFailure() || !IsStarted())
        return;
    ResetImageFiltersForTests();
    CreateTemporaryRenderTexturePool();
    // Supplies the shader for the engine's plain copy, so a blit without a material can draw in
    // the test.
    AnswerBuiltinShader("Internal-BlitCopy.shader", *MakeShader(CopyShaderText()));
    gametest::InstallGameScriptManager();
}

void ImageEffectFrame::TearDown()
{
    // Comes first so that the clean-up below runs on the engine's own functions and is not
    // recorded. It also runs when the set-up stopped early.
    recorder.Uninstall();
    if (IsStarted())
    {
        // Blits called outside a frame leave their target active.
        ke::RenderTexture::set_active(nullptr);
        // The active target was unset just before, so no pooled texture is still being drawn to
        // when the pool goes.
        ReleaseTemporaryRenderTexturePool();
        ResetImageFiltersForTests();
    }
    // The scene's scripts let go of their managed instances; the managed objects the test left behind
    // (curves own native records) free them now rather than never.
    if (IsStarted())
        DestroyEveryGameObjectHierarchy();
    // Several rounds are needed because a finalizer can let go of further objects, which only a
    // later collection finds.
    for (int pass = 0; pass < 3; ++pass)
    {
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
    }
    // The hooks stay in place until the scripts are destroyed and the collections are done, and
    // are removed only then.
    SetComponentScriptingHooks(nullptr);
    CameraPixelTest::TearDown();
    ClearScriptManagerRecord();
}

ke::Shader* ImageEffectFrame::EffectShader(const char* name)
{
    const std::string text = game::ImageEffectShaderText(name);
    // An unknown name fails the test here, with the name in the message, instead of showing up
    // later as an effect that finds its shader unsupported.
    EXPECT_FALSE(text.empty()) << name;
    ::Shader* shader = MakeShader(text);
    return static_cast<ke::Shader*>(ScriptingWrapperForObject(shader));
}

ke::Shader* ImageEffectFrame::UnsupportedShader()
{
    auto* shader = static_cast<::Shader*>(
        Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    // The driver reports the compile error; the shader then stands for the error shader.
    AllowGLDebugErrors();
    // Takes in the messages of the intended compile failure for as long as this function runs,
    // which keeps them out of the test's output.
    ScopedLogCapture quiet;
    // The vertex stage uses an undeclared identifier, so no conforming GLSL compiler can accept
    // it. The fragment stage is valid.
    const std::string body = "#ifdef VERTEX\nvoid main() { gl_Position = undefinedThing; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    shader->SetScript(EngineString(
        ("Shader \"Test/CannotRun\" { SubShader { Pass { " + pixeltest::Program(body) + " } } }").c_str()));
    // Guards the tests built on this shader: were it supported after all, their checks for refusal
    // would prove nothing.
    EXPECT_FALSE(shader->IsSupported());
    return static_cast<ke::Shader*>(ScriptingWrapperForObject(shader));
}

// One overload for each effect class, picked by the argument's type. It fills the shader fields
// that a scene would normally provide, and has to run before the effect checks its resources.
void ImageEffectFrame::GiveShaders(game::Bloom& bloom)
{
    bloom.blendShader = EffectShader(game::kScreenBlendShader);
    bloom.flareShader = EffectShader(game::kLensFlareShader);
    bloom.blurShader = EffectShader(game::kBlurAndFlaresShader);
    bloom.thresholdShader = EffectShader(game::kBrightPassShader);
}

void ImageEffectFrame::GiveShaders(game::BloomAndFlares& bloom)
{
    bloom.screenBlendShader = EffectShader(game::kScreenBlendShader);
    bloom.lensFlareShader = EffectShader(game::kLensFlareShader);
    bloom.vignetteShader = EffectShader(game::kVignetteShader);
    bloom.separableBlurShader = EffectShader(game::kSeparableBlurShader);
    bloom.additiveShader = EffectShader(game::kAdditiveShader);
    // Takes the same shader that the newer bloom uses for its blur, while the bright pass below
    // gets a masked variant of its own.
    bloom.anamorphicFlareShader = EffectShader(game::kBlurAndFlaresShader);
    bloom.brightPassShader = EffectShader(game::kMaskedBrightPassShader);
}

void ImageEffectFrame::GiveShaders(game::ColorCorrectionCurves& curves)
{
    // The three shaders serve different modes of the effect, so all are supplied whichever mode a
    // test selects.
    curves.simpleShader = EffectShader(game::kCurvesShader);
    curves.depthShader = EffectShader(game::kCurvesDepthShader);
    curves.selectiveShader = EffectShader(game::kCurvesSelectiveShader);
}

void ImageEffectFrame::GiveShaders(game::ColorCorrectionLookup& lookup)
{
    lookup.shader = EffectShader(game::kLookupShader);
}

void ImageEffectFrame::GiveShaders(game::DepthOfFieldScatter& dof)
{
    dof.dofShader = EffectShader(game::kDepthOfFieldShader);
    dof.bokehShader = EffectShader(game::kBokehShader);
}

void ImageEffectFrame::GiveShaders(game::BloomOptimized& bloom)
{
    bloom.bloomShader = EffectShader(game::kOptimizedBloomShader);
}

vantor::Object* ImageEffectFrame::AddEffectScript(Camera& camera, const char* className)
{
    // The script goes on the camera's own game object, so the effect finds the camera as a
    // component beside it.
    return GameRig::Add(camera.GetGameObject(), className);
}

ke::RenderTexture* ImageEffectFrame::NewTexture(int32_t width, int32_t height, int32_t format)
{
    // Allocation and construction are separate steps for managed objects, so Construct must run
    // before the texture is used. The third argument, 0, asks for no depth buffer, and the format
    // number is cast without a check.
    auto* texture = vantor::New<ke::RenderTexture>();
    texture->Construct(width, height, 0, static_cast<ke::RenderTextureFormat>(format));
    return texture;
}

Camera& ImageEffectFrame::MakeEffectCamera()
{
    // Placed at z = -5 without rotation, the camera looks along +z towards the origin, where the
    // bright square is put.
    return MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kDark);
}

void ImageEffectFrame::NameTemporaries(const std::vector<std::string>& roles)
{
    // Roles are matched by the order in which textures were handed out since the list was last
    // cleared. An empty role skips its texture, so {"", "half"} names only the second. Surplus
    // roles are ignored. A name belongs to the object, so a texture handed out twice shows one
    // name in every entry.
    const std::vector<Call> temps = recorder.Of("temp");
    for (size_t i = 0; i < roles.size() && i < temps.size(); ++i)
        if (!roles[i].empty())
            recorder.Name(temps[i].to, roles[i]);
}

Camera& ImageEffectFrame::MakeDarkSceneWithBrightSquare()
{
    Camera& camera = MakeEffectCamera();
    // An unlit white square against the 0.1 grey background gives a bloom something well above its
    // threshold, with dark surroundings in which spill can be seen.
    MakeMeshObject("Bright", MakeQuad(kSquareSide),
                   MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(1, 1, 1, 1)),
                   Vector3f(0, 0, 0), Quaternionf::identity());
    return camera;
}

size_t ImageEffectFrame::PoolHandedOut() const
{
    // Asks the pool itself, where Outstanding relies on recorded calls, so it also counts textures
    // taken while no recorder was installed. The pool exists only between SetUp and TearDown.
    return GetTemporaryRenderTexturePool()->GetHandedOutCount();
}
} // namespace effecttest
