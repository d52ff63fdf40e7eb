#pragma once

// TrailRenderer (class 96): a fading ribbon behind a moving game object. In every frame in which its
// transform changed it drops the object's position as a new point once that is far enough from the newest
// point; each point lives m_Time seconds of game time. The ribbon through the live points (newest first,
// its head pinned to the object's current position) is built like a line renderer's, coloured from a
// five-colour table along the trail. A trail that has emptied after having trailed can destroy its game
// object (in play mode). The renderer stays on the pending scene-update list, so its update runs once per
// frame while it is active. Main thread only.

#include <deque>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/LineStrip.h"

class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)

    // Renderer type 6; colours 0, m_Time 0, minimum distance 0, widths 1, no points.
    TrailRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~TrailRenderer() override;

    // Class callback: initialise (the "OnTransformChanged" handler of this class).
    static void InitializeClass();

    // Four white colours then transparent white, m_Time 5, minimum distance 0.1, moved, no points; the
    // widths and autodestruction stay.
    void Reset() override;
    // Stored form after Renderer's: "m_Time", "m_StartWidth", "m_EndWidth", "m_Colors" ("Gradient" of
    // "m_Color[0]" ... "m_Color[4]"), "m_MinVertexDistance", "m_Autodestruct" (no alignment). Reading a
    // trail without autodestruction clears the has-trailed flag.
    DECLARE_OBJECT_SERIALIZE()

    // Renderer's TransformChanged, then the moved flag.
    void TransformChanged();
    // The per-frame step: Renderer's registration; points older than m_Time go; with the moved flag a new
    // point when there is none or the object is more than m_MinVertexDistance from the newest one, and
    // wider trail bounds; the has-trailed flag with two or more points, else the delayed destruction of an
    // autodestructing trail's game object; queued again, moved flag cleared.
    void UpdateSceneRegistration() override;
    // Always rebuilt: the game object's matrix, the trail bounds as world bounds, the local bounds in the
    // space of the object's position and rotation.
    void UpdateTransformInfo() override;
    // One strip through the dynamic buffer seen by the current camera, the head at the object's current
    // position; the trail bounds become the drawn box widened by half the larger width.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetWidth(float startWidth, float endWidth);
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    const ColorRGBA32* GetColors() const { return m_Colors; }
    // [Limit: 0 <= index < 5; others are ignored]
    void SetColor(int index, ColorRGBA32 color);

    // Newest first, one time per point [s].
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    const std::deque<float>& GetPointTimes() const { return m_PointTimes; }
    const MinMaxBox& GetTrailBounds() const { return m_TrailBounds; }
    bool HasMoved() const { return m_Moved; }
    bool HasTrailed() const { return m_HasTrailed; }

private:
    bool m_Moved = false;
    bool m_HasTrailed = false;
    std::deque<Vector3f> m_Points;
    std::deque<float> m_PointTimes;
    MinMaxBox m_TrailBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    ColorRGBA32 m_Colors[5];
    LineStripParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
