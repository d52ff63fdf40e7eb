/*
 * Implements five independent scene scripts: one configures a light and the ambient colour at
 * start, two render reflections through hidden cameras, one tints mesh vertices by their z
 * coordinate and one paints colour gradients. Both reflection scripts create their camera and
 * texture on first need, keep the camera disabled so that it draws only on request, and destroy
 * camera and texture in OnDisable. The car probe captures from Start and then from each Update,
 * while the mirror surface captures whenever a camera is about to draw it. The results reach the
 * screen through textures set on materials.
 */
#include "Game/Race/Track/RenderHelpers.h"

#include <algorithm>

#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Color;
using ke::Color32;
using ke::Vector3;
using vantor::ArrayOf;
using vantor::Method;
using vantor::Ref;

// Static, so all mirror surfaces share it: while one renders its reflection, the others skip
// theirs, and two facing mirrors cannot trigger each other without end.
bool ReflectedViewTexture::renderingReflection;

namespace
{
// The result is null when the component's object has no renderer; ReflectedViewTexture checks for
// that before using it.
ke::Renderer* RendererOf(ke::Component* component)
{
    return vantor::As<ke::Renderer>(Ref<ke::Component>(component)->get_renderer());
}

// A new game object of the name with hide flags 13 and a camera (and the further components), at the
// position with identity rotation; its camera.
ke::Camera* HiddenCamera(const char* name, Vector3 position, bool withFlareLayer)
{
    // The holder gets no parent, so it does not move with the object that asked for it; callers
    // have to position the camera themselves after creation.
    Ref<ke::GameObject> holder = vantor::New<ke::GameObject>();
    holder->Construct(vantor::StringNew(name));
    Ref<ke::Camera> camera = holder->AddComponent<ke::Camera>();
    if (withFlareLayer)
        holder->AddComponent<ke::FlareLayer>();
    holder->set_hideFlags(kHiddenHelperFlags);
    Ref<ke::Transform> pose = holder->get_transform();
    pose->set_position(position);
    pose->set_rotation(ke::Quaternion::Identity());
    return camera.Get();
}

// The bit of a named layer; 0 for a name the project does not define.
int32_t LayerBit(const char* name)
{
    const int32_t layer = ke::LayerMask::NameToLayer(vantor::StringNew(name));
    // An unknown name comes back negative, and shifting by a negative count is undefined in C++.
    // Layer 8 gives 256; a missing layer gives 0, which adds nothing to a combined mask and, when
    // inverted, excludes nothing.
    return layer < 0 ? 0 : 1 << layer;
}
} // namespace

// SceneLightSetup -----------------------------------------------------------------------------------------

void SceneLightSetup::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    ambientColor = Color{128.0f, 128.0f, 128.0f, 1.0f};
    intensity = 0.5f;
    shadowStrength = 1.0f;
    keepShadows = true;
}

void SceneLightSetup::Start()
{
    Ref<ke::Light> lamp = light;
    // Shadows are only ever turned off here; with keepShadows set, the light keeps the shadow mode
    // it already has.
    if (!keepShadows)
        lamp->set_shadows(ke::LightShadows::None);
    // The ambient colour is a global render setting rather than a property of this light, so it
    // affects other objects as well.
    ke::RenderSettings::set_ambientLight(ambientColor);
    lamp->set_intensity(intensity);
    lamp->set_shadowStrength(shadowStrength);
}

// CarReflectionProbe --------------------------------------------------------------------------------------

void CarReflectionProbe::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    cubemapSize = 128;
}

void CarReflectionProbe::Start()
{
    // The car has to be fetched before the first capture, which reads it without a check. That
    // capture asks for all faces, so each one holds an image before Update begins to pass masks
    // derived from the frame count.
    car = GetComponent<CarController>();
    UpdateCubemap(kAllFaces);
}

void CarReflectionProbe::Update()
{
    UpdateCubemap(FaceMaskFor(ke::Time::get_frameCount()));
}

