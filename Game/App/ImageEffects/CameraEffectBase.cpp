/*
 * Runs the shared start-up, capability checks, material creation and drawing helpers behind camera
 * image effects. Start and ReadyOrPassThrough both reach a derived effect's own EnsureResources
 * through the method table. That check is expected to call CheckDeviceSupport first and then build
 * its materials, because CheckDeviceSupport sets the supported flag back to true. A failed check
 * disables the component, clears that flag, or both, and the frame is then copied through
 * unchanged. A smaller base with one lazily made material serves simple one-shader effects, and
 * the class registrations at the end expose everything to the managed runtime.
 */
#include "Game/App/ImageEffects/CameraEffectBase.h"

#include <initializer_list>

#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace effects
{
// Turns a null material into a managed null-reference error and otherwise hands the same pointer
// back, so a call can be chained on the result.
ke::Material* Use(ke::Material* material)
{
    if (material == nullptr)
        vantor::RaiseNullReference();
    return material;
}

int32_t PropertyId(const char* name)
{
    // Looked up at each use: the engine's name table belongs to its shader system, which may start
    // again within one process.
    return ke::Shader::PropertyToID(vantor::StringNew(name));
}

ke::Vector4 Vec4(float x, float y, float z, float w)
{
    ke::Vector4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}

// Scales alpha along with the colour and clamps nothing: (1, 0.5, 0, 1) times 2 gives (2, 1, 0,
// 2).
ke::Vector4 Scaled(ke::Color color, float factor)
{
    return Vec4(color.r * factor, color.g * factor, color.b * factor, color.a * factor);
}

// The format arrives as a plain number and the cast checks nothing, so it must be a valid
// RenderTextureFormat value. Each texture taken here has to be handed back through Release.
ke::RenderTexture* Temporary(int32_t width, int32_t height, int32_t format)
{
    return ke::RenderTexture::GetTemporary(width, height, 0, static_cast<ke::RenderTextureFormat>(format));
}

void Release(ke::RenderTexture* texture)
{
    ke::RenderTexture::ReleaseTemporary(texture);
}

// Clear names no target and acts on whatever is bound, so the texture must be bound first. It
// stays bound afterwards, and a caller that draws elsewhere has to set its own target. Alpha is
// cleared to 0 as well.
void ClearToBlack(ke::RenderTexture* texture)
{
    ke::Graphics::Internal_SetRT(texture, 0, -1);
    ke::GL::Clear(false, true, ke::Color{0.0f, 0.0f, 0.0f, 0.0f});
}
} // namespace effects

