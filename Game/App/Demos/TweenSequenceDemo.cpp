/*
 * Plays two timed tween sequences on the demo's object, one for each button. Every entry pairs a
 * start time with a factory: Step stores the tween's values in a SequenceDemoStep, and AsFactory
 * wraps that object's Make in a delegate. Building a sequence therefore makes no tween; one comes
 * into being when its factory is called. The finished sequence is run by a coroutine started on
 * the demo, and entries may overlap in time, as a move and a turn do here.
 */
#include "Game/App/Demos/TweenSequenceDemo.h"

#include "Game/App/Demos/DemoButtons.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
Tween* SequenceDemoStep_Make(SequenceDemoStep* self, const Method*)
{
    return Ref<SequenceDemoStep>(self)->Make();
}
void TweenSequenceDemo_OnMovesAndTurnsDone(TweenSequenceDemo* self, const Method*)
{
    Ref<TweenSequenceDemo>(self)->OnMovesAndTurnsDone();
}

constexpr float kTurnSeconds = 0.5f;
constexpr float kStepSeconds = 0.8f;

// Callers fill in either value or colour; Make reads the one that suits the kind, so the default
// white has no effect on moves and turns.
TweenFactory* Step(TweenSequenceDemo* demo, TweenKind kind, float duration, ke::Vector3 value,
                   ke::Color colour = ke::Color::White())
{
    return SequenceDemoStep::New(demo->GetTransform(), kind, duration, value, colour)->AsFactory();
}

// The empty vector is only a filler, since a colour tween reads nothing but the colour.
TweenFactory* ColourStep(TweenSequenceDemo* demo, ke::Color colour)
{
    return Step(demo, TweenKind::MaterialColor, kStepSeconds, ke::Vector3{}, colour);
}
} // namespace

// Sets all five fields, so a step is complete once it is answered and Make needs nothing else from
// the demo.
SequenceDemoStep* SequenceDemoStep::New(ke::Transform* target, TweenKind kind, float duration,
                                        ke::Vector3 value, ke::Color colour)
{
    Ref<SequenceDemoStep> step = vantor::New<SequenceDemoStep>();
    step->target = target;
    step->kind = kind;
    step->duration = duration;
    step->value = value;
    step->colour = colour;
    return step.Get();
}

Tween* SequenceDemoStep::Make()
{
    ke::Transform* transform = target.Get();
    // Kinds without a case of their own end in the default and become moves. A sequence that needs
    // another kind, such as a scaling, must get a case here first.
    switch (kind)
    {
    case TweenKind::Rotation:
        return TweenManager::RotateTo(transform, nullptr, false, duration, value.x, value.y, value.z, 0.0f);
    case TweenKind::MaterialColor:
        return TweenManager::ColorTo(transform, vantor::StringNew(texts::kMainColorProperty), nullptr, false,
                                     duration, colour.r, colour.g, colour.b, colour.a, 0.0f);
    default:
        return TweenManager::MoveTo(transform, nullptr, false, duration, value.x, value.y, value.z, 0.0f);
    }
}

TweenFactory* SequenceDemoStep::AsFactory()
{
    // The delegate is bound to this step, so each factory makes the tween of its own entry.
    return TweenFactory::New(this, vantor::MethodOf<&SequenceDemoStep_Make>());
}

void TweenSequenceDemo::Start()
{
    // The result is dropped; the call is made so that the manager has been asked for before a
    // sequence makes its first tween.
    TweenManager::GetInstance();
}

