/*
 * Draws three glow effects over a camera's picture. Each OnRenderImage first asks
 * ReadyOrPassThrough, then shrinks the source, blurs it across temporary textures and blends the
 * result with the source into the destination. Bloom and BloomAndFlares also cut out the bright
 * parts in a step of their own, can add lens flares and share the HDR decision; BloomOptimized
 * does its work with a single material. The few small textures change roles from step to step, so
 * the order of draws, discards and releases is part of the algorithm, and each temporary must be
 * released by the end.
 */
#include "Game/App/ImageEffects/Bloom.h"

#include <cmath>

#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using effects::PropertyId;
using effects::Use;
using effects::Vec4;
using vantor::Method;
using vantor::Ref;

namespace
{
// Offsets are given in 1/512 of the texture size.
constexpr float kOffsetUnit = 512.0f;
// Kept as integers because effects::Temporary is given the format as a number; BloomOptimized
// converts the source's own format in the same way.
constexpr int32_t kHdrFormat = static_cast<int32_t>(ke::RenderTextureFormat::ARGBHalf);
constexpr int32_t kDefaultFormat = static_cast<int32_t>(ke::RenderTextureFormat::Default);

// The setters look the property up by name on each call. A draw uses what the material holds at
// that moment, so every value must be set before the Blit that needs it.
void SetVector(ke::Material* material, const char* property, ke::Vector4 value)
{
    Use(material)->SetVector(PropertyId(property), value);
}

void SetFloat(ke::Material* material, const char* property, float value)
{
    Use(material)->SetFloat(PropertyId(property), value);
}

void SetTexture(ke::Material* material, const char* property, ke::Texture* value)
{
    Use(material)->SetTexture(PropertyId(property), value);
}

void Blit(ke::Texture* from, ke::RenderTexture* to, ke::Material* material, int32_t pass)
{
    ke::Graphics::Blit(from, to, Use(material), pass);
}

// For materials where the caller picks no single pass.
void BlitAll(ke::Texture* from, ke::RenderTexture* to, ke::Material* material)
{
    ke::Graphics::Blit(from, to, Use(material));
}

// The colour as a vector times its alpha, times factor.
ke::Vector4 TintByAlpha(ke::Color tint, float factor)
{
    // Alpha weighs the colour before the factor does: (0.4, 0.4, 0.8) with alpha 0.75 and factor 2
    // gives (0.6, 0.6, 1.2). Nothing is clamped here.
    const ke::Vector4 byAlpha = effects::Scaled(tint, tint.a);
    return Vec4(byAlpha.x * factor, byAlpha.y * factor, byAlpha.z * factor, byAlpha.w * factor);
}

// Step 2 of both blooms: HDR with setting 0 when the source is half-float and the camera renders in
// HDR, with 1 always, else never; dropped without HDR textures.
bool DecideHdr(CameraEffectBase& effect, int32_t hdrSetting, ke::RenderTexture* source)
{
    bool hdr;
    if (hdrSetting == 0)
    {
        Ref<ke::Camera> camera(vantor::Cast<ke::Camera>(effect.get_camera()));
        // The format is tested first, so the camera's HDR switch is asked only for a half-float
        // source.
        hdr = Ref<ke::RenderTexture>(source)->get_format() == ke::RenderTextureFormat::ARGBHalf &&
              camera->get_hdr();
    }
    else
        hdr = hdrSetting == 1;
    return hdr && effect.hdrTexturesSupported;
}

// The array reference accepts exactly four tints, and tint i goes to ghost property i, so the
// order of the caller's array decides which ghost gets which colour.
void SetFourGhosts(ke::Material* material, const ke::Color (&tints)[4], float factor)
{
    for (int i = 0; i < 4; ++i)
        SetVector(material, texts::kGhostColorProperties[i], effects::Scaled(tints[i], factor));
}

// The four lens-flare tints both flare effects start with.
template <class T> void SetDefaultTints(T& bloom)
{
    // A template because the two effect classes have these fields under the same names but no
    // common base that declares them.
    bloom.flareTint1 = ke::Color::Make(0.4f, 0.4f, 0.8f, 0.75f);
    bloom.flareTint2 = ke::Color::Make(0.4f, 0.8f, 0.8f, 0.75f);
    bloom.flareTint3 = ke::Color::Make(0.8f, 0.4f, 0.8f, 0.75f);
    bloom.flareTint4 = ke::Color::Make(0.8f, 0.4f, 0.0f, 0.75f);
}

// Declared without a general body: each effect supplies its own specialisation below, and one
// registered without it does not build.
template <class T> void Effect_ctor(T* self, const Method*);
template <class T> bool Effect_EnsureResources(T* self, const Method*)
{
    return Ref<T>(self)->EnsureResources();
}
template <class T>
void Effect_OnRenderImage(T* self, ke::RenderTexture* source, ke::RenderTexture* destination, const Method*)
{
    Ref<T>(self)->OnRenderImage(source, destination);
}

template <> void Effect_ctor<Bloom>(Bloom* self, const Method*)
{
    Ref<Bloom> bloom(self);
    CameraEffectBase::Construct(bloom.Get());
    bloom->blendPass = 1;
    bloom->hdrSetting = 0;
    bloom->useHdr = false;
    // In units of 1/512 of the texture, so the first blur offset is 2.5 / 512, about 0.0049 of the
    // height.
    bloom->blurStep = 2.5f;
    bloom->quality = 1;
    bloom->intensity = 0.5f;
    bloom->threshold = 0.5f;
    bloom->thresholdColor = ke::Color::Make(1.0f, 1.0f, 1.0f, 1.0f);
    bloom->blurPasses = 2;
    bloom->flareBlurPasses = 2;
    bloom->flareAngle = 0.0f;
    bloom->flareStyle = 1;
    bloom->flareStretch = 2.5f;
    bloom->flareIntensity = 0.0f;
    bloom->flareThreshold = 0.3f;
    bloom->flareSaturation = 0.75f;
    SetDefaultTints(*bloom.Get());
}

template <> void Effect_ctor<BloomAndFlares>(BloomAndFlares* self, const Method*)
{
    Ref<BloomAndFlares> bloom(self);
    CameraEffectBase::Construct(bloom.Get());
    bloom->blendPass = 1;
    bloom->hdrSetting = 0;
    bloom->useHdr = false;
    bloom->blurStep = 1.5f;
    bloom->alphaMask = 0.5f;
    bloom->intensity = 1.0f;
    bloom->threshold = 0.5f;
    bloom->blurPasses = 2;
    // Flares are off until this is set. Bloom has no such switch and goes by flareIntensity
    // instead.
    bloom->flaresEnabled = false;
    bloom->flareBlurPasses = 2;
    bloom->flareStyle = 1;
    bloom->flareStretch = 3.5f;
    bloom->flareIntensity = 1.0f;
    bloom->flareThreshold = 0.3f;
    SetDefaultTints(*bloom.Get());
}

template <> void Effect_ctor<BloomOptimized>(BloomOptimized* self, const Method*)
{
    Ref<BloomOptimized> bloom(self);
    CameraEffectBase::Construct(bloom.Get());
    bloom->threshold = 0.25f;
    bloom->intensity = 0.75f;
    bloom->blurScale = 1.0f;
    // 0 selects quarter-size buffers in OnRenderImage; any other value selects half size.
    bloom->resolution = 0;
    bloom->blurPasses = 1;
    bloom->blurVariant = 0;
}

void BloomOptimized_OnDisable(BloomOptimized* self, const Method*)
{
    Ref<BloomOptimized>(self)->OnDisable();
}
} // namespace

