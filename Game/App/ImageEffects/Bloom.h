#pragma once

// The camera image effects that make bright parts of the picture glow: Bloom (two qualities, HDR or not,
// optional lens flares: ghosts, streaks along flareAngle, or both), BloomAndFlares (the older bloom with
// its own blur, vignette and additive materials and flares switched on by a flag) and BloomOptimized (one
// shader: a thresholded down-sample, blur iterations and one combine pass). All of the blur and flare
// work runs on pooled quarter-size (BloomOptimized: quarter or half) temporaries; every temporary of a
// frame goes back to the pool in that frame.

#include "Game/App/ImageEffects/CameraEffectBase.h"

namespace kavraengine
{
struct Texture2D;
}

namespace game
{
struct Bloom : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(Bloom);

    // Flares are drawn only above the least positive normal float.
    static constexpr float kFlareIntensityFloor = 1.1754944e-38f;

    int32_t blendPass;  // screen-blend pass of the final blend (0 or 1); HDR always uses 1
    int32_t hdrSetting; // 0 automatic, 1 on, other off
    bool useHdr;        // this frame's decision (not stored)
    float blurStep;
    int32_t quality; // below 1 low, else high
    float intensity;
    float threshold;
    kavraengine::Color thresholdColor;
    int32_t blurPasses; // [1, 10], the clamped value stored back each frame
    int32_t flareBlurPasses;
    float flareAngle;   // [rad] direction of the streaks
    int32_t flareStyle; // 0 ghosting, 1 anamorphic, other combined
    float flareStretch;
    float flareIntensity;
    float flareThreshold;
    float flareSaturation;
    kavraengine::Color flareTint1;
    kavraengine::Color flareTint2;
    kavraengine::Color flareTint3;
    kavraengine::Color flareTint4;
    vantor::Ref<kavraengine::Texture2D> flareEdgeMask;
    vantor::Ref<kavraengine::Shader> flareShader; // lens flare
    vantor::Ref<kavraengine::Material> flareMaterial;
    vantor::Ref<kavraengine::Shader> blendShader; // screen blend
    vantor::Ref<kavraengine::Material> blendMaterial;
    vantor::Ref<kavraengine::Shader> blurShader; // blur and flares
    vantor::Ref<kavraengine::Material> blurMaterial;
    vantor::Ref<kavraengine::Shader> thresholdShader; // bright pass
    vantor::Ref<kavraengine::Material> thresholdMaterial;

    bool EnsureResources();
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
    void BrightFilterColor(kavraengine::Color color, kavraengine::RenderTexture* from,
                           kavraengine::RenderTexture* to);
    void BrightFilterValue(float value, kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
    void FadeFlareEdges(kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
    void CompositeFlares(kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
    void AddOnto(float amount, kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
};

struct BloomAndFlares : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(BloomAndFlares);

    int32_t blendPass;
    int32_t hdrSetting;
    bool useHdr;
    float blurStep;
    float alphaMask;
    float intensity;
    float threshold;
    int32_t blurPasses; // raised to 1 (stored back); no upper limit
    bool flaresEnabled;
    int32_t flareBlurPasses;
    int32_t flareStyle; // 0 ghosting, 1 anamorphic, other combined
    float flareStretch;
    float flareIntensity;
    float flareThreshold;
    kavraengine::Color flareTint1;
    kavraengine::Color flareTint2;
    kavraengine::Color flareTint3;
    kavraengine::Color flareTint4;
    vantor::Ref<kavraengine::Texture2D> flareEdgeMask;
    vantor::Ref<kavraengine::Shader> lensFlareShader;
    vantor::Ref<kavraengine::Material> lensFlareMaterial;
    vantor::Ref<kavraengine::Shader> vignetteShader;
    vantor::Ref<kavraengine::Material> vignetteMaterial;
    vantor::Ref<kavraengine::Shader> separableBlurShader;
    vantor::Ref<kavraengine::Material> separableBlurMaterial;
    vantor::Ref<kavraengine::Shader> additiveShader;
    vantor::Ref<kavraengine::Material> additiveMaterial;
    vantor::Ref<kavraengine::Shader> screenBlendShader;
    vantor::Ref<kavraengine::Material> screenBlendMaterial;
    vantor::Ref<kavraengine::Shader> anamorphicFlareShader;
    vantor::Ref<kavraengine::Material> anamorphicFlareMaterial;
    vantor::Ref<kavraengine::Shader> brightPassShader;
    vantor::Ref<kavraengine::Material> brightPassMaterial;

    bool EnsureResources();
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
    // Threshold vector (threshold, 1 with HDR else 1 / (1 - threshold)): 1 / 0 is +infinity for 1.
    void BrightPass(float thresholdValue, float mask, kavraengine::RenderTexture* from,
                    kavraengine::RenderTexture* to);
    void FadeFlareEdges(float amount, kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
    void CompositeFlares(kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
    void AddOnto(float amount, kavraengine::RenderTexture* from, kavraengine::RenderTexture* to);
};

struct BloomOptimized : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(BloomOptimized);

    float threshold;
    float intensity;
    float blurScale;
    int32_t resolution; // 0 low (quarter size), else high (half size)
    int32_t blurPasses;
    int32_t blurVariant; // 0 passes 2 and 3, else 4 and 5
    vantor::Ref<kavraengine::Shader> bloomShader;
    vantor::Ref<kavraengine::Material> bloomMaterial;

    bool EnsureResources();
    void OnDisable();
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
};
} // namespace game
