#pragma once

// The geometry of particle draws: the per-draw colours, sizes and sheet positions, the 52-byte quad
// vertex, the per-draw context (matrices, size limit, axes, normal blend, sheet tiles) and the writers of
// the four quad modes and of sorting, shared by the renderer, its tests and the benchmarks.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

struct ParticleStorage;

// One draw's per-particle appearance (TempAlloc blocks, freed at the end of the draw). uvFrames is null
// unless the texture-sheet module takes part.
struct ParticleRenderData
{
    ParticleRenderData() = default;
    ParticleRenderData(const ParticleRenderData&) = delete;
    ParticleRenderData& operator=(const ParticleRenderData&) = delete;
    ~ParticleRenderData();
    // colors and sizes for n particles (uvFrames dropped).
    void Allocate(size_t n);
    // uvFrames for count particles, the first `zeroed` of them 0.
    void AllocateUVFrames(size_t zeroed);

    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    float* uvFrames = nullptr;
    size_t count = 0;
};

// The vertex of the quad modes (channel mask 47): view-space position, world normal, colour, the sheet
// frame's texture coordinate, and in the tangent slot the next frame's coordinate and the blend.
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f tangent;
};
static_assert(sizeof(ParticleQuadVertex) == 52);

// The channels of the quad vertex: position, normal, colour, first texture coordinate and tangent.
constexpr uint32_t kParticleQuadChannels = 47;
// The channels of a mesh-mode vertex without normals and tangents: position, colour, texture coordinate.
constexpr uint32_t kParticleMeshBaseChannels = 13;

struct ParticleRenderContext
{
    // view: the device's; world: the particles' space to world; viewWorld = view x world.
    Matrix4x4f view = Matrix4x4f::Identity();
    Matrix4x4f world = Matrix4x4f::Identity();
    Matrix4x4f viewWorld = Matrix4x4f::Identity();
    Matrix4x4f inverseView = Matrix4x4f::Identity();
    // The drawn half-size of a particle at view depth z: 0.5 x min(sizeConstant + sizeSlope x z, size).
    float sizeConstant = 0.0f;
    float sizeSlope = 0.0f;
    // The camera's velocity in view space, and the renderer's stretch settings.
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f};
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    // The sheet: tiles across and down.
    int tilesX = 1;
    int tilesY = 1;
    // The quad axes of the oriented modes (view space) and the normal blend.
    Vector3f right{-1.0f, 0.0f, 0.0f};
    Vector3f up{0.0f, 0.0f, 1.0f};
    float cornerWeight = 0.0f;
    Vector3f flatNormal{0.0f, 0.0f, 0.0f};

    // The limit of an orthographic camera (constant e x max) or a perspective one (slope -e x max / far),
    // e the world width of the view at the far plane.
    void SetSizeLimit(bool orthographic, float farPlaneWidth, float farClip, float maxParticleSize);
    // The matrices from view and world (viewWorld and inverseView derived).
    void SetMatrices(const Matrix4x4f& viewMatrix, const Matrix4x4f& worldMatrix);
    // The axes and the normal blend of the render mode with the renderer's normal direction (0..1).
    void SetAxesAndNormals(int renderMode, float normalDirection);
};
