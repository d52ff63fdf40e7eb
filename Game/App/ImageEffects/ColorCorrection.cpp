/*
 * Recolours a camera's picture in two ways, through ramp textures baked from curves or through a
 * 3D lookup texture. On each rendered image both effects first check that the device and their
 * materials are ready, and fall back to a plain blit when they are not. The curve effect bakes its
 * ramps ahead of the first blit, then runs one pass, or two through a temporary when selective
 * mode is on. The lookup effect builds an identity table if it has no texture yet and draws in one
 * pass. The free functions near the top are the entry points that the class tables at the end
 * register by name.
 */
#include "Game/App/ImageEffects/ColorCorrection.h"

#include <cmath>

#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using effects::PropertyId;
using effects::Use;
using vantor::Method;
using vantor::Ref;

namespace
{
// Clamped to 0..1; NaN gives 0, so a baked pixel is never NaN.
float Unit(float value)
{
    // Written as a negated test because a comparison with NaN is false: NaN lands here and becomes
    // 0, while value <= 0 would let it through to the last line and be returned.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The value is repeated in red, green and blue, so a sample gives the curve's value whichever of
// the three is read.
ke::Color Grey(float value)
{
    return ke::Color{value, value, value, 1.0f};
}

// Makes a ramp that holds no curve data until BakeCurveTextures fills it. Clamping keeps an input
// near 0 or 1 from blending with the opposite end of the ramp.
ke::Texture2D* MakeRamp(int32_t height)
{
    Ref<ke::Texture2D> ramp(vantor::New<ke::Texture2D>());
    ramp->Construct(ColorCorrectionCurves::kRampWidth, height, ke::TextureFormat::ARGB32, false, true);
    ramp->set_hideFlags(CameraEffectBase::kMaterialHideFlags);
    ramp->set_wrapMode(ke::TextureWrapMode::Clamp);
    return ramp.Get();
}

// One main or depth curve into a row of its ramp.
void BakeRow(ke::Texture2D* ramp, int32_t row, ke::AnimationCurve* curve, float t, int32_t x)
{
    const float value = Unit(Ref<ke::AnimationCurve>(curve)->Evaluate(t));
    Ref<ke::Texture2D>(ramp)->SetPixel(x, row, Grey(value));
}

bool Has3DTextures()
{
    return ke::SystemInfo::get_supports3DTextures();
}

// The test covers the first lookup a component makes, when there is no earlier texture to destroy.
void DestroyNow(ke::Object* object)
{
    if (ke::Object::Exists(object))
        ke::Object::DestroyImmediate(object);
}

// The base is constructed first, then this class's own fields. The defaults leave depth correction
// and the selective pass off and saturation at 1.
void Curves_ctor(ColorCorrectionCurves* self, const Method*)
{
    Ref<ColorCorrectionCurves> effect(self);
    CameraEffectBase::Construct(effect.Get());
    effect->redCurve = ke::AnimationCurve::New();
    effect->greenCurve = ke::AnimationCurve::New();
    effect->blueCurve = ke::AnimationCurve::New();
    effect->depthBlendCurve = ke::AnimationCurve::New();
    effect->depthRedCurve = ke::AnimationCurve::New();
    effect->depthGreenCurve = ke::AnimationCurve::New();
    effect->depthBlueCurve = ke::AnimationCurve::New();
    effect->depthCorrection = false;
    effect->saturation = 1.0f;
    effect->selectiveMode = false;
    effect->keyColor = ke::Color{1.0f, 1.0f, 1.0f, 1.0f};
    effect->targetColor = ke::Color{1.0f, 1.0f, 1.0f, 1.0f};
    effect->mode = 0;
    // Set here as well as in Start, so the first OnRenderImage bakes the ramps even if Start has
    // not run.
    effect->bakePending = true;
}
bool Curves_EnsureResources(ColorCorrectionCurves* self, const Method*)
{
    return Ref<ColorCorrectionCurves>(self)->EnsureResources();
}
void Curves_Start(ColorCorrectionCurves* self, const Method*)
{
    Ref<ColorCorrectionCurves>(self)->Start();
}
// Registered under two names, BakeCurveTextures and RefreshCurveTextures, which therefore behave
// the same.
void Curves_Bake(ColorCorrectionCurves* self, const Method*)
{
    Ref<ColorCorrectionCurves>(self)->BakeCurveTextures();
}
void Curves_OnRenderImage(ColorCorrectionCurves* self, ke::RenderTexture* source,
                          ke::RenderTexture* destination, const Method*)
{
    Ref<ColorCorrectionCurves>(self)->OnRenderImage(source, destination);
}

// The empty path agrees with the identity table that the first OnRenderImage builds when no strip
// has been converted by then.
void Lookup_ctor(ColorCorrectionLookup* self, const Method*)
{
    Ref<ColorCorrectionLookup> effect(self);
    CameraEffectBase::Construct(effect.Get());
    effect->lookupSourcePath = vantor::StringNew("");
}
bool Lookup_EnsureResources(ColorCorrectionLookup* self, const Method*)
{
    return Ref<ColorCorrectionLookup>(self)->EnsureResources();
}
void Lookup_OnDisable(ColorCorrectionLookup* self, const Method*)
{
    Ref<ColorCorrectionLookup>(self)->OnDisable();
}
void Lookup_OnDestroy(ColorCorrectionLookup* self, const Method*)
{
    Ref<ColorCorrectionLookup>(self)->OnDestroy();
}
void Lookup_OnRenderImage(ColorCorrectionLookup* self, ke::RenderTexture* source,
                          ke::RenderTexture* destination, const Method*)
{
    Ref<ColorCorrectionLookup>(self)->OnRenderImage(source, destination);
}
} // namespace

// ColorCorrectionCurves -------------------------------------------------------------------------------

bool ColorCorrectionCurves::EnsureResources()
{
    Ref<ColorCorrectionCurves> self(this);
    // The result is not used here: the verdict is read from supported at the end, after the three
    // PrepareMaterial calls, since any of them may clear it through MarkUnsupported.
    CheckDeviceSupport(mode == 1);
    simpleMaterial = PrepareMaterial(simpleShader.Get(), simpleMaterial.Get());
    depthMaterial = PrepareMaterial(depthShader.Get(), depthMaterial.Get());
    selectiveMaterial = PrepareMaterial(selectiveShader.Get(), selectiveMaterial.Get());
    // Runs for each image, so a ramp is made only when it is missing. Height 4 gives rows 0 to 2
    // to the three channel curves; the blend ramp needs a single row.
    if (!ke::Object::Exists(rampTexture.Get()))
        rampTexture = MakeRamp(4);
    if (!ke::Object::Exists(depthRampTexture.Get()))
        depthRampTexture = MakeRamp(4);
    if (!ke::Object::Exists(depthBlendTexture.Get()))
        depthBlendTexture = MakeRamp(1);
    if (!supported)
        ReportDisabled();
    return supported;
}

// Only requests the bake; the next OnRenderImage that gets past its readiness check carries it
// out.
void ColorCorrectionCurves::Start()
{
    EnsureResources();
    bakePending = true;
}

void ColorCorrectionCurves::BakeCurveTextures()
{
    Ref<ColorCorrectionCurves> self(this);
    // Makes sure the three ramps exist, because scripts can call this method by name before Start
    // or any rendered image.
    EnsureResources();
    // Leaves the ramps as they were. OnRenderImage still clears bakePending afterwards, so curves
    // assigned later need a direct call to this method or another Start.
    if (redCurve.Get() == nullptr || greenCurve.Get() == nullptr || blueCurve.Get() == nullptr)
        return;
    for (float t = 0.0f; t <= 1.0f; t += kBakeStep)
    {
        // Maps t to a column of the 256-wide ramp: t = 0 gives 0, t = 0.5 gives floor(127.5) = 127
        // and t = 1 gives 255.
        const int32_t x = int32_t(std::floor(t * 255.0f));
        BakeRow(rampTexture.Get(), 0, redCurve.Get(), t, x);
        BakeRow(rampTexture.Get(), 1, greenCurve.Get(), t, x);
        BakeRow(rampTexture.Get(), 2, blueCurve.Get(), t, x);
        // The depth curves are baked even while depthCorrection is off, so switching it on later
        // needs no new bake, but all four must be set in either case.
        BakeRow(depthBlendTexture.Get(), 0, depthBlendCurve.Get(), t, x);
        BakeRow(depthRampTexture.Get(), 0, depthRedCurve.Get(), t, x);
        BakeRow(depthRampTexture.Get(), 1, depthGreenCurve.Get(), t, x);
        BakeRow(depthRampTexture.Get(), 2, depthBlueCurve.Get(), t, x);
    }
    // Applied once after the loop, when all the columns are written, not once per pixel.
    rampTexture->Apply();
    depthRampTexture->Apply();
    depthBlendTexture->Apply();
}

void ColorCorrectionCurves::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<ColorCorrectionCurves> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    if (!ReadyOrPassThrough(source.Get(), destination.Get()))
        return;
    if (bakePending)
    {
        BakeCurveTextures();
        // Cleared only after the bake returns. If a missing depth curve raises an error, the flag
        // stays set and the next image tries again.
        bakePending = false;
    }
    if (depthCorrection)
    {
        Ref<ke::Camera> camera(vantor::Cast<ke::Camera>(get_camera()));
        // The depth flag is added to the current mode with an OR, so flags that other effects on
        // the same camera rely on are kept. This depends on depthCorrection, not on mode, which
        // drives the request in EnsureResources.
        camera->set_depthTextureMode(
            static_cast<ke::DepthTextureMode>(static_cast<int32_t>(camera->get_depthTextureMode()) |
                                              static_cast<int32_t>(ke::DepthTextureMode::Depth)));
    }
    // Without selective mode the first blit writes straight to the destination. With it, the
    // corrected picture goes to a temporary of the source's size, because the second pass has to
    // read that picture while writing the destination.
    Ref<ke::RenderTexture> target(destination);
    if (selectiveMode)
        target = ke::RenderTexture::GetTemporary(source->get_width(), source->get_height());
    Ref<ke::Material> chosen;
    if (depthCorrection)
    {
        chosen = Use(depthMaterial.Get());
        chosen->SetTexture(PropertyId(texts::kRgbRampProperty), rampTexture.Get());
        chosen->SetTexture(PropertyId(texts::kDepthBlendRampProperty), depthBlendTexture.Get());
        chosen->SetTexture(PropertyId(texts::kDepthRgbRampProperty), depthRampTexture.Get());
    }
    else
    {
        chosen = Use(simpleMaterial.Get());
        chosen->SetTexture(PropertyId(texts::kRgbRampProperty), rampTexture.Get());
    }
    chosen->SetFloat(PropertyId(texts::kSaturationProperty), saturation);
    ke::Graphics::Blit(source.Get(), target.Get(), chosen.Get());
    if (selectiveMode)
    {
        Ref<ke::Material> selective(Use(selectiveMaterial.Get()));
        selective->SetColor(PropertyId(texts::kKeyColorProperty), keyColor);
        selective->SetColor(PropertyId(texts::kTargetColorProperty), targetColor);
        ke::Graphics::Blit(target.Get(), destination.Get(), selective.Get());
        // Given back only after the second blit has read it; target is a pooled temporary in this
        // branch alone, otherwise it is the caller's destination and must not be released.
        ke::RenderTexture::ReleaseTemporary(target.Get());
    }
}

