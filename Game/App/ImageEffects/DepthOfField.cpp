/*
 * Runs the depth-of-field effect on a camera's picture and registers its class with the managed
 * runtime. OnRenderImage clamps the settings, works out the depth of the focal plane and then
 * takes one of three routes: the focus preview, the bokeh scatter or the disc blur, the last two
 * at full or half size. The routes share the focus material, which keeps its offsets and textures
 * between passes, so a property has to be set before the blit that reads it. Temporaries are taken
 * and given back within the frame, while the materials and the two bokeh buffers stay until
 * OnDisable.
 */
#include "Game/App/ImageEffects/DepthOfField.h"

#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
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
ke::Vector4 Uniform(float value)
{
    return Vec4(value, value, value, value);
}

void Blit(ke::Texture* from, ke::RenderTexture* to, ke::Material* material, int32_t pass)
{
    ke::Graphics::Blit(from, to, Use(material), pass);
}

// The offsets count in texels of the pass's target, as the shader multiplies them by one target
// texel. The line and box passes step along xy; the disc passes read y as the blur width and z as
// the lowest tap weight.
void SetOffsets(ke::Material* material, ke::Vector4 offsets)
{
    Use(material)->SetVector(PropertyId(texts::kDofOffsetsProperty), offsets);
}

// A temporary of half the texture's size (shifted right by one) in its format, no depth.
ke::RenderTexture* Half(ke::RenderTexture* of)
{
    // An odd size rounds down, 1081 to 540. The caller owns the result and has to hand it to
    // ReleaseTemporary.
    Ref<ke::RenderTexture> texture(of);
    return ke::RenderTexture::GetTemporary(texture->get_width() >> 1, texture->get_height() >> 1, 0,
                                           texture->get_format());
}

// Some routes leave a texture unset: the foreground layer without foreground blur, or l2 in the
// full-size scatter. Null is therefore skipped here.
void ReleaseIfAny(ke::RenderTexture* texture)
{
    if (texture != nullptr)
        ke::RenderTexture::ReleaseTemporary(texture);
}

ke::Camera* CameraOf(CameraEffectBase& effect)
{
    return vantor::Cast<ke::Camera>(effect.get_camera());
}

// The Depth bit is added with OR so that modes already requested on this camera stay on. Focus
// passes 0 and 4 sample the resulting depth texture.
void AddDepthFlag(CameraEffectBase& effect)
{
    Ref<ke::Camera> camera(CameraOf(effect));
    camera->set_depthTextureMode(
        static_cast<ke::DepthTextureMode>(static_cast<int32_t>(camera->get_depthTextureMode()) |
                                          static_cast<int32_t>(ke::DepthTextureMode::Depth)));
}

// With these defaults the disc blur runs at half size with 16 taps and the smooth combine (passes
// 17 and 18). The values of focalDepth01 and blurWidth are starting values; OnRenderImage
// overwrites both before it reads them.
void Dof_ctor(DepthOfFieldScatter* self, const Method*)
{
    Ref<DepthOfFieldScatter> dof(self);
    CameraEffectBase::Construct(dof.Get());
    dof->showFocus = false;
    dof->focalDistance = 10.0f;
    dof->focalZoneSize = 0.05f;
    dof->aperture = 11.5f;
    dof->maxBlurWidth = 2.0f;
    dof->fullResolution = false;
    dof->blurMethod = 0;
    dof->sampleQuality = 2;
    dof->blurForeground = false;
    dof->foregroundSpread = 1.0f;
    dof->bokehThreshold = 0.5f;
    dof->bokehSpawnFactor = 0.0875f;
    dof->bokehScale = 1.2f;
    dof->bokehIntensity = 2.5f;
    dof->focalDepth01 = 10.0f;
    dof->blurWidth = 1.0f;
}
// The Dof_ functions are the entry points that the table at the end registers. They forward to the
// member of the same name and ignore the method argument.
bool Dof_EnsureResources(DepthOfFieldScatter* self, const Method*)
{
    return Ref<DepthOfFieldScatter>(self)->EnsureResources();
}
void Dof_OnEnable(DepthOfFieldScatter* self, const Method*)
{
    Ref<DepthOfFieldScatter>(self)->OnEnable();
}
void Dof_OnDisable(DepthOfFieldScatter* self, const Method*)
{
    Ref<DepthOfFieldScatter>(self)->OnDisable();
}
void Dof_OnRenderImage(DepthOfFieldScatter* self, ke::RenderTexture* source, ke::RenderTexture* destination,
                       const Method*)
{
    Ref<DepthOfFieldScatter>(self)->OnRenderImage(source, destination);
}
} // namespace