void CarReflectionProbe::UpdateCubemap(int32_t faceMask)
{
    // 1.
    Ref<ke::GameObject> carObject = Ref<CarController>(car)->GetGameObject();
    // Looked up anew on each call, so a body that is missing at Start is picked up by a later
    // Update. Until then nothing is created or captured.
    Ref<ke::Transform> paint = ChildSearch::FindFirstByName(carObject.Get(), vantor::StringNew(texts::kCarBodyName));
    if (!paint)
        return;
    // 2.
    if (!captureCamera)
    {
        captureCamera = HiddenCamera(texts::kReflectionProbeCameraName, Ref<ke::Transform>(GetTransform())->get_position(),
                                     false);
        Ref<ke::Camera> lens = captureCamera;
        cameraObject = lens->GetGameObject();
        // Whatever the culling mask leaves out appears in the reflection as this flat colour.
        lens->set_clearFlags(ke::CameraClearFlags::SolidColor);
        lens->set_backgroundColor(Color32::ToColor(Color32{132, 175, 212, 255}));
        lens->set_nearClipPlane(0.9f);
        lens->set_farClipPlane(250.0f);
        // An enabled camera would also draw by itself every frame; this one works only through the
        // explicit cubemap call at the end.
        lens->set_enabled(false);
        // Only these two layers are captured. If the project defines neither, the mask is 0 and
        // the faces show just the background colour.
        lens->set_cullingMask(LayerBit(texts::kReflectionProbeLayers[0]) | LayerBit(texts::kReflectionProbeLayers[1]));
    }
    // 3. A face of no pixels would leave the device an incomplete target: refused, reported once.
    if (cubemapSize < 1)
    {
        if (!sizeReported)
            ke::Debug::LogError(vantor::StringNew(texts::kReflectionProbeSizeLog));
        // Update comes through here every frame, so without this latch a bad size would fill the
        // log.
        sizeReported = true;
        return;
    }
    if (!cubemap)
    {
        Ref<ke::RenderTexture> cube = vantor::New<ke::RenderTexture>();
        // The size is read only here, so changing cubemapSize after the cubemap exists has no
        // effect on it.
        cube->Construct(cubemapSize, cubemapSize, 16);
        cube->set_isCubemap(true);
        cube->set_hideFlags(kHiddenHelperFlags);
        cubemap = cube;
        Ref<vantor::ManagedString> property = vantor::StringNew(texts::kReflectionCubeProperty);
        // Binding once is enough, because later captures draw into the same texture object. It
        // goes on the shared material, so other renderers using that material show this reflection
        // too.
        Ref<ke::Material>(Ref<ke::Renderer>(RendererOf(paint.Get()))->get_sharedMaterial())
            ->SetTexture(property.Get(), cube.Get());
        Ref<ke::Transform> detail = ChildSearch::FindFirstByNameExcluding(
            carObject.Get(), vantor::StringNew(texts::kCarDetailNames[2]), vantor::StringNew(texts::kCarDetailExcludedName));
        // The detail part is optional, unlike the body: a car without it still gets its
        // reflection.
        if (detail)
            Ref<ke::Material>(Ref<ke::Renderer>(RendererOf(detail.Get()))->get_sharedMaterial())
                ->SetTexture(property.Get(), cube.Get());
    }
    // 4.
    Ref<ke::Camera> lens = captureCamera;
    // The viewpoint is set again before each capture, one unit above the body along the world y
    // axis, so the reflection follows the car.
    Ref<ke::Transform>(lens->GetTransform())->set_position(Vector3::Add(paint->get_position(), Vector3::AxisY()));
    // Faces outside the mask keep the image from an earlier capture.
    lens->Internal_RenderToCubemapRT(cubemap.Get(), faceMask);
}

void CarReflectionProbe::OnDisable()
{
    ke::Object::DestroyImmediate(captureCamera.Get());
    ke::Object::DestroyImmediate(cubemap.Get());
}

// ReflectedViewTexture ------------------------------------------------------------------------------------

void ReflectedViewTexture::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    textureSize = 64;
}

