#pragma once

// UI::Canvas (class 223): the behaviour at the root of a tree of UI elements. It decides how the tree
// reaches the screen (overlay after the cameras, in front of one camera, or in the world), its pixel scale
// and its sort position, and owns the record list and batched meshes of the elements below it. Canvases
// nest: a canvas below an active canvas draws inside its parent's order unless it overrides sorting.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasRecordList.h"

class Camera;
namespace Kavra
{
class Material;
}

namespace UI
{
class RectTransform;

enum CanvasRenderMode : int
{
    kRenderModeOverlay = 0,
    kRenderModeCamera = 1,
    kRenderModeWorld = 2,
};

class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour)

    Canvas(MemoryLabel label, ObjectCreateMode mode);
    ~Canvas() override;

    // Class callbacks: the message handlers, the canvas manager with the six frame hooks; its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // Stored form version 2 after the Behaviour's (see Canvas.cpp).
    DECLARE_OBJECT_SERIALIZE()
    void OnAfterLoad(int mode) override;
    // Scale factor raised to 0.001 (NaN: 1), plane distance NaN: 100; registration follows the override.
    void CheckConsistency() override;
    void Reset() override;

    int GetEffectiveRenderMode() const;
    bool IsPixelPerfect() const;
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    float GetCanvasAlpha() const;
    // The sorting layer's index as last resolved from m_SortingLayerID.
    int16_t GetCachedSortingLayerValue() const { return m_SortingLayerValue; }
    // Centre and extents of the canvas's meshes united with its nested canvases' (cached).
    AABB GetBounds();
    void MarkBoundsStale() { m_BoundsStale = true; }
    void MarkBoundsStaleUpward();
    void UpdateCanvasMatrix();
    void UpdateParentCanvas();
    void OnTransformChanged(int mask);
    // Sizes a root screen-space canvas to its screen or camera; then the nested canvases.
    void UpdateScreenRect(bool place);
    // The mask bits of the move in front of the camera (0 when nothing moved).
    uint32_t PlaceInFrontOfCamera();
    // Gathers, applies and re-batches what changed; whether the canvas has a sub-mesh to draw.
    bool Prepare();
    void DrawOverlay();
    void QueueForCamera(Camera* camera, uint16_t& counter, bool updateRect, bool force);

    // Gathering.
    void GatherRecords();
    void MakePlaceholderRecord(CanvasRenderRecord& record);
    void AssignAbsoluteDepths();
    void AssignAbsoluteDepthsFrom(int& counter);
    static bool CompareNestedCanvases(const Canvas* a, const Canvas* b);

    RectTransform* GetRectTransform() const;
    CanvasRecordList& GetRecordList() { return m_RecordList; }
    CanvasBatchedMeshes& GetMeshes() { return m_Meshes; }
    const DynamicArray<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetPlaceholderOrder() const { return m_PlaceholderOrder; }
    size_t CountSubMeshes() const;
    void SetDirty() { m_RecordList.dirty = 1; }
    void SetRebuild() { m_RecordList.rebuild = 1; }

    // Stored fields.
    int m_RenderMode = kRenderModeWorld;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Camera* ResolveCamera() const;
    void LeavePlace();
    void JoinPlace();

    Matrix4x4f m_OverlayProjection = Matrix4x4f::Identity();
    CanvasRecordList m_RecordList;
    CanvasBatchedMeshes m_Meshes;
    Canvas* m_ParentCanvas = nullptr;
    float m_PlaceholderOrder = -1.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Vector3f m_BoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f m_BoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool m_BoundsStale = true;
    int16_t m_SortingLayerValue = 0;
    DynamicArray<Canvas*> m_NestedCanvases;
};

// The nearest canvas on the game object or an ancestor (enabled or not); null when none.
Canvas* FindCanvasInParents(GameObject& gameObject);

// The canvas's default materials over the shaders "UI/Default" and "UI/Default Font" found by name in the
// script mapper, hide flags 13, named "Default UI Material" and "Default Text Material": made on first use
// (again when destroyed) and kept for the process. Null while the shader cannot be found.
Kavra::Material* GetDefaultCanvasMaterial();
Kavra::Material* GetDefaultCanvasTextMaterial();
} // namespace UI
