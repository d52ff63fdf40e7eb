/*
 * Builds the painted forms of a car and drives the small components on them. CarModelFactory loads
 * the finishes, has CarBuilder assemble the objects, then puts materials on parts found by name,
 * so the paint work can only follow the build. The race car takes its quality from GameGlobals,
 * while a display model takes it from the caller, hangs under a holder object and may get an
 * upside-down copy beside it. BrakeLight and BodyCompanion run per frame by themselves once
 * attached. The adapters and class tables at the end make these types and some of their methods
 * known to the Vantor runtime.
 */
#include "Game/Vehicle/CarModel.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarBuilder.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
// The cast narrows the component's renderer to ke::Renderer, the type that the material calls
// below need.
ke::Renderer* RendererOf(ke::Component* part)
{
    return vantor::Cast<ke::Renderer>(Ref<ke::Component>(part)->get_renderer());
}

// Names are kept as plain C strings in texts, while the search and material calls take managed
// strings, so each use makes one here.
vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}

// The first part under the root holding the name gets the material; no such part, nothing.
void Apply(ke::GameObject* root, vantor::ManagedString* name, ke::Material* material)
{
    // Only the first match is changed; further parts holding the same name keep the material they
    // came with. A missing part is normal, since car models need not have every detail.
    if (Ref<ke::Transform> part = ChildSearch::FindFirstByName(root, name))
        Ref<ke::Renderer>(RendererOf(part.Get()))->set_material(material);
}

// Variant of Apply tied to detail name index 2, whose search also takes a text to exclude. It is
// used for both the model and its reflection.
void ApplyExcluding(ke::GameObject* root, ke::Material* material)
{
    if (Ref<ke::Transform> part = ChildSearch::FindFirstByNameExcluding(root, Text(texts::kCarDetailNames[2]),
                                                                        Text(texts::kCarDetailExcludedName)))
        Ref<ke::Renderer>(RendererOf(part.Get()))->set_material(material);
}

// The detail materials on the named detail parts below the root; detail name 6 on display models only.
void ApplyDetailMaterials(ke::GameObject* root, int32_t quality, bool displayModel)
{
    // Details A to D are loaded with the default environment texture, and only E gets the current
    // one. The quality level reaches only detail C.
    Ref<ke::Texture> fallback = EnvironmentMapState::defaultTexture;
    Apply(root, Text(texts::kCarDetailNames[0]), CarMaterials::LoadDetailMaterialA(fallback.Get()));
    Apply(root, Text(texts::kCarDetailNames[1]), CarMaterials::LoadDetailMaterialB(fallback.Get()));
    ApplyExcluding(root, CarMaterials::LoadDetailMaterialC(fallback.Get(), quality));
    Apply(root, Text(texts::kCarDetailNames[3]), CarMaterials::LoadDetailMaterialD(fallback.Get()));
    // Index 5 is the sixth name. It takes the same D material as index 3, loaded by a second call.
    if (displayModel)
        Apply(root, Text(texts::kCarDetailNames[5]), CarMaterials::LoadDetailMaterialD(fallback.Get()));
    Apply(root, Text(texts::kCarDetailNames[4]),
          CarMaterials::LoadDetailMaterialE(EnvironmentMapState::GetCurrent()));
}

// The car's default paint: its specification's, else the first paint colour.
ke::Color PaintOf(GarageCar* car)
{
    Ref<CarSpec> spec = Ref<GarageCar>(car)->spec;
    Ref<PaintColor> paint = spec->detailPaint;
    // A specification without a paint is allowed, so the result always comes from some PaintColor.
    if (!paint)
        paint = PaintColor::CreateDefault();
    return paint->GetColor();
}

// Changes one colour property on the material the part already has instead of replacing the
// material, so its other settings stay as they are.
void PaintPart(GarageCar* car, ke::Component* part)
{
    Ref<ke::Material> material = Ref<ke::Renderer>(RendererOf(part))->get_material();
    material->SetColor(Text(texts::kPaintColourProperty), PaintOf(car));
}

// Works for both action classes because it needs nothing but an Invoke that accepts a component.
// Unlike Apply it visits every match, since a car can have several colour parts; an empty list
// paints nothing.
template <class Action> void PaintColourParts(Action* action, ke::GameObject* root)
{
    Ref<ChildSearch::TransformList> parts = ChildSearch::FindAllByName(root, Text(texts::kCarColourPartName));
    for (int32_t i = 0; i < parts->Count(); ++i)
        action->Invoke(Ref<ke::Transform>(parts->At(i)).Get());
}