void ReflectedViewTexture::Start()
{
    Ref<ke::Renderer> surface = RendererOf(this);
    if (!surface)
        return;
    surface->set_enabled(true);
    Ref<ke::Material> shared = surface->get_sharedMaterial();
    // Looks up the shader under the name the material's shader already has and assigns the result,
    // so the shader is bound again rather than exchanged for a different one.
    shared->set_shader(ke::Shader::Find(Ref<ke::Shader>(shared->get_shader())->get_name()));
}

// Computes d - 2(d·n)n. For d = (0.6, -0.8, 0) and n = (0, 1, 0), the dot product of -d and n is
// 0.8, so 1.6 n is added and the result is (0.6, 0.8, 0). n must have unit length; its sign does
// not matter, because it enters twice.
Vector3 ReflectedViewTexture::Mirror(Vector3 d, Vector3 n)
{
    return Vector3::Add(d, Vector3::MultiplyByScalar(n, 2.0f * Vector3::Dot(Vector3::Negate(d), n)));
}

// The engine calls this for the camera that is about to draw the surface, so the texture is made
// for that viewer's direction. Each missing piece ends the method early and leaves the material's
// texture as it was.
void ReflectedViewTexture::OnWillRenderObject()
{
    // 1.
    if (!get_enabled() || renderingReflection)
        return;
    Ref<ke::Renderer> surface = RendererOf(this);
    if (!surface || !surface->get_enabled())
        return;
    Ref<ke::Material> shared = surface->get_sharedMaterial();
    if (!shared)
        return;
    Ref<ke::Camera> viewer = ke::Camera::get_current();
    if (!viewer)
        return;
    // 2.-4.
    CreateObjects();
    Ref<ke::Transform> own = GetTransform();
    const Vector3 n = Vector3::Negate(own->GetForwardAxis());
    // Runs after CreateObjects, since a null destination would be skipped without any sign.
    CopyCameraSettings(viewer.Get(), reflectionCamera.Get());
    // 5.
    const Vector3 r = Mirror(Ref<ke::Transform>(viewer->GetTransform())->GetForwardAxis(), n);
    // 6.
    Ref<ke::Camera> mirror = reflectionCamera;
    mirror->set_targetTexture(texture.Get());
    // The camera stands where the surface was when CreateObjects made it. For a surface that has
    // not moved since, aiming at its position plus r makes the view direction exactly r.
    Ref<ke::Transform>(mirror->GetTransform())->LookAt(Vector3::Add(own->get_position(), r));
    // Set before Render, because that call may draw mirror surfaces and re-enter this method;
    // cleared right after it, or no surface would ever update again.
    renderingReflection = true;
    mirror->Render();
    renderingReflection = false;
    // 7.
    shared->SetTexture(vantor::StringNew(texts::kMainTextureProperty), texture.Get());
}

// Can be called on every draw: the texture and the camera are checked separately, and only what is
// missing is created. A changed textureSize therefore takes effect only when the texture is next
// rebuilt.
void ReflectedViewTexture::CreateObjects()
{
    if (!texture)
    {
        Ref<ke::RenderTexture> made = vantor::New<ke::RenderTexture>();
        made->Construct(textureSize, textureSize, 24);
        made->set_isPowerOfTwo(true);
        made->set_hideFlags(kNotSavedFlags);
        made->set_filterMode(ke::FilterMode::Bilinear);
        texture = made;
    }
    if (!reflectionCamera)
    {
        Ref<ke::Camera> lens = HiddenCamera("", Ref<ke::Transform>(GetTransform())->get_position(), true);
        lens->set_enabled(false);
        reflectionCamera = lens;
    }
}

void ReflectedViewTexture::CopyCameraSettings(ke::Camera* source, ke::Camera* destination)
{
    if (destination == nullptr)
        return;
    Ref<ke::Camera> from(source);
    Ref<ke::Camera> to(destination);
    // The clip planes and the field of view are fixed, so the reflection ignores the viewer's
    // zoom; projection type, aspect and orthographic size follow the viewer.
    to->set_nearClipPlane(1.2f);
    to->set_farClipPlane(1000.0f);
    to->set_orthographic(from->get_orthographic());
    to->set_fieldOfView(70.0f);
    to->set_aspect(from->get_aspect());
    // Everything except the one excluded layer is drawn. If that layer is not defined, its bit is
    // 0 and the inverted mask admits all layers.
    to->set_cullingMask(~LayerBit(texts::kReflectedViewExcludedLayer));
    to->set_orthographicSize(from->get_orthographicSize());
}