// Bloom -----------------------------------------------------------------------------------------------

bool Bloom::EnsureResources()
{
    Ref<Bloom> self(this);
    CheckDeviceSupport(false);
    // Each material goes in together with its shader and is replaced by what comes back, so this
    // method can be called repeatedly. The supported flag is read only after the last of them.
    blendMaterial = PrepareMaterial(blendShader.Get(), blendMaterial.Get());
    flareMaterial = PrepareMaterial(flareShader.Get(), flareMaterial.Get());
    blurMaterial = PrepareMaterial(blurShader.Get(), blurMaterial.Get());
    thresholdMaterial = PrepareMaterial(thresholdShader.Get(), thresholdMaterial.Get());
    if (!supported)
        ReportDisabled();
    return supported;
}

void Bloom::BrightFilterColor(ke::Color color, ke::RenderTexture* from, ke::RenderTexture* to)
{
    // Both bright filters write the same property of the same material, so each sets it directly
    // before its own draw. This one has a limit per channel and uses pass 1.
    SetVector(thresholdMaterial.Get(), texts::kThresholdProperty, effects::Scaled(color, 1.0f));
    Blit(from, to, thresholdMaterial.Get(), 1);
}

void Bloom::BrightFilterValue(float value, ke::RenderTexture* from, ke::RenderTexture* to)
{
    // One limit repeated in all four components, for pass 0.
    SetVector(thresholdMaterial.Get(), texts::kThresholdProperty, Vec4(value, value, value, value));
    Blit(from, to, thresholdMaterial.Get(), 0);
}

void Bloom::FadeFlareEdges(ke::RenderTexture* from, ke::RenderTexture* toArg)
{
    Ref<ke::RenderTexture> to(toArg);
    // Has four cases: with or without an edge mask, and with separate textures or one texture for
    // both. With no mask and a single texture there is nothing to do, and the content stays as it
    // is.
    if (ke::Object::Exists(flareEdgeMask.Get()))
    {
        SetTexture(blendMaterial.Get(), texts::kBaseImageProperty, flareEdgeMask.Get());
        to->MarkRestoreExpected();
        // A texture cannot be read and drawn to in the same draw. When both are the same, pass 7
        // gets no source and works on what the target already holds; otherwise pass 3 draws from
        // one to the other.
        if (ke::Object::Equal(from, to.Get()))
            Blit(nullptr, to.Get(), blendMaterial.Get(), 7);
        else
            Blit(from, to.Get(), blendMaterial.Get(), 3);
    }
    else if (!ke::Object::Equal(from, to.Get()))
    {
        // Without a mask the picture is only copied, so the target ends up with the same content
        // in either case.
        effects::ClearToBlack(to.Get());
        ke::Graphics::Blit(from, to.Get());
    }
}

