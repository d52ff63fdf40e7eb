#pragma once

// The flash of the induction unit's blow-off valve on cars set up for it: an object of the body model two
// levels below the drivetrain. On each rev drop of an upshift it plays one of its sounds at random and
// grows from nothing to full size in a ninth of a second, turning slowly about its own y axis.

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/Random.h"

namespace game
{
struct CarController;
struct Drivetrain;

struct BlowOffFlash : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BlowOffFlash);
    using SoundArray = vantor::ArrayOf<vantor::Ref<kavraengine::AudioSource>>;

    vantor::Ref<SoundArray> sounds;
    vantor::Ref<CarController> car;
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<vantor::Random> random;
    float scaleSpeed;
    bool playing;
    float scale;

    void Construct();
    // A car in the parents whose garage car has set-up value 0 = 2 and value 2 or 3 above 0.
    bool ShouldShow();
    void Start();
    void OnRevDrop();
    void Update();
};
} // namespace game