bool DepthOfFieldScatter::EnsureResources()
{
    Ref<DepthOfFieldScatter> self(this);
    CheckDeviceSupport(true);
    focusMaterial = PrepareMaterial(dofShader.Get(), focusMaterial.Get());
    // The bokeh objects are made just for method 1 on a capable device. OnRenderImage tests
    // bokehMaterial for null and takes the disc blur when it is missing, whatever blurMethod says.
    if (shaderModel5Supported && blurMethod == 1)
    {
        bokehMaterial = PrepareMaterial(bokehShader.Get(), bokehMaterial.Get());
        CreateBokehBuffers();
    }
    if (!supported)
        ReportDisabled();
    return supported;
}

void DepthOfFieldScatter::OnEnable()
{
    AddDepthFlag(*this);
}

// Gives back what EnsureResources made. The fields become null as well, so that a later
// EnsureResources starts from nothing instead of from a destroyed material or a released buffer.
void DepthOfFieldScatter::OnDisable()
{
    Ref<DepthOfFieldScatter> self(this);
    ReleaseBokehBuffers();
    if (ke::Object::Exists(focusMaterial.Get()))
        ke::Object::DestroyImmediate(focusMaterial.Get());
    focusMaterial = nullptr;
    if (ke::Object::Exists(bokehMaterial.Get()))
        ke::Object::DestroyImmediate(bokehMaterial.Get());
    bokehMaterial = nullptr;
}

// Null marks a buffer as absent, so a second call does nothing and CreateBokehBuffers knows to
// build a new one.
void DepthOfFieldScatter::ReleaseBokehBuffers()
{
    if (bokehPointBuffer.Get() != nullptr)
    {
        bokehPointBuffer->Release();
        bokehPointBuffer = nullptr;
    }
    if (indirectArgsBuffer.Get() != nullptr)
    {
        indirectArgsBuffer->Release();
        indirectArgsBuffer = nullptr;
    }
}

// Can be called repeatedly: a buffer that is already there is kept, and a missing one is made
// without touching the other.
void DepthOfFieldScatter::CreateBokehBuffers()
{
    Ref<DepthOfFieldScatter> self(this);
    if (bokehPointBuffer.Get() == nullptr)
    {
        Ref<ke::ComputeBuffer> points(vantor::New<ke::ComputeBuffer>());
        // 90000 points of 28 bytes, seven 4-byte floats each, come to 2,520,000 bytes. The bokeh
        // shader has the same 90000 and the same seven floats written into its text, so a change
        // of either constant has to be made there too.
        points->Construct(kBokehPoints, kBokehPointBytes, ke::ComputeBufferType::Append);
        bokehPointBuffer = points;
    }
    if (indirectArgsBuffer.Get() == nullptr)
    {
        Ref<ke::ComputeBuffer> args(vantor::New<ke::ComputeBuffer>());
        args->Construct(1, kIndirectArgsBytes, ke::ComputeBufferType::DrawIndirect);
        // The four words of an indirect draw: vertex count, instance count, first vertex, first
        // instance. The instance count has to be 1 for anything to appear; the vertex count is
        // filled in by drawPoints each time.
        Ref<vantor::ArrayOf<int32_t>> words(vantor::ArrayOf<int32_t>::New(4));
        (*words)[0] = 0;
        (*words)[1] = 1;
        (*words)[2] = 0;
        (*words)[3] = 0;
        args->SetData(words.Get());
        indirectArgsBuffer = args;
    }
}

// Places a point on the camera's view axis and turns its viewport depth into a fraction of the
// clip range. With near 0.3, far 100.3 and distance 10 the point lies 9.7 units ahead, and a depth
// of 9.7 over 100 gives 0.097.
float DepthOfFieldScatter::FocalPlaneDepth(float distance)
{
    Ref<ke::Camera> camera(CameraOf(*this));
    const float n = camera->get_nearClipPlane();
    const float f = camera->get_farClipPlane();
    Ref<ke::Transform> transform(camera->GetTransform());
    const ke::Vector3 position = transform->get_position();
    const ke::Vector3 forward = transform->TransformDirection(ke::Vector3{0.0f, 0.0f, 1.0f});
    const float along = distance - n;
    const ke::Vector3 point{position.x + forward.x * along, position.y + forward.y * along,
                            position.z + forward.z * along};
    return camera->WorldToViewportPoint(point).z / (f - n);
}

