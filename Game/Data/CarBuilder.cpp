/*
 * Assembles cars as scene objects from a garage car, catalogue data and prefabs. One path builds
 * the drivable car: it instantiates a rig, lets SuspensionRig build the body, then adds and tunes
 * engine, gearbox, tyres and extras. The other builds a display car, a body model and four wheels
 * under a plain holder object, and returns a CarModel that refers to the parts. Both run inside
 * Guarded, which shares the root object with the build so that a managed exception removes what
 * was built so far before it travels on. Wheels are handled in the order front left, front right,
 * rear left, rear right, so an index below 2 means the front axle.
 */
#include "Game/Data/CarBuilder.h"

#include <string>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Upgrades.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/TextJoin.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}

// The game object resource of the path: missing, System.NullReferenceException; another class,
// System.InvalidCastException.
ke::GameObject* LoadPrefab(vantor::ManagedString* path)
{
    Ref<ke::Object> found = ke::Resources::Load(path);
    if (!ke::Object::Exists(found.Get()))
    {
        // Holds the UTF-8 form of the path for the error text; its size is passed along to bound
        // the conversion.
        char name[256];
        vantor::RaiseNullReferenceException("The game resource \"%s\" is missing",
                                            vantor::StringToUtf8(path, name, sizeof name));
    }
    return vantor::Cast<ke::GameObject>(found.Get());
}

// The path is loaded and checked first, so a missing resource raises the error that names it
// before Instantiate is reached.
ke::GameObject* InstantiatePrefab(vantor::ManagedString* path)
{
    return vantor::Cast<ke::GameObject>(ke::Object::Instantiate(LoadPrefab(path)));
}

ke::GameObject* InstantiatePrefab(const char* path)
{
    return InstantiatePrefab(Text(path));
}

// The object under the parent at the world position.
void PlaceUnder(ke::GameObject* object, ke::Transform* parent, Vector3 position)
{
    // The position is set after the parent, so the object ends at the given world position
    // whatever the parent's own transform is.
    Ref<ke::Transform> t = Ref<ke::GameObject>(object)->get_transform();
    t->set_parent(parent);
    t->set_position(position);
}

// Finds out by loading, and answers false where LoadPrefab would raise. The search for the car
// extras depends on this to move on to its next candidate.
bool ResourceExists(vantor::ManagedString* path)
{
    return ke::Object::Exists(ke::Resources::Load(path));
}

// Looks a part up by its object name. A model need not have each part, so the display build tests
// the result with Exists before it touches a renderer.
ke::Component* FindPart(ke::GameObject* root, const char* name)
{
    return ChildSearch::FindFirstByName(root, Text(name));
}

// Runs the build; on an error of the game's data the partly built root goes and the exception goes on.
template <class Build> auto Guarded(Ref<ke::GameObject>& root, Build build)
{
    // The root comes in by reference: the build assigns it part way through, and the handler below
    // has to see that value and not the empty one from before the call.
    try
    {
        return build();
    }
    catch (const vantor::ManagedException& error)
    {
        // The log line is the fixed text, then the exception's class name, then a colon and the
        // message. With an empty message the colon is left out too.
        std::string message = texts::kCarBuildFailedLog;
        message += vantor::Ref<vantor::Object>(error.GetObject())->klass->name;
        char detail[512];
        vantor::ExceptionGetMessageUtf8(error.GetObject(), detail, sizeof detail);
        if (detail[0] != '\0')
            message += std::string(": ") + detail;
        ke::Debug::LogError(Text(message.c_str()));
        // The root is still empty when the failure came before it was created, for example while
        // the car info was looked up, and there is nothing to destroy then.
        if (ke::Object::Exists(root.Get()))
            ke::Object::DestroyImmediate(root.Get());
        // Rethrows the same exception, so the caller gets the original error and no half-built
        // car.
        throw;
    }
}
} // namespace

GearRatioWriter* GearRatioWriter::New()
{
    return vantor::New<GearRatioWriter>();
}

// Puts a ratio into the next slot of the gearbox's existing list; it overwrites and does not
// append. The gearbox must be set and the counter be 0 before the first call. With 6 slots and 7
// ratios, slots 0-5 are written and the seventh is dropped; with 5 ratios, slot 5 keeps its
// earlier value.
void GearRatioWriter::Write(float ratio)
{
    Ref<Gearbox::FloatList> list = gearbox->ratios;
    if (counter >= list->Count())
    {
        // The counter stays at the end of the list, so further surplus ratios land here as well;
        // the flag limits the warning to one per writer.
        if (!surplusLogged)
            ke::Debug::LogWarning(Text(texts::kGearRatioSurplusLog));
        surplusLogged = true;
        return;
    }
    Gearbox::FloatList::set_Item(list.Get(), counter, ratio, nullptr);
    counter += 1;
}

