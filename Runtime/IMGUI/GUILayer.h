#pragma once

// GUILayer (class 92): on a camera's game object, draws every registered GUI element whose layer the camera
// culls in, after the camera's scene, back to front by the element transform's local z; and answers which
// element lies under a screen point. A layer is not itself in the element registry. Main thread only.

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)

    GUILayer(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}
    ~GUILayer() override = default;

    // The element registry lives from the class's registration to its clean-up; the camera's hook.
    static void InitializeClass();
    static void CleanupClass();

    // Applies the registry's queued changes and draws the elements (nothing without a camera).
    void RenderGUILayer();
    // The element with the greatest local z whose screen rect holds the screen position (pixels, origin
    // bottom left), ties to the lower instance ID; elements on layer 2 are never hit; queued changes are
    // not applied. Null outside the camera's viewport or without a camera.
    GUIElement* HitTest(const Vector3f& screenPosition);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    Camera* GetCamera() const;
};

// The camera's GUI step: the enabled GUILayer of the camera's game object draws its elements.
void RenderCameraGUILayer(Camera& camera);