// Works in place: passes 0 and 13 write alpha alone and do not sample the main texture, so one
// picture can be source and target at once.
void DepthOfFieldScatter::WriteCircleOfConfusion(ke::RenderTexture* textureArg, bool dilateForeground)
{
    Ref<ke::RenderTexture> texture(textureArg);
    ke::Material* focus = Use(focusMaterial.Get());
    // The material is shared and would otherwise still hold the foreground texture of an earlier
    // pass, which may have been released since.
    focus->SetTexture(PropertyId(texts::kDofForegroundProperty), nullptr);
    // The scatter routes pass false because they build and blur a foreground layer of their own.
    if (!blurForeground || !dilateForeground)
    {
        Blit(texture.Get(), texture.Get(), focus, 0);
        return;
    }
    Ref<ke::RenderTexture> t1(Half(texture.Get()));
    Blit(texture.Get(), t1.Get(), focus, 4);
    // The tap step in texels of the half-size target. A blur width of 2 and a spread of 1 put the
    // taps 2, 4 and 6 texels to either side.
    const float fg = blurWidth * foregroundSpread;
    SetOffsets(focus, Vec4(0.0f, fg, 0.0f, fg));
    Ref<ke::RenderTexture> t2(Half(texture.Get()));
    Blit(t1.Get(), t2.Get(), focus, 2);
    // The vertical result is in t2 now, so t1 goes back to the pool before the horizontal target
    // is requested. That keeps no more than two temporaries in use here.
    ke::RenderTexture::ReleaseTemporary(t1.Get());
    SetOffsets(focus, Vec4(fg, 0.0f, 0.0f, fg));
    t1 = Half(texture.Get());
    Blit(t2.Get(), t1.Get(), focus, 2);
    ke::RenderTexture::ReleaseTemporary(t2.Get());
    focus->SetTexture(PropertyId(texts::kDofForegroundProperty), t1.Get());
    // Pass 13 adds to the alpha already in the picture and leaves its colour alone, so the old
    // contents have to be loaded when it becomes the target again.
    texture->MarkRestoreExpected();
    Blit(texture.Get(), texture.Get(), focus, 13);
    ke::RenderTexture::ReleaseTemporary(t1.Get());
}

