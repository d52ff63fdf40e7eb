// The callbacks of KavraEngine.RenderSettings, QualitySettings, Graphics (full-screen copies, the active
// target, random-write targets, indirect draws), LightmapSettings, Screen and GL (immediate mode, the
// saved matrices, clears), and of the meshes, mesh filters and renderers.

#include "Runtime/Scripting/Bindings/GraphicsBindings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshScripting.h"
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
#include "Runtime/Text/TextMesh.h"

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

// Mesh filters -----------------------------------------------------------------------------------------

// The filter's own copy of its mesh (made on first use and stored back as the filter's mesh).
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<MeshFilter>(self)->GetInstantiatedMesh());
}

// The resolved mesh's ID: 0 for a null wrapper or a destroyed mesh.
void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter& filter = *WrapperToNativeObjectOrThrow<MeshFilter>(self);
    Mesh* native = WrapperToNativeObject<Mesh>(mesh);
    filter.SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<MeshFilter>(self)->GetSharedMesh());
}

// The wrapper's ID as it stands: the mesh is not looked up.
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    WrapperToNativeObjectOrThrow<MeshFilter>(self)->SetSharedMesh(WrapperInstanceIDArgument(mesh));
}

// Text meshes ------------------------------------------------------------------------------------------

// The text mesh rebuilds only when the text differs in length or bytes.
void TextMesh_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    TextMesh& mesh = *WrapperToNativeObjectOrThrow<TextMesh>(self);
    ScriptStringArg utf8(text);
    mesh.SetText(utf8.AsUtf8());
}

// Meshes -----------------------------------------------------------------------------------------------

namespace
{
// A new array of the element class holding the values (empty when there are none).
template <class T> ScriptingArrayPtr ValueArrayOf(ScriptingClassPtr elementClass, const std::vector<T>& values)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, int(sizeof(T)), int(values.size()));
    if (array != nullptr && !values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, int(sizeof(T))), values.data(), values.size() * sizeof(T));
    return array;
}

// A setter's array as the engine takes it: element 0 and the length; null is length 0.
template <class T> struct ArrayArgument
{
    const T* first = nullptr;
    size_t count = 0;
};
template <class T> ArrayArgument<T> ArrayArgumentOf(ScriptingArrayPtr array)
{
    ArrayArgument<T> argument;
    if (array == nullptr)
        return argument;
    argument.count = ScriptingArrayGetLength(array);
    if (argument.count != 0)
        argument.first = static_cast<const T*>(ScriptingArrayElementAddress(array, 0, int(sizeof(T))));
    return argument;
}

// The receiver of a channel or triangle call that the readability rule governs: null when refused.
Mesh* ReadableMesh(ScriptingObjectPtr self, MeshScriptAccess access)
{
    Mesh* mesh = WrapperToNativeObjectOrThrow<Mesh>(self);
    return CheckMeshScriptAccess(*mesh, access) ? mesh : nullptr;
}
} // namespace

// The native mesh of a script's `new Mesh()`: made by code, linked to the wrapper (an object that already
// has one keeps it), then its after-load step as a mesh created from code.
void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    auto* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemGeometry, kCreateObjectDefault));
    if (mesh == nullptr)
        return;
    Object::AllocateInstanceID(mesh);
    mesh->Reset();
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, mesh);
    mesh->OnAfterLoad(kCreatedFromCodeAwakeMode);
}

void Mesh_Clear(ScriptingObjectPtr self, ScriptingBool keepVertexLayout)
{
    WrapperToNativeObjectOrThrow<Mesh>(self)->Clear(keepVertexLayout != 0);
}

ScriptingBool Mesh_get_canAccess(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Mesh>(self)->IsReadable());
}

ScriptingArrayPtr Mesh_get_vertices(ScriptingObjectPtr self)
{
    return ValueArrayOf(GetCommonScriptingClasses().vector3, ScriptGetVertices(*WrapperToNativeObjectOrThrow<Mesh>(self)));
}

void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kVertices))
    {
        const auto argument = ArrayArgumentOf<Vector3f>(values);
        mesh->SetVertices(argument.first, argument.count);
    }
}

ScriptingArrayPtr Mesh_get_normals(ScriptingObjectPtr self)
{
    return ValueArrayOf(GetCommonScriptingClasses().vector3, ScriptGetNormals(*WrapperToNativeObjectOrThrow<Mesh>(self)));
}

void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kNormals))
    {
        const auto argument = ArrayArgumentOf<Vector3f>(values);
        mesh->SetNormals(argument.first, argument.count);
    }
}

void Mesh_set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kTangents))
    {
        const auto argument = ArrayArgumentOf<Vector4f>(values);
        mesh->SetTangents(argument.first, argument.count);
    }
}

ScriptingArrayPtr Mesh_get_uv(ScriptingObjectPtr self)
{
    return ValueArrayOf(GetCommonScriptingClasses().vector2, ScriptGetUv(*WrapperToNativeObjectOrThrow<Mesh>(self)));
}

