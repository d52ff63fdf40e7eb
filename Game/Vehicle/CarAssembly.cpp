/*
 * Builds a wheel from a size text, a rim design and an angle, and fits its meshes to that size.
 * CarAssembler hangs the loaded parts on mounts that outlive a rebuild, while TyreMeshShaper moves
 * the tyre's vertices, so the size lies in the mesh and not in the transform's scale. Sizes arrive
 * in millimetres and become metres on the way to the mesh. Rebuild needs an earlier Assemble,
 * because it reads pose and material from the parts it replaces. BodyModelOffset stands apart: it
 * shifts and optionally turns a body model at its start.
 */
#include "Game/Vehicle/CarAssembly.h"

#include "Game/Data/CarBodyKit.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Vehicle/CarVisual.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kPartScalePerMm = 0.0018f; // the hub and angled parts are authored for this per mm of radius

// Makes an empty object under the parent. The pose is zeroed after the parent is set, so that it
// is relative to that parent.
ke::GameObject* Mount(const char* name, ke::Transform* parent)
{
    Ref<ke::GameObject> made(vantor::New<ke::GameObject>());
    made->Construct(vantor::StringNew(name));
    Ref<ke::Transform> transform = made->get_transform();
    transform->set_parent(parent);
    transform->set_localPosition(Vector3::Zero());
    transform->set_localEulerAngles(Vector3::Zero());
    return made.Get();
}

// An instance of the resource, or null when the resource is no game object.
ke::GameObject* InstantiateResource(vantor::ManagedString* path)
{
    Ref<ke::Object> prefab(ke::Resources::Load(path));
    return vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
}

// Works on the object's own renderer, which must exist; renderers on its children keep their
// settings.
void NoShadows(ke::GameObject* object)
{
    Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(Ref<ke::GameObject>(object)->get_renderer());
    renderer->set_receiveShadows(false);
    renderer->set_castShadows(false);
}

ke::Transform* TransformOf(ke::GameObject* object)
{
    return Ref<ke::GameObject>(object)->get_transform();
}

ke::Renderer* RendererOf(ke::Component* component)
{
    return vantor::Cast<ke::Renderer>(Ref<ke::Component>(component)->get_renderer());
}

// Visits the direct children, not deeper ones, and needs a renderer on each of them. The receive
// argument picks which of the two shadow flags gets the value.
void SetChildrenShadowFlag(ke::Component* self, bool receive, bool value)
{
    Ref<ke::Transform> transform = Ref<ke::Component>(self)->GetTransform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Renderer> renderer = RendererOf(transform->GetChild(i));
        if (receive)
            renderer->set_receiveShadows(value);
        else
            renderer->set_castShadows(value);
    }
}
} // namespace

