#include "Tools/GameData/Scripts/GameBundleScripts.h"

#include <cstdio>
#include <cstdlib>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneId.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Player/Loading/PreloadManager.h"

namespace gamebundlescripts
{
using vantor::kTypePublic;
using vantor::kFieldPublic;
using vantor::Method;

namespace ke = kavraengine;

namespace
{
void RaceLauncher_Start(RaceLauncher*, const Method*)
{
    game::GameGlobals::EnsureInitialized();
    vantor::EnsureClassInitialized(vantor::ClassOf<game::RaceController>());
    game::RaceController::gameMode = kLaunchGameMode;
    game::RaceController::modeVariant = kLaunchModeVariant;
    game::RaceController::careerEvent = nullptr;
    game::RaceController::careerSeries = nullptr;
    game::GameGlobals::ControlScheme = kLaunchControlScheme;
    game::GameGlobals::GraphicsLevel = kLaunchGraphicsLevel;
    game::GameGlobals::DetailLevel = kLaunchDetailLevel;
    game::GameGlobals::SavingEnabled = false;
    game::GameGlobals::CurrentTrack = game::TrackDefinition::CreateTrack1();
    // The garage's default car, with the steering angle of a driven set-up (the waypoint driver turns the
    // wheels up to the garage car's steering angle whatever the speed; the game data's 45 degrees weave).
    vantor::Ref<game::GarageCar> car = game::GarageCar::CreateDefaultCar();
    car->setupValue = kLaunchSteerAngle;
    game::PlayerAccount::SelectedCar = car;
    vantor::Ref<game::SceneNavigator> navigator = game::SceneNavigator::New();
    navigator->LoadScene(game::SceneId::Race);
}

// The navigator loads on the loading thread; the launcher waits for it in the next frame, so that the race
// begins at the same frame of every run (on the virtual clock, the frame is all the race's time).
void RaceLauncher_Update(RaceLauncher*, const Method*)
{
    WaitForAllAsyncOperationsToComplete();
}

// The probe's file, opened at its first row and kept for the process (each row is flushed).
std::FILE* ProbeFile()
{
    static std::FILE* s_File = []() -> std::FILE*
    {
        const char* path = std::getenv(kRaceProbeVariable);
        if (path == nullptr || path[0] == '\0')
            return nullptr;
        std::FILE* file = std::fopen(path, "w");
        if (file != nullptr)
            std::fputs(kRaceProbeHeader, file);
        return file;
    }();
    return s_File;
}

void RaceProbe_Start(RaceProbe* self, const Method*)
{
    self->startTime = ke::Time::get_time();
}

void RaceProbe_FixedUpdate(RaceProbe* self, const Method*)
{
    vantor::Ref<game::CarController> car = game::RaceController::playerCar;
    std::FILE* file = ProbeFile();
    if (!car || !car->drivetrain || !car->gearbox || file == nullptr)
        return;
    vantor::Ref<ke::Transform> body = car->body;
    const ke::Vector3 p = body->get_position();
    vantor::Ref<ke::Rigidbody> rigidbody = vantor::Cast<ke::Rigidbody>(body->get_rigidbody());
    const ke::Vector3 v = rigidbody ? rigidbody->get_velocity() : ke::Vector3{0.0f, 0.0f, 0.0f};
    vantor::Ref<game::Drivetrain> drive = car->drivetrain;
    std::fprintf(file, "%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.1f,%d,%.3f,%d", self->steps,
                 double(ke::Time::get_time() - self->startTime), double(p.x), double(p.y), double(p.z), double(v.x), double(v.y),
                 double(v.z), double(drive->speedKmh), double(drive->rpm), vantor::Ref<game::Gearbox>(car->gearbox)->gear,
                 double(vantor::Ref<game::Pedals>(drive->pedals)->GetClutch()),
                 game::RaceController::instance ? vantor::Ref<game::RaceController>(game::RaceController::instance)->raceState : -1);
    vantor::Ref<game::CarController> c = car;
    const vantor::Ref<game::CarWheel> wheels[4] = {c->wheelFL, c->wheelFR, c->wheelRL, c->wheelRR};
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%d", wheel ? wheel->surfaceKind : -1);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.4f", wheel ? double(wheel->longSlip) : 0.0);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.3f", wheel ? double(wheel->slipAngle) : 0.0);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.3f", wheel ? double(wheel->skidIntensity) : 0.0);
    std::fputc('\n', file);
    std::fflush(file);
    ++self->steps;
}

void RaceExit_Start(RaceExit* self, const Method*)
{
    char name[128];
    vantor::Ref<vantor::ManagedString> scene = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    std::printf("%s%s\n", kRaceExitLine, vantor::StringToUtf8(scene.Get(), name, sizeof(name)));
    std::fflush(stdout);
    ke::Application::Quit();
}
} // namespace

VANTOR_CLASS_BEGIN(RaceLauncher, "GameBundle", "RaceLauncher", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceLauncher_Start)
VANTOR_METHOD("Update", &RaceLauncher_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceProbe, "GameBundle", "RaceProbe", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(steps, vantor::kFieldPublic)
VANTOR_FIELD(startTime, vantor::kFieldPublic)
VANTOR_METHOD("Start", &RaceProbe_Start)
VANTOR_METHOD("FixedUpdate", &RaceProbe_FixedUpdate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceExit, "GameBundle", "RaceExit", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceExit_Start)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kGameBundleClasses[] = {
    &RaceLauncher::VantorDescribe,
    &RaceProbe::VantorDescribe,
    &RaceExit::VantorDescribe,
};

const bool s_HandedOver =
    kavraengine::AddScriptImage({kImageName, kGameBundleClasses, std::size(kGameBundleClasses)});
} // namespace

bool HandOverGameBundleImage()
{
    return s_HandedOver;
}
} // namespace gamebundlescripts