void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kUv))
    {
        const auto argument = ArrayArgumentOf<Vector2f>(values);
        mesh->SetUv(0, argument.first, argument.count);
    }
}

void Mesh_set_colors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kColors))
    {
        const auto argument = ArrayArgumentOf<ColorRGBAf>(values);
        mesh->SetColors(argument.first, argument.count);
    }
}

ScriptingArrayPtr Mesh_get_colors32(ScriptingObjectPtr self)
{
    return ValueArrayOf(GetCommonScriptingClasses().color32, ScriptGetColors32(*WrapperToNativeObjectOrThrow<Mesh>(self)));
}

void Mesh_set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kColors))
    {
        const auto argument = ArrayArgumentOf<ColorRGBA32>(values);
        mesh->SetColors32(argument.first, argument.count);
    }
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kRecalculateBounds))
        mesh->RecalculateBounds();
}

void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    if (Mesh* mesh = ReadableMesh(self, MeshScriptAccess::kRecalculateNormals))
        mesh->RecalculateNormals();
}

ScriptingArrayPtr Mesh_get_triangles(ScriptingObjectPtr self)
{
    return ValueArrayOf(GetCommonScriptingClasses().int_32, ScriptGetTriangles(*WrapperToNativeObjectOrThrow<Mesh>(self)));
}

// One sub-mesh holding the triangles; a list the engine refuses leaves the mesh as it was.
void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = *WrapperToNativeObjectOrThrow<Mesh>(self);
    const auto argument = ArrayArgumentOf<int32_t>(values);
    ScriptSetTriangles(mesh, argument.first, argument.count);
}

ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int32_t submesh)
{
    return ValueArrayOf(GetCommonScriptingClasses().int_32,
                        ScriptGetSubMeshTriangles(*WrapperToNativeObjectOrThrow<Mesh>(self), submesh));
}

int32_t Mesh_get_vertexCount(ScriptingObjectPtr self)
{
    return int32_t(WrapperToNativeObjectOrThrow<Mesh>(self)->GetVertexCount());
}

int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self)
{
    return int32_t(WrapperToNativeObjectOrThrow<Mesh>(self)->GetSubMeshCount());
}

void Mesh_set_boneWeights(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = *WrapperToNativeObjectOrThrow<Mesh>(self);
    const auto argument = ArrayArgumentOf<BoneInfluence>(values);
    mesh.SetBoneWeights(argument.first, argument.count);
}

void Mesh_set_bindposes(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = *WrapperToNativeObjectOrThrow<Mesh>(self);
    const auto argument = ArrayArgumentOf<Matrix4x4f>(values);
    mesh.SetBindposes(argument.first, argument.count);
}

// Silent on an unreadable mesh.
void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    WrapperToNativeObjectOrThrow<Mesh>(self)->MarkDynamic();
}

// Skinned mesh renderers ------------------------------------------------------------------------------

// The IDs are copied by the renderer, which rebinds its skin when there are any.
void SkinnedMeshRenderer_set_bones(ScriptingObjectPtr self, ScriptingArrayPtr bones)
{
    SkinnedMeshRenderer& renderer = *WrapperToNativeObjectOrThrow<SkinnedMeshRenderer>(self);
    const int count = bones != nullptr ? int(ScriptingArrayGetLength(bones)) : 0;
    std::vector<int> ids(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = WrapperInstanceIDArgument(ScriptingArrayGetElement(bones, i));
    renderer.SetBones(ids.data(), ids.size());
}

void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    WrapperToNativeObjectOrThrow<SkinnedMeshRenderer>(self)->SetSharedMesh(WrapperToNativeObject<Mesh>(mesh));
}

// Renderers --------------------------------------------------------------------------------------------

namespace
{
// No renderer has this many materials: a subset index at or past it is refused before the material list
// would be sized for it.
constexpr int kMaxRendererMaterialSlots = 65536;

ScriptingArrayPtr MaterialArrayOf(Renderer& renderer, bool instantiated)
{
    const int count = renderer.GetMaterialCount();
    DynamicArray<Object*> objects;
    objects.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
        objects[size_t(i)] = instantiated ? static_cast<Object*>(renderer.GetInstantiatedMaterial(i, false))
                                          : static_cast<Object*>(renderer.GetMaterial(i).Get());
    return ScriptingArrayFromObjects(GetClassIDScriptingClass(ClassID::Material), objects.data(), count, count);
}
} // namespace

// Only the root reference is stored.
void Renderer_set_staticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    WrapperToNativeObjectOrThrow<Renderer>(self)->SetStaticBatchRoot(
        PPtr<Transform>::FromInstanceID(WrapperInstanceIDArgument(transform)));
}

int32_t Renderer_get_staticBatchIndex(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Renderer>(self)->GetStaticBatchIndex();
}