TweenSequence* TweenSequenceDemo::PlayMovesAndTurns()
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenSequenceTurnsLog));
    Ref<TweenSequence> sequence(TweenSequence::New());
    // The four turns run inside the long move: they end at 1.5, 2.5, 3.5 and 4.5 s and the move at
    // 5 s, so it is the move that decides when the completion line is logged.
    sequence->Add(0.0f, Step(this, TweenKind::Position, 5.0f, ke::Vector3{10.0f, 10.0f, 10.0f}))
        ->Add(1.0f, Step(this, TweenKind::Rotation, kTurnSeconds, ke::Vector3{0.0f, 90.0f, 0.0f}))
        ->Add(2.0f, Step(this, TweenKind::Rotation, kTurnSeconds, ke::Vector3{0.0f, 180.0f, 0.0f}))
        ->Add(3.0f, Step(this, TweenKind::Rotation, kTurnSeconds, ke::Vector3{0.0f, 270.0f, 0.0f}))
        ->Add(4.0f, Step(this, TweenKind::Rotation, kTurnSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}))
        ->SetOnComplete(vantor::DelegateNew<vantor::Action>(
            this, vantor::MethodOf<&TweenSequenceDemo_OnMovesAndTurnsDone>()));
    // Play's result has to be handed to StartCoroutine, which runs the sequence over the following
    // frames; this method returns at once.
    StartCoroutine(sequence->Play());
    return sequence.Get();
}

TweenSequence* TweenSequenceDemo::PlayMovesAndColours()
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenSequenceColoursLog));
    Ref<TweenSequence> sequence(TweenSequence::New());
    // Entries are added by kind and not by time: the colour at 1.2 s comes after the move at 4 s.
    // The last to finish is the change to white, from 4.2 to 5.0 s. No completion callback is set
    // here.
    sequence->Add(0.0f, Step(this, TweenKind::Position, kStepSeconds, ke::Vector3{5.0f, 0.0f, 0.0f}))
        ->Add(1.0f, Step(this, TweenKind::Position, kStepSeconds, ke::Vector3{5.0f, 5.0f, 0.0f}))
        ->Add(2.0f, Step(this, TweenKind::Position, kStepSeconds, ke::Vector3{0.0f, 5.0f, 0.0f}))
        ->Add(3.0f, Step(this, TweenKind::Position, kStepSeconds, ke::Vector3{0.0f, 5.0f, 5.0f}))
        ->Add(4.0f, Step(this, TweenKind::Position, kStepSeconds, ke::Vector3{0.0f, 0.0f, 0.0f}))
        ->Add(1.2f, ColourStep(this, ke::Color::Red()))
        ->Add(2.2f, ColourStep(this, ke::Color::Green()))
        ->Add(3.2f, ColourStep(this, ke::Color::Blue()))
        ->Add(4.2f, ColourStep(this, ke::Color::White()));
    StartCoroutine(sequence->Play());
    return sequence.Get();
}

void TweenSequenceDemo::OnMovesAndTurnsDone()
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenSequenceDoneLog));
}

void TweenSequenceDemo::OnGUI()
{
    // Comes before the buttons so that both get the larger size.
    DemoButtons::DrawAtTwiceTheSize();
    if (DemoButtons::Button(0, texts::kTweenSequenceCaptions[0]))
        PlayMovesAndTurns();
    if (DemoButtons::Button(1, texts::kTweenSequenceCaptions[1]))
        PlayMovesAndColours();
}

namespace
{
void TweenSequenceDemo_ctor(TweenSequenceDemo* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void TweenSequenceDemo_Start(TweenSequenceDemo* self, const Method*)
{
    Ref<TweenSequenceDemo>(self)->Start();
}
void TweenSequenceDemo_OnGUI(TweenSequenceDemo* self, const Method*)
{
    Ref<TweenSequenceDemo>(self)->OnGUI();
}
} // namespace

// Make is listed because AsFactory binds its thunk to a delegate. New and AsFactory are called
// directly and have no entry.
VANTOR_CLASS_BEGIN(SequenceDemoStep, "", "TweenSequenceDemo/SequenceDemoStep", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(kind, vantor::kFieldPublic)
VANTOR_FIELD(duration, vantor::kFieldPublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_FIELD(colour, vantor::kFieldPublic)
VANTOR_METHOD("Make", &SequenceDemoStep_Make)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenSequenceDemo, "", "TweenSequenceDemo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &TweenSequenceDemo_ctor)
VANTOR_METHOD("Start", &TweenSequenceDemo_Start)
VANTOR_METHOD("OnGUI", &TweenSequenceDemo_OnGUI)
VANTOR_METHOD("OnMovesAndTurnsDone", &TweenSequenceDemo_OnMovesAndTurnsDone)
VANTOR_CLASS_END()
} // namespace game
