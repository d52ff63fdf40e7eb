#pragma once

// ParticleRenderer (class 26, renderer type 5): draws the particles of the legacy emitter on its game
// object. Every draw builds one quad of four view-space vertices per particle on the CPU (camera-facing,
// stretched along the velocity, or flat), with an optional texture sheet played over each particle's
// life, straight into the device's dynamic vertex buffer, and draws it through the projection alone. It
// keeps no geometry between draws. The emitter's update queues it once a frame; the queue pass makes it
// renderable exactly while the emitter has particles. Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class Camera;
class Matrix4x4f;

// One corner as the buffer receives it (channels position, normal, colour, uv0).
struct LegacyParticleVertex
{
    Vector3f position; // view space
    Vector3f normal;   // always (0, 0, 1)
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LegacyParticleVertex) == 36);

// The quad shapes (m_StretchParticles); other values leave every corner at the viewer.
enum LegacyParticleRenderMode : int
{
    kLegacyBillboard = 0,
    kLegacyStretched = 1,
    kLegacySortedBillboard = 2,
    kLegacyStretchedTail = 3,
    kLegacyHorizontal = 4,
    kLegacyVertical = 5,
};

class ParticleRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer)

    // Renderer type 5, not renderable, no texture-sheet table.
    ParticleRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~ParticleRenderer() override;

    // Renderer's step, then BuildUVFrames.
    void OnAfterLoad(int mode) override;
    // Renderer's check; size limit >= 0 (NaN 0), tiles >= 1, cycles >= 0 (NaN 0).
    void CheckConsistency() override;
    // The defaults: mode 0, length scale 2, velocity scale 0, size limit 0.25, 1 x 1 tiles, 1 cycle.
    void Reset() override;
    // Stored form (version 2) after Renderer's: "m_CameraVelocityScale", "m_StretchParticles",
    // "m_LengthScale", "m_VelocityScale", "m_MaxParticleSize", "UV Animation" ("x Tile", "y Tile",
    // "cycles").
    DECLARE_OBJECT_SERIALIZE()

    // With an emitter: renderable exactly with particles (then new bounds); without one: off the queue.
    void UpdateSceneRegistration() override;
    // The transform's matrix (inverse scale 1) and the emitter's particle box, grown by the largest
    // particle and, in mode 3, the stretch tails.
    void UpdateTransformInfo() override;
    // The quads of the emitter's particles seen by the render manager's current camera; nothing without an
    // emitter, particles, a current camera or a buffer chunk. Mode 2 sorts the emitter's particles back to
    // front for good.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // The texture-sheet table from the tiles, top row first (none for 1 x 1). Tiles below 1 become 1.
    void BuildUVFrames();
    // The frame count (0 without a table) and frame i's rectangle in texture space. [Limit: i < count]
    uint32_t GetUVFrameCount() const { return m_UVFrameCount; }
    Rectf GetUVFrame(uint32_t i) const;

    // Writes the four corners of every particle of the emitter into vertices (4 x count) for this view
    // matrix (particle space to view space), camera and camera velocity (particle axes); the sort of mode
    // 2 is the caller's. Public for the benchmark.
    void BuildQuads(const LegacyParticleArray& particles, const Matrix4x4f& view, const Camera& camera,
                    const Vector3f& cameraVelocity, LegacyParticleVertex* vertices) const;
    // The gnome sort of mode 2: the particles by increasing view depth (third row of the view matrix,
    // without the translation), farthest first, in place.
    static void SortBackToFront(LegacyParticleArray& particles, const Matrix4x4f& view);

    // Settings (the stored values).
    int stretchParticles = kLegacyBillboard;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float maxParticleSize = 0.25f; // share of the view width at the particle's depth
    float cameraVelocityScale = 0.0f;
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

private:
    ParticleEmitter* FindEmitter() const;
    void AddStretchTailsToBounds(const LegacyParticleArray& particles, MinMaxBox& box) const;

    uint32_t m_UVFrameCount = 0;
    // The first frames of the table (all of them up to kMaxStoredUVFrames; later ones are computed).
    DynamicArray<Rectf> m_UVFrames;
};