// Works through numbered steps whose order matters: components must exist before they are tuned,
// and the rig must be built before its body, radii and wheels are read. The controller returned
// belongs to the instantiated rig object.
CarController* CarBuilder::BuildDrivableCar(GarageCar* garageCarArg, vantor::ManagedString* carName,
                                            vantor::ManagedString*, vantor::ManagedString* specName)
{
    Ref<GarageCar> car = garageCarArg;
    // Declared outside the lambda so that Guarded can still reach it after the build has thrown.
    Ref<ke::GameObject> root;
    return Guarded(
        root,
        [&]() -> CarController*
        {
            // 1.-2.
            Ref<GearRatioWriter> writer = GearRatioWriter::New();
            Ref<CarInfo> carInfo = ContentDatabase::FindCarInfo(carName);
            Ref<ke::GameObject> rigPrefab = LoadPrefab(Text(texts::kRaceCarRigResource));
            // Stored in root straight away; from here on a failure destroys the rig together with
            // what hangs under it.
            root = vantor::Cast<ke::GameObject>(ke::Object::Instantiate(rigPrefab.Get()));
            Ref<CarController> controller = root->GetComponent<CarController>();
            if (!controller)
                vantor::RaiseNullReferenceException("The car rig carries no CarController");
            Ref<SuspensionRig> rig = root->AddComponent<SuspensionRig>();
            Ref<CarSpec> spec = ContentDatabase::FindCarSpec(specName);
            if (!spec)
                vantor::RaiseNullReferenceException("The car's specification is not on the roster");
            // 3.
            Ref<ke::GameObject> model = LoadPrefab(carInfo->GetModelPath());
            // This is the transform of the loaded prefab itself; no copy of the model is made
            // here.
            rig->SetBodyModel(model->get_transform());
            // Model, car and specification are given to the rig before Build, and the body object
            // is taken from it afterwards.
            rig->garageCar = car;
            rig->SetSpec(car.Get(), spec.Get());
            rig->Build();
            Ref<ke::GameObject> body = rig->GetBodyObject();
            Ref<ke::Transform> bodyTransform = body->get_transform();
            // 4.
            Ref<Drivetrain> drivetrain = body->AddComponent<Drivetrain>();
            controller->drivetrain = drivetrain;
            Ref<Gearbox> gearbox = body->AddComponent<Gearbox>();
            controller->gearbox = gearbox;
            controller->steering = body->AddComponent<CarSteering>();
            const int32_t aspiration = int32_t(spec->aspiration);
            // Just these two aspiration values get a Backfire component. Step 9 therefore tests
            // controller->backfire before linking it to the drivetrain.
            if (aspiration == 1 || aspiration == 3)
                controller->backfire = body->AddComponent<Backfire>();
            controller->ghost = body->AddComponent<GhostRecorder>();
            // 5.
            if (Ref<SetupReceiver> receiver = body->GetComponent<SetupReceiver>())
            {
                // The setup values are passed on when the body carries a SetupReceiver; a body
                // without one is accepted and skips this step.
                receiver->setupValue = car->setupValue;
                receiver->setupFactor = car->setupFactor;
            }
            // 6.
            Ref<vantor::ManagedString> torque =
                vantor::StringReplace(spec->torqueText.Get(), Text(texts::kPowerUnitText), nullptr);
            // After the unit text is removed, the torque text must be two parts around an '@'.
            // "320@4500" splits into "320" and "4500"; step 9 reads the second as the rpm of peak
            // torque. The first is not read, since the torque figure comes from the garage car.
            Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>> torqueParts =
                vantor::StringSplit(torque.Get(), u'@');
            // 7.
            const int32_t a =
                Ref<UpgradeLevel>(UpgradeCategoryA::GetLevel(car->GetUpgradeLevel(1)))->GetValue();
            // A whole number from upgrade slot 2, added to the redline in step 9.
            const int32_t b =
                Ref<UpgradeLevel>(UpgradeCategoryB::GetLevel(car->GetUpgradeLevel(2)))->GetIntBonus();
            // Read from upgrade slot 4 and subtracted from the shift time in step 9, so a larger
            // value shortens the shift.
            const float c =
                Ref<UpgradeLevel>(UpgradeCategoryC::GetLevel(car->GetUpgradeLevel(4)))->GetFloatBonus();
            // 8.
            writer->gearbox = controller->gearbox;
            // Starting at slot 0 makes ratio i of the garage car land in slot i of the gearbox.
            writer->counter = 0;
            Ref<GarageCar::FloatList> ratios = car->GetGearRatios();
            for (int32_t i = 0; i < ratios->Count(); ++i)
                writer->Write(ratios->At(i));
            // The final drive has a field of its own and takes no slot in the ratio list.
            gearbox->finalDrive = car->GetFinalDriveRatio();
            // 9.
            if (gearbox)
            {
                drivetrain->engineKind = aspiration;
                drivetrain->gearbox = gearbox;
                drivetrain->peakTorque = float(car->GetEffectiveTorque());
                // Part 1 is the text behind the '@'. The invariant parse reads a decimal point the
                // same way under each system language.
                drivetrain->peakTorqueRpm = vantor::SingleParseInvariant((*torqueParts)[1].Get());
                drivetrain->SetFrontShare(spec->frontDriveShare);
                drivetrain->SetRearShare(spec->rearDriveShare);
                drivetrain->maxRpm = float(spec->maxRpm);
                // A redline of 7000 with an upgrade bonus of 300 gives a limiter at 7300; maxRpm
                // above is left without the bonus.
                drivetrain->limiterRpm = float(spec->redlineRpm) + float(b);
                drivetrain->specValueA = float(spec->engineFigureA);
                drivetrain->specValueB = float(spec->engineFigureB);
                drivetrain->accelScale = spec->outputScale;
                drivetrain->engineBrakeFactor = spec->outputBlend;
                drivetrain->brakeTorque = float(a);
                // The floor of 0.05 keeps upgrades from bringing the time to zero or below. A
                // shift time of 0.25 less 0.1 gives 0.15, while 0.12 less 0.1 would give 0.02 and
                // is raised to 0.05.
                Ref<Pedals>(drivetrain->pedals)->clutchTime = ke::Mathf::Max(spec->shiftTime - c, 0.05f);
                // The radii are read from the rig, which is why its Build has to come before this
                // step.
                drivetrain->frontRadius = rig->frontRadius;
                drivetrain->rearRadius = rig->rearRadius;
                // Called once the torque, rpm and limiter fields hold this car's values. Set new
                // engine figures above this line, so that they are in place when the curve is
                // built.
                drivetrain->BuildTorqueCurve();
                // Gearbox and drivetrain refer to the same Pedals object, so the clutch time set
                // above holds for both.
                gearbox->pedals = drivetrain->pedals;
            }
            // The physical mass includes the driver, whereas the tyre base loads in step 10 are
            // worked out from the car's mass alone.
            Ref<ke::Rigidbody>(vantor::Cast<ke::Rigidbody>(bodyTransform->get_rigidbody()))
                ->set_mass(float(car->GetEffectiveMass()) + SuspensionRig::driverMass);
            if (Ref<Backfire> backfire = controller->backfire)
            {
                // The two components refer to each other, so both links are set together.
                drivetrain->backfire = backfire;
                backfire->drivetrain = drivetrain;
            }
            // 10. Six passes, each over the four wheels (1, 2 front; 3, 4 rear).
            const Ref<TyreModel> tyres[4] = {controller->tyreFL, controller->tyreFR, controller->tyreRL,
                                             controller->tyreRR};
            // Sizes are parsed once per wheel, from one text for the front axle and another for
            // the rear.
            Ref<TyreSize> sizes[4] = {
                TyreSize::Parse(spec->frontTyreSize.Get()), TyreSize::Parse(spec->frontTyreSize.Get()),
                TyreSize::Parse(spec->rearTyreSize.Get()), TyreSize::Parse(spec->rearTyreSize.Get())};
            // A quarter of the car's mass, which the axle's weight share then scales. At 1200 the
            // quarter is 300; shares of 1.1 and 0.9 would give 330 per front wheel and 270 per
            // rear wheel.
            const float quarterMass = float(car->GetEffectiveMass()) * 0.25f;
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetTyreSize(sizes[i].Get());
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetSizeText(i < 2 ? spec->frontTyreSize.Get()
                                                            : spec->rearTyreSize.Get());
            // Tyre type, grip penalty and grip scale are taken from the garage car, while sizes
            // and weight shares come from the specification. Two cars with one specification can
            // thus differ in grip.
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetTypeIndex(i < 2 ? car->frontTyreType : car->rearTyreType);
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetBaseLoad(
                    (i < 2 ? spec->frontWeightShare : spec->rearWeightShare) * quarterMass);
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetGripPenalty(i < 2 ? car->frontGripPenalty
                                                               : car->rearGripPenalty);
            for (int32_t i = 0; i < 4; ++i)
                Ref<TyreModel>(tyres[i])->SetGripScale(i < 2 ? car->frontGripScale : car->rearGripScale);
            // 11.
            const Ref<ke::Transform> wheels[4] = {rig->wheelObjFL, rig->wheelObjFR, rig->wheelObjRL,
                                                  rig->wheelObjRR};
            for (const Ref<ke::Transform>& wheel : wheels)
            {
                Ref<ke::GameObject> fitting = InstantiatePrefab(texts::kWheelFittingResource);
                Ref<ke::Transform> t = fitting->get_transform();
                t->set_parent(wheel.Get());
                // A local position counts from the parent, so it is zeroed after the fitting has
                // been put under the wheel; this centres it on the wheel's origin.
                t->set_localPosition(Vector3::Zero());
            }
            // 12.
            Ref<ke::GameObject> companionObject = InstantiatePrefab(texts::kBodyCompanionResource);
            Ref<BodyCompanion> companion = companionObject->AddComponent<BodyCompanion>();
            // The companion becomes a sibling of the body and not its child, so the body's
            // movement does not carry it along; it gets the body as its target instead.
            PlaceUnder(companionObject.Get(), bodyTransform->get_parent(), bodyTransform->get_position());
            companion->target = bodyTransform;
            // 13. The car's own extras, then the specification's, then the default.
            Ref<vantor::ManagedString> extras =
                JoinTexts({Text(texts::kCarExtrasPrefix), carInfo->GetName()});
            // The first two candidates are probed because they may be absent. The default is not
            // probed: if it is missing too, InstantiatePrefab raises and the whole build is
            // undone.
            if (!ResourceExists(extras.Get()))
            {
                // Stays null when the specification names no extras. The null test further down
                // comes before the resource check, so an empty candidate leads straight to the
                // default.
                Ref<vantor::ManagedString> second;
                if (spec->extrasName)
                    second = JoinTexts({Text(texts::kCarExtrasPrefix), spec->extrasName.Get()});
                extras = second && ResourceExists(second.Get())
                             ? second
                             : Ref<vantor::ManagedString>(Text(texts::kDefaultCarExtrasResource));
            }
            PlaceUnder(InstantiatePrefab(extras.Get()), bodyTransform.Get(), bodyTransform->get_position());
            // 14.
            PlaceUnder(InstantiatePrefab(texts::kBodyOverlayResource), bodyTransform.Get(),
                       bodyTransform->get_position());
            // 15.
            controller->bodyObject = body;
            controller->garageCar = car;
            controller->rig = rig;
            controller->spec = spec;
            controller->companion = companion;
            // Taken from the rig after Build, because the paint and quality parts are looked up by
            // name inside the body model the rig holds now.
            Ref<ke::GameObject> modelObject = Ref<ke::Transform>(rig->bodyModel)->GetGameObject();
            controller->paintPart = FindPart(modelObject.Get(), texts::kBodyPaintChildName);
            controller->secondPaintPart = FindPart(modelObject.Get(), texts::kBodySecondChildName);
            controller->qualityPart = FindPart(modelObject.Get(), texts::kBodyThirdChildName);
            // Slot i belongs to entry i of the rig's wheel visuals, so the array keeps that order.
            Ref<vantor::ArrayOf<Ref<ke::Component>>> rims = vantor::ArrayOf<Ref<ke::Component>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                (*rims)[i] =
                    FindPart(Ref<ke::GameObject>((*rig->wheelVisuals)[i]).Get(), texts::kRimChildName);
            controller->rimParts = rims;
            // 16.
            if (Vector3::ApproxNotEquals(spec->attachmentPosition, Vector3::Zero()))
            {
                // An attachment position of about zero means that the car has none; the comparison
                // is approximate, so tiny rounding differences do not create one.
                Ref<ke::GameObject> attachment = InstantiatePrefab(texts::kOffsetAttachmentResource);
                Ref<ke::Transform> t = attachment->get_transform();
                t->set_parent(bodyTransform.Get());
                // An offset from the body, which is why the parent is set first.
                t->set_localPosition(spec->attachmentPosition);
            }
            // 17.
            return controller.Get();
        });
}