// Loads and places all parts and returns the wheel root, which stays the same object as long as it
// exists. The part links are overwritten without destroying what they pointed to, so for a wheel
// that already has parts Rebuild is the way in: it removes them first.
ke::GameObject* CarAssembler::Assemble(vantor::ManagedString* sizeText, CarBodyKit* designArg, float angle)
{
    Ref<CarBodyKit> design(designArg);
    // 1. The mounts, once (a destroyed mount is made again).
    if (!ke::Object::Exists(wheelRoot.Get()))
    {
        // The other two mounts are children of the root, so testing the root alone covers them.
        wheelRoot = Mount(texts::kWheelRootName, GetTransform());
        tyreMount = Mount(texts::kTyreMountName, TransformOf(wheelRoot.Get()));
        angledMount = Mount(texts::kAngledMountName, TransformOf(wheelRoot.Get()));
    }
    Ref<vantor::ManagedString> wheelLayer = vantor::StringNew(texts::kWheelLayer);
    // 2.
    Ref<TyreSize> size = TyreSize::Parse(sizeText);
    // 3. The tyre, shaped to the size.
    tyre = InstantiateResource(vantor::StringNew(texts::kTyreResource));
    // The parts come from prefabs with their own shadow settings, so each new instance has to be
    // switched off again.
    NoShadows(tyre.Get());
    Ref<ke::Transform> tyreTransform = TransformOf(tyre.Get());
    tyreTransform->set_parent(TransformOf(tyreMount.Get()));
    // The quarter turn about y lays the mesh's z axis, along which the shaper spreads the width,
    // onto the mount's x axis. The rim's sideways offset below is along that same x axis.
    tyreTransform->set_localEulerAngles(Vector3{0.0f, 90.0f, 0.0f});
    // The shaper writes vertices in metres, so any other scale would falsify the size.
    tyreTransform->set_localScale(Vector3::One());
    // The shaper's Awake must have run on the new instance by now, because SetTyreSize uses the
    // vertex array and the rings filled there.
    Ref<TyreMeshShaper>(tyre->GetComponent<TyreMeshShaper>())->SetTyreSize(size.Get());
    LayerUtil::SetLayerRecursively(tyreTransform.Get(), wheelLayer.Get());
    // 4. The rim, half the tyre width in metres toward local -x.
    const float w = size->width;
    rim = InstantiateResource(design->bodyPrefabPath.Get());
    rim->set_name(vantor::StringNew(texts::kRimObjectName));
    // A prefab without this component gets one, and Rebuild later relies on finding it on the rim.
    Ref<CarVisual> visual = rim->GetComponent<CarVisual>();
    if (!visual)
        visual = rim->AddComponent<CarVisual>();
    // The cast drops any fraction of the rim size.
    visual->SetRimSize(static_cast<int32_t>(size->rim));
    visual->rimDesign = design;
    visual->SetReceiveShadows(false);
    visual->SetCastShadows(false);
    Ref<ke::Transform> rimTransform = TransformOf(rim.Get());
    rimTransform->set_parent(TransformOf(tyreMount.Get()));
    rimTransform->set_localEulerAngles(Vector3{90.0f, 90.0f, 0.0f});
    // A tyre 225 mm wide puts the rim at x = -0.1125, the plane of one tyre side.
    rimTransform->set_localPosition(Vector3{-(w * 0.001f * 0.5f), 0.0f, 0.0f});
    LayerUtil::SetLayerRecursively(rimTransform.Get(), wheelLayer.Get());
    // 5. The hub part, scaled to the tyre radius.
    const float partScale = size->radius * kPartScalePerMm;
    hubPart = InstantiateResource(vantor::StringNew(texts::kHubPartResource));
    NoShadows(hubPart.Get());
    Ref<ke::Transform> hubTransform = TransformOf(hubPart.Get());
    hubTransform->set_parent(TransformOf(tyreMount.Get()));
    hubTransform->set_localEulerAngles(Vector3::Zero());
    hubTransform->set_localPosition(Vector3::Zero());
    // Scales the vertices and leaves the transform's scale alone. It is done once per new
    // instance, because the factor applies to whatever size the mesh has at that moment.
    ScaleMeshVertices(hubPart.Get(), partScale);
    // 6. The angled part, turned by the angle.
    angledPart = InstantiateResource(vantor::StringNew(texts::kAngledPartResource));
    NoShadows(angledPart.Get());
    Ref<ke::Transform> angledTransform = TransformOf(angledPart.Get());
    angledTransform->set_parent(TransformOf(angledMount.Get()));
    angledTransform->set_localPosition(Vector3::Zero());
    angledTransform->set_localEulerAngles(Vector3::Zero());
    ScaleMeshVertices(angledPart.Get(), partScale);
    // The angle goes about the x axis of the angled mount and affects this part alone; tyre, rim
    // and hub part hang on the other mount and stay unturned.
    angledTransform->set_localEulerAngles(Vector3{angle, 0.0f, 0.0f});
    return wheelRoot.Get();
}

