/*
 * Draws the registered screen-space elements for a camera and finds the one under a point. Class
 * registration creates the registry and installs the camera hook, through which
 * RenderCameraGUILayer reaches the enabled layer next to the camera. Drawing applies the queued
 * registry changes first, while hit testing reads the set as the last drawing left it.
 */
#include "Runtime/IMGUI/GUILayer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUIElement.h"

namespace
{
float LocalZ(const GUIElement& element)
{
    const Transform* transform = element.GetGameObject().GetTransformPtr();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool InCullingMask(const GUIElement& element, uint32_t mask)
{
    const uint32_t layer = element.GetGameObject().GetLayer();
    // Shifting a 32-bit value by 32 or more is undefined, so the range is checked before the
    // shift.
    return layer < 32 && (mask & (1u << layer)) != 0;
}
} // namespace

void GUILayer::InitializeClass()
{
    CreateGUIElementRegistry();
    SetCameraGUILayerHook(&RenderCameraGUILayer);
}

void GUILayer::CleanupClass()
{
    // A hook that someone else has installed in the meantime stays in place.
    if (GetCameraGUILayerHook() == &RenderCameraGUILayer)
        SetCameraGUILayerHook(nullptr);
    DestroyGUIElementRegistry();
}

Camera* GUILayer::GetCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera))
                                 : nullptr;
}

void GUILayer::RenderGUILayer()
{
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (registry == nullptr)
        return;
    // This comes before the empty check because the first elements may exist only in the queue.
    registry->ApplyPending();
    if (registry->GetElements().empty())
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(registry->GetElements().size());
    for (int32_t instanceID : registry->GetElements())
    {
        Object* object = Object::LookupInstanceID(instanceID);
        if (object == nullptr)
            object = Object::LookupInstanceIDOrLoad(instanceID);
        // An element destroyed while its removal waits in the queue is skipped.
        if (auto* element = dynamic_cast<GUIElement*>(object); element != nullptr && element->GetGameObjectPtr())
            elements.push_back(element);
    }
    // The set yields ascending IDs and the sort is stable, so IDs 3, 5, 9 at z 0, -1, 0 are drawn
    // as 5, 3, 9.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    // The ID is taken before drawing, since the member may no longer be readable once a draw has
    // destroyed the layer.
    const int layerID = GetInstanceID();
    const Rectf pixelRect = camera->GetPixelRect();
    const uint32_t mask = camera->GetCullingMask();
    for (GUIElement* element : elements)
    {
        if (InCullingMask(*element, mask))
            element->RenderGUIElement(pixelRect);
        // An element's draw may run scripts (font rebuilds): stop when the layer went with them.
        if (Object::LookupInstanceID(layerID) != this)
            return;
    }
}

GUIElement* GUILayer::HitTest(const Vector3f& screenPosition)
{
    Camera* camera = GetCamera();
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (camera == nullptr || registry == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(screenPosition);
    // The negated form also rejects NaN coordinates, for which every comparison is false.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf pixelRect = camera->GetPixelRect();
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const float x = window.width * v.x, y = window.height * v.y;
    // Bit 2 (1 << 2 = 4) is layer 2, so a mask of 0xFFFFFFFF becomes 0xFFFFFFFB.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : registry->GetElements())
    {
        // Unlike drawing, this does not load an element that is not in memory; such an element
        // cannot be hit.
        auto* element = dynamic_cast<GUIElement*>(Object::LookupInstanceID(instanceID));
        if (element == nullptr || element->GetGameObjectPtr() == nullptr || !InCullingMask(*element, mask))
            continue;
        if (!element->HitTest(x, y, pixelRect))
            continue;
        const float z = LocalZ(*element);
        // With ascending IDs the strict comparison keeps the earlier one: IDs 4 and 9 both at z 1
        // give 4.
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* layer = static_cast<GUILayer*>(gameObject->FindComponentExactClass(ClassID::GUILayer));
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}
