#pragma once

// Shadow maps: the map of one light for one camera. Directional lights get up to four cascades packed
// into one texture, fitted around the visible receivers (close fit) or around a sphere per cascade
// (stable fit, which also publishes the split spheres); point lights a cube map of light distances; spot
// lights one perspective depth map. The size follows the screen, the light's resolution and the free
// video memory. This header holds the sizing, layout, cascade geometry, caster ordering, keyword and
// capability rules; drawing goes through the device. Main thread, inside one camera render.

#include <cstdint>

#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Foundation/Math/Rectf.h"

struct GfxDeviceCaps;

constexpr int kMaxShadowCascades = 4;

// What the device marks unusable for shadows. No back end marks any of these yet; the flags start off
// and tests set them.
struct ShadowDeviceLimits
{
    bool nativeSpotShadowsUnusable = false;
    bool shadowMapFilteringUnusable = false;
    bool softShadowsUnusable = false;
};
ShadowDeviceLimits& GetShadowDeviceLimits();

// The per-light working copy of the camera's cull data with the cascade splits.
struct ShadowLightData
{
    ShadowCullData cull;
    int cascadeCount = 1;
    // Distance from the camera of each split boundary, and the same as fractions of the shadow range.
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    // Centre and squared radius per cascade; -infinity squared radius: no sphere.
    Vector4f splitSpheres[kMaxShadowCascades];
    int resolutionShift = 0;
    // Whether lightmapped renderers are left out as casters; -1: the camera's culling parameters decide.
    int excludeLightmappedCasters = -1;
};

// One cascade's fit.
struct ShadowCascadeInfo
{
    // Identity matrices, no sphere.
    ShadowCascadeInfo()
    {
        lightMatrix.SetIdentity();
        viewMatrix.SetIdentity();
        projectionMatrix.SetIdentity();
        worldToClip.SetIdentity();
        shadowMatrix.SetIdentity();
    }

    bool hasContent = false;
    Matrix4x4f lightMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldToClip;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCentre;
    float sphereRadius = -1e9f;
    // The split's ends as fractions of the view volume's side edges.
    float sliceStart = 0.0f;
    float sliceEnd = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
};

// Splits of count cascades (1, 2, 3 or 4) between near and far: inner fractions {1/3} for two,
// {1/7, 3/7} for three, {1/15, 3/15, 7/15} for four.
void CalculateCascadeSplits(int count, float nearPlane, float farPlane, float distances[kMaxShadowCascades + 1],
                            float fractions[kMaxShadowCascades + 1]);
// The light's cascade count and splits: a directional light seen by a perspective camera takes the
// requested count (1 without screen-space collection), every other case one; the splits beyond the count
// continue by x 1.1.
int CalculateLightCascades(int lightType, bool orthographicCamera, bool screenSpaceShadows, int requestedCascades,
                           float nearPlane, float shadowDistance, float distances[kMaxShadowCascades + 1],
                           float fractions[kMaxShadowCascades + 1]);

// 3 - resolution, the resolution taken into 0..3.
int GetShadowResolutionShift(int resolution);
// The map's width for a light type: directional from the viewport (x 3.8), spot and point from the light's
// screen rectangle (fractions of the viewport), each to the next power of two, shifted, then clamped.
int CalculateShadowMapSize(int lightType, float viewportWidth, float viewportHeight, const Rectf& screenRect,
                           int resolutionShift, const GfxDeviceCaps& caps);
// The colour format and cube flag; false for a point light on a device that cannot render cube maps.
bool ChooseShadowMapFormat(int lightType, const GfxDeviceCaps& caps, const ShadowDeviceLimits& limits,
                           int& colorFormat, bool& cube);
// 30 % of the free video memory in KB.
int CalculateShadowMapMemoryBudgetKB(float videoMemoryMB, int64_t textureBytes, int64_t renderTextureBytes);
// Halves the map while it needs at least the budget (stopping after the halving that leaves a tiny map).
void FitShadowMapToMemory(int& width, int& height, int colorFormat, bool cube, int budgetKB);

// Clip space (-1..1) into texture space (0..1) on x, y and z.
Matrix4x4f ShadowBiasMatrix();