// ColorCorrectionLookup -------------------------------------------------------------------------------

bool ColorCorrectionLookup::EnsureResources()
{
    Ref<ColorCorrectionLookup> self(this);
    CheckDeviceSupport(false);
    material = PrepareMaterial(shader.Get(), material.Get());
    // A device without 3D textures is reported here, but the return value reflects only supported,
    // so callers must test Has3DTextures themselves, as OnRenderImage does.
    if (!supported || !Has3DTextures())
        ReportDisabled();
    return supported;
}

// Drops the material only; the next EnsureResources prepares a new one. The lookup texture is kept
// until OnDestroy, so a converted strip survives disabling and enabling the component.
void ColorCorrectionLookup::OnDisable()
{
    if (ke::Object::Exists(material.Get()))
    {
        ke::Object::DestroyImmediate(material.Get());
        material = nullptr;
    }
}

void ColorCorrectionLookup::OnDestroy()
{
    if (ke::Object::Exists(lookupTexture.Get()))
    {
        ke::Object::DestroyImmediate(lookupTexture.Get());
        lookupTexture = nullptr;
    }
}

// Builds a 16 x 16 x 16 table in which each entry holds its own position as a colour, so the
// picture comes out unchanged apart from rounding.
void ColorCorrectionLookup::MakeIdentityLookup()
{
    Ref<ColorCorrectionLookup> self(this);
    const int32_t dim = kIdentitySize;
    Ref<vantor::ArrayOf<ke::Color>> colors(vantor::ArrayOf<ke::Color>::New(dim * dim * dim));
    // One fifteenth, so that index 15 reaches 1. Red runs fastest, then green, then blue: i = 15,
    // j = 0, k = 0 is entry 15 with red 1, and i = 0, j = 1, k = 0 is entry 16 with green about
    // 0.067.
    const float step = 0.06666667f;
    for (int32_t k = 0; k < dim; ++k)
        for (int32_t j = 0; j < dim; ++j)
            for (int32_t i = 0; i < dim; ++i)
                (*colors)[i + j * dim + k * dim * dim] =
                    ke::Color{float(i) * step, float(j) * step, float(k) * step, 1.0f};
    DestroyNow(lookupTexture.Get());
    Ref<ke::Texture3D> made(vantor::New<ke::Texture3D>());
    made->Construct(dim, dim, dim, ke::TextureFormat::ARGB32, false);
    made->SetPixels(colors.Get());
    made->Apply(false);
    lookupTexture = made;
    lookupSourcePath = vantor::StringNew("");
}