void ReflectedViewTexture::OnDisable()
{
    if (texture)
        ke::Object::DestroyImmediate(texture.Get());
    // Clearing both references lets CreateObjects build new objects if the script is enabled
    // again.
    texture = nullptr;
    // The whole game object goes, which takes the flare layer and the transform along with the
    // camera.
    if (reflectionCamera)
        ke::Object::DestroyImmediate(Ref<ke::Camera>(reflectionCamera)->GetGameObject());
    reflectionCamera = nullptr;
}

// VertexHeightTint ----------------------------------------------------------------------------------------

void VertexHeightTint::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    colorLow = Color32{255, 0, 0, 255};
    colorHigh = Color32{0, 255, 0, 255};
    colorThird = Color32{0, 255, 255, 255};
    heights = HeightList::New();
}

void VertexHeightTint::Start()
{
    mesh = Ref<ke::MeshFilter>(GetComponent<ke::MeshFilter>())->get_mesh();
    vertices = static_cast<ArrayOf<Vector3>*>(Ref<ke::Mesh>(mesh)->get_vertices());
    // Sized to the vertex count because Apply writes one colour per vertex at the same index.
    colors = ArrayOf<Color32>::New(Ref<ArrayOf<Vector3>>(vertices)->Count());
    Apply();
}

void VertexHeightTint::Apply()
{
    Ref<ArrayOf<Vector3>> points = vertices;
    Ref<ArrayOf<Color32>> tints = colors;
    // The vertex's z in mesh space is used directly as the blend factor, without scaling to the
    // mesh's extent: 0 gives colorLow, 0.5 the midpoint and 1 colorHigh.
    for (int32_t i = 0; i < points->Count(); ++i)
        (*tints)[i] = Color32::Lerp(colorLow, colorHigh, (*points)[i].z);
    // The array is filled first and handed over whole; the mesh gets its new colours only through
    // this call.
    Ref<ke::Mesh>(mesh)->set_colors32(tints.Get());
}

// Needs the vertices that Start fetched. The list is not emptied first, so a second call adds
// every height again.
void VertexHeightTint::CollectHeights()
{
    Ref<ArrayOf<Vector3>> points = vertices;
    Ref<HeightList> list = heights;
    for (int32_t i = 0; i < points->Count(); ++i)
        list->Add((*points)[i].z);
    // Taken after the last Add, since growing the list can replace its backing array. That array
    // may be longer than the list, so the sort ends at Count.
    float* first = list->_items->Elements();
    std::sort(first, first + list->Count());
}

// GradientTextures ----------------------------------------------------------------------------------------

void GradientTextures::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    colorTop = Color{0.0f, 0.0f, 0.0f, 1.0f};
    colorBottom = Color{1.0f, 1.0f, 1.0f, 1.0f};
    gradientStartRow = 200;
    gradientEndRow = 450;
}

void GradientTextures::Start()
{
    Ref<ke::Material>(material)->SetTexture(vantor::StringNew(texts::kMainTextureProperty),
                                            MakeGradientTexture(512, 512, colorTop, colorBottom));
}

// The weight t belongs to a, the opposite of a usual lerp: t = 1 gives a and t = 0 gives b. With
// a.r = 0.2, b.r = 0.6 and t = 0.25, red is 0.05 + 0.45 = 0.5. The inputs' alpha is ignored and
// the result is opaque.
Color GradientTextures::Mix(Color a, Color b, float t)
{
    const float u = 1.0f - t;
    return Color{a.r * t + b.r * u, a.g * t + b.g * u, a.b * t + b.b * u, 1.0f};
}