// Multiplies each vertex by the factor, about the mesh's origin. Repeated calls on one mesh
// multiply up: 0.5 twice leaves a quarter of the size.
void CarAssembler::ScaleMeshVertices(ke::GameObject* target, float factor)
{
    Ref<ke::GameObject> object(target);
    // The mesh may sit on the object itself or on a child; the object's own filter wins. One of
    // them must exist, as the result is used unchecked.
    Ref<ke::MeshFilter> filter = object->GetComponent<ke::MeshFilter>();
    if (!filter)
        filter = object->GetComponentInSelfOrChildren<ke::MeshFilter>();
    Ref<ke::Mesh> mesh = filter->get_mesh();
    Ref<vantor::ArrayOf<Vector3>> vertices = vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices());
    for (int32_t i = 0; i < vertices->Count(); ++i)
        (*vertices)[i] = Vector3::MultiplyByScalar((*vertices)[i], factor);
    // The loop changes the array, so it is handed back to the mesh, and the bounds are computed
    // afterwards from the new positions.
    mesh->set_vertices(vertices.Get());
    mesh->RecalculateBounds();
}

// Swaps the parts for ones of another size or design while tyre and rim keep their place in the
// world. A null paint means that the old rim's material is carried over.
void CarAssembler::Rebuild(vantor::ManagedString* sizeText, CarBodyKit* design, ke::Material* paint,
                           float angle)
{
    // 1.-2. The pose and the rim's material, before anything goes.
    Ref<ke::Transform> oldTyre = TransformOf(tyre.Get());
    // World position and angles are taken, since the parts may have been moved from the default
    // pose that Assemble gives them.
    const Vector3 tyrePosition = oldTyre->get_position();
    const Vector3 tyreAngles = oldTyre->GetEulerAngles();
    Ref<ke::Transform> oldRim = TransformOf(rim.Get());
    const Vector3 rimPosition = oldRim->get_position();
    const Vector3 rimAngles = oldRim->GetEulerAngles();
    // The rim's scale is carried over too, whereas the new tyre goes back to scale one because its
    // size is in its vertices.
    const Vector3 rimScale = oldRim->get_localScale();
    Ref<ke::Material> remembered;
    // A rim with a renderer of its own gives its material directly; otherwise its CarVisual is
    // asked. This has to happen while the old rim is still linked.
    if (Ref<ke::Renderer> own = vantor::Cast<ke::Renderer>(rim->get_renderer()))
        remembered = own->get_material();
    else
        remembered = Ref<CarVisual>(rim->GetComponent<CarVisual>())->GetCurrentMaterial();
    // 3.-4.
    ke::Object::Destroy(tyre.Get());
    // The parts are destroyed before Assemble overwrites the links to them. The mounts are left
    // alone, so Assemble finds the wheel root and reuses it.
    ke::Object::Destroy(rim.Get());
    ke::Object::Destroy(hubPart.Get());
    ke::Object::Destroy(angledPart.Get());
    Assemble(sizeText, design, angle);
    // 5.
    Ref<ke::Transform> newTyre = TransformOf(tyre.Get());
    // Assemble has just set the default pose, so the saved one can go on only now.
    newTyre->set_position(tyrePosition);
    newTyre->SetEulerAngles(tyreAngles);
    newTyre->set_localScale(Vector3::One());
    Ref<ke::Transform> newRim = TransformOf(rim.Get());
    newRim->set_position(rimPosition);
    newRim->SetEulerAngles(rimAngles);
    newRim->set_localScale(rimScale);
    // 6.
    Ref<CarVisual>(rim->GetComponent<CarVisual>())->ApplyPaint(paint != nullptr ? paint : remembered.Get());
}

void CarAssembler::RebuildKeepingPaint(vantor::ManagedString* sizeText, CarBodyKit* design, float angle)
{
    Rebuild(sizeText, design, nullptr, angle);
}

// Sorts the vertices into six rings by their authored z, three on each side of the middle. It must
// run before any resizing, because PlaceRing changes the very z values that the bands are matched
// against.
void TyreMeshShaper::Awake()
{
    meshFilter = GetComponent<ke::MeshFilter>();
    mesh = meshFilter->get_mesh();
    vertices = vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices());
    ringInnerNeg = FindRing(-0.1f, 0.05f);
    ringMidNeg = FindRing(-0.2f, 0.05f);
    ringOuterNeg = FindRing(-0.3f, 0.05f);
    ringInnerPos = FindRing(0.1f, 0.05f);
    ringMidPos = FindRing(0.2f, 0.05f);
    ringOuterPos = FindRing(0.3f, 0.05f);
}