void Bloom::CompositeFlares(ke::RenderTexture* from, ke::RenderTexture* toArg)
{
    Ref<ke::RenderTexture> to(toArg);
    const ke::Color tints[4] = {flareTint1, flareTint2, flareTint3, flareTint4};
    SetFourGhosts(flareMaterial.Get(), tints, flareIntensity);
    // The ghosts land on a texture whose picture is still needed, so its old content is marked as
    // wanted before the draw.
    to->MarkRestoreExpected();
    BlitAll(from, to.Get(), flareMaterial.Get());
}

void Bloom::AddOnto(float amount, ke::RenderTexture* from, ke::RenderTexture* toArg)
{
    Ref<ke::RenderTexture> to(toArg);
    // Writes the same blend amount that the final blend reads, which is why OnRenderImage sets
    // intensity only after the flares.
    SetFloat(blendMaterial.Get(), texts::kBlendAmountProperty, amount);
    to->MarkRestoreExpected();
    Blit(from, to.Get(), blendMaterial.Get(), 9);
}

void Bloom::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<Bloom> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    if (!ReadyOrPassThrough(source.Get(), destination.Get()))
        return;

    // Decided afresh for every frame, since the source format and the camera's setting can change
    // between frames.
    useHdr = DecideHdr(*this, hdrSetting, source.Get());
    // HDR forces pass 1 whatever blendPass says; otherwise blendPass is itself the pass number.
    const int32_t finalPass = useHdr ? 1 : blendPass;
    const int32_t format = useHdr ? kHdrFormat : kDefaultFormat;

    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    // Integer division drops the remainder: a 1366 x 768 source gives 683 x 384 here and 341 x 192
    // for the quarter size.
    const int32_t halfWidth = width / 2;
    const int32_t halfHeight = height / 2;
    const int32_t quarterWidth = width / 4;
    const int32_t quarterHeight = height / 4;
    const float aspect = float(width) / float(height);
    const bool high = quality > 0;
    // Every call takes another temporary, and each one needs its own release.
    auto quarter = [&] { return effects::Temporary(quarterWidth, quarterHeight, format); };

    // Down-sample into Q.
    Ref<ke::RenderTexture> q(quarter());
    Ref<ke::RenderTexture> h(effects::Temporary(halfWidth, halfHeight, format));
    if (high)
    {
        // High quality filters twice on the way down and needs an extra quarter-size texture for
        // it; low quality makes a plain copy to half size and filters once.
        Blit(source.Get(), h.Get(), blendMaterial.Get(), 2);
        Ref<ke::RenderTexture> t(quarter());
        Blit(h.Get(), t.Get(), blendMaterial.Get(), 2);
        Blit(t.Get(), q.Get(), blendMaterial.Get(), 6);
        effects::Release(t.Get());
    }
    else
    {
        ke::Graphics::Blit(source.Get(), h.Get());
        Blit(h.Get(), q.Get(), blendMaterial.Get(), 6);
    }
    effects::Release(h.Get());

    // The bright parts into B.
    Ref<ke::RenderTexture> b(quarter());
    // The limit per channel: threshold 0.5 with a white thresholdColor gives 0.5 for each, while a
    // colour with less red lowers the limit for red alone.
    const ke::Color cut{threshold * thresholdColor.r, threshold * thresholdColor.g,
                        threshold * thresholdColor.b, threshold * thresholdColor.a};
    BrightFilterColor(cut, q.Get(), b.Get());

    // The blur; high quality gathers every iteration into Q.
    if (blurPasses < 1)
        blurPasses = 1;
    else if (blurPasses > 10)
        blurPasses = 10;
    // The clamp above rewrote the field itself (0 becomes 1, 12 becomes 10), so the body runs at
    // least once. High quality relies on that, because the first round is what replaces the
    // down-sampled picture in Q.
    for (int32_t i = 0; i < blurPasses; ++i)
    {
        // Each round reaches a quarter of blurStep further: with 2.5 the spreads are 2.5, 3.125
        // and 3.75.
        const float spread = (1.0f + float(i) * 0.25f) * blurStep;
        Ref<ke::RenderTexture> v(quarter());
        SetVector(blurMaterial.Get(), texts::kBlurOffsetsProperty,
                  Vec4(0.0f, spread / kOffsetUnit, 0.0f, 0.0f));
        Blit(b.Get(), v.Get(), blurMaterial.Get(), 4);
        effects::Release(b.Get());
        // B was released just before, so the pool may hand the same texture back. Its content does
        // not matter, as the horizontal pass below draws it anew.
        b = quarter();
        // Offsets are fractions of the texture, so the horizontal one is divided by the aspect to
        // reach as many pixels as the vertical one. For a 480 x 270 texture and spread 2.5, both
        // come to about 1.3 pixels.
        SetVector(blurMaterial.Get(), texts::kBlurOffsetsProperty,
                  Vec4(spread / aspect / kOffsetUnit, 0.0f, 0.0f, 0.0f));
        Blit(v.Get(), b.Get(), blurMaterial.Get(), 4);
        effects::Release(v.Get());
        if (high)
        {
            // Q still holds the down-sampled picture here, so the first round must clear and
            // replace it, while later rounds blend onto what has been gathered.
            if (i == 0)
            {
                effects::ClearToBlack(q.Get());
                ke::Graphics::Blit(b.Get(), q.Get());
            }
            else
            {
                q->MarkRestoreExpected();
                Blit(b.Get(), q.Get(), blendMaterial.Get(), 10);
            }
        }
    }
    if (high)
    {
        // Brings the gathered sum back into B, because the flares and the final blend read B at
        // either quality. Q is free as scratch space from here on.
        effects::ClearToBlack(b.Get());
        Blit(q.Get(), b.Get(), blendMaterial.Get(), 6);
    }

    // Flares.
    if (flareIntensity > kFlareIntensityFloor)
    {
        Ref<ke::RenderTexture> f(quarter());
        if (flareStyle == 0)
        {
            // Style 0 makes ghosts only: the bright parts of the bloom go into F, are optionally
            // softened, lose their edges and are drawn onto B.
            BrightFilterValue(flareThreshold, b.Get(), f.Get());
            if (high)
            {
                // Here the offset is 1.5 pixels of Q itself, not a multiple of 1/512: at a height
                // of 270 it is 1.5 / 270, about 0.0056.
                SetVector(blurMaterial.Get(), texts::kBlurOffsetsProperty,
                          Vec4(0.0f, 1.5f / float(q->get_height()), 0.0f, 0.0f));
                effects::ClearToBlack(q.Get());
                Blit(f.Get(), q.Get(), blurMaterial.Get(), 4);
                SetVector(blurMaterial.Get(), texts::kBlurOffsetsProperty,
                          Vec4(1.5f / float(q->get_width()), 0.0f, 0.0f, 0.0f));
                effects::ClearToBlack(f.Get());
                Blit(q.Get(), f.Get(), blurMaterial.Get(), 4);
            }
            // Source and target are the same texture on purpose; this is the case that
            // FadeFlareEdges handles with pass 7 or by leaving it alone.
            FadeFlareEdges(f.Get(), f.Get());
            CompositeFlares(f.Get(), b.Get());
        }
        else
        {
            // The angle is in radians and gives the direction of the streaks: 0 yields (1, 0),
            // which is horizontal.
            const float c = std::cos(flareAngle);
            const float s = std::sin(flareAngle);
            ke::Material* blur = blurMaterial.Get();
            SetVector(blur, texts::kBlurOffsetsProperty, Vec4(c, s, 0.0f, 0.0f));
            SetVector(blur, texts::kThresholdProperty, Vec4(flareThreshold, 1.0f, 0.0f, 0.0f));
            // The streaks take their colour from flareTint1 alone; the four tints together are
            // used only for ghosts.
            SetVector(blur, texts::kFlareTintProperty, TintByAlpha(flareTint1, flareIntensity));
            SetFloat(blur, texts::kFlareSaturationProperty, flareSaturation);
            // The streaks start from this frame's bloom (B), as the ghosts do, never from whatever
            // an earlier frame left in a pooled texture.
            q->DiscardContents();
            Blit(b.Get(), q.Get(), blur, 2);
            // Same unit as the blur: a stretch of 2.5 at 16:9 gives 2.5 / 1.78 / 512, about
            // 0.0027. The direction is multiplied in where the offset is set.
            const float stretch = flareStretch / aspect / kOffsetUnit;
            f->DiscardContents();
            Blit(q.Get(), f.Get(), blur, 3);
            SetVector(blur, texts::kBlurOffsetsProperty, Vec4(c * stretch, s * stretch, 0.0f, 0.0f));
            // Three draws with doubling width, 2.5, 5 and 10 at the default stretch, lengthen the
            // streaks step by step. Q and F take turns as source and target, and the target's old
            // content is dropped before each draw.
            SetFloat(blur, texts::kStreakWidthProperty, flareStretch);
            q->DiscardContents();
            Blit(f.Get(), q.Get(), blur, 1);
            SetFloat(blur, texts::kStreakWidthProperty, flareStretch * 2.0f);
            f->DiscardContents();
            Blit(q.Get(), f.Get(), blur, 1);
            SetFloat(blur, texts::kStreakWidthProperty, flareStretch * 4.0f);
            q->DiscardContents();
            Blit(f.Get(), q.Get(), blur, 1);
            // There is no clamp here, so 0 or less simply skips the loop. A round goes from Q to F
            // and back, which leaves the streaks in Q however many rounds run.
            for (int32_t i = 0; i < flareBlurPasses; ++i)
            {
                // Does not depend on i, so every round uses the same offset; further rounds soften
                // the streaks by repetition, not by reaching further.
                const float stretch2 = 2.0f * flareStretch / aspect / kOffsetUnit;
                SetVector(blur, texts::kBlurOffsetsProperty, Vec4(c * stretch2, s * stretch2, 0.0f, 0.0f));
                f->DiscardContents();
                Blit(q.Get(), f.Get(), blur, 4);
                SetVector(blur, texts::kBlurOffsetsProperty, Vec4(c * stretch2, s * stretch2, 0.0f, 0.0f));
                q->DiscardContents();
                Blit(f.Get(), q.Get(), blur, 4);
            }
            // Style 1 keeps the streaks alone. Other non-zero styles also derive ghosts from them:
            // an edge-faded copy goes to F and its ghosts are drawn onto the streaks in Q.
            if (flareStyle != 1)
            {
                FadeFlareEdges(q.Get(), f.Get());
                CompositeFlares(f.Get(), q.Get());
            }
            // Streaks, and ghosts if there are any, reach the bloom in B in one draw at full
            // amount.
            AddOnto(1.0f, q.Get(), b.Get());
        }
        effects::Release(f.Get());
    }

    // The bloom over the picture.
    SetFloat(blendMaterial.Get(), texts::kBlendAmountProperty, intensity);
    // Has to come after the flares: with an edge mask, FadeFlareEdges puts the mask into this same
    // property, and the final blend would otherwise read the mask as the picture.
    SetTexture(blendMaterial.Get(), texts::kBaseImageProperty, source.Get());
    if (high)
    {
        Ref<ke::RenderTexture> u(effects::Temporary(halfWidth, halfHeight, format));
        // High quality enlarges the bloom to half size before the blend, so the last step up to
        // full size is smaller; low quality blends straight from the quarter size.
        ke::Graphics::Blit(b.Get(), u.Get());
        Blit(u.Get(), destination.Get(), blendMaterial.Get(), finalPass);
        effects::Release(u.Get());
    }
    else
        Blit(b.Get(), destination.Get(), blendMaterial.Get(), finalPass);
    effects::Release(q.Get());
    effects::Release(b.Get());
}