// Grows the material list to index + 1 first. A negative index or one at 65536 or more is logged and
// changes nothing.
void Renderer_SetSubsetIndex(ScriptingObjectPtr self, int32_t index, int32_t subSetIndexForMaterial)
{
    Renderer& renderer = *WrapperToNativeObjectOrThrow<Renderer>(self);
    if (index < 0 || index >= kMaxRendererMaterialSlots)
    {
        ErrorFormat("Renderer.SetSubsetIndex: material index %d is out of range (0 to %d)", index,
                    kMaxRendererMaterialSlots - 1);
        return;
    }
    if (renderer.GetMaterialCount() < index + 1)
        renderer.SetMaterialCount(index + 1);
    renderer.SetSubsetIndex(index, subSetIndexForMaterial);
}

ScriptingBool Renderer_get_enabled(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Renderer>(self)->GetEnabled());
}

void Renderer_set_enabled(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Renderer>(self)->SetEnabled(value != 0);
}

void Renderer_set_castShadows(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Renderer>(self)->SetCastShadows(value != 0);
}

void Renderer_set_receiveShadows(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Renderer>(self)->SetReceiveShadows(value != 0);
}

ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Renderer>(self)->GetInstantiatedMaterial(0, false));
}

// Slot 0 only; a renderer without materials gets one slot.
void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = *WrapperToNativeObjectOrThrow<Renderer>(self);
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterialAtIndex(WrapperInstanceIDArgument(material), 0);
}

ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = *WrapperToNativeObjectOrThrow<Renderer>(self);
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return ScriptingWrapperForObject(renderer.GetMaterial(0).Get());
}

ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self)
{
    return MaterialArrayOf(*WrapperToNativeObjectOrThrow<Renderer>(self), false);
}

// As many slots as elements; an element that resolves to no material (null, destroyed) leaves its slot
// empty.
void Renderer_set_sharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    Renderer& renderer = *WrapperToNativeObjectOrThrow<Renderer>(self);
    const int count = materials != nullptr ? int(ScriptingArrayGetLength(materials)) : 0;
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        Kavra::Material* material = PPtr<Kavra::Material>::Dereference(
            WrapperInstanceIDArgument(ScriptingArrayGetElement(materials, i)));
        renderer.SetMaterialAtIndex(material != nullptr ? material->GetInstanceID() : 0, i);
    }
}

ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self)
{
    return MaterialArrayOf(*WrapperToNativeObjectOrThrow<Renderer>(self), true);
}

int32_t Renderer_get_lightmapIndex(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Renderer>(self)->GetLightmapIndex();
}

void Renderer_INTERNAL_get_lightmapTilingOffset(ScriptingObjectPtr self, Vector4f* value)
{
    *value = WrapperToNativeObjectOrThrow<Renderer>(self)->GetLightmapScaleOffset();
}

ScriptingStringPtr Renderer_get_sortingLayerName(ScriptingObjectPtr self)
{
    return ScriptingStringNew(WrapperToNativeObjectOrThrow<Renderer>(self)->GetSortingLayerName().c_str());
}

// An empty or unknown name puts the renderer on the default layer.
void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Renderer& renderer = *WrapperToNativeObjectOrThrow<Renderer>(self);
    ScriptStringArg text(name);
    renderer.SetSortingLayerName(text.CStr());
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Renderer>(self)->GetSortingLayerID();
}

int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Renderer>(self)->GetSortingOrder();
}

// Cut to 16 bits: 40000 stores -25536.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order)
{
    WrapperToNativeObjectOrThrow<Renderer>(self)->SetSortingOrder(int16_t(uint16_t(uint32_t(order) & 0xFFFFu)));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GraphicsBindings.def"
#undef KAVRA_BINDING

// Static batching ---------------------------------------------------------------------------------------------

namespace
{
// The records of a managed value array, read in place (null for a null or empty array).
template <class Record> const Record* RecordsOf(ScriptingArrayPtr array, size_t& count)
{
    count = array != nullptr ? ScriptingArrayGetLength(array) : 0;
    return count != 0 ? static_cast<const Record*>(ScriptingArrayElementAddress(array, 0, int(sizeof(Record))))
                      : nullptr;
}
} // namespace

ScriptingObjectPtr StaticBatchingUtility_InternalCombineVertices(ScriptingArrayPtr meshes, ScriptingStringPtr name)
{
    size_t count = 0;
    const ScriptingMeshInstance* records = RecordsOf<ScriptingMeshInstance>(meshes, count);
    const std::string text = name != nullptr ? ScriptingStringToUtf8(name) : std::string();
    return ScriptingWrapperForObject(CombineStaticBatchVertices(records, count, text.c_str()));
}

// A null or destroyed mesh raises NullReferenceException before anything is read.
void StaticBatchingUtility_InternalCombineIndices(ScriptingArrayPtr submeshes, ScriptingObjectPtr combinedMesh)
{
    Mesh& combined = *WrapperToNativeObjectOrThrow<Mesh>(combinedMesh);
    size_t count = 0;
    const ScriptingSubMeshInstance* records = RecordsOf<ScriptingSubMeshInstance>(submeshes, count);
    CombineStaticBatchIndices(records, count, combined);
}
