// The callbacks of KavraEngine.Graphics (the full-screen copies of the image filters), of
// KavraEngine.QualitySettings, and of the mesh filters and renderers.

#include "Runtime/Scripting/Bindings/GraphicsBindings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshScripting.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Material.h"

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
