/*
 * Gathers the canvas renderers below a transform into records, turns them into batched meshes, and
 * draws those directly for overlay mode or queues them for a camera. Canvases form a tree through
 * m_ParentCanvas. A canvas is listed with the manager if it is a root or overrides sorting, and
 * otherwise with its parent, whose batches hold a placeholder where the nested canvas draws.
 * Changes only set the dirty and rebuild flags, and Prepare acts on them just before drawing:
 * gathering first, then building. Screen size, scale factor and render mode are settled at the
 * root.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Utilities/GameObjectQueries.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetInt());
}

// A canvas outside the manager ignores the message; AddToManager sends it again once the canvas
// has joined.
void HandleHierarchyChanged(Object* receiver, int, MessageData&)
{
    auto* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsAddedToManager())
        canvas->UpdateParentCanvas();
}

void SendToHierarchy(Canvas& canvas, const MessageIdentifier& message)
{
    GameObject* gameObject = canvas.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return;
    MessageData data;
    gameObject->GetTransformPtr()->SendMessageToHierarchy(message, data);
}

// The renderers below the transform, not descending below another canvas, hear that their canvas moved.
void MarkRenderersMoved(Transform& transform, const Canvas& canvas)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The walk starts at the canvas's own game object, so finding that same canvas must not end
    // it. Any other canvas does, together with everything below it.
    if (Component* other = gameObject->FindComponentExactClass(ClassID::Canvas);
        other != nullptr && other != &canvas)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentClassIDAtIndex(i) == ClassID::CanvasRenderer)
            static_cast<CanvasRenderer*>(gameObject->GetComponentPtrAtIndex(i))->SetCanvasMoved();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChildPtr(i))
            MarkRenderersMoved(*child, canvas);
}

// Depth first: a game object's own renderers in component order, then its children's subtrees.
void CollectRenderers(Transform& transform, DynamicArray<CanvasRenderer*>& out)
{
    // Unlike MarkRenderersMoved, this walk does not stop at nested canvases. GatherRecords needs
    // to meet their renderers to learn where in the order a nested canvas belongs.
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (gameObject->GetComponentClassIDAtIndex(i) == ClassID::CanvasRenderer)
                out.push_back(static_cast<CanvasRenderer*>(gameObject->GetComponentPtrAtIndex(i)));
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChildPtr(i))
            CollectRenderers(*child, out);
}

// The search begins at the parent, so a transform does not count as its own ancestor.
// GatherRecords relies on this to close a mask when another renderer on the same game object
// follows it.
bool IsProperAncestor(const Transform& ancestor, const Transform& transform)
{
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

// The lower bound applied by the setters. CheckConsistency uses the larger one below, so a scale
// factor set to 0.0005 is accepted at first and raised to 0.001 at the next consistency check.
constexpr float kMinScaleFactor = 1e-4f;
constexpr float kMinStoredScaleFactor = 0.001f;
} // namespace

namespace
{
// The cache holds an instance ID and not a pointer, so a material destroyed in the meantime shows
// up as a failed lookup and is created again. While the shader cannot be found the ID stays 0 and
// null is returned, which means the next call tries once more.
Kavra::Material* DefaultMaterial(int& cachedID, const char* shaderName, const char* materialName)
{
    if (Object* cached = cachedID != 0 ? Object::LookupInstanceID(cachedID) : nullptr)
        if (cached->IsDerivedFrom(ClassID::Material))
            return static_cast<Kavra::Material*>(cached);
    cachedID = 0;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Object* shader =
        mapper != nullptr ? Object::LookupInstanceID(mapper->FindShaderInstanceID(shaderName)) : nullptr;
    if (shader == nullptr || !shader->IsDerivedFrom(ClassID::Shader))
        return nullptr;
    Kavra::Material* material = Kavra::Material::CreateMaterial(static_cast<Shader*>(shader), 13);
    if (material == nullptr)
        return nullptr;
    material->SetName(materialName);
    cachedID = material->GetInstanceID();
    return material;
}

int s_DefaultMaterialID = 0;
int s_DefaultTextMaterialID = 0;
} // namespace

Kavra::Material* GetDefaultCanvasMaterial()
{
    return DefaultMaterial(s_DefaultMaterialID, "UI/Default", "Default UI Material");
}

Kavra::Material* GetDefaultCanvasTextMaterial()
{
    return DefaultMaterial(s_DefaultTextMaterialID, "UI/Default Font", "Default Text Material");
}

Canvas* FindCanvasInParents(GameObject& gameObject)
{
    return static_cast<Canvas*>(FindComponentInParents(gameObject, ClassID::Canvas));
}

Canvas::Canvas(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_NestedCanvases(kMemDynamicArray)
{
}

Canvas::~Canvas()
{
    ClearCanvasBatchedMeshes(m_Meshes);
    m_RecordList.Release();
}

void Canvas::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kOnCanvasHierarchyChanged,
                                       &HandleHierarchyChanged, 0);
    CreateCanvasManager();
    InstallCanvasHooks(true);
}

void Canvas::CleanupClass()
{
    DestroyCanvasManager();
}

// The order of these calls is the stored layout. Align closes the run of flags before the sorting
// fields. The scale factor and m_SortingLayerValue are not transferred; OnAfterLoad works the
// latter out again from m_SortingLayerID.
template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kMetaManagerSettings);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaHidden);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHidden);
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)

void Canvas::Reset()
{
    Super::Reset();
    m_RenderMode = kRenderModeWorld;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_OverridePixelPerfect = false;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
}

void Canvas::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    SetRebuild();
    SetDirty();
    // Only mode 0 on a canvas already in the manager resizes at once and tells the hierarchy.
    if (IsAddedToManager() && mode == 0)
    {
        UpdateScreenRect(true);
        SendToHierarchy(*this, EngineMessages::kOnRectTransformDimensionsChange);
    }
    // The mask has bits 1, 4 and 8, so modes 1, 4 and 8 look the layer up while 0 and 2 keep the
    // earlier value. Sorting compares this index and not the unique ID, so it has to be refreshed
    // when the ID is loaded.
    if ((mode & 0xD) != 0)
        if (TagManager* tags = GetTagManagerPtr())
            m_SortingLayerValue = int16_t(tags->SortingLayerIndexFromUniqueID(m_SortingLayerID));
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN needs its own test because every ordered comparison with it is false, and the minimum
    // below would let it through.
    if (std::isnan(m_ScaleFactor))
        m_ScaleFactor = 1.0f;
    if (m_ScaleFactor < kMinStoredScaleFactor)
        m_ScaleFactor = kMinStoredScaleFactor;
    if (!std::isfinite(m_PlaneDistance))
        m_PlaneDistance = 100.0f;
    // m_OverrideSorting may have changed without LeavePlace and JoinPlace being called, so the
    // list the canvas is in can disagree with the flag. Membership in the parent's list shows
    // which side it is on, and it is moved only on a mismatch. The parent is marked dirty because
    // its nested canvases changed.
    if (m_ParentCanvas != nullptr)
    {
        DynamicArray<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        auto found = std::find(siblings.begin(), siblings.end(), this);
        CanvasManager* manager = GetCanvasManager();
        if (!m_OverrideSorting && found == siblings.end())
        {
            siblings.push_back(this);
            m_ParentCanvas->SetDirty();
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
        else if (m_OverrideSorting && found != siblings.end())
        {
            siblings.erase(found);
            m_ParentCanvas->SetDirty();
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
    }
    if (GetEffectiveRenderMode() == kRenderModeOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
}

// The canvas first joins the manager's list as if it were a root. The hierarchy message then makes
// added canvases look up their parent again, and UpdateParentCanvas moves a nested one to its
// parent's list. m_ParentCanvas is therefore read only after the message.
void Canvas::AddToManager()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(*this);
    SendToHierarchy(*this, EngineMessages::kOnCanvasHierarchyChanged);
    UpdateCanvasMatrix();
    SetRebuild();
    SetDirty();
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetRebuild();
        m_ParentCanvas->SetDirty();
    }
}

// LeavePlace has to run while m_ParentCanvas is still set, since that pointer decides which list
// the canvas is taken from. The message lets the canvases below search for another parent before
// this one drops its meshes and records.
void Canvas::RemoveFromManager()
{
    LeavePlace();
    SendToHierarchy(*this, EngineMessages::kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    ClearCanvasBatchedMeshes(m_Meshes);
    m_RecordList.Release();
    MarkBoundsStale();
}

// Uses the same test as JoinPlace to choose between the manager and the parent. When the parent
// changes, call this before m_ParentCanvas is assigned and JoinPlace after it, otherwise the wrong
// list is edited.
void Canvas::LeavePlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveCanvas(*this);
        return;
    }
    DynamicArray<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
    auto found = std::find(siblings.begin(), siblings.end(), this);
    if (found != siblings.end())
        siblings.erase(found);
    m_ParentCanvas->SetDirty();
}

void Canvas::JoinPlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->AddCanvas(*this);
        return;
    }
    m_ParentCanvas->m_NestedCanvases.push_back(this);
    m_ParentCanvas->SetDirty();
}

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

// The instance ID is tried first among the objects already registered, and only then is the
// reference itself asked. An object that is not a camera counts as no camera.
Camera* Canvas::ResolveCamera() const
{
    Object* object =
        m_Camera.GetInstanceID() != 0 ? Object::LookupInstanceID(m_Camera.GetInstanceID()) : nullptr;
    if (object == nullptr)
        object = m_Camera.Get();
    return object != nullptr && object->IsDerivedFrom(ClassID::Camera) ? static_cast<Camera*>(object)
                                                                       : nullptr;
}

// The root's mode holds for the whole tree, whatever a nested canvas stores in m_RenderMode.
// Camera mode without a resolvable camera behaves as overlay, so callers that get
// kRenderModeCamera know that the root has a camera.
int Canvas::GetEffectiveRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeCamera && root.ResolveCamera() == nullptr)
        return kRenderModeOverlay;
    return root.m_RenderMode;
}

// Climbs to the nearest canvas that overrides the setting, or to the root, whose own value counts
// regardless of its override flag.
bool Canvas::IsPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // The test must precede std::max, which would return the NaN because comparing it with the
    // minimum is false. Zero and negative values, on the other hand, are raised to 0.0001, which
    // keeps the divisions in UpdateScreenRect away from zero.
    if (std::isnan(value))
        return;
    value = std::max(value, kMinScaleFactor);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.UpdateScreenRect(true);
    SendToHierarchy(root, EngineMessages::kOnRectTransformDimensionsChange);
}

// Stored at the root like the scale factor, with the same NaN test and minimum. The screen
// rectangle does not depend on it, so only the message is sent.
void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, kMinScaleFactor);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    SendToHierarchy(root, EngineMessages::kOnRectTransformDimensionsChange);
}

// Recurses up to the root, which starts from 1, and each canvas takes the result of the one above
// as its starting alpha. The parent's transform is passed as the stop, since groups from there
// upward belong to the parent's own result.
float Canvas::GetCanvasAlpha() const
{
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    Transform* stop = m_ParentCanvas != nullptr && m_ParentCanvas->GetGameObjectPtr() != nullptr
                          ? m_ParentCanvas->GetGameObject().GetTransformPtr()
                          : nullptr;
    return CanvasGroup::GetGroupAlpha(own, stop, parentAlpha);
}

// The bounds of a canvas include those of its nested canvases, so a change below makes every box
// up to the root stale.
void Canvas::MarkBoundsStaleUpward()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsStale = true;
}

AABB Canvas::GetBounds()
{
    if (m_BoundsStale)
    {
        // The box starts inverted, so the first united box replaces it entirely. If nothing is
        // united, the minimum stays above the maximum, and the test after this block turns that
        // into a zero box.
        Vector3f lower(INFINITY, INFINITY, INFINITY);
        Vector3f upper(-INFINITY, -INFINITY, -INFINITY);
        auto unite = [&](const AABB& box)
        {
            const Vector3f a = box.GetMin();
            const Vector3f b = box.GetMax();
            lower = Vector3f(std::min(lower.x, a.x), std::min(lower.y, a.y), std::min(lower.z, a.z));
            upper = Vector3f(std::max(upper.x, b.x), std::max(upper.y, b.y), std::max(upper.z, b.z));
        };
        for (auto& [number, entry] : m_Meshes)
        {
            Mesh* mesh = entry.GetMesh();
            if (mesh != nullptr && entry.GetSubMeshCount() > 0)
                unite(GetCanvasBatchedMeshBounds(entry));
        }
        for (Canvas* nested : m_NestedCanvases)
        {
            const AABB box = nested->GetBounds();
            // A nested canvas without content reports a zero box at the origin. Uniting it would
            // stretch this box to the origin for no reason.
            if (!(box.GetExtent() == Vector3f(0, 0, 0) && box.GetCenter() == Vector3f(0, 0, 0)))
                unite(box);
        }
        m_BoundsMin = lower;
        m_BoundsMax = upper;
        m_BoundsStale = false;
    }
    if (!(m_BoundsMin.x <= m_BoundsMax.x))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // AABB takes centre and half size: a minimum of (0, 0, 0) and a maximum of (100, 50, 0) give
    // centre (50, 25, 0) and extent (50, 25, 0).
    return AABB((m_BoundsMax + m_BoundsMin) * 0.5f, (m_BoundsMax - m_BoundsMin) * 0.5f);
}

void Canvas::UpdateCanvasMatrix()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr)
        m_RecordList.canvasMatrix = GetGameObject().GetTransform().GetWorldToLocalMatrix();
}

RectTransform* Canvas::GetRectTransform() const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    return IsRectTransform(GetGameObject().GetTransformPtr());
}

size_t Canvas::CountSubMeshes() const
{
    size_t count = 0;
    for (const auto& [number, entry] : m_Meshes)
        count += entry.GetSubMeshCount();
    return count;
}

// Starts above the canvas's own transform so that it cannot find itself, and passes over canvases
// that are not added to the manager. With C below B below A and only B not added, C gets A as its
// parent.
void Canvas::UpdateParentCanvas()
{
    Canvas* parent = nullptr;
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    for (Transform* from = own != nullptr ? own->GetParent() : nullptr; from != nullptr;)
    {
        GameObject* gameObject = from->GetGameObjectPtr();
        Canvas* found = gameObject != nullptr ? FindCanvasInParents(*gameObject) : nullptr;
        if (found == nullptr)
            break;
        if (found->IsAddedToManager())
        {
            parent = found;
            break;
        }
        Transform* foundTransform = found->GetGameObject().GetTransformPtr();
        from = foundTransform != nullptr ? foundTransform->GetParent() : nullptr;
    }
    if (parent == m_ParentCanvas)
        return;
    // Bounds are marked while m_ParentCanvas still names the old parent, so the old chain is
    // reached through this canvas and the new one through parent.
    MarkBoundsStaleUpward();
    if (parent != nullptr)
        parent->MarkBoundsStaleUpward();
    LeavePlace();
    m_ParentCanvas = parent;
    JoinPlace();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // The parent is settled first, so that a change of sibling order in the same message marks the
    // new parent dirty and not the old one.
    if ((mask & kParentChanged) != 0)
        UpdateParentCanvas();
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetDirty();
    if (Transform* own = GetGameObject().GetTransformPtr())
        MarkRenderersMoved(*own, *this);
    UpdateCanvasMatrix();
}

// Only a root canvas outside world mode is fitted to the screen. Its size is the pixel size
// divided by the scale factor, and its local scale makes up for that: an overlay of 1920 by 1080
// with a scale factor of 2 gets the size 960 by 540, the scale 2 and the position (960, 540).
void Canvas::UpdateScreenRect(bool place)
{
    RectTransform* rect = GetRectTransform();
    if (m_ParentCanvas == nullptr && m_RenderMode != kRenderModeWorld && rect != nullptr)
    {
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        const int mode = GetEffectiveRenderMode();
        float width = 0.0f;
        float height = 0.0f;
        float unit = m_ScaleFactor;
        if (mode == kRenderModeOverlay)
        {
            if (IShellServices* shell = GetShellServices())
            {
                width = float(shell->GetScreenWidth());
                height = float(shell->GetScreenHeight());
            }
        }
        else if (Camera* camera = ResolveCamera())
        {
            const Rectf pixels = camera->GetPixelRect(true);
            width = pixels.width;
            height = pixels.height;
            if (height != 0.0f && !std::isnan(height))
            {
                // The height in world units that the camera sees at the canvas, divided by the
                // pixel height, is the world size of one pixel. An orthographic size of 5 gives 10
                // units, and over 1000 pixels that is a scale of 0.01. In perspective, a field of
                // view of 60 at distance 100 gives about 115.5 units.
                float worldHeight;
                if (camera->GetOrthographic())
                    worldHeight = 2.0f * camera->GetOrthographicSize();
                else
                    worldHeight =
                        float(2.0 * double(m_PlaneDistance) *
                              std::tan(double(camera->GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f)));
                const float u = worldHeight / height * m_ScaleFactor;
                // A tangent of infinity (a field of view of 180) gives no scale: the plain scale factor.
                unit = std::isfinite(u) ? u : m_ScaleFactor;
            }
        }
        // Scale, rotation and camera placement are changed without notification and collected
        // here, so that listeners get a single message once all of them are in place.
        uint32_t mask = 0;
        const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
        if (size.x != rect->GetSizeDelta().x || size.y != rect->GetSizeDelta().y)
            rect->SetSizeDelta(size);
        const Vector3f& scale = rect->GetLocalScale();
        if (scale.x != unit || scale.y != unit || scale.z != unit)
        {
            rect->SetLocalScaleWithoutNotification(Vector3f(unit, unit, unit));
            mask |= kScaleChanged;
        }
        if (mode == kRenderModeOverlay)
        {
            rect->SetAnchoredPosition(Vector2f(width / 2.0f, height / 2.0f));
            const Quaternionf rotation = rect->GetRotation();
            if (!(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f && rotation.w == 1.0f))
            {
                rect->SetRotationWithoutNotification(Quaternionf());
                mask |= kRotationChanged;
            }
        }
        else if (place)
            mask |= PlaceInFrontOfCamera();
        if (mask != 0)
            rect->SendTransformChanged(mask);
    }
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateScreenRect(true);
}

uint32_t Canvas::PlaceInFrontOfCamera()
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != kRenderModeCamera)
        return 0;
    Camera* camera = ResolveCamera();
    RectTransform* rect = GetRectTransform();
    if (camera == nullptr || rect == nullptr || camera->GetGameObjectPtr() == nullptr)
        return 0;
    Transform& eye = camera->GetGameObject().GetTransform();
    // If the camera hangs below the canvas, moving the canvas would move the camera along with it,
    // and each update would push both further away.
    if (eye.IsChildOf(*rect))
        return 0;
    const Vector3f p = eye.GetPosition();
    const Quaternionf q = eye.GetRotation();
    // This is the z axis turned by q. The identity rotation gives (0, 0, 1), so with a plane
    // distance of 100 the canvas lands 100 units along z from the camera.
    const Vector3f forward(2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w),
                           1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const Vector3f target = p + forward * m_PlaneDistance;
    uint32_t mask = 0;
    const Vector3f position = rect->GetPosition();
    // Writing and reporting only real differences keeps an unmoved camera from causing a transform
    // message on each update.
    if (!(position == target))
    {
        rect->SetPositionWithoutNotification(target);
        mask |= kPositionChanged;
    }
    const Quaternionf rotation = rect->GetRotation();
    if (!(rotation.x == q.x && rotation.y == q.y && rotation.z == q.z && rotation.w == q.w))
    {
        rect->SetRotationWithoutNotification(q);
        mask |= kRotationChanged;
    }
    return mask;
}

// Gathering must come before the rebuild test because it sets the rebuild flag itself. With an
// alpha of 0 the batches are built from zero records, which leaves the renderers undrawn. The
// result says whether there are submeshes, placeholders included.
bool Canvas::Prepare()
{
    const float alpha = GetCanvasAlpha();
    GatherRecords();
    if (CanvasManager* manager = GetCanvasManager())
        manager->ApplyChanges(*this);
    if (m_RecordList.rebuild != 0)
    {
        BuildCanvasBatches(m_RecordList.records.data(), alpha > 0.0f ? int(m_RecordList.records.size()) : 0,
                           m_Meshes, alpha);
        m_RecordList.rebuild = 0;
        MarkBoundsStaleUpward();
    }
    return CountSubMeshes() > 0;
}

void Canvas::DrawOverlay()
{
    const bool hasSubMeshes = Prepare();
    // A canvas with nothing of its own must still go on if it has nested canvases, since they are
    // drawn from here.
    if (!hasSubMeshes && m_NestedCanvases.empty())
        return;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice* device = &GetGfxDevice();
    device->SetSRGBWrite(GetActiveColorSpace() == 1);
    if (!hasSubMeshes)
    {
        for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
            m_NestedCanvases[i]->DrawOverlay();
    }
    else
    {
        size_t nested = 0;
        float screenWidth = 0.0f;
        float screenHeight = 0.0f;
        if (IShellServices* shell = GetShellServices())
        {
            screenWidth = float(shell->GetScreenWidth());
            screenHeight = float(shell->GetScreenHeight());
        }
        for (auto& [number, entry] : m_Meshes)
            for (size_t k = 0; k < entry.GetSubMeshCount(); ++k)
            {
                // A placeholder submesh marks where a nested canvas belongs between this canvas's
                // own submeshes. The n-th placeholder draws the n-th entry of the sorted nested
                // list.
                if (entry.placeholderFlags[k] != 0 && nested < m_NestedCanvases.size())
                {
                    m_NestedCanvases[nested++]->DrawOverlay();
                    continue;
                }
                // The matrices are set again for each submesh because a nested canvas drawn in
                // between leaves its own on the device. The canvas's local-to-world matrix is
                // folded into the projection, so world and view stay identity.
                Matrix4x4f ortho;
                ortho.SetOrtho(0.0f, screenWidth, 0.0f, screenHeight, -1000.0f, 1000.0f);
                m_OverlayProjection = ortho;
                m_OverlayProjection.MultiplyInPlace(GetGameObject().GetTransform().GetLocalToWorldMatrix());
                device->SetProjectionMatrix(m_OverlayProjection);
                device->SetWorldMatrix(Matrix4x4f::Identity());
                device->SetViewMatrix(Matrix4x4f::Identity());
                DrawCanvasSubMesh(entry, int(k));
            }
    }
    device->SetSRGBWrite(false);
}

// A camera that is disabled or on an inactive game object is skipped unless force is set, while a
// null camera passes. Nested calls leave updateRect off, as the rectangle has been handled by the
// first call.
void Canvas::QueueForCamera(Camera* camera, uint16_t& counter, bool updateRect, bool force)
{
    if (camera != nullptr && !force &&
        !(camera->GetEnabled() && camera->GetGameObjectPtr() != nullptr &&
          camera->GetGameObject().IsActiveInHierarchy()))
        return;
    if (updateRect)
        UpdateScreenRect(true);
    const bool hasSubMeshes = Prepare();
    if (!hasSubMeshes && m_NestedCanvases.empty())
        return;
    if (!hasSubMeshes)
    {
        for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
            m_NestedCanvases[i]->QueueForCamera(camera, counter, false, false);
        return;
    }
    const int layer = GetGameObject().GetLayer();
    const Matrix4x4f matrix = GetGameObject().GetTransform().GetLocalToWorldMatrix();
    size_t nested = 0;
    for (auto& [number, entry] : m_Meshes)
        for (size_t k = 0; k < entry.GetSubMeshCount(); ++k)
        {
            if (entry.placeholderFlags[k] != 0 && nested < m_NestedCanvases.size())
            {
                m_NestedCanvases[nested++]->QueueForCamera(camera, counter, false, false);
                continue;
            }
            // The counter is shared by reference through all nested canvases, so submeshes get
            // rising numbers in drawing order. Starting from 0, the first one gets 1. A
            // placeholder takes no number itself.
            ++counter;
            QueueCanvasSubMesh(*this, entry, matrix, int(k), layer, camera, counter);
        }
}

// Gathering
// -----------------------------------------------------------------------------------------------------------

void Canvas::GatherRecords()
{
    // Masks are kept on a stack while the renderers are visited depth first. Each mask is
    // registered with 1 when it opens and with 2 once its subtree ends. For a mask M with child A,
    // followed by a sibling B, the calls are M with 1, A with 0, M with 2, B with 0.
    if (m_RecordList.dirty == 0)
        return;
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    DynamicArray<CanvasRenderer*> renderers(kMemTempAlloc);
    if (own != nullptr)
        CollectRenderers(*own, renderers);
    m_RecordList.Clear();
    // -1 means that no placeholder has been made yet in this gather.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_PlaceholderOrder = -1.0f;
    DynamicArray<CanvasRenderer*> masks(kMemTempAlloc);
    int placeholders = 0;
    for (CanvasRenderer* renderer : renderers)
    {
        Transform* transform = renderer->GetGameObject().GetTransformPtr();
        // Closes each mask that is not above this renderer, innermost first. The loop stops at the
        // first one that is, since the masks further down the stack enclose it.
        while (!masks.empty())
        {
            Transform* top = masks.back()->GetGameObject().GetTransformPtr();
            if (top != nullptr && transform != nullptr && IsProperAncestor(*top, *transform))
                break;
            CanvasRenderer* closed = masks.back();
            masks.pop_back();
            closed->RegisterWithCanvas(*this, 2);
        }
        if (renderer->IsMask())
            masks.push_back(renderer);
        Canvas* found = renderer->RegisterWithCanvas(*this, renderer->IsMask() ? 1 : 0);
        if (found == nullptr || found == this)
            continue;
        // The renderer belongs to a canvas further down, perhaps several levels. Climbing finds
        // the one directly below this canvas, because deeper ones are covered by that canvas's own
        // gather.
        Canvas* k = found;
        while (k->m_ParentCanvas != nullptr && k->m_ParentCanvas != this)
            k = k->m_ParentCanvas;
        // However many renderers the nested canvas has, only the first one met adds a placeholder,
        // which fixes its place in the order.
        if (k->m_ParentCanvas != this || k->m_PlaceholderOrder != -1.0f)
            continue;
        m_RecordList.records.push_back(CanvasRenderRecord());
        k->MakePlaceholderRecord(m_RecordList.records.back());
        k->m_PlaceholderOrder = float(placeholders++);
    }
    while (!masks.empty())
    {
        CanvasRenderer* closed = masks.back();
        masks.pop_back();
        closed->RegisterWithCanvas(*this, 2);
    }
    // Sorting needs the placeholder orders assigned above, and the depth numbering needs the
    // sorted list, so these steps cannot be swapped.
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareNestedCanvases);
    AssignAbsoluteDepths();
    m_RecordList.rebuild = 1;
    m_RecordList.dirty = 0;
}

void Canvas::MakePlaceholderRecord(CanvasRenderRecord& record)
{
    // Without a rect transform the record stays at its defaults apart from the placeholder flag,
    // so the nested canvas still keeps its place.
    record = CanvasRenderRecord();
    record.placeholder = 1;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return;
    MultiplyMatrices3x4(m_RecordList.canvasMatrix, rect->GetLocalToWorldMatrix(), record.matrix);
    const Rectf& r = rect->GetRect();
    // Taking the smaller and larger edge copes with negative sizes: x 10 and width -4 give a range
    // from 6 to 10.
    record.boundsMin = Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f);
    record.boundsMax = Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f);
    record.rect = CanvasRectOfRecordBounds(record);
}

// Both canvases share a root, so checking the render mode of one is enough, and sorting layers do
// not count in overlay mode. Canvases without a placeholder go last; two of them compare as equal,
// which std::sort needs for a consistent order.
bool Canvas::CompareNestedCanvases(const Canvas* a, const Canvas* b)
{
    if (a->GetEffectiveRenderMode() != kRenderModeOverlay && a->m_SortingLayerValue != b->m_SortingLayerValue)
        return a->m_SortingLayerValue < b->m_SortingLayerValue;
    if (a->m_SortingOrder != b->m_SortingOrder)
        return a->m_SortingOrder < b->m_SortingOrder;
    if (a->m_PlaceholderOrder == -1.0f)
        return false;
    return b->m_PlaceholderOrder == -1.0f || a->m_PlaceholderOrder < b->m_PlaceholderOrder;
}

// Numbering restarts at the nearest canvas that overrides sorting, or at the root. The whole tree
// from there is numbered again, because a change in one canvas shifts the depths of everything
// drawn after it.
void Canvas::AssignAbsoluteDepths()
{
    Canvas* top = this;
    while (top->m_ParentCanvas != nullptr && !top->m_OverrideSorting)
        top = top->m_ParentCanvas;
    int counter = 0;
    top->AssignAbsoluteDepthsFrom(counter);
}

void Canvas::AssignAbsoluteDepthsFrom(int& counter)
{
    int position = -1;
    size_t nested = 0;
    for (CanvasRecordSlot* slot : m_RecordList.slots)
    {
        ++position;
        if (slot == nullptr)
            continue;
        // Placeholders use up record indices but have no slot, so a gap before recordIndex means
        // that nested canvases come first. With slots at records 0 and 2 and a nested canvas of
        // one renderer at record 1, the first slot gets depth 0, the nested renderer 1 and the
        // second slot 2.
        while (position < slot->recordIndex && nested < m_NestedCanvases.size())
        {
            m_NestedCanvases[nested++]->AssignAbsoluteDepthsFrom(counter);
            ++position;
        }
        slot->absoluteDepth = counter++;
    }
    // Nested canvases that follow the last slot, or all of them if there are no slots, continue
    // the same count.
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->AssignAbsoluteDepthsFrom(counter);
}
} // namespace UI