// Builds a car to be looked at, without drivetrain or rig. The holder is the root of the result;
// the body model and the four wheels are its children, and the CarModel returned keeps references
// to them for later use.
CarModel* CarBuilder::BuildDisplayCar(GarageCar* garageCarArg, vantor::ManagedString* carName,
                                      vantor::ManagedString* bodyKitPrefabKey,
                                      vantor::ManagedString* specName, ke::Material* bodyMaterialArg,
                                      ke::Material* rimMaterialArg)
{
    Ref<GarageCar> car = garageCarArg;
    Ref<ke::Material> bodyMaterial = bodyMaterialArg;
    Ref<ke::Material> rimMaterial = rimMaterialArg;
    Ref<ke::GameObject> holder;
    return Guarded(
        holder,
        [&]() -> CarModel*
        {
            // 1.-2.
            Ref<CarInfo> carInfo = ContentDatabase::FindCarInfo(carName);
            // The kit is passed to the wheel assemblers in step 5; the body model comes from the
            // car info.
            Ref<CarBodyKit> kit = ContentDatabase::FindBodyKitByPrefab(bodyKitPrefabKey);
            // Assigned to holder before it is filled, so that Guarded can remove it on a later
            // failure.
            holder = vantor::New<ke::GameObject>();
            holder->Construct(Text(texts::kDisplayHolderName));
            // 3.
            Ref<ke::GameObject> prefab = LoadPrefab(carInfo->GetModelPath());
            // Created at the origin without rotation. Step 7 adds the wheel offsets to the model's
            // position as they are, which fits just because the model is not turned.
            Ref<ke::GameObject> model = vantor::Cast<ke::GameObject>(
                ke::Object::Instantiate(prefab.Get(), Vector3::Zero(), ke::Quaternion::Identity()));
            Ref<ke::Transform> modelTransform = model->get_transform();
            // Under the holder at once, so that a failure further on takes the model with it.
            modelTransform->set_parent(Ref<ke::Transform>(holder->get_transform()).Get());
            // A body prefab used for display has to carry this component: it is marked here and
            // kept in the result.
            Ref<DisplayFlagComponent> flag = model->GetComponent<DisplayFlagComponent>();
            flag->displayed = true;
            LayerUtil::SetLayerRecursively(modelTransform.Get(), Text(texts::kCarLayerName));
            // 4.
            Ref<CarSpec> spec = ContentDatabase::FindCarSpec(specName);
            if (!spec)
                vantor::RaiseNullReferenceException("The car's specification is not on the roster");
            // 5.
            Ref<ke::Transform> wheels[4];
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<ke::GameObject> wheel = vantor::New<ke::GameObject>();
                wheel->Construct(Text(texts::kDisplayWheelNames[i]));
                wheels[i] = wheel->get_transform();
                // Parented before assembly, so a failure inside Assemble takes this wheel away
                // with the holder.
                wheels[i]->set_parent(Ref<ke::Transform>(holder->get_transform()).Get());
                // Chooses the axle for both the tyre size and the wheel angle; the kit is the same
                // for all four wheels.
                const bool front = i < 2;
                Ref<CarAssembler>(wheel->AddComponent<CarAssembler>())
                    ->Assemble(front ? spec->frontTyreSize.Get() : spec->rearTyreSize.Get(), kit.Get(),
                               front ? spec->frontWheelAngle : spec->rearWheelAngle);
            }
            // 6.
            const float rf = Ref<TyreSize>(TyreSize::Parse(spec->frontTyreSize.Get()))->radius * 0.001f;
            // The factor 0.001 turns millimetres into metres: a radius of 317 becomes 0.317. The
            // same value serves as the height of the wheel centre, so the tyre's lowest point is
            // level with the model's origin.
            const float rr = Ref<TyreSize>(TyreSize::Parse(spec->rearTyreSize.Get()))->radius * 0.001f;
            // Indices 1 and 3 are the right-hand wheels. A scale of -1 along x mirrors them, so
            // one way of assembling serves both sides.
            wheels[1]->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
            wheels[3]->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
            // 7.
            const float w = float(spec->wheelbaseMm);
            const float tf = float(spec->frontTrackMm);
            const float tr = float(spec->rearTrackMm);
            // Half the track sideways, the tyre radius up and half the wheelbase forwards or
            // backwards, in metres. A wheelbase of 2600, a front track of 1500 and a front radius
            // of 0.31 put the front left wheel at (-0.75, 0.31, 1.3); the rear wheels get z =
            // -1.3.
            const Vector3 offsets[4] = {{-tf * 0.001f * 0.5f, rf, w * 0.001f * 0.5f},
                                        {tf * 0.001f * 0.5f, rf, w * 0.001f * 0.5f},
                                        {-tr * 0.001f * 0.5f, rr, -w * 0.001f * 0.5f},
                                        {tr * 0.001f * 0.5f, rr, -w * 0.001f * 0.5f}};
            const Vector3 origin = modelTransform->get_position();
            // World positions counted from the model's origin, so the wheels fit the body wherever
            // the model stands.
            for (int32_t i = 0; i < 4; ++i)
                wheels[i]->set_position(Vector3::Add(origin, offsets[i]));
            // 8.
            Ref<ke::Transform> holderTransform = holder->get_transform();
            modelTransform->set_parent(holderTransform.Get());
            for (const Ref<ke::Transform>& wheel : wheels)
                wheel->set_parent(holderTransform.Get());
            // 9.
            Ref<ke::Component> paintPart = FindPart(model.Get(), texts::kBodyPaintChildName);
            Ref<ke::Component> secondPart = FindPart(model.Get(), texts::kBodySecondChildName);
            Ref<ke::Component> rims[4];
            // Rims are searched under the wheels and not in the body model, so this has to follow
            // the assembly in step 5.
            for (int32_t i = 0; i < 4; ++i)
                rims[i] = FindPart(wheels[i]->GetGameObject(), texts::kRimChildName);
            // 10.
            if (ke::Object::Exists(paintPart.Get()))
                Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(paintPart->get_renderer()))
                    ->set_material(bodyMaterial.Get());
            // The second painted part is optional like the first and gets the same body material,
            // so both show one colour.
            if (ke::Object::Exists(secondPart.Get()))
                Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(secondPart->get_renderer()))
                    ->set_material(bodyMaterial.Get());
            // The front left rim decides for all four: the wheels are assembled with the same kit,
            // so the loop takes the others as present and expects a CarVisual on each.
            if (ke::Object::Exists(rims[0].Get()))
                for (const Ref<ke::Component>& rim : rims)
                    Ref<CarVisual>(Ref<ke::Component>(rim)->GetComponent<CarVisual>())
                        ->ApplyPaint(rimMaterial.Get());
            // 11.
            Ref<CarModel> result = CarModel::New();
            result->root = holder;
            result->car = car;
            result->body = model;
            // Fetched from the instantiated model, so it refers to this display car and not to the
            // shared prefab.
            result->bodyOffset = model->GetComponent<BodyModelOffset>();
            result->displayFlag = flag;
            result->paintPart = paintPart;
            result->secondPaintPart = secondPart;
            result->wheelFL = wheels[0];
            result->wheelFR = wheels[1];
            result->wheelRL = wheels[2];
            result->wheelRR = wheels[3];
            result->rimFL = rims[0];
            result->rimFR = rims[1];
            result->rimRL = rims[2];
            result->rimRR = rims[3];
            // Called last, when the body, its offset and the wheels are already stored in the
            // result.
            result->SetBodyHeight();
            return result.Get();
        });
}

namespace
{
// Sets nothing and serves both classes below. For GearRatioWriter the build fills in gearbox and
// counter, while surplusLogged depends on the object starting out zeroed.
void Plain_ctor(vantor::Object*, const Method*) {}
} // namespace

// Describes the writer's three fields to the runtime; a field added to the struct needs its own
// line here.
VANTOR_CLASS_BEGIN(GearRatioWriter, "", "GearRatioWriter", vantor::Object, vantor::kTypeSealed)
VANTOR_FIELD(gearbox, vantor::kFieldPublic)
VANTOR_FIELD(counter, vantor::kFieldPublic)
VANTOR_FIELD(surplusLogged, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarBuilder, "", "CarBuilder", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Plain_ctor)
VANTOR_CLASS_END()
} // namespace game