// Switches off the whole object of the first low-detail part, not just its renderer. A model
// without such a part is left alone.
void DeactivateLowDetail(ke::GameObject* root)
{
    if (Ref<ke::Transform> part = ChildSearch::FindFirstByName(root, Text(texts::kCarLowDetailName)))
        Ref<ke::GameObject>(part->GetGameObject())->SetActive(false);
}

// The rim component itself need not hold the CarVisual: it may sit on a child. One must exist
// somewhere in that range, because the result is used at once.
void PaintRim(ke::Component* rim, ke::Material* material)
{
    Ref<CarVisual> visual = Ref<ke::Component>(rim)->GetComponentInSelfOrChildren<CarVisual>();
    visual->ApplyPaint(material);
}
} // namespace

// Runs in LateUpdate so that it reads the target after the frame's Update calls have moved it.
// Only the position is copied; rotation and scale stay the companion's own, and without a target
// it stays put.
void BodyCompanion::LateUpdate()
{
    if (Ref<ke::Transform> followed = target)
        Ref<ke::Transform>(GetTransform())->set_position(followed->get_position());
}

CarModel* CarModel::New()
{
    return vantor::New<CarModel>();
}

// Upgrade slot 5 selects which of the three suspension settings applies. The height is local to
// the body's parent: a rideHeight of 0.10 puts the body at y 0.15, and x and z are reset to 0.
void CarModel::SetBodyHeight()
{
    Ref<CarSpec> spec = car->spec;
    const int32_t level = car->GetUpgradeLevel(5);
    Ref<SuspensionSetting> setting = level == 0   ? spec->suspension0
                                     : level == 1 ? spec->suspension1
                                     : level == 2 ? spec->suspension2
                                                  : nullptr;
    // Covers both a level outside 0 to 2 and a level whose setting is empty in the specification.
    if (!setting)
        return;
    Ref<ke::Transform>(body->get_transform())
        ->set_localPosition(Vector3{0.0f, setting->rideHeight + 0.05f, 0.0f});
}

// Climbs from the parent upwards and keeps the nearest Drivetrain. The lamp's own object is not
// searched. On a car without a drivetrain the loop runs out at the top and the field stays null,
// which Update takes as nothing to do.
void BrakeLight::Start()
{
    drivetrain = nullptr;
    for (Ref<ke::Transform> t = Ref<ke::Transform>(GetTransform())->get_parent(); t; t = t->get_parent())
        if (Ref<Drivetrain> found = t->GetComponent<Drivetrain>())
        {
            drivetrain = found;
            break;
        }
    // The material is kept in a field so that Update can write to it without looking up the
    // renderer again. Writing level here brings the shader value in line with the field before the
    // first change.
    material = Ref<ke::Renderer>(RendererOf(this))->get_material();
    material->SetFloat(Text(texts::kBrakeLevelProperty), level);
}

void BrakeLight::Update()
{
    if (!drivetrain)
        return;
    // The lamp has two states: a brake of 0.05 lights it as fully as 1.0.
    level = Ref<Pedals>(drivetrain->pedals)->brake > 0.0f ? 1.0f : 0.0f;
    // The material is written only when the state flips, not on each frame the pedal is held.
    // lastLevel must change together with the material, or a later flip would be missed.
    if (level != lastLevel)
    {
        material->SetFloat(Text(texts::kBrakeLevelProperty), level);
        lastLevel = level;
    }
}

// Binds the car to the action, so that PaintColourParts can call it with nothing but the part.
PartColourAction* PartColourAction::New(GarageCar* car)
{
    Ref<PartColourAction> action = vantor::New<PartColourAction>();
    action->car = car;
    return action.Get();
}

void PartColourAction::Invoke(ke::Component* part)
{
    PaintPart(car.Get(), part);
}

// Same behaviour as PartColourAction under a second runtime type; this one serves the display
// models, the other the race car's wheels.
ModelPartColourAction* ModelPartColourAction::New(GarageCar* car)
{
    Ref<ModelPartColourAction> action = vantor::New<ModelPartColourAction>();
    action->car = car;
    return action.Get();
}

void ModelPartColourAction::Invoke(ke::Component* part)
{
    PaintPart(car.Get(), part);
}

CarModelFactory* CarModelFactory::New()
{
    Ref<CarModelFactory> factory = vantor::New<CarModelFactory>();
    factory->Construct();
    return factory.Get();
}