// The source is changed on the way: its alpha and, on most routes, its filter mode, and in the
// full-size scatter its colour as well.
void DepthOfFieldScatter::OnRenderImage(ke::RenderTexture* sourceArg, ke::RenderTexture* destinationArg)
{
    Ref<DepthOfFieldScatter> self(this);
    Ref<ke::RenderTexture> source(sourceArg);
    Ref<ke::RenderTexture> destination(destinationArg);
    if (!ReadyOrPassThrough(source.Get(), destination.Get()))
        return;
    // The clamps, stored back (a NaN maximum blur becomes 0.1, as "below 0.1" reads it).
    if (aperture < 0.0f)
        aperture = 0.0f;
    if (!(maxBlurWidth >= 0.1f))
        maxBlurWidth = 0.1f;
    focalZoneSize = focalZoneSize < 0.0f ? 0.0f : focalZoneSize > 2.0f ? 2.0f : focalZoneSize;
    // A copy for this frame. The routes below may double or raise it, which must not reach the
    // stored maxBlurWidth setting.
    blurWidth = maxBlurWidth > 0.0f ? maxBlurWidth : 0.0f;

    Ref<ke::Camera> camera(CameraOf(*this));
    // A target that is unset or destroyed falls back to focalDistance. For a live one the depth is
    // divided by the far distance.
    if (focalTarget.Get() != nullptr && ke::Object::Exists(focalTarget.Get()))
        focalDepth01 =
            camera->WorldToViewportPoint(focalTarget->get_position()).z / camera->get_farClipPlane();
    else
        focalDepth01 = FocalPlaneDepth(focalDistance);

    Ref<ke::Material> focus(Use(focusMaterial.Get()));
    // The shader reads y as the tolerance around the focal plane, z as the blur strength and w as
    // the focal depth. An aperture of 11.5 arrives as 1.15.
    focus->SetVector(PropertyId(texts::kDofCurveProperty),
                     Vec4(1.0f, focalZoneSize, aperture / 10.0f, focalDepth01));
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();

    // The preview returns before l, l2 and n are taken, so it has nothing to release.
    if (showFocus)
    {
        WriteCircleOfConfusion(source.Get(), true);
        Blit(source.Get(), destination.Get(), focus.Get(), 16);
        return;
    }

    Ref<ke::RenderTexture> l;
    Ref<ke::RenderTexture> l2;
    Ref<ke::RenderTexture> n;
    const bool scatter = blurMethod == 1 && bokehMaterial.Get() != nullptr;
    if (scatter)
    {
        Ref<ke::Material> bokeh(bokehMaterial);
        // Reads blurWidth at the time of the call, so it has to run after the full-size route has
        // settled that value. The threshold is kept within 0.005 to 4.
        const auto setBokeh = [&](ke::RenderTexture* lowRes, ke::RenderTexture* foreground)
        {
            bokeh->SetTexture(PropertyId(texts::kDofLowResProperty), lowRes);
            bokeh->SetFloat(PropertyId(texts::kBokehSpawnProperty), bokehSpawnFactor);
            const float threshold = bokehThreshold < 0.005f ? 0.005f
                                    : bokehThreshold > 4.0f ? 4.0f
                                                            : bokehThreshold;
            bokeh->SetVector(PropertyId(texts::kBokehParamsProperty),
                             Vec4(bokehScale, bokehIntensity, threshold, blurWidth));
            bokeh->SetTexture(PropertyId(texts::kDofForegroundProperty), foreground);
        };
        // Runs after ClearRandomWriteTargets, as the point buffer is read here and written during
        // the collecting pass. CopyCount puts the buffer's counter into the first argument word,
        // the vertex count. SetPass comes last before the draw because the procedural draw uses
        // whichever pass is current.
        const auto drawPoints = [&](ke::RenderTexture* target, int32_t pass)
        {
            ke::Graphics::SetRenderTarget(target);
            ke::ComputeBuffer::CopyCount(bokehPointBuffer.Get(), indirectArgsBuffer.Get(), 0);
            bokeh->SetBuffer(vantor::StringNew(texts::kBokehPointsProperty), bokehPointBuffer.Get());
            bokeh->SetTexture(PropertyId(texts::kBokehSpriteProperty), bokehSprite.Get());
            Ref<ke::RenderTexture> size(target);
            bokeh->SetVector(
                PropertyId(texts::kBokehScreenProperty),
                Vec4(1.0f / float(size->get_width()), 1.0f / float(size->get_height()), blurWidth, 0.0f));
            bokeh->SetPass(pass);
            ke::Graphics::DrawProceduralIndirect(ke::MeshTopology::Points, indirectArgsBuffer.Get(), 0);
        };
        if (fullResolution)
        {
            blurWidth = blurWidth > 0.1f ? blurWidth : 0.1f;
            const float fg = blurWidth * foregroundSpread;
            const ke::RenderTextureFormat format = source->get_format();
            l = ke::RenderTexture::GetTemporary(width, height, 0, format);
            Ref<ke::RenderTexture> d(ke::RenderTexture::GetTemporary(width, height, 0, format));
            WriteCircleOfConfusion(source.Get(), false);
            Ref<ke::RenderTexture> a(Half(source.Get()));
            Ref<ke::RenderTexture> b(Half(source.Get()));
            // Builds a smoothed half-size picture for the brightness test: a copy, then a box blur
            // down (a to b) and across (b to a). The result ends in a, which frees b for the
            // foreground layer.
            Blit(source.Get(), a.Get(), focus.Get(), 15);
            SetOffsets(focus.Get(), Vec4(0.0f, 1.5f, 0.0f, 1.5f));
            Blit(a.Get(), b.Get(), focus.Get(), 19);
            SetOffsets(focus.Get(), Vec4(1.5f, 0.0f, 0.0f, 1.5f));
            Blit(b.Get(), a.Get(), focus.Get(), 19);
            if (blurForeground)
                Blit(source.Get(), b.Get(), focus.Get(), 4);
            setBokeh(a.Get(), blurForeground ? b.Get() : nullptr);
            // Slot 1 matches the binding number of the point buffer in the shader. The pass writes
            // the picture without its collected points to l while it fills the buffer.
            ke::Graphics::SetRandomWriteTarget(1, bokehPointBuffer.Get());
            Blit(source.Get(), l.Get(), bokeh.Get(), 0);
            ke::Graphics::ClearRandomWriteTargets();
            if (blurForeground)
            {
                // The smoothed picture in a is no longer needed after the collecting pass, so a
                // serves as scratch. Pass 3 then blends the blurred foreground over l by its
                // alpha.
                SetOffsets(focus.Get(), Vec4(0.0f, fg, 0.0f, fg));
                Blit(b.Get(), a.Get(), focus.Get(), 2);
                SetOffsets(focus.Get(), Vec4(fg, 0.0f, 0.0f, fg));
                Blit(a.Get(), b.Get(), focus.Get(), 2);
                Blit(b.Get(), l.Get(), focus.Get(), 3);
            }
            Blit(l.Get(), d.Get(), focus.Get(), 20);
            SetOffsets(focus.Get(), Vec4(blurWidth, 0.0f, 0.0f, blurWidth));
            // From here l holds the picture, so the source is free to take the horizontal step.
            Blit(l.Get(), source.Get(), focus.Get(), 5);
            SetOffsets(focus.Get(), Vec4(0.0f, blurWidth, 0.0f, blurWidth));
            Blit(source.Get(), d.Get(), focus.Get(), 21);
            // The sprites are drawn after the blur so that their outlines stay crisp.
            drawPoints(d.Get(), 2);
            ke::Graphics::Blit(d.Get(), destination.Get());
            ke::RenderTexture::ReleaseTemporary(d.Get());
            ke::RenderTexture::ReleaseTemporary(a.Get());
            ke::RenderTexture::ReleaseTemporary(b.Get());
        }
        else
        {
            l = Half(source.Get());
            l2 = Half(source.Get());
            const float fg = blurWidth * foregroundSpread;
            WriteCircleOfConfusion(source.Get(), false);
            // With bilinear filtering a half-size copy averages four source texels per target
            // texel instead of picking one.
            source->set_filterMode(ke::FilterMode::Bilinear);
            Blit(source.Get(), l.Get(), focus.Get(), 6);
            // Half of l, so a quarter of the source's width and height.
            Ref<ke::RenderTexture> a(Half(l.Get()));
            Ref<ke::RenderTexture> b(Half(l.Get()));
            Blit(l.Get(), a.Get(), focus.Get(), 15);
            SetOffsets(focus.Get(), Vec4(0.0f, 1.5f, 0.0f, 1.5f));
            Blit(a.Get(), b.Get(), focus.Get(), 19);
            SetOffsets(focus.Get(), Vec4(1.5f, 0.0f, 0.0f, 1.5f));
            Blit(b.Get(), a.Get(), focus.Get(), 19);
            if (blurForeground)
            {
                n = Half(source.Get());
                Blit(source.Get(), n.Get(), focus.Get(), 4);
            }
            setBokeh(a.Get(), n.Get());
            ke::Graphics::SetRandomWriteTarget(1, bokehPointBuffer.Get());
            Blit(l.Get(), l2.Get(), bokeh.Get(), 0);
            ke::Graphics::ClearRandomWriteTargets();
            ke::RenderTexture::ReleaseTemporary(a.Get());
            ke::RenderTexture::ReleaseTemporary(b.Get());
            if (blurForeground)
            {
                SetOffsets(focus.Get(), Vec4(0.0f, fg, 0.0f, fg));
                // After the collecting pass l2 carries the picture, so l can be scratch for the
                // foreground and then for the main blur.
                Blit(n.Get(), l.Get(), focus.Get(), 2);
                SetOffsets(focus.Get(), Vec4(fg, 0.0f, 0.0f, fg));
                Blit(l.Get(), n.Get(), focus.Get(), 2);
                Blit(n.Get(), l2.Get(), focus.Get(), 3);
            }
            SetOffsets(focus.Get(), Vec4(blurWidth, 0.0f, 0.0f, blurWidth));
            Blit(l2.Get(), l.Get(), focus.Get(), 5);
            SetOffsets(focus.Get(), Vec4(0.0f, blurWidth, 0.0f, blurWidth));
            Blit(l.Get(), l2.Get(), focus.Get(), 5);
            drawPoints(l2.Get(), 1);
            // Pass 9 mixes the sharp source with l2 by the source's alpha and lays the foreground
            // n on top, so both have to be bound before it and released after it.
            focus->SetTexture(PropertyId(texts::kDofLowResProperty), l2.Get());
            focus->SetTexture(PropertyId(texts::kDofForegroundProperty), n.Get());
            SetOffsets(focus.Get(), Uniform(blurWidth * float(width) / float(l2->get_width())));
            Blit(source.Get(), destination.Get(), focus.Get(), 9);
            ReleaseIfAny(n.Get());
            n = nullptr;
        }
    }
    else
    {
        source->set_filterMode(ke::FilterMode::Bilinear);
        // A full-size texel is half as wide as a half-size one, so a width of 2 becomes 4 to cover
        // the same part of the picture. It has to precede WriteCircleOfConfusion, which derives
        // the foreground step from it.
        if (fullResolution)
            blurWidth *= 2.0f;
        WriteCircleOfConfusion(source.Get(), true);
        l = Half(source.Get());
        l2 = Half(source.Get());
        // Quality 1 and 2 use 16 taps in two rings (pass 17); any other value uses 8 taps in one
        // ring (pass 11).
        const int32_t blurPass = sampleQuality == 1 || sampleQuality == 2 ? 17 : 11;
        if (fullResolution)
        {
            SetOffsets(focus.Get(), Vec4(0.0f, blurWidth, 0.025f, blurWidth));
            Blit(source.Get(), destination.Get(), focus.Get(), blurPass);
        }
        else
        {
            SetOffsets(focus.Get(), Vec4(0.0f, blurWidth, 0.1f, blurWidth));
            Blit(source.Get(), l.Get(), focus.Get(), 6);
            Blit(l.Get(), l2.Get(), focus.Get(), blurPass);
            focus->SetTexture(PropertyId(texts::kDofLowResProperty), l2.Get());
            focus->SetTexture(PropertyId(texts::kDofForegroundProperty), nullptr);
            SetOffsets(focus.Get(), Uniform(float(width) / float(l2->get_width()) * blurWidth));
            // Quality 2 differs from 1 just here, in the smoother transition of pass 18.
            Blit(source.Get(), destination.Get(), focus.Get(), sampleQuality == 2 ? 18 : 12);
        }
    }
    ReleaseIfAny(l.Get());
    ReleaseIfAny(l2.Get());
}

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;