TyreMeshShaper::IndexList* TyreMeshShaper::FindRing(float centre, float halfWidth)
{
    Ref<IndexList> ring = vantor::New<IndexList>();
    for (int32_t i = 0; i < vertices->Count(); ++i)
    {
        const float z = (*vertices)[i].z;
        if (z > centre - halfWidth && z < centre + halfWidth)
            ring->Add(i);
    }
    return ring.Get();
}

// Gives each ring a z and a radius in metres, the same on both sides. Width 225, radius 315 and
// sidewall 100 give half width 0.1125, outer 0.315, s = 80, shoulder 0.291 and bead 0.235.
// Positions are computed afresh from the size, so the call can be repeated with other sizes
// without errors adding up.
void TyreMeshShaper::SetTyreSize(TyreSize* sizeArg)
{
    Ref<TyreSize> size(sizeArg);
    tyreSize = size;
    const float halfWidth = size->width * 0.5f * 0.001f;
    const float outer = size->radius * 0.001f;
    // The 20 mm taken off here leave the bead that much further out than radius minus sidewall:
    // 235 instead of 215 in the example.
    const float s = size->sidewall - 20.0f;
    const float shoulder = (size->radius - 0.3f * s) * 0.001f;
    const float bead = (size->radius - s) * 0.001f;
    // The inner rings sit 0.02 m inside the tyre's sides, so the outer surface is narrower than
    // the full width: 0.0925 against 0.1125 in the example.
    PlaceRing(ringInnerNeg.Get(), 0.02f - halfWidth, outer);
    PlaceRing(ringMidNeg.Get(), -halfWidth, shoulder);
    PlaceRing(ringOuterNeg.Get(), -halfWidth, bead);
    PlaceRing(ringInnerPos.Get(), halfWidth - 0.02f, outer);
    PlaceRing(ringMidPos.Get(), halfWidth, shoulder);
    PlaceRing(ringOuterPos.Get(), halfWidth, bead);
    ApplyVertices();
}

void TyreMeshShaper::PlaceRing(IndexList* ringArg, float z, float r)
{
    Ref<IndexList> ring(ringArg);
    for (int32_t n = 0; n < ring->Count(); ++n)
    {
        Vector3& vertex = (*vertices)[ring->At(n)];
        // Just the direction around the axle is kept; old radius and z are replaced. A vertex at x
        // 0.3, y 0.4 has direction 0.6, 0.8 and with r = 0.235 goes to 0.141, 0.188. The direction
        // is worked out first because vertex refers into the array and is overwritten next.
        const Vector3 direction = Vector3::NormalizeVector(Vector3{vertex.x, vertex.y, 0.0f});
        vertex = Vector3{direction.x * r, direction.y * r, z};
    }
}

void TyreMeshShaper::ApplyVertices()
{
    // Sends the shared array to the mesh once, after all rings are placed, rather than once per
    // ring.
    mesh->set_vertices(vertices.Get());
    mesh->RecalculateBounds();
}

// Needs Awake to have run, like the two setters below, because ApplyVertices uses the mesh and the
// array loaded there.
void TyreMeshShaper::SetValueA(float value)
{
    valueA = value;
    ApplyVertices();
}

void TyreMeshShaper::SetValueB(float value)
{
    valueB = value;
    ApplyVertices();
}

void TyreMeshShaper::SetValueC(float value)
{
    valueC = value;
    ApplyVertices();
}

void BodyModelOffset::Start()
{
    Ref<ke::Transform> transform = GetTransform();
    // Adds half a turn to the authored angles instead of replacing them. The offsets below are in
    // the parent's axes, so this turn does not change their direction.
    if (turnAround)
        transform->set_localEulerAngles(
            Vector3::Add(transform->get_localEulerAngles(), Vector3{0.0f, 180.0f, 0.0f}));
    ApplyOffsets();
    SetChildrenReceiveShadows(false);
}