// Rows up to the start row take the second colour, rows past the end row the first, and those
// between blend. With the default rows 200 and 450, row 325 gives t = 125/250 = 0.5.
ke::Texture2D* GradientTextures::MakeGradientTexture(int32_t width, int32_t height, Color first, Color second)
{
    Ref<ke::Texture2D> made = vantor::New<ke::Texture2D>();
    made->Construct(width, height, ke::TextureFormat::ARGB32, false);
    const int32_t s = gradientStartRow;
    const int32_t e = gradientEndRow;
    for (int32_t y = 0; y < height; ++y)
    {
        float t = 0.0f;
        if (y > e)
            t = 1.0f;
        else if (y > s)
            t = static_cast<float>(y - s) * (1.0f / static_cast<float>(e - s));
        const Color row = Mix(first, second, t);
        for (int32_t x = 0; x < width; ++x)
            made->SetPixel(x, y, row);
    }
    made->Apply();
    // Clamping keeps samples beyond an edge from wrapping round to the opposite row, whose colour
    // differs.
    made->set_wrapMode(ke::TextureWrapMode::Clamp);
    return made.Get();
}

ke::Cubemap* GradientTextures::MakeGradientCubemap(int32_t size, Color first, Color second)
{
    Ref<ke::Cubemap> made = vantor::New<ke::Cubemap>();
    made->Construct(size, ke::TextureFormat::ARGB32, false);
    made->set_filterMode(ke::FilterMode::Bilinear);
    const ke::CubemapFace sides[4] = {ke::CubemapFace::PositiveZ, ke::CubemapFace::NegativeZ,
                                      ke::CubemapFace::NegativeX, ke::CubemapFace::PositiveX};
    for (int32_t y = 0; y < size; ++y)
    {
        // The step per row is a constant that does not depend on size, so the size decides how far
        // the side blend gets by the last row.
        const float t = static_cast<float>(y) * kCubeRowStep;
        // Mixing a colour with itself keeps its red, green and blue for any t and only forces
        // alpha to 1, so the top and bottom faces are uniform.
        const Color top = Mix(first, first, t);
        const Color bottom = Mix(second, second, t);
        // The arguments are swapped here: row 0 has t = 0 and takes the first colour, the same as
        // the top face, and later rows move towards the second.
        const Color side = Mix(second, first, t);
        for (int32_t x = 0; x < size; ++x)
        {
            made->SetPixel(ke::CubemapFace::PositiveY, x, y, top);
            made->SetPixel(ke::CubemapFace::NegativeY, x, y, bottom);
            for (ke::CubemapFace face : sides)
                made->SetPixel(face, x, y, side);
        }
    }
    made->Apply();
    made->SmoothEdges(1);
    return made.Get();
}

namespace
{
void CarReflectionProbe_UpdateCubemap(CarReflectionProbe* self, int32_t mask, const Method*)
{
    Ref<CarReflectionProbe>(self)->UpdateCubemap(mask);
}
template <class T, void (T::*Op)()> void Call(T* self, const Method*)
{
    (Ref<T>(self).Get()->*Op)();
}
// The target is static, so the first slot of the call carries nothing that is used.
void ReflectedViewTexture_CopyCameraSettings(void*, ke::Camera* source, ke::Camera* destination, const Method*)
{
    ReflectedViewTexture::CopyCameraSettings(source, destination);
}
ke::Texture2D* GradientTextures_MakeGradientTexture(GradientTextures* self, int32_t width, int32_t height, Color first,
                                                    Color second, const Method*)
{
    return Ref<GradientTextures>(self)->MakeGradientTexture(width, height, first, second);
}
// Mix needs no object in C++, but it is registered as an instance method, so the thunk accepts
// self and drops it.
Color GradientTextures_Mix(GradientTextures*, Color a, Color b, float t, const Method*)
{
    return GradientTextures::Mix(a, b, t);
}
ke::Cubemap* GradientTextures_MakeGradientCubemap(void*, int32_t size, Color first, Color second, const Method*)
{
    return GradientTextures::MakeGradientCubemap(size, first, second);
}
} // namespace

