/*
 * Sizes, paints and animates a wheel rim made of child objects, one of them a sharp rim and
 * another a motion-blur disc. Awake collects the meshes that SetRimSize scales, so it has to run
 * first. ApplyPaint hands out the materials and remembers the sharp and the blur renderer, reading
 * the design stored by SetRimDesign. From then on Update shows one of the two by the spin speed of
 * the wheel found in Start. The adapters and the table at the end expose the same methods to the
 * managed runtime.
 */
#include "Game/Vehicle/CarVisual.h"

#include "Game/Data/CarBodyKit.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/CarWheel.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
// The blur amount's property name, set every frame a wheel spins fast: one managed string for the
// program's life, as a literal of the scripts is (static storage, where the collector sees it).
Ref<vantor::ManagedString> s_BlurAmountProperty;

// Made on the first call and reused, so that Update allocates no string per frame.
vantor::ManagedString* BlurAmountProperty()
{
    if (!s_BlurAmountProperty)
        s_BlurAmountProperty = vantor::StringNew(texts::kBlurAmountProperty);
    return s_BlurAmountProperty.Get();
}

// Gives null when the component has no renderer; callers either test for that or rely on the raise
// at first use.
ke::Renderer* RendererOf(ke::Component* component)
{
    return vantor::Cast<ke::Renderer>(Ref<ke::Component>(component)->get_renderer());
}

// Scales about the mesh's own origin. The changed array has to be set back on the mesh, and the
// bounds are rebuilt afterwards because they would still describe the old size.
void ScaleVertices(ke::Mesh* target, float factor)
{
    Ref<ke::Mesh> mesh(target);
    Ref<vantor::ArrayOf<Vector3>> vertices = vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices());
    for (int32_t i = 0; i < vertices->Count(); ++i)
        (*vertices)[i] = Vector3::MultiplyByScalar((*vertices)[i], factor);
    mesh->set_vertices(vertices.Get());
    mesh->RecalculateBounds();
}

// Visits the own renderer and direct children only, not grandchildren. Going through operator->
// makes a child without a renderer raise here, before set could be handed a null.
template <class Setter> void ForRendererAndChildren(ke::Component* self, Setter set)
{
    if (Ref<ke::Renderer> own = RendererOf(self))
        set(own.Get());
    Ref<ke::Transform> transform = Ref<ke::Component>(self)->GetTransform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        set(Ref<ke::Renderer>(RendererOf(transform->GetChild(i))).operator->());
}
} // namespace

void CarVisual::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Only the recorded size; no mesh is scaled until SetRimSize is called.
    rimSize = 16;
}

void CarVisual::Awake()
{
    Ref<ke::GameObject> self = GetGameObject();
    meshFilters = self->GetComponents<ke::MeshFilter>();
    // Children are searched only when the object itself has no mesh filter, so a filter of its own
    // keeps theirs out of the scaling.
    if (meshFilters->Count() == 0)
        meshFilters = self->GetComponentsInSelfOrChildren<ke::MeshFilter>();
    meshes = vantor::ArrayOf<Ref<ke::Mesh>>::New(meshFilters->Count());
    for (int32_t i = 0; i < meshFilters->Count(); ++i)
        (*meshes)[i] = Ref<ke::MeshFilter>((*meshFilters)[i])->get_mesh();
    Ref<ke::Transform> transform = GetTransform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = transform->GetChild(i);
        // Lines the parts up on the local x axis without rotation: a child at (0.1, 0.2, 0.3) ends
        // at (0.1, 0, 0).
        child->set_localEulerAngles(Vector3::Zero());
        child->set_localPosition(Vector3{child->get_localPosition().x, 0.0f, 0.0f});
    }
    // With the start at 9 the blur reaches 1 at a spin speed of 20.
    blurRange = 11.0f;
}

void CarVisual::Start()
{
    // Looks upward as well, since the rim may sit below the wheel object. Without a wheel Update
    // does nothing.
    wheel = GetComponentInSelfOrParents<CarWheel>();
}

void CarVisual::SetRimSize(int32_t inches)
{
    rimSize = inches;
    // Inches to millimetres, plus 40, then to metres: 17 gives (431.8 + 40) * 0.001 = 0.4718. The
    // meshes hold whatever the previous call left, so this factor is not relative to the authored
    // size on a second call.
    const float factor = (float(inches) * 25.4f + 40.0f) * 0.001f;
    for (int32_t i = 0; i < meshes->Count(); ++i)
        ScaleVertices((*meshes)[i].Get(), factor);
}