// BloomAndFlares --------------------------------------------------------------------------------------

bool BloomAndFlares::EnsureResources()
{
    Ref<BloomAndFlares> self(this);
    CheckDeviceSupport(false);
    // Seven materials to Bloom's four: bright pass, blur, streaks, ghosts, vignette, adding and
    // the final blend each have a shader of their own.
    screenBlendMaterial = PrepareMaterial(screenBlendShader.Get(), screenBlendMaterial.Get());
    lensFlareMaterial = PrepareMaterial(lensFlareShader.Get(), lensFlareMaterial.Get());
    vignetteMaterial = PrepareMaterial(vignetteShader.Get(), vignetteMaterial.Get());
    separableBlurMaterial = PrepareMaterial(separableBlurShader.Get(), separableBlurMaterial.Get());
    additiveMaterial = PrepareMaterial(additiveShader.Get(), additiveMaterial.Get());
    anamorphicFlareMaterial = PrepareMaterial(anamorphicFlareShader.Get(), anamorphicFlareMaterial.Get());
    brightPassMaterial = PrepareMaterial(brightPassShader.Get(), brightPassMaterial.Get());
    if (!supported)
        ReportDisabled();
    return supported;
}

void BloomAndFlares::BrightPass(float thresholdValue, float mask, ke::RenderTexture* from,
                                ke::RenderTexture* to)
{
    // Without HDR the range left above the threshold is stretched back to full: 0.5 gives 2 and
    // 0.3 gives about 1.43. The threshold has to stay below 1 there, since 1 would divide by zero.
    // useHdr must be decided before this is called.
    const float scale = useHdr ? 1.0f : 1.0f / (1.0f - thresholdValue);
    SetVector(brightPassMaterial.Get(), texts::kThresholdProperty, Vec4(thresholdValue, scale, 0.0f, 0.0f));
    SetFloat(brightPassMaterial.Get(), texts::kAlphaMaskProperty, mask);
    BlitAll(from, to, brightPassMaterial.Get());
}