// Tiles of the cascade grid: 1 x 1, 2 x 1, 1 x 1 (three) or 2 x 2.
void GetShadowCascadeLayout(int count, int& columns, int& rows);
// Cascade k's viewport in the map (x, y, width, height), inset by one pixel for a single cascade.
void GetShadowCascadeViewport(int cascade, int count, int width, int height, int viewport[4]);
// Takes shadow-map coordinates into cascade k's tile.
Matrix4x4f GetShadowCascadeTileMatrix(int cascade, int count);

// The stable-fit stretch of the shadow distance: with q = (corner distance / far)^2 and the sphere offset
// factor k, (k + sqrt(k^2 + q (1 - k)^2 - q k^2)) / q; 1 when q is not above 0.
float CalculateStableFitFactor(float q, float k);
// t = (shadowDistance f - near) / (far - near); 0 for a range that is empty or not finite.
float CalculateShadowSliceFraction(float shadowDistance, float f, float nearPlane, float farPlane);
// Moves the origin onto the texel grid of the light's right and up axes.
Vector3f SnapShadowOrigin(const Vector3f& origin, const Vector3f& right, const Vector3f& up, float rightExtent,
                          float upExtent, float tileWidth, float tileHeight);

// The cascades of a directional light: per cascade its fit, matrices and split sphere (written into the
// data's split spheres). False when no cascade has content.
bool CalculateDirectionalShadowCascades(ShadowLightData& data, const Matrix4x4f& lightRotation,
                                        const MinMaxBox& casterBounds, const MinMaxBox& receiverBounds,
                                        int mapWidth, int mapHeight, ShadowCascadeInfo cascades[kMaxShadowCascades]);
// Which cascades each caster reaches (bit per cascade); left alone for one close-fit cascade.
void AssignCastersToCascades(ShadowCasters& casters, const ShadowCascadeInfo cascades[kMaxShadowCascades],
                             int cascadeCount, const Matrix4x4f& lightRotation, const ShadowLightData& data);

// The draw order of a caster part: material key, mesh ID (low 16 bits), transform type (2 bits), then the
// depth in 14 bits (negative and NaN as 0, above 1 as 16383).
uint64_t MakeShadowCasterSortKey(uint32_t materialKey, uint32_t meshID, int transformType, float depth);
constexpr uint64_t kShadowCasterKeyDepthMask = 0x3FFF;

// The shadow keywords in the global keyword set.
void ResetShadowKeywords();
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);

bool AreShadowsSupported();
bool AreSoftShadowsEnabled();

// The eight blur offsets of a screen-space shadow texture: softness (x 0.8 for the rotated blur) times
// clamp(viewport area / (640 x 480), 1, 2) times the source's texel size.
void CalculateShadowBlurOffsets(float softness, bool rotated, float viewportWidth, float viewportHeight,
                                float texelWidth, float texelHeight, Vector4f offsets[8]);

class RenderTexture;
struct ActiveLight;

// Draws the casters whose mask has bit cascadeIndex, sorted by their keys, with their shadow-caster passes.
void RenderShadowCasters(int cascadeIndex, ShadowCasters& casters, const ShadowCasterParts& parts,
                         const ShadowLightData& data);
// The cascade matrices 1-3, the split distances and the split spheres as device values.
void SetShadowCascadeConstants(const Matrix4x4f shadowMatrices[kMaxShadowCascades],
                               const float splitDistances[kMaxShadowCascades + 1],
                               const Vector4f splitSpheres[kMaxShadowCascades]);
// The light's shadow map for these receivers (a temporary render texture the caller gives back), with the
// world-to-shadow matrix of each cascade; null when nothing receives, nothing casts, the map would be
// smaller than 5 pixels, a point light meets a device without cube rendering, the texture cannot be made,
// or no slice of the view lies within the shadow distance.
RenderTexture* RenderShadowMaps(ShadowLightData& data, const ActiveLight& activeLight, const MinMaxBox& receiverBounds,
                                Matrix4x4f shadowMatrices[kMaxShadowCascades]);
// A soft-shadow pass over a screen-space shadow texture: the eight-tap blur ("Hidden/Shadow-ScreenBlurRotated"
// when its shader is supported, else "Hidden/Shadow-ScreenBlur") into a new screen-sized temporary texture;
// the source goes back to the pool. Without either shader the source is returned as it is.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float cameraFar, float softness, float softnessFade);