// The new holder gets the very name that was searched for, so a factory made later finds and
// shares it while it exists. Exists is used rather than a plain null test because an engine object
// can be gone while its reference remains.
void CarModelFactory::Construct()
{
    holder = ke::GameObject::Find(Text(texts::kCarModelHolderName));
    if (!ke::Object::Exists(holder.Get()))
    {
        holder = vantor::New<ke::GameObject>();
        holder->Construct(Text(texts::kCarModelHolderName));
    }
}

// The order matters from the build onwards: the controller supplies the body, wheel objects, paint
// parts and rims that the later steps paint. The car must have its carInfo and bodyKit set, as
// both are read before anything is built.
CarController* CarModelFactory::BuildRaceCar(GarageCar* carArg)
{
    Ref<GarageCar> car = carArg;
    // 1.
    Ref<PartColourAction> colour = PartColourAction::New(car.Get());
    // The car's name is passed to the builder twice, on both sides of the body kit's prefab name.
    Ref<vantor::ManagedString> name = Ref<CarInfo>(car->carInfo)->GetName();
    Ref<CarBodyKit> design = car->bodyKit;
    Ref<vantor::ManagedString> designKey = design->GetPrefabName();
    // 2.
    const int32_t quality = GameGlobals::DetailLevel;
    Ref<ke::Texture> fallback = EnvironmentMapState::defaultTexture;
    Ref<ke::Texture> current = EnvironmentMapState::GetCurrent();
    Ref<ke::Material> bodyMaterial =
        CarMaterials::LoadBodyFinishShared(car->bodyFinish.Get(), fallback.Get(), current.Get(), quality);
    // The rim finish also depends on the body kit, which the body finish does not.
    Ref<ke::Material> rimMaterial = CarMaterials::LoadRimFinishShared(design.Get(), car->rimFinish.Get(),
                                                                      fallback.Get(), current.Get(), quality);
    // 3.
    Ref<CarController> controller =
        CarBuilder::BuildDrivableCar(car.Get(), name.Get(), designKey.Get(), name.Get());
    // 4.
    ApplyDetailMaterials(controller->bodyObject.Get(), quality, false);
    // 5.
    for (const Ref<ke::Transform>& wheel :
         {controller->wheelObjFL, controller->wheelObjFR, controller->wheelObjRL, controller->wheelObjRR})
        PaintColourParts(colour.Get(), Ref<ke::Transform>(wheel)->GetGameObject());
    // 6.
    Ref<ke::Renderer>(RendererOf(controller->paintPart.Get()))->set_material(bodyMaterial.Get());
    // The second paint part shares the body material with the first, so both halves of the
    // paintwork look alike. Models without one skip this.
    if (Ref<ke::Component> second = controller->secondPaintPart)
        Ref<ke::Renderer>(RendererOf(second.Get()))->set_material(bodyMaterial.Get());
    // 7.
    Ref<vantor::ArrayOf<Ref<ke::Component>>> rims = controller->rimParts;
    // The count is fixed: rimParts must already hold all four rims when the builder returns.
    for (int32_t i = 0; i < 4; ++i)
        PaintRim((*rims)[i].Get(), rimMaterial.Get());
    return controller.Get();
}

// Shorthand for a display model with copyMaterial off.
CarModel* CarModelFactory::BuildCarModel(GarageCar* car, bool mirrored, int32_t quality, Vector3 holderAngles,
                                         Vector3 wheelAngles)
{
    return BuildCarModelWithOptions(car, mirrored, quality, false, holderAngles, wheelAngles);
}

