#pragma once

// The colour-correction camera effects: ColorCorrectionCurves (per-channel response curves baked into
// 256-entry ramp textures, an optional depth-dependent second set, saturation, and a selective pass from a
// key colour to a target colour) and ColorCorrectionLookup (every colour through a 3D lookup texture, the
// identity or one made from a 2D strip of slices).

#include "Game/App/ImageEffects/CameraEffectBase.h"

namespace kavraengine
{
struct AnimationCurve;
struct Texture2D;
struct Texture3D;
} // namespace kavraengine

namespace game
{
struct ColorCorrectionCurves : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(ColorCorrectionCurves);

    static constexpr int32_t kRampWidth = 256;
    // The bake's step in t (accumulated as a float: 256 steps, the last at t = 1).
    static constexpr float kBakeStep = 0.003921569f;

    vantor::Ref<kavraengine::AnimationCurve> redCurve;
    vantor::Ref<kavraengine::AnimationCurve> greenCurve;
    vantor::Ref<kavraengine::AnimationCurve> blueCurve;
    bool depthCorrection;
    vantor::Ref<kavraengine::AnimationCurve> depthBlendCurve;
    vantor::Ref<kavraengine::AnimationCurve> depthRedCurve;
    vantor::Ref<kavraengine::AnimationCurve> depthGreenCurve;
    vantor::Ref<kavraengine::AnimationCurve> depthBlueCurve;
    vantor::Ref<kavraengine::Material> simpleMaterial;
    vantor::Ref<kavraengine::Material> depthMaterial;
    vantor::Ref<kavraengine::Material> selectiveMaterial;
    vantor::Ref<kavraengine::Texture2D> rampTexture;       // 256 x 4: rows 0-2 red, green, blue
    vantor::Ref<kavraengine::Texture2D> depthRampTexture;  // 256 x 4
    vantor::Ref<kavraengine::Texture2D> depthBlendTexture; // 256 x 1
    float saturation;
    bool selectiveMode;
    kavraengine::Color keyColor;
    kavraengine::Color targetColor;
    int32_t mode; // 1: the camera's depth texture is asked for
    vantor::Ref<kavraengine::Shader> depthShader;
    vantor::Ref<kavraengine::Shader> simpleShader;
    vantor::Ref<kavraengine::Shader> selectiveShader;
    bool bakePending;

    bool EnsureResources();
    void Start();
    // Stops without the three main curves; a missing depth curve then raises null reference. A curve
    // value outside 0..1 is clamped, NaN becomes 0.
    void BakeCurveTextures();
    void RefreshCurveTextures() { BakeCurveTextures(); }
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
};

struct ColorCorrectionLookup : CameraEffectBase
{
    VANTOR_DECLARE_CLASS(ColorCorrectionLookup);

    // The identity table's side.
    static constexpr int32_t kIdentitySize = 16;

    vantor::Ref<kavraengine::Shader> shader;
    vantor::Ref<kavraengine::Material> material;
    vantor::Ref<kavraengine::Texture3D> lookupTexture;
    vantor::Ref<vantor::ManagedString>
        lookupSourcePath; // what the lookup was made from; empty for the identity

    bool EnsureResources();
    void OnDisable();
    void OnDestroy();
    void MakeIdentityLookup();
    // Height = floor(sqrt(width)) and at least 1: height slices of height x height side by side.
    bool IsValidLookupStrip(kavraengine::Texture2D* texture);
    void ConvertStripToLookup(kavraengine::Texture2D* texture, vantor::ManagedString* path);
    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
};
} // namespace game
