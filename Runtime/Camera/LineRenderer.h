#pragma once

// LineRenderer (class 120): draws a polyline as a flat ribbon that always faces the camera being rendered.
// The ribbon is rebuilt at every draw: the points (world positions, or positions in the game object's
// space) are carried into the camera's space, each point becomes a pair of vertices offset sideways, and
// the pairs go to the device's dynamic vertex buffer as one triangle strip. Width and colour run from the
// start to the end of the line. A line of fewer than two points stays out of the renderer scene.
// Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Graphics/LineStrip.h"

class LineRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(LineRenderer, Renderer)

    // Renderer type 7, not visible, local-space points, no points, colours 0, widths 1.
    LineRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~LineRenderer() override;

    // Class callback: initialise (the "m_WorldSpace" -> "m_UseWorldSpace" field-name conversion).
    static void InitializeClass();

    // Renderer's step, visible exactly with two or more points, then new bounds unless bit 0 of the mode
    // is set.
    void OnAfterLoad(int mode) override;
    // World-space points (0, 0, 0) and (0, 0, 1), both colours white, visible; the widths stay.
    void Reset() override;
    // Stored form after Renderer's: "m_Positions" (vector of Vector3f), "m_Parameters" ("LineParameters":
    // "startWidth", "endWidth", "m_StartColor", "m_EndColor"), "m_UseWorldSpace" (bool, no alignment).
    DECLARE_OBJECT_SERIALIZE()

    // Renderer's registration, then BoundsChanged while the bounds are still dirty.
    void UpdateSceneRegistration() override;
    // The world matrix when the transform is dirty; when the bounds are dirty the box of the finite points
    // (without the width) as world or local bounds, the other carried through the transform's matrix.
    void UpdateTransformInfo() override;
    // One strip through the dynamic buffer seen by the render manager's current camera; nothing with
    // fewer than two points, without a current camera, or when the buffer refuses the chunk. The device's
    // world matrix becomes the camera's camera-to-world matrix.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // The points replace the old ones; visible exactly with two or more; new bounds.
    // [Limit: count >= 0]
    void SetPositions(const Vector3f* points, int count);
    // Nothing outside 0 <= index < the point count.
    void SetPosition(int index, const Vector3f& point);
    const DynamicArray<Vector3f>& GetPositions() const { return m_Positions; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    void SetWidth(float startWidth, float endWidth);
    void SetColors(ColorRGBA32 startColor, ColorRGBA32 endColor);
    const LineStripParameters& GetParameters() const { return m_Parameters; }

private:
    bool m_UseWorldSpace = false;
    LineStripParameters m_Parameters;
    DynamicArray<Vector3f> m_Positions;
};
