#pragma once

// The car display scene's stage: at its start it sets up the showroom's environment texture (the default and
// the current one) and shows the selected car, or the default car when none is selected, at the origin.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarModelFactory;
struct GarageCar;

struct CarDisplayStage : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarDisplayStage);

    vantor::Ref<CarModelFactory> factory;
    vantor::Ref<GarageCar> car;

    void Start();
};
} // namespace game