void BloomAndFlares::FadeFlareEdges(float amount, ke::RenderTexture* from, ke::RenderTexture* to)
{
    // Unlike Bloom's version this has no case for a single texture, so the two must differ. The
    // amount matters only without a mask, when the vignette shader darkens the edges instead.
    if (ke::Object::Exists(flareEdgeMask.Get()))
    {
        SetTexture(screenBlendMaterial.Get(), texts::kBaseImageProperty, flareEdgeMask.Get());
        Blit(from, to, screenBlendMaterial.Get(), 3);
    }
    else
    {
        SetFloat(vignetteMaterial.Get(), texts::kVignetteAmountProperty, amount);
        BlitAll(from, to, vignetteMaterial.Get());
    }
}

void BloomAndFlares::CompositeFlares(ke::RenderTexture* from, ke::RenderTexture* to)
{
    const ke::Color tints[4] = {flareTint1, flareTint2, flareTint3, flareTint4};
    SetFourGhosts(lensFlareMaterial.Get(), tints, flareIntensity);
    BlitAll(from, to, lensFlareMaterial.Get());
}

void BloomAndFlares::AddOnto(float amount, ke::RenderTexture* from, ke::RenderTexture* to)
{
    // The amount goes to a separate material, so it does not disturb the one the final blend uses.
    SetFloat(additiveMaterial.Get(), texts::kBlendAmountProperty, amount);
    BlitAll(from, to, additiveMaterial.Get());
}