// Builds the upright model first, then the optional reflection, and hangs both under the holder.
// Unlike BuildRaceCar it hands the finishes to the builder instead of applying them afterwards. It
// does not remove models built earlier; the two last-root fields simply move on to the new
// objects.
CarModel* CarModelFactory::BuildCarModelWithOptions(GarageCar* carArg, bool mirrored, int32_t quality,
                                                    bool copyMaterial, Vector3 holderAngles,
                                                    Vector3 wheelAngles)
{
    Ref<GarageCar> car = carArg;
    // 1.
    Ref<ModelPartColourAction> colour = ModelPartColourAction::New(car.Get());
    Ref<vantor::ManagedString> name = Ref<CarInfo>(car->carInfo)->GetName();
    Ref<CarBodyKit> design = car->bodyKit;
    Ref<vantor::ManagedString> designKey = design->GetPrefabName();
    Ref<ke::Texture> fallback = EnvironmentMapState::defaultTexture;
    Ref<ke::Texture> current = EnvironmentMapState::GetCurrent();
    // 2.
    Ref<ke::Material> bodyMaterial =
        CarMaterials::LoadBodyFinish(car->bodyFinish.Get(), fallback.Get(), current.Get(), 0, copyMaterial);
    // The rims follow the requested quality, whereas the upright body finish above is loaded with
    // a fixed 0. copyMaterial concerns the body finish alone.
    Ref<ke::Material> rimMaterial = CarMaterials::LoadRimFinishShared(design.Get(), car->rimFinish.Get(),
                                                                      fallback.Get(), current.Get(), quality);
    // 3.
    Ref<CarModel> model = CarBuilder::BuildDisplayCar(car.Get(), name.Get(), designKey.Get(), name.Get(),
                                                      bodyMaterial.Get(), rimMaterial.Get());
    model->holder = holder;
    // 4.
    model->wheelFL->set_localEulerAngles(wheelAngles);
    // Only the front pair is turned, as if steered; the rear wheels keep the builder's angles.
    model->wheelFR->set_localEulerAngles(wheelAngles);
    // 5.
    lastModelRoot = model->root;
    ApplyDetailMaterials(model->root.Get(), quality, true);
    // The search starts at the model's root, so colour parts on the body are painted as well as
    // those on the wheels. The race car paints only those below its wheel objects.
    PaintColourParts(colour.Get(), model->root.Get());
    // 6.
    const bool specFlag = car->GetSpecInt() != 0;
    // The low-detail part stays visible when the quality is above 0 or when the car's GetSpecInt
    // is not 0.
    if (quality == 0 && !specFlag)
        DeactivateLowDetail(model->root.Get());
    // 7.
    if (mirrored)
    {
        // The reflection gets a finish loaded with the requested quality instead of the fixed 0,
        // and through the shared loader, so copyMaterial has no effect on it.
        Ref<ke::Material> bodyMaterial2 =
            CarMaterials::LoadBodyFinishShared(car->bodyFinish.Get(), fallback.Get(), current.Get(), quality);
        Ref<ke::Material> rimMaterial2 = CarMaterials::LoadRimFinishShared(
            design.Get(), car->rimFinish.Get(), fallback.Get(), current.Get(), quality);
        Ref<CarModel> copy = CarBuilder::BuildDisplayCar(car.Get(), name.Get(), designKey.Get(), name.Get(),
                                                         bodyMaterial2.Get(), rimMaterial2.Get());
        lastReflectionRoot = copy->root;
        Ref<ke::Transform> copyRoot = lastReflectionRoot->get_transform();
        // A negative y scale turns the copy upside down about its root: a roof at y 1.2 ends up at
        // -1.2, below the floor line.
        copyRoot->set_localScale(Vector3{1.0f, -1.0f, 1.0f});
        copyRoot->set_parent(Ref<ke::GameObject>(holder)->get_transform());
        // Zeroed after the parenting, so the copy lines up with the holder whatever rotation it
        // had before.
        copyRoot->set_localEulerAngles(Vector3::Zero());
        model->reflectionRoot = lastReflectionRoot;
        // The copy gets a reduced set: detail C at quality 0 and the two D parts. Its other
        // details and its colour parts keep what the builder gave them.
        ApplyExcluding(lastReflectionRoot.Get(), CarMaterials::LoadDetailMaterialC(fallback.Get(), 0));
        Apply(lastReflectionRoot.Get(), Text(texts::kCarDetailNames[3]),
              CarMaterials::LoadDetailMaterialD(fallback.Get()));
        Apply(lastReflectionRoot.Get(), Text(texts::kCarDetailNames[5]),
              CarMaterials::LoadDetailMaterialD(fallback.Get()));
        // Here the quality does not count: without the spec flag the reflection loses its
        // low-detail part at any level.
        if (!specFlag)
            DeactivateLowDetail(lastReflectionRoot.Get());
    }
    // 8.
    Ref<ke::Transform> root = model->root->get_transform();
    // Parent first, then clear the local angles, then turn the holder. Since the model and the
    // reflection are both its children with zero local rotation, holderAngles turns the two
    // together and they stay mirrored.
    Ref<ke::Transform> holderTransform = Ref<ke::GameObject>(holder)->get_transform();
    root->set_parent(holderTransform.Get());
    root->set_localEulerAngles(Vector3::Zero());
    holderTransform->SetEulerAngles(holderAngles);
    return model.Get();
}