bool ColorCorrectionLookup::IsValidLookupStrip(ke::Texture2D* textureArg)
{
    if (textureArg == nullptr)
        return false;
    Ref<ke::Texture2D> texture(textureArg);
    // A strip without slices (0 x 0) would make a volume of no size, which the engine refuses; a strip
    // wider than its height squared (20 x 4) would be read with the wrong row length.
    const int32_t height = texture->get_height();
    const int32_t width = texture->get_width();
    // A 256 x 16 strip passes: the root of 256 is 16 and 16 * 16 is 256. For 20 x 4 the root
    // rounds down to 4, but 16 is not 20. The root test comes before the product, which bounds
    // height by 46340 and keeps its square within int32_t.
    return height >= 1 && height == int32_t(std::floor(std::sqrt(float(width)))) && width == height * height;
}

// A null texture changes nothing but the log. An unfit strip also clears lookupSourcePath, while
// the current lookupTexture stays in use. Only a successful conversion replaces both.
void ColorCorrectionLookup::ConvertStripToLookup(ke::Texture2D* textureArg, vantor::ManagedString* path)
{
    Ref<ColorCorrectionLookup> self(this);
    Ref<ke::Texture2D> texture(textureArg);
    Ref<vantor::ManagedString> source(path);
    if (texture.Get() == nullptr)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kLookupConversionError));
        return;
    }
    const int32_t dim = texture->get_height();
    if (!IsValidLookupStrip(texture.Get()))
    {
        Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
        line->AppendUtf8(texts::kLookupInvalidStripLead);
        line->Append(texture->get_name());
        line->AppendUtf8(texts::kLookupInvalidStripTail);
        ke::Debug::LogWarning(line->ToManagedString());
        lookupSourcePath = vantor::StringNew("");
        return;
    }
    Ref<vantor::ArrayOf<ke::Color>> strip(static_cast<vantor::ArrayOf<ke::Color>*>(texture->GetPixels()));
    Ref<vantor::ArrayOf<ke::Color>> cube(vantor::ArrayOf<ke::Color>::New(int32_t(strip->length)));
    // Slice k starts at column k * dim of the strip, whose rows are dim * dim long, and the row
    // order is reversed along j. With dim = 16, i = 3, j = 0, k = 2, cube entry 515 comes from
    // strip column 35 of row 15, entry 35 + 15 * 256 = 3875.
    for (int32_t i = 0; i < dim; ++i)
        for (int32_t j = 0; j < dim; ++j)
            for (int32_t k = 0; k < dim; ++k)
                (*cube)[i + j * dim + k * dim * dim] = (*strip)[k * dim + i + (dim - 1 - j) * dim * dim];
    DestroyNow(lookupTexture.Get());
    Ref<ke::Texture3D> made(vantor::New<ke::Texture3D>());
    made->Construct(dim, dim, dim, ke::TextureFormat::ARGB32, false);
    made->SetPixels(cube.Get());
    made->Apply(false);
    lookupTexture = made;
    lookupSourcePath = source;
}