// Only stores the design. ApplyPaint reads it, so a new design shows after the next ApplyPaint,
// and it must be set before the first one for the blur disc to be set up.
void CarVisual::SetRimDesign(CarBodyKit* design)
{
    rimDesign = design;
}

void CarVisual::SetReceiveShadows(bool value)
{
    ForRendererAndChildren(this,
                           [value](ke::Renderer* r) { Ref<ke::Renderer>(r)->set_receiveShadows(value); });
}

void CarVisual::SetCastShadows(bool value)
{
    ForRendererAndChildren(this, [value](ke::Renderer* r) { Ref<ke::Renderer>(r)->set_castShadows(value); });
}

ke::Material* CarVisual::GetCurrentMaterial()
{
    if (Ref<ke::Renderer> own = RendererOf(this))
        return own->get_material();
    // Expects at least one child with a renderer when the object has none of its own.
    Ref<ke::Renderer> first = RendererOf(Ref<ke::Transform>(GetTransform())->GetChild(0));
    return first->get_material();
}

// Paints the own renderer and every direct child, then picks out the two special children by a
// text within their names. The blur child gets a material of its own in place of the paint.
void CarVisual::ApplyPaint(ke::Material* paintArg)
{
    Ref<ke::Material> paint(paintArg);
    if (Ref<ke::Renderer> own = RendererOf(this))
        own->set_material(paint.Get());
    Ref<vantor::ManagedString> blurName = vantor::StringNew(texts::kBlurDiscName);
    Ref<vantor::ManagedString> sharpName = vantor::StringNew(texts::kSharpRimName);
    Ref<ke::Transform> transform = GetTransform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = transform->GetChild(i);
        Ref<ke::Renderer> renderer = RendererOf(child.Get());
        renderer->set_material(paint.Get());
        Ref<vantor::ManagedString> name = child->get_name();
        if (vantor::StringContains(name.Get(), blurName.Get()))
        {
            // Without a design there is no texture for the disc, so it is hidden and not
            // remembered. If blurRenderer was never set, Update returns early and the sharp rim
            // stays as it is.
            if (!rimDesign)
            {
                renderer->set_enabled(false);
                continue;
            }
            blurRenderer = renderer;
            // A fresh material is made on each call, so the blur amount set in Update does not
            // touch the shared paint. It starts from the paint's properties, and the textures and
            // floats below are then set over them.
            Ref<ke::Material> blur = vantor::New<ke::Material>();
            blur->Construct(ke::Shader::Find(vantor::StringNew(texts::kRimBlurShader)));
            blur->CopyPropertiesFromMaterial(paint.Get());
            Ref<ke::Texture> texture = vantor::Cast<ke::Texture>(
                ke::Resources::Load(rimDesign->decalPath.Get(), ke::TypeOf<ke::Texture>()));
            // The one design texture serves as both the main and the blur texture.
            blur->SetTexture(vantor::StringNew(texts::kMainTextureProperty), texture.Get());
            blur->SetTexture(vantor::StringNew(texts::kBlurTextureProperty), texture.Get());
            // The reflection cube and the listed floats are read from the paint by name, so that
            // the disc matches the rim it replaces.
            Ref<vantor::ManagedString> cube = vantor::StringNew(texts::kReflectionCubeProperty);
            blur->SetTexture(cube.Get(), paint->GetTexture(cube.Get()));
            for (const char* property : texts::kRimPaintFloats)
            {
                Ref<vantor::ManagedString> key = vantor::StringNew(property);
                blur->SetFloat(key.Get(), paint->GetFloat(key.Get()));
            }
            renderer->set_material(blur.Get());
            // Hidden until Update finds the wheel fast enough.
            renderer->set_enabled(false);
        }
        if (vantor::StringContains(name.Get(), sharpName.Get()))
            sharpRenderer = renderer;
    }
}