void BloomAndFlares::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<BloomAndFlares> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    if (!ReadyOrPassThrough(source.Get(), destination.Get()))
        return;

    useHdr = DecideHdr(*this, hdrSetting, source.Get());
    const int32_t finalPass = useHdr ? 1 : blendPass;
    const int32_t format = useHdr ? kHdrFormat : kDefaultFormat;
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    const float aspect = float(width) / float(height);

    // Only the half-size texture is released early. The three quarter-size ones live to the end
    // and are reused by discarding their content, where Bloom releases and takes new ones.
    Ref<ke::RenderTexture> h(effects::Temporary(width / 2, height / 2, format));
    Ref<ke::RenderTexture> q(effects::Temporary(width / 4, height / 4, format));
    Ref<ke::RenderTexture> s(effects::Temporary(width / 4, height / 4, format));
    Ref<ke::RenderTexture> t(effects::Temporary(width / 4, height / 4, format));

    Blit(source.Get(), h.Get(), screenBlendMaterial.Get(), 2);
    Blit(h.Get(), q.Get(), screenBlendMaterial.Get(), 2);
    effects::Release(h.Get());

    BrightPass(threshold, alphaMask, q.Get(), s.Get());
    q->DiscardContents();

    // The first round is what fills Q for the final blend, so at least one has to run. There is no
    // upper limit here, whereas Bloom stops at 10.
    if (blurPasses < 1)
        blurPasses = 1;
    ke::Material* blur = separableBlurMaterial.Get();
    for (int32_t i = 0; i < blurPasses; ++i)
    {
        // Grows by half of blurStep per round: 1.5, 2.25 and 3 with the default.
        const float spread = (1.0f + float(i) * 0.5f) * blurStep;
        SetVector(blur, texts::kBlurOffsetsProperty, Vec4(0.0f, spread / kOffsetUnit, 0.0f, 0.0f));
        // The first round reads the bright parts from S; later rounds read the result of the round
        // before from Q.
        Ref<ke::RenderTexture> from(i == 0 ? s.Get() : q.Get());
        BlitAll(from.Get(), t.Get(), blur);
        from->DiscardContents();
        SetVector(blur, texts::kBlurOffsetsProperty, Vec4(spread / aspect / kOffsetUnit, 0.0f, 0.0f, 0.0f));
        BlitAll(t.Get(), q.Get(), blur);
        t->DiscardContents();
    }

    if (flaresEnabled)
    {
        if (flareStyle != 0)
        {
            ke::Material* flare = anamorphicFlareMaterial.Get();
            // The stretch factor is applied with HDR as well, unlike in BrightPass: the default
            // 0.3 gives about 1.43. A flareThreshold of 1 would divide by zero.
            SetVector(flare, texts::kThresholdProperty,
                      Vec4(flareThreshold, 1.0f / (1.0f - flareThreshold), 0.0f, 0.0f));
            SetVector(flare, texts::kFlareTintProperty, TintByAlpha(flareTint1, flareIntensity));
            Blit(t.Get(), s.Get(), flare, 2);
            t->DiscardContents();
            Blit(s.Get(), t.Get(), flare, 3);
            s->DiscardContents();
            SetVector(flare, texts::kBlurOffsetsProperty,
                      Vec4(blurStep / aspect / kOffsetUnit, 0.0f, 0.0f, 0.0f));
            // The width doubles over three draws, 3.5, 7 and 14 by default, while the offset,
            // taken from blurStep, stays horizontal and fixed.
            SetFloat(flare, texts::kStreakWidthProperty, flareStretch);
            Blit(t.Get(), s.Get(), flare, 1);
            t->DiscardContents();
            SetFloat(flare, texts::kStreakWidthProperty, flareStretch * 2.0f);
            Blit(s.Get(), t.Get(), flare, 1);
            s->DiscardContents();
            SetFloat(flare, texts::kStreakWidthProperty, flareStretch * 4.0f);
            Blit(t.Get(), s.Get(), flare, 1);
            t->DiscardContents();
            // Both draws of a round blur horizontally by the same offset, about 0.0077 by default
            // at 16:9. The result returns to S each time, so S holds it even when the loop is
            // skipped.
            for (int32_t i = 0; i < flareBlurPasses; ++i)
            {
                SetVector(blur, texts::kBlurOffsetsProperty,
                          Vec4(flareStretch * 2.0f / aspect / kOffsetUnit, 0.0f, 0.0f, 0.0f));
                BlitAll(s.Get(), t.Get(), blur);
                s->DiscardContents();
                SetVector(blur, texts::kBlurOffsetsProperty,
                          Vec4(flareStretch * 2.0f / aspect / kOffsetUnit, 0.0f, 0.0f, 0.0f));
                BlitAll(t.Get(), s.Get(), blur);
                t->DiscardContents();
            }
            if (flareStyle == 1)
                AddOnto(1.0f, s.Get(), q.Get());
            else
            {
                FadeFlareEdges(1.0f, s.Get(), t.Get());
                s->DiscardContents();
                CompositeFlares(t.Get(), s.Get());
                t->DiscardContents();
                AddOnto(1.0f, s.Get(), q.Get());
            }
            s->DiscardContents();
        }
        else
        {
            // Ghosts use their own threshold and an alpha mask of 0 in place of alphaMask.
            BrightPass(flareThreshold, 0.0f, q.Get(), t.Get());
            q->DiscardContents();
            // The 0.975 has an effect only when no flareEdgeMask is set; the streak path passes 1.
            FadeFlareEdges(0.975f, t.Get(), s.Get());
            t->DiscardContents();
            CompositeFlares(s.Get(), q.Get());
            s->DiscardContents();
        }
    }

    SetFloat(screenBlendMaterial.Get(), texts::kBlendAmountProperty, intensity);
    // Set after the flares because FadeFlareEdges may have left the edge mask in this property of
    // the same material.
    SetTexture(screenBlendMaterial.Get(), texts::kBaseImageProperty, source.Get());
    Blit(q.Get(), destination.Get(), screenBlendMaterial.Get(), finalPass);
    effects::Release(q.Get());
    effects::Release(s.Get());
    effects::Release(t.Get());
}