void ColorCorrectionLookup::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<ColorCorrectionLookup> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    // Does not use ReadyOrPassThrough, because the 3D texture test must also lead to the plain
    // blit.
    if (!EnsureResources() || !Has3DTextures())
    {
        ke::Graphics::Blit(source.Get(), destination.Get());
        return;
    }
    if (!ke::Object::Exists(lookupTexture.Get()))
        MakeIdentityLookup();
    const int32_t size = lookupTexture->get_width();
    // Set here for every lookup, whether identity, converted or assigned through the public field,
    // since neither builder sets it.
    lookupTexture->set_wrapMode(ke::TextureWrapMode::Clamp);
    Ref<ke::Material> mat(Use(material.Get()));
    // Scale and offset move the ends of the colour range to texel centres. For size 16 they are
    // 0.9375 and 0.03125, so colour * scale + offset takes 0 to 0.03125 and 1 to 0.96875, the
    // centres of the first and last texels.
    mat->SetFloat(PropertyId(texts::kLookupScaleProperty), float(size - 1) / float(size));
    mat->SetFloat(PropertyId(texts::kLookupOffsetProperty), 1.0f / (2.0f * float(size)));
    mat->SetTexture(PropertyId(texts::kLookupTextureProperty), lookupTexture.Get());
    const bool linear = ke::QualitySettings::get_activeColorSpace() == ke::ColorSpace::Linear;
    // The material needs two passes: pass 1 is drawn in linear colour space, pass 0 otherwise.
    ke::Graphics::Blit(source.Get(), destination.Get(), mat.Get(), linear ? 1 : 0);
}

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;