// Moves the model relative to where it is, so each further call shifts it again. With the display
// offset on, both add up: 0.1 and 0.2 in y raise it by 0.3.
void BodyModelOffset::ApplyOffsets()
{
    Ref<ke::Transform> transform = GetTransform();
    transform->set_localPosition(Vector3::Add(transform->get_localPosition(), offset));
    if (useDisplayOffset)
        transform->set_localPosition(Vector3::Add(transform->get_localPosition(), displayOffset));
}

void BodyModelOffset::SetChildrenReceiveShadows(bool value)
{
    SetChildrenShadowFlag(this, true, value);
}

void BodyModelOffset::SetChildrenCastShadows(bool value)
{
    SetChildrenShadowFlag(this, false, value);
}

namespace
{
void CarAssembler_ctor(CarAssembler* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CarAssembler>(self).Get());
}
ke::GameObject* CarAssembler_Assemble(CarAssembler* self, vantor::ManagedString* text, CarBodyKit* design,
                                      float angle, const Method*)
{
    return Ref<CarAssembler>(self)->Assemble(text, design, angle);
}
void CarAssembler_Rebuild(CarAssembler* self, vantor::ManagedString* text, CarBodyKit* design,
                          ke::Material* paint, float angle, const Method*)
{
    Ref<CarAssembler>(self)->Rebuild(text, design, paint, angle);
}
void CarAssembler_RebuildKeepingPaint(CarAssembler* self, vantor::ManagedString* text, CarBodyKit* design,
                                      float angle, const Method*)
{
    Ref<CarAssembler>(self)->RebuildKeepingPaint(text, design, angle);
}
// Registered as a static method below, so it takes no self.
void CarAssembler_ScaleMeshVertices(ke::GameObject* target, float factor, const Method*)
{
    CarAssembler::ScaleMeshVertices(target, factor);
}
void TyreMeshShaper_ctor(TyreMeshShaper* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TyreMeshShaper>(self).Get());
}
void TyreMeshShaper_Awake(TyreMeshShaper* self, const Method*)
{
    Ref<TyreMeshShaper>(self)->Awake();
}
void TyreMeshShaper_SetTyreSize(TyreMeshShaper* self, TyreSize* size, const Method*)
{
    Ref<TyreMeshShaper>(self)->SetTyreSize(size);
}
TyreSize* TyreMeshShaper_GetTyreSize(TyreMeshShaper* self, const Method*)
{
    return Ref<TyreMeshShaper>(self)->GetTyreSize();
}
float TyreMeshShaper_GetValueA(TyreMeshShaper* self, const Method*)
{
    return Ref<TyreMeshShaper>(self)->GetValueA();
}
void TyreMeshShaper_SetValueA(TyreMeshShaper* self, float v, const Method*)
{
    Ref<TyreMeshShaper>(self)->SetValueA(v);
}
float TyreMeshShaper_GetValueB(TyreMeshShaper* self, const Method*)
{
    return Ref<TyreMeshShaper>(self)->GetValueB();
}
void TyreMeshShaper_SetValueB(TyreMeshShaper* self, float v, const Method*)
{
    Ref<TyreMeshShaper>(self)->SetValueB(v);
}
float TyreMeshShaper_GetValueC(TyreMeshShaper* self, const Method*)
{
    return Ref<TyreMeshShaper>(self)->GetValueC();
}
void TyreMeshShaper_SetValueC(TyreMeshShaper* self, float v, const Method*)
{
    Ref<TyreMeshShaper>(self)->SetValueC(v);
}
void BodyModelOffset_ctor(BodyModelOffset* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<BodyModelOffset>(self).Get());
}
void BodyModelOffset_Start(BodyModelOffset* self, const Method*)
{
    Ref<BodyModelOffset>(self)->Start();
}
void BodyModelOffset_ApplyOffsets(BodyModelOffset* self, const Method*)
{
    Ref<BodyModelOffset>(self)->ApplyOffsets();
}
void BodyModelOffset_SetChildrenReceiveShadows(BodyModelOffset* self, bool value, const Method*)
{
    Ref<BodyModelOffset>(self)->SetChildrenReceiveShadows(value);
}
void BodyModelOffset_SetChildrenCastShadows(BodyModelOffset* self, bool value, const Method*)
{
    Ref<BodyModelOffset>(self)->SetChildrenCastShadows(value);
}
} // namespace