// BloomOptimized --------------------------------------------------------------------------------------

bool BloomOptimized::EnsureResources()
{
    Ref<BloomOptimized> self(this);
    CheckDeviceSupport(false);
    // One material covers the whole effect: pass 0 blends, pass 1 shrinks and passes 2 to 5 blur.
    bloomMaterial = PrepareMaterial(bloomShader.Get(), bloomMaterial.Get());
    if (!supported)
        ReportDisabled();
    return supported;
}

void BloomOptimized::OnDisable()
{
    // The check covers a disable that comes before the material was ever made.
    if (ke::Object::Exists(bloomMaterial.Get()))
        ke::Object::DestroyImmediate(bloomMaterial.Get());
}

void BloomOptimized::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<BloomOptimized> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    if (!ReadyOrPassThrough(source.Get(), destination.Get()))
        return;
    // The smaller buffer gets half the blur width, so the reach measured in source pixels stays
    // equal: 0.5 x 4 and 1 x 2 are both 2.
    const int32_t divider = resolution == 0 ? 4 : 2;
    const float widthFactor = resolution == 0 ? 0.5f : 1.0f;
    ke::Material* bloom = bloomMaterial.Get();
    SetVector(bloom, texts::kBloomParamsProperty, Vec4(blurScale * widthFactor, 0.0f, threshold, intensity));
    // Changes the source texture itself, and the old mode is not put back here.
    source->set_filterMode(ke::FilterMode::Bilinear);

    const int32_t width = source->get_width() / divider;
    const int32_t height = source->get_height() / divider;
    // The buffers take the source's own format, so this effect needs no HDR decision.
    const int32_t format = static_cast<int32_t>(source->get_format());
    // Takes a new buffer on each call, with the same filter mode as the source; the caller
    // releases it.
    auto temporary = [&]
    {
        Ref<ke::RenderTexture> made(effects::Temporary(width, height, format));
        made->set_filterMode(ke::FilterMode::Bilinear);
        return made;
    };
    Ref<ke::RenderTexture> r(temporary());
    Blit(source.Get(), r.Get(), bloom, 1);
    // Variant 0 blurs with passes 2 and 3, any other value with passes 4 and 5.
    const int32_t passOffset = blurVariant == 0 ? 0 : 2;
    // With 0 passes the loop is skipped and the shrunken picture from pass 1 is blended unblurred.
    for (int32_t i = 0; i < blurPasses; ++i)
    {
        // Only the first component changes, by 1 per round: 0.5, 1.5, 2.5 at quarter size with
        // blurScale 1. The vector is set as a whole, so threshold and intensity must be repeated.
        SetVector(bloom, texts::kBloomParamsProperty,
                  Vec4(blurScale * widthFactor + float(i), 0.0f, threshold, intensity));
        Ref<ke::RenderTexture> r2(temporary());
        Blit(r.Get(), r2.Get(), bloom, 2 + passOffset);
        effects::Release(r.Get());
        // The old buffer was released above and may come back from the pool; the second blur pass
        // then draws the round's result into it.
        r = temporary();
        Blit(r2.Get(), r.Get(), bloom, 3 + passOffset);
        effects::Release(r2.Get());
    }
    SetTexture(bloom, texts::kBloomImageProperty, r.Get());
    // The roles are the reverse of the other two effects: the source is the drawn texture and the
    // blurred image is the property.
    Blit(source.Get(), destination.Get(), bloom, 0);
    effects::Release(r.Get());
}

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;

// Shortens the entries for public fields in the tables below and is undefined again after them.
#define KAVRA_BLOOM_FIELD(NAME) VANTOR_FIELD(NAME, kFieldPublic)