namespace
{
// Shared constructor entry for the behaviours here that have no set-up of their own beyond the
// base class.
void Component_ctor(ke::ScriptBehaviour* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
// For plain objects that need no work after allocation; the New functions fill in the fields.
void Plain_ctor(vantor::Object*, const Method*) {}
// This adapter and those after it have the form the runtime calls: the object first, the
// arguments, then a method pointer that goes unused. Each wraps self in a Ref and forwards to the
// C++ method.
void BodyCompanion_LateUpdate(BodyCompanion* self, const Method*)
{
    Ref<BodyCompanion>(self)->LateUpdate();
}
void CarModel_SetBodyHeight(CarModel* self, const Method*)
{
    Ref<CarModel>(self)->SetBodyHeight();
}
void BrakeLight_Start(BrakeLight* self, const Method*)
{
    Ref<BrakeLight>(self)->Start();
}
void BrakeLight_Update(BrakeLight* self, const Method*)
{
    Ref<BrakeLight>(self)->Update();
}
void PartColourAction_Invoke(PartColourAction* self, ke::Component* part, const Method*)
{
    Ref<PartColourAction>(self)->Invoke(part);
}
void ModelPartColourAction_Invoke(ModelPartColourAction* self, ke::Component* part, const Method*)
{
    Ref<ModelPartColourAction>(self)->Invoke(part);
}
void CarModelFactory_ctor(CarModelFactory* self, const Method*)
{
    Ref<CarModelFactory>(self)->Construct();
}
CarController* CarModelFactory_BuildRaceCar(CarModelFactory* self, GarageCar* car, const Method*)
{
    return Ref<CarModelFactory>(self)->BuildRaceCar(car);
}
} // namespace

// Each table lists the fields in the order the header declares them, so a member added there
// belongs at the same place here. Methods are found by the text name given, which must stay as it
// is even if the C++ function is renamed. CarModelFactory lists only its constructor and
// BuildRaceCar.
VANTOR_CLASS_BEGIN(SetupReceiver, "", "SetupReceiver", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(setupValue, vantor::kFieldPublic)
VANTOR_FIELD(setupFactor, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Component_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BodyCompanion, "", "BodyCompanion", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Component_ctor)
VANTOR_METHOD("LateUpdate", &BodyCompanion_LateUpdate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DisplayFlagComponent, "", "DisplayFlagComponent", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(displayed, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Component_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarModel, "", "CarModel", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(holder, vantor::kFieldPublic)
VANTOR_FIELD(root, vantor::kFieldPublic)
VANTOR_FIELD(reflectionRoot, vantor::kFieldPublic)
VANTOR_FIELD(body, vantor::kFieldPublic)
VANTOR_FIELD(bodyOffset, vantor::kFieldPublic)
VANTOR_FIELD(displayFlag, vantor::kFieldPublic)
VANTOR_FIELD(paintPart, vantor::kFieldPublic)
VANTOR_FIELD(secondPaintPart, vantor::kFieldPublic)
VANTOR_FIELD(wheelFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelRR, vantor::kFieldPublic)
VANTOR_FIELD(rimFL, vantor::kFieldPublic)
VANTOR_FIELD(rimFR, vantor::kFieldPublic)
VANTOR_FIELD(rimRL, vantor::kFieldPublic)
VANTOR_FIELD(rimRR, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_METHOD("SetBodyHeight", &CarModel_SetBodyHeight)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BrakeLight, "", "BrakeLight", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(material, vantor::kFieldPrivate)
VANTOR_FIELD(level, vantor::kFieldPrivate)
VANTOR_FIELD(lastLevel, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Component_ctor)
VANTOR_METHOD("Start", &BrakeLight_Start)
VANTOR_METHOD("Update", &BrakeLight_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PartColourAction, "", "PartColourAction", vantor::Object, vantor::kTypeSealed)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_METHOD("Invoke", &PartColourAction_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModelPartColourAction, "", "ModelPartColourAction", vantor::Object, vantor::kTypeSealed)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_METHOD("Invoke", &ModelPartColourAction_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarModelFactory, "", "CarModelFactory", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(lastModelRoot, vantor::kFieldPrivate)
VANTOR_FIELD(lastReflectionRoot, vantor::kFieldPrivate)
VANTOR_FIELD(holder, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CarModelFactory_ctor)
VANTOR_METHOD("BuildRaceCar", &CarModelFactory_BuildRaceCar)
VANTOR_CLASS_END()
} // namespace game