// The fields stand in the order of the struct. The private ones are what the effect makes or works
// out itself: the materials, the buffers and the two per-frame values. The remaining helpers are
// called from C++ alone and are not registered.
VANTOR_CLASS_BEGIN(DepthOfFieldScatter, "", "DepthOfFieldScatter", CameraEffectBase, kTypePublic)
VANTOR_FIELD(showFocus, kFieldPublic)
VANTOR_FIELD(focalDistance, kFieldPublic)
VANTOR_FIELD(focalZoneSize, kFieldPublic)
VANTOR_FIELD(aperture, kFieldPublic)
VANTOR_FIELD(focalTarget, kFieldPublic)
VANTOR_FIELD(maxBlurWidth, kFieldPublic)
VANTOR_FIELD(fullResolution, kFieldPublic)
VANTOR_FIELD(blurMethod, kFieldPublic)
VANTOR_FIELD(sampleQuality, kFieldPublic)
VANTOR_FIELD(blurForeground, kFieldPublic)
VANTOR_FIELD(foregroundSpread, kFieldPublic)
VANTOR_FIELD(dofShader, kFieldPublic)
VANTOR_FIELD(focusMaterial, kFieldPrivate)
VANTOR_FIELD(bokehShader, kFieldPublic)
VANTOR_FIELD(bokehMaterial, kFieldPrivate)
VANTOR_FIELD(bokehThreshold, kFieldPublic)
VANTOR_FIELD(bokehSpawnFactor, kFieldPublic)
VANTOR_FIELD(bokehSprite, kFieldPublic)
VANTOR_FIELD(bokehScale, kFieldPublic)
VANTOR_FIELD(bokehIntensity, kFieldPublic)
VANTOR_FIELD(focalDepth01, kFieldPrivate)
VANTOR_FIELD(indirectArgsBuffer, kFieldPrivate)
VANTOR_FIELD(bokehPointBuffer, kFieldPrivate)
VANTOR_FIELD(blurWidth, kFieldPrivate)
VANTOR_METHOD(".ctor", &Dof_ctor)
VANTOR_VIRTUAL_METHOD("EnsureResources", &Dof_EnsureResources)
VANTOR_VIRTUAL_METHOD("OnEnable", &Dof_OnEnable)
VANTOR_METHOD("OnDisable", &Dof_OnDisable)
VANTOR_METHOD("OnRenderImage", &Dof_OnRenderImage)
VANTOR_CLASS_END()
} // namespace game