namespace
{
// Each text followed by the next object's text form: lead, object, middle, object, tail.
vantor::ManagedString* Line(std::initializer_list<const char*> texts,
                            std::initializer_list<ke::Object*> objects)
{
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    auto object = objects.begin();
    for (const char* text : texts)
    {
        line->AppendUtf8(text);
        if (object != objects.end())
        {
            // A null object adds no text but still uses up its place, so later objects stay next
            // to the right words.
            if (*object != nullptr)
                line->Append(Ref<ke::Object>(*object)->ToString());
            ++object;
        }
    }
    return line->ToManagedString();
}

// Callers dereference the object right after a true result, so this must be tested before any
// other call on a shader or material.
bool Alive(ke::Object* object)
{
    return ke::Object::Exists(object);
}

// The effect's own resource check and its message handlers, through the method table.
bool CameraEffectBase_EnsureResources(CameraEffectBase* self, const Method*)
{
    return Ref<CameraEffectBase>(self)->EnsureResources();
}
void CameraEffectBase_OnEnable(CameraEffectBase* self, const Method*)
{
    Ref<CameraEffectBase>(self)->OnEnable();
}
void CameraEffectBase_Start(CameraEffectBase* self, const Method*)
{
    Ref<CameraEffectBase>(self)->Start();
}
void CameraEffectBase_ctor(CameraEffectBase* self, const Method*)
{
    CameraEffectBase::Construct(self);
}
void ShaderEffectBase_ctor(ShaderEffectBase* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void ShaderEffectBase_Start(ShaderEffectBase* self, const Method*)
{
    Ref<ShaderEffectBase>(self)->Start();
}
void ShaderEffectBase_OnDisable(ShaderEffectBase* self, const Method*)
{
    Ref<ShaderEffectBase>(self)->OnDisable();
}
ke::Material* ShaderEffectBase_GetMaterial(ShaderEffectBase* self, const Method*)
{
    return Ref<ShaderEffectBase>(self)->GetMaterial();
}
void ColorRampEffect_ctor(ColorRampEffect* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void ColorRampEffect_OnRenderImage(ColorRampEffect* self, ke::RenderTexture* source,
                                   ke::RenderTexture* destination, const Method*)
{
    Ref<ColorRampEffect>(self)->OnRenderImage(source, destination);
}
// Gives a plain static function the entry shape the method table uses: an ignored instance pointer
// first and the method record last. For BlitCopy the deduced form is Call(void*, Texture*,
// RenderTexture*, const Method*), which passes on just the two middle arguments.
template <auto F> struct StaticCall;
template <class R, class... A, R (*F)(A...)> struct StaticCall<F>
{
    static R Call(void*, A... args, const Method*) { return F(args...); }
};
} // namespace

// Sets provisional answers, HDR yes and shader model 5 no, which hold until CheckDeviceSupport
// asks the device.
void CameraEffectBase::Construct(CameraEffectBase* self)
{
    Ref<CameraEffectBase> effect(self);
    ke::ScriptBehaviour::Construct(effect.Get());
    effect->hdrTexturesSupported = true;
    effect->shaderModel5Supported = false;
    effect->supported = true;
}

// Returns a material for the shader, reusing the given one when it fits, or null on failure. The
// caller has to store the result and pass it in next time, otherwise each call makes another
// material. A missing shader disables the component but leaves the supported flag as it was; an
// unsupported shader clears both.
ke::Material* CameraEffectBase::PrepareMaterial(ke::Shader* shaderArg, ke::Material* materialArg)
{
    Ref<ke::Shader> shader(shaderArg);
    Ref<ke::Material> material(materialArg);
    if (!Alive(shader.Get()))
    {
        ke::Debug::Log(Line({texts::kEffectMissingShader}, {this}));
        set_enabled(false);
        return nullptr;
    }
    // Reuse needs the material to be bound to this very shader, so assigning a different shader
    // leads to a new material.
    if (shader->get_isSupported() && Alive(material.Get()) &&
        ke::Object::Equal(material->get_shader(), shader.Get()))
        return material.Get();
    if (!shader->get_isSupported())
    {
        MarkUnsupported();
        ke::Debug::Log(Line({texts::kEffectUnsupportedShaderLead, texts::kEffectUnsupportedShaderMiddle,
                             texts::kEffectUnsupportedShaderTail},
                            {shader.Get(), this}));
        return nullptr;
    }
    Ref<ke::Material> made(vantor::New<ke::Material>());
    made->Construct(shader.Get());
    made->set_hideFlags(kMaterialHideFlags);
    return Alive(made.Get()) ? made.Get() : nullptr;
}

// Quiet counterpart of PrepareMaterial: failure gives null but neither disables the component nor
// touches the supported flag, so the caller decides whether the effect can go on without this
// material.
ke::Material* CameraEffectBase::CreateMaterialIfSupported(ke::Shader* shaderArg, ke::Material* materialArg)
{
    Ref<ke::Shader> shader(shaderArg);
    Ref<ke::Material> material(materialArg);
    if (!Alive(shader.Get()))
    {
        ke::Debug::Log(Line({texts::kEffectMissingShader}, {this}));
        return nullptr;
    }
    if (Alive(material.Get()) && ke::Object::Equal(material->get_shader(), shader.Get()) &&
        shader->get_isSupported())
        return material.Get();
    if (!shader->get_isSupported())
        return nullptr;
    Ref<ke::Material> made(vantor::New<ke::Material>());
    made->Construct(shader.Get());
    made->set_hideFlags(kMaterialHideFlags);
    return Alive(made.Get()) ? made.Get() : nullptr;
}

// Drops an earlier failure, so an effect that is switched on again gets a new chance at its
// checks.
void CameraEffectBase::OnEnable()
{
    supported = true;
}

bool CameraEffectBase::CheckDeviceSupport()
{
    return CheckDeviceSupport(false);
}

// Looks up the entry for this object's actual class, starting from the base method, so a derived
// effect's check runs. Calling the member directly from here could reach the base version, which
// merely logs a warning.
bool CameraEffectBase::CallEnsureResources()
{
    const Method* own =
        vantor::ResolveVirtualMethod(this, vantor::MethodOf<&CameraEffectBase_EnsureResources>());
    return vantor::detail::CallEntry<bool>(own, this);
}

// Fallback for a class that registers no check of its own: it tests nothing and reports the flag
// as it stands.
bool CameraEffectBase::EnsureResources()
{
    ke::Debug::LogWarning(Line({texts::kEffectBaseCheckLead, texts::kEffectBaseCheckTail}, {this}));
    return supported;
}

// Meant for the top of an effect's render handler. On false the source has already been copied to
// the destination, so the caller should return without drawing; on true nothing has been drawn
// yet.
bool CameraEffectBase::ReadyOrPassThrough(ke::RenderTexture* source, ke::RenderTexture* destination)
{
    if (CallEnsureResources())
        return true;
    ke::Graphics::Blit(source, destination);
    return false;
}

void CameraEffectBase::Start()
{
    CallEnsureResources();
}

// Refreshes all three capability flags from the device. Because supported starts again at true,
// running this after PrepareMaterial would wipe out a failure recorded there.
bool CameraEffectBase::CheckDeviceSupport(bool needDepth)
{
    Ref<CameraEffectBase> self(this);
    supported = true;
    hdrTexturesSupported = ke::SystemInfo::SupportsRenderTextureFormat(ke::RenderTextureFormat::ARGBHalf);
    // Both conditions are needed: a shader level of 50 without compute shaders still counts as no.
    shaderModel5Supported =
        ke::SystemInfo::get_graphicsShaderLevel() >= 50 && ke::SystemInfo::get_supportsComputeShaders();
    if (!ke::SystemInfo::get_supportsImageEffects() || !ke::SystemInfo::get_supportsRenderTextures())
    {
        MarkUnsupported();
        return false;
    }
    if (needDepth && !ke::SystemInfo::SupportsRenderTextureFormat(ke::RenderTextureFormat::Depth))
    {
        MarkUnsupported();
        return false;
    }
    if (needDepth)
    {
        Ref<ke::Camera> camera(vantor::Cast<ke::Camera>(get_camera()));
        // The depth bit is OR-ed in, so modes that other effects have requested on the same camera
        // are kept.
        camera->set_depthTextureMode(
            static_cast<ke::DepthTextureMode>(static_cast<int32_t>(camera->get_depthTextureMode()) |
                                              static_cast<int32_t>(ke::DepthTextureMode::Depth)));
    }
    return true;
}

bool CameraEffectBase::CheckDeviceSupport(bool needDepth, bool needHdr)
{
    if (!CheckDeviceSupport(needDepth))
        return false;
    // Reads the flag that the call above has just refreshed, so the depth check has to come first.
    if (needHdr && !hdrTexturesSupported)
    {
        MarkUnsupported();
        return false;
    }
    return true;
}

// Returns the cached answer, which is false until CheckDeviceSupport has run.
bool CameraEffectBase::SupportsShaderModel5()
{
    return shaderModel5Supported;
}

// Only logs; it changes neither the enabled state nor the supported flag.
void CameraEffectBase::ReportDisabled()
{
    ke::Debug::LogWarning(Line({texts::kEffectDisabledLead, texts::kEffectDisabledTail}, {this}));
}

bool CameraEffectBase::CheckLegacyShader(ke::Shader* shaderArg)
{
    Ref<ke::Shader> shader(shaderArg);
    ke::Debug::Log(Line(
        {texts::kEffectLegacyShaderLead, texts::kEffectLegacyShaderMiddle, texts::kEffectLegacyShaderTail},
        {shader.Get(), this}));
    if (!Ref<ke::Shader>(shader)->get_isSupported())
        MarkUnsupported();
    return false;
}

// Disabling stops the component, while the cleared flag lets a check still in progress return
// false.
void CameraEffectBase::MarkUnsupported()
{
    set_enabled(false);
    supported = false;
}

// Draws a frame one pixel thick around the target, once per material pass. The target is left
// active on return, while the matrices are restored. Left and right quads overlap the top and
// bottom ones at the corners, so a blending pass covers those pixels twice.
void CameraEffectBase::DrawBorderQuads(ke::RenderTexture* destinationArg, ke::Material* materialArg)
{
    Ref<ke::RenderTexture> destination(destinationArg);
    Ref<ke::Material> material(materialArg);
    ke::RenderTexture::set_active(destination.Get());
    const float z = 0.1f;
    ke::GL::PushMatrix();
    ke::GL::LoadOrtho();
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        material->SetPass(pass);
        // In the unit square of LoadOrtho one pixel is 1 / size. A 200 by 100 target gives width
        // 0.005 and height 0.01, so the right quad spans x 0.995 to 1. The float casts matter,
        // since integer division would give 0 for any size above 1.
        const float width = 1.0f / float(destination->get_width());
        const float height = 1.0f / float(destination->get_height());
        // Left, right, bottom, top: (x1, y1, x2, y2) of each edge quad.
        const float quads[4][4] = {
            {0.0f, 0.0f, width, 1.0f},
            {1.0f - width, 0.0f, 1.0f, 1.0f},
            {0.0f, 0.0f, 1.0f, height},
            {0.0f, 1.0f - height, 1.0f, 1.0f},
        };
        ke::GL::Begin(ke::GL::QUADS);
        for (const auto& q : quads)
        {
            // The v coordinate runs opposite to y: 1 at the lower edge of each quad and 0 at the
            // upper.
            ke::GL::TexCoord2(0.0f, 1.0f);
            ke::GL::Vertex3(q[0], q[1], z);
            ke::GL::TexCoord2(1.0f, 1.0f);
            ke::GL::Vertex3(q[2], q[1], z);
            ke::GL::TexCoord2(1.0f, 0.0f);
            ke::GL::Vertex3(q[2], q[3], z);
            ke::GL::TexCoord2(0.0f, 0.0f);
            ke::GL::Vertex3(q[0], q[3], z);
        }
        ke::GL::End();
    }
    ke::GL::PopMatrix();
}

void ShaderEffectBase::Start()
{
    Ref<ShaderEffectBase> self(this);
    if (!ke::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    // The existence test comes first so that support is never asked of a missing shader.
    if (!Alive(shader.Get()) || !shader->get_isSupported())
        set_enabled(false);
}

// Makes the material on first use and stores it in the field. Shader support is not tested here;
// that rests on Start having disabled the component when the shader is unusable.
ke::Material* ShaderEffectBase::GetMaterial()
{
    if (material.Get() == nullptr)
    {
        Ref<ke::Material> made(vantor::New<ke::Material>());
        made->Construct(shader.Get());
        made->set_hideFlags(kMaterialHideFlags);
        material = made;
    }
    return material.Get();
}

void ShaderEffectBase::OnDisable()
{
    if (Alive(material.Get()))
        ke::Object::DestroyImmediate(material.Get());
}

void ColorRampEffect::OnRenderImage(ke::RenderTexture* source, ke::RenderTexture* destination)
{
    Ref<ColorRampEffect> self(this);
    Ref<ke::Material> mat(GetMaterial());
    // Set on every frame, so a ramp texture swapped at run time shows up in the next image.
    mat->SetTexture(effects::PropertyId(texts::kRampTextureProperty), textureRamp.Get());
    ke::Graphics::Blit(source, destination, mat.Get());
}

// Takes the angle in degrees and the centre in texture coordinates. Both are adjusted on local
// copies, so the caller's values stay as they were.
void EffectBlitHelpers::BlitDistortion(ke::Material* materialArg, ke::Texture* sourceArg,
                                       ke::RenderTexture* destination, float angle, ke::Vector2 centre,
                                       ke::Vector2 radius)
{
    Ref<ke::Material> material(materialArg);
    Ref<ke::Texture> source(sourceArg);
    // A negative texel height marks a vertically flipped source. Mirroring the rotation and the
    // centre keeps the effect in the same place on screen: angle 30 with centre.y 0.25 becomes -30
    // with 0.75. The radius has no direction and needs no change.
    if (source->get_texelSize().y < 0.0f)
    {
        angle = -angle;
        centre.y = 1.0f - centre.y;
    }
    const ke::Matrix4x4 rotation =
        ke::Matrix4x4::TRS(ke::Vector3{0.0f, 0.0f, 0.0f}, ke::Quaternion::FromEulerDegrees(0.0f, 0.0f, angle),
                           ke::Vector3{1.0f, 1.0f, 1.0f});
    material->SetMatrix(effects::PropertyId(texts::kDistortionMatrixProperty), rotation);
    // One vector carries both pairs: the centre in x and y, the radius in z and w.
    material->SetVector(effects::PropertyId(texts::kDistortionCentreProperty),
                        effects::Vec4(centre.x, centre.y, radius.x, radius.y));
    // The matrix was built from degrees, but the shader receives this value in radians: 90 becomes
    // about 1.5708.
    material->SetFloat(effects::PropertyId(texts::kDistortionAngleProperty), angle * 0.0174532924f);
    ke::Graphics::Blit(source.Get(), destination, material.Get());
}

void EffectBlitHelpers::BlitCopy(ke::Texture* source, ke::RenderTexture* destination)
{
    ke::Graphics::Blit(source, destination);
}

// The material comes first here but last in Graphics::Blit, so take care with the order when
// replacing one call by the other.
void EffectBlitHelpers::BlitWithMaterial(ke::Material* material, ke::Texture* source,
                                         ke::RenderTexture* destination)
{
    ke::Graphics::Blit(source, destination, material);
}

using vantor::kFieldFamily;
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::kTypeSealed;

// The virtual entries are the ones a derived effect can replace by registering its own.
// CallEnsureResources depends on EnsureResources staying virtual here; as a plain method, derived
// checks would no longer be found.
VANTOR_CLASS_BEGIN(CameraEffectBase, "", "CameraEffectBase", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(hdrTexturesSupported, kFieldFamily)
VANTOR_FIELD(shaderModel5Supported, kFieldFamily)
VANTOR_FIELD(supported, kFieldFamily)
VANTOR_METHOD(".ctor", &CameraEffectBase_ctor)
VANTOR_VIRTUAL_METHOD("OnEnable", &CameraEffectBase_OnEnable)
VANTOR_VIRTUAL_METHOD("EnsureResources", &CameraEffectBase_EnsureResources)
VANTOR_VIRTUAL_METHOD("Start", &CameraEffectBase_Start)
VANTOR_STATIC_METHOD("DrawBorderQuads", &StaticCall<&CameraEffectBase::DrawBorderQuads>::Call)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ShaderEffectBase, "", "ShaderEffectBase", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(shader, kFieldPublic)
VANTOR_FIELD(material, kFieldPrivate | vantor::kFieldNotSerialized)
VANTOR_METHOD(".ctor", &ShaderEffectBase_ctor)
VANTOR_METHOD("Start", &ShaderEffectBase_Start)
VANTOR_METHOD("GetMaterial", &ShaderEffectBase_GetMaterial)
VANTOR_METHOD("OnDisable", &ShaderEffectBase_OnDisable)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ColorRampEffect, "", "ColorRampEffect", ShaderEffectBase, kTypePublic)
VANTOR_FIELD(textureRamp, kFieldPublic)
VANTOR_METHOD(".ctor", &ColorRampEffect_ctor)
VANTOR_METHOD("OnRenderImage", &ColorRampEffect_OnRenderImage)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EffectBlitHelpers, "", "EffectBlitHelpers", vantor::Object, kTypePublic | kTypeSealed)
VANTOR_STATIC_METHOD("BlitDistortion", &StaticCall<&EffectBlitHelpers::BlitDistortion>::Call)
VANTOR_STATIC_METHOD("BlitCopy", &StaticCall<&EffectBlitHelpers::BlitCopy>::Call)
VANTOR_STATIC_METHOD("BlitWithMaterial", &StaticCall<&EffectBlitHelpers::BlitWithMaterial>::Call)
VANTOR_CLASS_END()
} // namespace game
