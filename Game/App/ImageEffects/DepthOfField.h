#pragma once

// DepthOfFieldScatter: blurs the picture by each pixel's distance from a focal plane. A circle-of-
// confusion pass writes into the source picture's alpha (the camera's depth texture is switched on for
// it), then a disc-shaped blur at half or full size; on devices with shader level 50 and compute shaders
// the bokeh scatter instead collects bright points into an append buffer and draws them as sprites. Every
// pass but the bokeh ones belongs to the depth-of-field shader.

#include "Game/App/ImageEffects/CameraEffectBase.h"

namespace kavraengine
{
struct ComputeBuffer;
struct Texture2D;
struct Transform;
} // namespace kavraengine

namespace game
{
struct DepthOfFieldScatter : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(DepthOfFieldScatter);

    // The append buffer's room and element size, the indirect arguments' size (bytes) and buffer types.
    static constexpr int32_t kBokehPoints = 90000;
    static constexpr int32_t kBokehPointBytes = 28;
    static constexpr int32_t kIndirectArgsBytes = 16;

    bool showFocus;
    float focalDistance; // [world units] without a focal target
    float focalZoneSize; // [0, 2], stored back
    float aperture;      // >= 0, stored back
    vantor::Ref<kavraengine::Transform> focalTarget;
    float maxBlurWidth; // >= 0.1, stored back
    bool fullResolution;
    int32_t blurMethod;    // 0 disc blur, 1 bokeh scatter
    int32_t sampleQuality; // 0 low, 1 medium, 2 high
    bool blurForeground;
    float foregroundSpread;
    vantor::Ref<kavraengine::Shader> dofShader;
    vantor::Ref<kavraengine::Material> focusMaterial;
    vantor::Ref<kavraengine::Shader> bokehShader;
    vantor::Ref<kavraengine::Material> bokehMaterial;
    float bokehThreshold;
    float bokehSpawnFactor;
    vantor::Ref<kavraengine::Texture2D> bokehSprite;
    float bokehScale;
    float bokehIntensity;
    float focalDepth01; // the focal plane over the far clip distance, each frame
    vantor::Ref<kavraengine::ComputeBuffer> indirectArgsBuffer;
    vantor::Ref<kavraengine::ComputeBuffer> bokehPointBuffer;
    float blurWidth; // each frame

    bool EnsureResources();
    void OnEnable();
    void OnDisable();
    void ReleaseBokehBuffers();
    void CreateBokehBuffers();
    float FocalPlaneDepth(float distance);
    void WriteCircleOfConfusion(kavraengine::RenderTexture* texture, bool dilateForeground);
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
};
} // namespace game