// The names in quotes are what the runtime knows the methods by, and each one is tied to its entry
// function above.
VANTOR_CLASS_BEGIN(CarAssembler, "", "CarAssembler", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(wheelRoot, vantor::kFieldPublic)
VANTOR_FIELD(tyreMount, vantor::kFieldPublic)
VANTOR_FIELD(angledMount, vantor::kFieldPublic)
VANTOR_FIELD(tyre, vantor::kFieldPublic)
VANTOR_FIELD(rim, vantor::kFieldPublic)
VANTOR_FIELD(hubPart, vantor::kFieldPublic)
VANTOR_FIELD(angledPart, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarAssembler_ctor)
VANTOR_METHOD("Assemble", &CarAssembler_Assemble)
VANTOR_METHOD("Rebuild", &CarAssembler_Rebuild)
VANTOR_METHOD("RebuildKeepingPaint", &CarAssembler_RebuildKeepingPaint)
VANTOR_STATIC_METHOD("ScaleMeshVertices", &CarAssembler_ScaleMeshVertices)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TyreMeshShaper, "", "TyreMeshShaper", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(meshFilter, vantor::kFieldPublic)
VANTOR_FIELD(mesh, vantor::kFieldPublic)
VANTOR_FIELD(vertices, vantor::kFieldPublic)
VANTOR_FIELD(valueA, vantor::kFieldPrivate)
VANTOR_FIELD(valueB, vantor::kFieldPrivate)
VANTOR_FIELD(valueC, vantor::kFieldPrivate)
VANTOR_FIELD(tyreSize, vantor::kFieldPrivate)
VANTOR_FIELD(ringInnerNeg, vantor::kFieldPrivate)
VANTOR_FIELD(ringMidNeg, vantor::kFieldPrivate)
VANTOR_FIELD(ringOuterNeg, vantor::kFieldPrivate)
VANTOR_FIELD(ringInnerPos, vantor::kFieldPrivate)
VANTOR_FIELD(ringMidPos, vantor::kFieldPrivate)
VANTOR_FIELD(ringOuterPos, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TyreMeshShaper_ctor)
VANTOR_METHOD("Awake", &TyreMeshShaper_Awake)
VANTOR_METHOD("SetTyreSize", &TyreMeshShaper_SetTyreSize)
VANTOR_METHOD("GetTyreSize", &TyreMeshShaper_GetTyreSize)
VANTOR_METHOD("GetValueA", &TyreMeshShaper_GetValueA)
VANTOR_METHOD("SetValueA", &TyreMeshShaper_SetValueA)
VANTOR_METHOD("GetValueB", &TyreMeshShaper_GetValueB)
VANTOR_METHOD("SetValueB", &TyreMeshShaper_SetValueB)
VANTOR_METHOD("GetValueC", &TyreMeshShaper_GetValueC)
VANTOR_METHOD("SetValueC", &TyreMeshShaper_SetValueC)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BodyModelOffset, "", "BodyModelOffset", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(turnAround, vantor::kFieldPublic)
VANTOR_FIELD(offset, vantor::kFieldPublic)
VANTOR_FIELD(displayOffset, vantor::kFieldPublic)
VANTOR_FIELD(useDisplayOffset, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BodyModelOffset_ctor)
VANTOR_METHOD("Start", &BodyModelOffset_Start)
VANTOR_METHOD("ApplyOffsets", &BodyModelOffset_ApplyOffsets)
VANTOR_METHOD("SetChildrenReceiveShadows", &BodyModelOffset_SetChildrenReceiveShadows)
VANTOR_METHOD("SetChildrenCastShadows", &BodyModelOffset_SetChildrenCastShadows)
VANTOR_CLASS_END()
} // namespace game