// The strings are the names by which managed code finds these members, so renaming a C++ function
// leaves them valid but changing a string does not. EnsureResources is registered as virtual so
// that the base's CallEnsureResources reaches the effect's own version.
VANTOR_CLASS_BEGIN(ColorCorrectionCurves, "", "ColorCorrectionCurves", CameraEffectBase, kTypePublic)
VANTOR_FIELD(redCurve, kFieldPublic)
VANTOR_FIELD(greenCurve, kFieldPublic)
VANTOR_FIELD(blueCurve, kFieldPublic)
VANTOR_FIELD(depthCorrection, kFieldPublic)
VANTOR_FIELD(depthBlendCurve, kFieldPublic)
VANTOR_FIELD(depthRedCurve, kFieldPublic)
VANTOR_FIELD(depthGreenCurve, kFieldPublic)
VANTOR_FIELD(depthBlueCurve, kFieldPublic)
VANTOR_FIELD(simpleMaterial, kFieldPrivate)
VANTOR_FIELD(depthMaterial, kFieldPrivate)
VANTOR_FIELD(selectiveMaterial, kFieldPrivate)
VANTOR_FIELD(rampTexture, kFieldPrivate)
VANTOR_FIELD(depthRampTexture, kFieldPrivate)
VANTOR_FIELD(depthBlendTexture, kFieldPrivate)
VANTOR_FIELD(saturation, kFieldPublic)
VANTOR_FIELD(selectiveMode, kFieldPublic)
VANTOR_FIELD(keyColor, kFieldPublic)
VANTOR_FIELD(targetColor, kFieldPublic)
VANTOR_FIELD(mode, kFieldPublic)
VANTOR_FIELD(depthShader, kFieldPublic)
VANTOR_FIELD(simpleShader, kFieldPublic)
VANTOR_FIELD(selectiveShader, kFieldPublic)
VANTOR_FIELD(bakePending, kFieldPrivate)
VANTOR_METHOD(".ctor", &Curves_ctor)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Curves_EnsureResources)
VANTOR_VIRTUAL_METHOD("Start", &Curves_Start)
VANTOR_METHOD("BakeCurveTextures", &Curves_Bake)
VANTOR_METHOD("RefreshCurveTextures", &Curves_Bake)
VANTOR_METHOD("OnRenderImage", &Curves_OnRenderImage)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ColorCorrectionLookup, "", "ColorCorrectionLookup", CameraEffectBase, kTypePublic)
VANTOR_FIELD(shader, kFieldPublic)
VANTOR_FIELD(material, kFieldPrivate)
VANTOR_FIELD(lookupTexture, kFieldPublic)
VANTOR_FIELD(lookupSourcePath, kFieldPublic)
VANTOR_METHOD(".ctor", &Lookup_ctor)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Lookup_EnsureResources)
VANTOR_METHOD("OnDisable", &Lookup_OnDisable)
VANTOR_METHOD("OnDestroy", &Lookup_OnDestroy)
VANTOR_METHOD("OnRenderImage", &Lookup_OnRenderImage)
VANTOR_CLASS_END()
} // namespace game
