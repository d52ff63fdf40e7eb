#pragma once

// The three tyre sounds on children of the car body, each a looping source started silent at start that
// then only changes volume and pitch: the slide noise of wheels on loose ground (surface kind 2), the
// rolling noise over kerbs (kind 1) and the squeal of tyres beyond their grip on the road (kind 0). The
// wheels are found among the car root's direct children by the four wheel names.

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct BodyDynamics;
struct CarController;
struct CarWheel;

// The four wheels of a car, by name among the direct children of the root above `body`'s object.
struct CarWheelSet
{
    vantor::Ref<CarWheel> fl;
    vantor::Ref<CarWheel> fr;
    vantor::Ref<CarWheel> rl;
    vantor::Ref<CarWheel> rr;
};
CarWheelSet FindCarWheels(kavraengine::Component* onBody);

// The slide and rolling noises: the source, the body's motion on the parent object and the four wheels,
// found alike at start, where the source starts silent.
struct TyreNoise : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreNoise);

    vantor::Ref<kavraengine::AudioSource> source;
    vantor::Ref<BodyDynamics> bodyMotion;
    vantor::Ref<CarWheel> wheelFL;
    vantor::Ref<CarWheel> wheelFR;
    vantor::Ref<CarWheel> wheelRL;
    vantor::Ref<CarWheel> wheelRR;

    void Start();
};

struct SlideNoise : TyreNoise
{
    VANTOR_DECLARE_CLASS(SlideNoise);
    void Update();
};

struct RollNoise : TyreNoise
{
    VANTOR_DECLARE_CLASS(RollNoise);
    void Update();
};

struct TyreSqueal : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreSqueal);

    vantor::Ref<kavraengine::AudioSource> source;
    float squealLevel; // kept for replays, which play the last level while the car is frozen
    vantor::Ref<CarController> car;
    float lateralScale;
    float slipThreshold; // [degrees]
    vantor::Ref<CarWheel> wheelFL;
    vantor::Ref<CarWheel> wheelFR;
    vantor::Ref<CarWheel> wheelRL;
    vantor::Ref<CarWheel> wheelRR;

    void Start();
    void Update();
};
} // namespace game
