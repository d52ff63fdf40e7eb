#pragma once

// The rig of the car tests: the game services' rig with the race layers, the visual wheels' part resources,
// a sound manager, the race input on and the key scheme chosen; every class-wide instance the car and the
// track publish is cleared after each test. `Raised` names the managed exception a call raises.

#include <functional>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptRandom.h"

namespace rigcartest
{
inline std::string Raised(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

class RigCarTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        game::GameGlobals::EnsureInitialized();
        savedScheme = game::GameGlobals::ControlScheme;
        game::GameGlobals::ControlScheme = 4;
        game::GameGlobals::RaceActive = true;
        savedSteerRate = game::GameGlobals::SteerResponse;
        game::GameGlobals::SteerResponse = 120.0f; // the buttons' and keys' rate [degrees/s]
        game::PlayerProfile::paused = false;
        game::VehicleMath::ResetSlipState();
        gametest::RegisterRaceLayers();
        gametest::RigCar::AddWheelPartResources([this](const char* path, ::Object& object)
                                                { AddResource(path, object); });
        AddBehaviour<game::SoundManager>(MakeObject("SoundManager"));
        ScriptRandomSeed(11);
    }
    void TearDown() override
    {
        game::GameGlobals::ControlScheme = savedScheme;
        game::GameGlobals::RaceActive = false;
        game::GameGlobals::SteerResponse = savedSteerRate;
        game::SteerLeftButton::pressed = false;
        game::SteerRightButton::pressed = false;
        game::TrackSetup::instance = nullptr;
        game::WaypointCourse::instance = nullptr;
        game::CheckpointTracker::instance = nullptr;
        game::RespawnPoints::instance = nullptr;
        game::RaceTimer::instance = nullptr;
        game::TriggerGroup::instance = nullptr;
        game::SoundManager::SetInstance(nullptr);
        ServicesTest::TearDown();
    }

    int savedScheme = 0;
    float savedSteerRate = 0.0f;
};
} // namespace rigcartest
