#pragma once

// The pre-race prefab's root: holds the on-done action and the car that the race's UI loader (or the
// pre-race scene) stores in it after instantiating the prefab; the car set-up panel below it takes them as
// its close action and its car when it starts. The race and the pre-race scene use this one prefab.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct CarController;

struct PreRacePanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PreRacePanel);

    // Stored, in this order.
    vantor::Ref<vantor::Action> onDone;
    vantor::Ref<CarController> car;

    void SetOnDone(vantor::Action* action) { onDone = action; }
    void SetCar(CarController* controller) { car = controller; }
};
} // namespace game
