#pragma once

// The camera image effects' common code. CameraEffectBase checks the device, prepares one material per
// shader and switches the effect off when it cannot run; ShaderEffectBase is the older one-shader base
// (its effect ColorRampEffect); EffectBlitHelpers holds three static blits. Effects are script components
// on a camera: the camera's image-filter step calls their "OnRenderImage" (source, destination), which
// runs EnsureResources first and passes the picture through with a plain blit when it fails.
//
// Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector4.h"

namespace kavraengine
{
struct Material;
struct RenderTexture;
struct Shader;
struct Texture;
} // namespace kavraengine

namespace game
{
struct CameraEffectBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraEffectBase);

    // Hide flags of the materials the base makes: not saved with the scene.
    static constexpr int32_t kMaterialHideFlags = 4;

    bool hdrTexturesSupported;  // the device renders into format 2 (half-float)
    bool shaderModel5Supported; // shader level 50 or above with compute shaders
    bool supported;             // cleared by MarkUnsupported

    // The material for the shader: null (and the component disabled) without a shader; the given one
    // when it already uses the supported shader; null after MarkUnsupported for a shader the device
    // cannot run; else a new material with kMaterialHideFlags.
    kavraengine::Material* PrepareMaterial(kavraengine::Shader* shader, kavraengine::Material* material);
    // As PrepareMaterial, but a missing shader only logs and an unsupported one returns null silently.
    kavraengine::Material* CreateMaterialIfSupported(kavraengine::Shader* shader,
                                                     kavraengine::Material* material);
    void OnEnable();
    bool CheckDeviceSupport();
    // The effect's own check runs through the managed method table (effects replace it).
    bool CallEnsureResources();
    bool EnsureResources();
    // The first step of every effect's "OnRenderImage": the effect's own EnsureResources; when it
    // fails, the picture copied unchanged and false.
    bool ReadyOrPassThrough(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
    void Start();
    // Image effects and render textures required; with needDepth the depth format too, and the camera's
    // depth-texture mode gains the depth flag.
    bool CheckDeviceSupport(bool needDepth);
    bool CheckDeviceSupport(bool needDepth, bool needHdr);
    bool SupportsShaderModel5();
    void ReportDisabled();
    bool CheckLegacyShader(kavraengine::Shader* shader);
    void MarkUnsupported();

    // One batch of four one-pixel edge quads per pass of the material into the destination.
    static void DrawBorderQuads(kavraengine::RenderTexture* destination, kavraengine::Material* material);

    static void Construct(CameraEffectBase* self);
};

struct ShaderEffectBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ShaderEffectBase);

    // Hidden and not saved.
    static constexpr int32_t kMaterialHideFlags = 13;

    vantor::Ref<kavraengine::Shader> shader;
    vantor::Ref<kavraengine::Material> material; // not stored; made on first use

    void Start();
    kavraengine::Material* GetMaterial();
    void OnDisable();
};

// Blits its picture through the shader with the ramp texture set.
struct ColorRampEffect : ShaderEffectBase
{
    VANTOR_DECLARE_CLASS(ColorRampEffect);

    vantor::Ref<kavraengine::Texture> textureRamp;

    void OnRenderImage(kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination);
};

struct EffectBlitHelpers : vantor::Object
{
    VANTOR_DECLARE_CLASS(EffectBlitHelpers);

    // Angle in degrees; centre and radius in UV. A source stored upside down (negative texel height)
    // mirrors the centre and the angle first.
    static void BlitDistortion(kavraengine::Material* material, kavraengine::Texture* source,
                               kavraengine::RenderTexture* destination, float angle,
                               kavraengine::Vector2 centre, kavraengine::Vector2 radius);
    static void BlitCopy(kavraengine::Texture* source, kavraengine::RenderTexture* destination);
    static void BlitWithMaterial(kavraengine::Material* material, kavraengine::Texture* source,
                                 kavraengine::RenderTexture* destination);
};

namespace effects
{
// The material, or System.NullReferenceException (the runtime's error where managed code uses a
// missing material).
kavraengine::Material* Use(kavraengine::Material* material);
// A shader property's id.
int32_t PropertyId(const char* name);
kavraengine::Vector4 Vec4(float x, float y, float z, float w);
// A colour as a vector, each component times factor.
kavraengine::Vector4 Scaled(kavraengine::Color color, float factor);
// The pooled temporary of that size, no depth, the format.
kavraengine::RenderTexture* Temporary(int32_t width, int32_t height, int32_t format);
void Release(kavraengine::RenderTexture* texture);
// Makes the texture the target and clears its colour to black (depth kept).
void ClearToBlack(kavraengine::RenderTexture* texture);
} // namespace effects
} // namespace game