void CarVisual::Update()
{
    // ApplyPaint supplies both renderers and Start the wheel; until all three exist, visibility is
    // left alone.
    if (!sharpRenderer || !blurRenderer || !wheel)
        return;
    const float s = wheel->GetSpinSpeed();
    // A negative speed also lands here, so a wheel turning backwards keeps the sharp rim. At
    // exactly 9 the disc takes over with a blur of 0.
    if (s < kBlurStartSpin)
    {
        sharpRenderer->set_enabled(true);
        blurRenderer->set_enabled(false);
        return;
    }
    blurRenderer->set_enabled(true);
    sharpRenderer->set_enabled(false);
    // A speed of 14.5 gives (14.5 - 9) / 11 = 0.5.
    Ref<ke::Material>(blurRenderer->get_material())
        ->SetFloat(BlurAmountProperty(), ke::Mathf::Lerp(0.0f, 1.0f, (s - kBlurStartSpin) / blurRange));
}

namespace
{
// The adapters below give each method the plain function signature the table needs; the trailing
// Method argument is unused.
void CarVisual_ctor(CarVisual* self, const Method*)
{
    Ref<CarVisual>(self)->Construct();
}
void CarVisual_Awake(CarVisual* self, const Method*)
{
    Ref<CarVisual>(self)->Awake();
}
void CarVisual_Start(CarVisual* self, const Method*)
{
    Ref<CarVisual>(self)->Start();
}
void CarVisual_Update(CarVisual* self, const Method*)
{
    Ref<CarVisual>(self)->Update();
}
void CarVisual_SetRimSize(CarVisual* self, int32_t inches, const Method*)
{
    Ref<CarVisual>(self)->SetRimSize(inches);
}
int32_t CarVisual_GetRimSize(CarVisual* self, const Method*)
{
    return Ref<CarVisual>(self)->GetRimSize();
}
void CarVisual_SetRimDesign(CarVisual* self, CarBodyKit* design, const Method*)
{
    Ref<CarVisual>(self)->SetRimDesign(design);
}
CarBodyKit* CarVisual_GetRimDesign(CarVisual* self, const Method*)
{
    return Ref<CarVisual>(self)->GetRimDesign();
}
void CarVisual_SetReceiveShadows(CarVisual* self, bool value, const Method*)
{
    Ref<CarVisual>(self)->SetReceiveShadows(value);
}
void CarVisual_SetCastShadows(CarVisual* self, bool value, const Method*)
{
    Ref<CarVisual>(self)->SetCastShadows(value);
}
ke::Material* CarVisual_GetCurrentMaterial(CarVisual* self, const Method*)
{
    return Ref<CarVisual>(self)->GetCurrentMaterial();
}
void CarVisual_ApplyPaint(CarVisual* self, ke::Material* paint, const Method*)
{
    Ref<CarVisual>(self)->ApplyPaint(paint);
}
} // namespace

// Ties the managed names to the fields and adapters. The method names are separate strings, so
// renaming a C++ method does not change the name it is registered under.
VANTOR_CLASS_BEGIN(CarVisual, "", "CarVisual", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(wheel, vantor::kFieldPublic)
VANTOR_FIELD(rimSize, vantor::kFieldPublic)
VANTOR_FIELD(meshFilters, vantor::kFieldPublic)
VANTOR_FIELD(meshes, vantor::kFieldPublic)
VANTOR_FIELD(rimDesign, vantor::kFieldPublic)
VANTOR_FIELD(sharpRenderer, vantor::kFieldPublic)
VANTOR_FIELD(blurRenderer, vantor::kFieldPublic)
VANTOR_FIELD(blurRange, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarVisual_ctor)
VANTOR_METHOD("Awake", &CarVisual_Awake)
VANTOR_METHOD("Start", &CarVisual_Start)
VANTOR_METHOD("Update", &CarVisual_Update)
VANTOR_METHOD("SetRimSize", &CarVisual_SetRimSize)
VANTOR_METHOD("GetRimSize", &CarVisual_GetRimSize)
VANTOR_METHOD("SetRimDesign", &CarVisual_SetRimDesign)
VANTOR_METHOD("GetRimDesign", &CarVisual_GetRimDesign)
VANTOR_METHOD("SetReceiveShadows", &CarVisual_SetReceiveShadows)
VANTOR_METHOD("SetCastShadows", &CarVisual_SetCastShadows)
VANTOR_METHOD("GetCurrentMaterial", &CarVisual_GetCurrentMaterial)
VANTOR_METHOD("ApplyPaint", &CarVisual_ApplyPaint)
VANTOR_CLASS_END()
} // namespace game