// useHdr is marked as not serialised because OnRenderImage works it out anew each frame. Shaders
// are public fields to be assigned, while the materials made from them are private.
// EnsureResources is registered as virtual, unlike OnRenderImage.
VANTOR_CLASS_BEGIN(Bloom, "", "Bloom", CameraEffectBase, kTypePublic)
KAVRA_BLOOM_FIELD(blendPass)
KAVRA_BLOOM_FIELD(hdrSetting)
VANTOR_FIELD(useHdr, kFieldPrivate | vantor::kFieldNotSerialized)
KAVRA_BLOOM_FIELD(blurStep)
KAVRA_BLOOM_FIELD(quality)
KAVRA_BLOOM_FIELD(intensity)
KAVRA_BLOOM_FIELD(threshold)
KAVRA_BLOOM_FIELD(thresholdColor)
KAVRA_BLOOM_FIELD(blurPasses)
KAVRA_BLOOM_FIELD(flareBlurPasses)
KAVRA_BLOOM_FIELD(flareAngle)
KAVRA_BLOOM_FIELD(flareStyle)
KAVRA_BLOOM_FIELD(flareStretch)
KAVRA_BLOOM_FIELD(flareIntensity)
KAVRA_BLOOM_FIELD(flareThreshold)
KAVRA_BLOOM_FIELD(flareSaturation)
KAVRA_BLOOM_FIELD(flareTint1)
KAVRA_BLOOM_FIELD(flareTint2)
KAVRA_BLOOM_FIELD(flareTint3)
KAVRA_BLOOM_FIELD(flareTint4)
KAVRA_BLOOM_FIELD(flareEdgeMask)
KAVRA_BLOOM_FIELD(flareShader)
VANTOR_FIELD(flareMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(blendShader)
VANTOR_FIELD(blendMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(blurShader)
VANTOR_FIELD(blurMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(thresholdShader)
VANTOR_FIELD(thresholdMaterial, kFieldPrivate)
VANTOR_METHOD(".ctor", &Effect_ctor<Bloom>)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Effect_EnsureResources<Bloom>)
VANTOR_METHOD("OnRenderImage", &Effect_OnRenderImage<Bloom>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BloomAndFlares, "", "BloomAndFlares", CameraEffectBase, kTypePublic)
KAVRA_BLOOM_FIELD(blendPass)
KAVRA_BLOOM_FIELD(hdrSetting)
VANTOR_FIELD(useHdr, kFieldPrivate | vantor::kFieldNotSerialized)
KAVRA_BLOOM_FIELD(blurStep)
KAVRA_BLOOM_FIELD(alphaMask)
KAVRA_BLOOM_FIELD(intensity)
KAVRA_BLOOM_FIELD(threshold)
KAVRA_BLOOM_FIELD(blurPasses)
KAVRA_BLOOM_FIELD(flaresEnabled)
KAVRA_BLOOM_FIELD(flareBlurPasses)
KAVRA_BLOOM_FIELD(flareStyle)
KAVRA_BLOOM_FIELD(flareStretch)
KAVRA_BLOOM_FIELD(flareIntensity)
KAVRA_BLOOM_FIELD(flareThreshold)
KAVRA_BLOOM_FIELD(flareTint1)
KAVRA_BLOOM_FIELD(flareTint2)
KAVRA_BLOOM_FIELD(flareTint3)
KAVRA_BLOOM_FIELD(flareTint4)
KAVRA_BLOOM_FIELD(flareEdgeMask)
KAVRA_BLOOM_FIELD(lensFlareShader)
VANTOR_FIELD(lensFlareMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(vignetteShader)
VANTOR_FIELD(vignetteMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(separableBlurShader)
VANTOR_FIELD(separableBlurMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(additiveShader)
VANTOR_FIELD(additiveMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(screenBlendShader)
VANTOR_FIELD(screenBlendMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(anamorphicFlareShader)
VANTOR_FIELD(anamorphicFlareMaterial, kFieldPrivate)
KAVRA_BLOOM_FIELD(brightPassShader)
VANTOR_FIELD(brightPassMaterial, kFieldPrivate)
VANTOR_METHOD(".ctor", &Effect_ctor<BloomAndFlares>)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Effect_EnsureResources<BloomAndFlares>)
VANTOR_METHOD("OnRenderImage", &Effect_OnRenderImage<BloomAndFlares>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BloomOptimized, "", "BloomOptimized", CameraEffectBase, kTypePublic)
KAVRA_BLOOM_FIELD(threshold)
KAVRA_BLOOM_FIELD(intensity)
KAVRA_BLOOM_FIELD(blurScale)
KAVRA_BLOOM_FIELD(resolution)
KAVRA_BLOOM_FIELD(blurPasses)
KAVRA_BLOOM_FIELD(blurVariant)
KAVRA_BLOOM_FIELD(bloomShader)
VANTOR_FIELD(bloomMaterial, kFieldPrivate)
VANTOR_METHOD(".ctor", &Effect_ctor<BloomOptimized>)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Effect_EnsureResources<BloomOptimized>)
VANTOR_METHOD("OnDisable", &BloomOptimized_OnDisable)
VANTOR_METHOD("OnRenderImage", &Effect_OnRenderImage<BloomOptimized>)
VANTOR_CLASS_END()

#undef KAVRA_BLOOM_FIELD
} // namespace game