// In the tables below, Call thunks with two template arguments stand in extra parentheses; without
// them the preprocessor would split the macro's arguments at the comma.
VANTOR_CLASS_BEGIN(SceneLightSetup, "", "SceneLightSetup", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(light, vantor::kFieldPublic)
VANTOR_FIELD(ambientColor, vantor::kFieldPublic)
VANTOR_FIELD(intensity, vantor::kFieldPublic)
VANTOR_FIELD(shadowStrength, vantor::kFieldPublic)
VANTOR_FIELD(keepShadows, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<SceneLightSetup>)
VANTOR_METHOD("Start", &camerathunks::Start<SceneLightSetup>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarReflectionProbe, "", "CarReflectionProbe", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(cubemapSize, vantor::kFieldPublic)
VANTOR_FIELD(oneFacePerFrame, vantor::kFieldPublic)
VANTOR_FIELD(captureCamera, vantor::kFieldPrivate)
VANTOR_FIELD(cubemap, vantor::kFieldPrivate)
VANTOR_FIELD(cameraObject, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(sizeReported, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CarReflectionProbe>)
VANTOR_METHOD("Start", &camerathunks::Start<CarReflectionProbe>)
VANTOR_METHOD("Update", &camerathunks::Update<CarReflectionProbe>)
VANTOR_METHOD("OnDisable", (&Call<CarReflectionProbe, &CarReflectionProbe::OnDisable>))
VANTOR_METHOD("UpdateCubemap", &CarReflectionProbe_UpdateCubemap)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ReflectedViewTexture, "", "ReflectedViewTexture", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(renderingReflection, vantor::kFieldPrivate)
VANTOR_FIELD(textureSize, vantor::kFieldPublic)
VANTOR_FIELD(reflectionCamera, vantor::kFieldPrivate)
VANTOR_FIELD(texture, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<ReflectedViewTexture>)
VANTOR_METHOD("Start", &camerathunks::Start<ReflectedViewTexture>)
VANTOR_METHOD("OnWillRenderObject", (&Call<ReflectedViewTexture, &ReflectedViewTexture::OnWillRenderObject>))
VANTOR_METHOD("OnDisable", (&Call<ReflectedViewTexture, &ReflectedViewTexture::OnDisable>))
VANTOR_METHOD("CreateObjects", (&Call<ReflectedViewTexture, &ReflectedViewTexture::CreateObjects>))
VANTOR_STATIC_METHOD("CopyCameraSettings", &ReflectedViewTexture_CopyCameraSettings)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(VertexHeightTint, "", "VertexHeightTint", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(colorLow, vantor::kFieldPublic)
VANTOR_FIELD(colorHigh, vantor::kFieldPublic)
VANTOR_FIELD(colorThird, vantor::kFieldPublic)
VANTOR_FIELD(mesh, vantor::kFieldPrivate)
VANTOR_FIELD(vertices, vantor::kFieldPrivate)
VANTOR_FIELD(colors, vantor::kFieldPrivate)
VANTOR_FIELD(heights, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<VertexHeightTint>)
VANTOR_METHOD("Start", &camerathunks::Start<VertexHeightTint>)
VANTOR_METHOD("Apply", (&Call<VertexHeightTint, &VertexHeightTint::Apply>))
VANTOR_METHOD("CollectHeights", (&Call<VertexHeightTint, &VertexHeightTint::CollectHeights>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GradientTextures, "", "GradientTextures", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(material, vantor::kFieldPublic)
VANTOR_FIELD(colorTop, vantor::kFieldPublic)
VANTOR_FIELD(colorBottom, vantor::kFieldPublic)
VANTOR_FIELD(gradientStartRow, vantor::kFieldPublic)
VANTOR_FIELD(gradientEndRow, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<GradientTextures>)
VANTOR_METHOD("Start", &camerathunks::Start<GradientTextures>)
VANTOR_METHOD("MakeGradientTexture", &GradientTextures_MakeGradientTexture)
VANTOR_METHOD("Mix", &GradientTextures_Mix)
VANTOR_STATIC_METHOD("MakeGradientCubemap", &GradientTextures_MakeGradientCubemap)
VANTOR_CLASS_END()
} // namespace game
