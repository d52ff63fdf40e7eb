/*
 * Offers one button for each kind of tween on the demo's own object. OnGUI runs the handlers,
 * which hand a target value and a length to TweenManager; loops and completion callbacks are added
 * to the tween that comes back. Moves, turns, scalings and colours name an end value, while fades
 * and shakes go through a setter delegate that is given a fraction. The fades come back into this
 * class that way, and both end in SetAlpha. Button rows and captions are matched by index, so
 * their order has to stay in step.
 */
#include "Game/App/Demos/TweenDemo.h"

#include <iterator>

#include "Game/App/Demos/DemoButtons.h"
#include "Game/App/Tween/TweenShake.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void TweenDemo_SetFadeOut(TweenDemo* self, ke::Object* target, float fraction, const Method*)
{
    Ref<TweenDemo>(self)->SetFadeOut(target, fraction);
}
void TweenDemo_SetFadeIn(TweenDemo* self, ke::Object* target, float fraction, const Method*)
{
    Ref<TweenDemo>(self)->SetFadeIn(target, fraction);
}
void TweenDemo_OnFadedIn(TweenDemo* self, ke::Object* target, const Method*)
{
    Ref<TweenDemo>(self)->OnFadedIn(target);
}
void TweenDemo_OnBlue(TweenDemo* self, ke::Object* target, const Method*)
{
    Ref<TweenDemo>(self)->OnBlue(target);
}
void TweenDemo_OnRed(TweenDemo* self, ke::Object* target, const Method*)
{
    Ref<TweenDemo>(self)->OnRed(target);
}

vantor::ManagedString* MainColor()
{
    return vantor::StringNew(texts::kMainColorProperty);
}

// Shared by the red, blue and green handlers, which differ only in the colour and in what they
// attach to the tween. All four channels are targets, so a colour tween also drives the alpha that
// the fades write.
Tween* ColorTo(TweenDemo* demo, ke::Color colour)
{
    return TweenManager::ColorTo(demo->GetTransform(), MainColor(), nullptr, false,
                                 TweenDemo::RandomDuration(), colour.r, colour.g, colour.b, colour.a, 0.0f);
}

// Reads the whole colour, replaces its alpha and writes it back, so red, green and blue keep
// whatever value a colour tween has given them.
void SetAlpha(TweenDemo* demo, float alpha)
{
    Ref<ke::Renderer> renderer(vantor::Cast<ke::Renderer>(demo->get_renderer()));
    Ref<ke::Material> material(renderer->get_material());
    ke::Color colour = material->GetMainColor();
    colour.a = alpha;
    material->SetMainColor(colour);
}

// The setter does the shaking; the tween only feeds it a fraction over the fixed 2 s. The three
// shake handlers differ only in the setter they pass.
Tween* Shake(TweenDemo* demo, TweenValueSetter* shake)
{
    return TweenManager::ValueTo(demo->GetTransform(), shake, nullptr, TweenDemo::kShakeSeconds, 0.0f);
}
} // namespace

float TweenDemo::RandomDuration()
{
    return ke::Random::Range(kShortest, kLongest);
}

void TweenDemo::Start()
{
    TweenManager::GetInstance();
    // For MoveFrom the coordinates are where the motion begins, not where it ends.
    TweenManager::MoveFrom(GetTransform(), nullptr, false, RandomDuration(), 10.0f, 10.0f, 0.0f, 0.0f);
}

Tween* TweenDemo::MoveToWithPingPong()
{
    // The last argument holds the move back for 1 s; the loop setting then applies to the tween
    // that MoveTo answers.
    return Ref<Tween>(TweenManager::MoveTo(GetTransform(), nullptr, false, RandomDuration(), 10.0f, 5.0f,
                                           0.0f, 1.0f))
        ->SetLoop(TweenLoopMode::PingPong, 3);
}

Tween* TweenDemo::MoveBy()
{
    // The true flag makes (1, 0, 0) an offset from the present position instead of a place to go
    // to.
    return TweenManager::MoveTo(GetTransform(), nullptr, true, RandomDuration(), 1.0f, 0.0f, 0.0f, 0.0f);
}

Tween* TweenDemo::ScaleTo(float size)
{
    return TweenManager::ScaleTo(GetTransform(), nullptr, false, RandomDuration(), size, size, size, 0.0f);
}

Tween* TweenDemo::RotateTo(float x, float y, float z)
{
    return TweenManager::RotateTo(GetTransform(), nullptr, false, RandomDuration(), x, y, z, 0.0f);
}

Tween* TweenDemo::RotateOnceRound()
{
    // The turn has to be relative: as an absolute angle, 360 degrees is the same orientation as 0.
    // Its length is fixed at 1 s, not drawn at random.
    return TweenManager::RotateTo(GetTransform(), nullptr, true, 1.0f, 360.0f, 0.0f, 0.0f, 0.0f);
}

Tween* TweenDemo::FadeOut()
{
    // The delegate binds this demo to the setter thunk, so each fraction of the tween arrives in
    // SetFadeOut.
    return TweenManager::ValueTo(GetTransform(),
                                 TweenValueSetter::New(this, vantor::MethodOf<&TweenDemo_SetFadeOut>()),
                                 nullptr, RandomDuration(), 1.0f);
}

Tween* TweenDemo::FadeIn()
{
    // Unlike FadeOut, this fade also reports its end: the completion delegate leads to OnFadedIn,
    // which logs a line.
    return Ref<Tween>(
               TweenManager::ValueTo(GetTransform(),
                                     TweenValueSetter::New(this, vantor::MethodOf<&TweenDemo_SetFadeIn>()),
                                     nullptr, RandomDuration(), 0.0f))
        ->SetOnComplete(TweenCompleteCallback::New(this, vantor::MethodOf<&TweenDemo_OnFadedIn>()));
}

Tween* TweenDemo::ColorToRed()
{
    return ColorTo(this, ke::Color::Red());
}

Tween* TweenDemo::ColorToBlue()
{
    return Ref<Tween>(ColorTo(this, ke::Color::Blue()))
        ->SetOnComplete(TweenCompleteCallback::New(this, vantor::MethodOf<&TweenDemo_OnBlue>()));
}

Tween* TweenDemo::ShakePositionRamp()
{
    return Shake(this, TweenShake::ShakePositionRamp(GetTransform(), kShakeAmplitude));
}

Tween* TweenDemo::ShakePosition()
{
    return Shake(this, TweenShake::ShakePosition(GetTransform(), kShakeAmplitude));
}

Tween* TweenDemo::ShakeScale()
{
    return Shake(this, TweenShake::ShakeScale(GetTransform(), kShakeAmplitude));
}

void TweenDemo::CancelAll()
{
    TweenManager::CancelAll(true);
}

Tween* TweenDemo::RedWithCallback()
{
    // The same tween as ColorToRed, with a log line added at its end.
    return Ref<Tween>(ColorTo(this, ke::Color::Red()))
        ->SetOnComplete(TweenCompleteCallback::New(this, vantor::MethodOf<&TweenDemo_OnRed>()));
}

Tween* TweenDemo::GreenPingPong()
{
    return Ref<Tween>(ColorTo(this, ke::Color::Green()))->SetLoop(TweenLoopMode::PingPong, 10);
}

void TweenDemo::SetFadeOut(ke::Object*, float fraction)
{
    // The fraction is turned round: at 0.25 the alpha is 0.75, and at 1 the object's colour is
    // fully transparent.
    SetAlpha(this, 1.0f - fraction);
}

void TweenDemo::SetFadeIn(ke::Object*, float fraction)
{
    SetAlpha(this, fraction);
}

void TweenDemo::OnFadedIn(ke::Object*)
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenDemoFadedInLog));
}

void TweenDemo::OnBlue(ke::Object*)
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenDemoBlueLog));
}

void TweenDemo::OnRed(ke::Object*)
{
    ke::Debug::Log(vantor::StringNew(texts::kTweenDemoRedLog));
}

void TweenDemo::OnGUI()
{
    const char* const* captions = texts::kTweenDemoCaptions;
    if (DemoButtons::Button(0, captions[0]))
        MoveToWithPingPong();
    if (DemoButtons::Button(1, captions[1]))
        MoveBy();
    // Rows 2 to 4 scale all three axes alike. The sizes are absolute, so pressing one button twice
    // does not scale the object twice.
    const float sizes[] = {2.0f, 0.5f, 3.0f};
    for (int32_t i = 0; i < 3; ++i)
        if (DemoButtons::Button(2 + i, captions[2 + i]))
            ScaleTo(sizes[i]);
    // Rows 5 to 7 turn to absolute angles, so the result does not depend on which of them was
    // pressed before.
    const ke::Vector3 angles[] = {{90.0f, 0.0f, 0.0f}, {270.0f, 0.0f, 0.0f}, {0.0f, 310.0f, 0.0f}};
    for (int32_t i = 0; i < 3; ++i)
        if (DemoButtons::Button(5 + i, captions[5 + i]))
            RotateTo(angles[i].x, angles[i].y, angles[i].z);
    // The rest take no argument: one member per row from row 8 on.
    using Operation = void (*)(TweenDemo*);
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr. Each one drops the tween its handler answers, so that handlers with and without a
    // result fit one signature.
    static constexpr Operation kRest[] = {
        [](TweenDemo* demo) { demo->RotateOnceRound(); }, [](TweenDemo* demo) { demo->FadeOut(); },
        [](TweenDemo* demo) { demo->FadeIn(); },          [](TweenDemo* demo) { demo->ColorToRed(); },
        [](TweenDemo* demo) { demo->ColorToBlue(); },     [](TweenDemo* demo) { demo->ShakePositionRamp(); },
        [](TweenDemo* demo) { demo->ShakePosition(); },   [](TweenDemo* demo) { demo->ShakeScale(); },
        [](TweenDemo* demo) { demo->CancelAll(); },       [](TweenDemo* demo) { demo->RedWithCallback(); },
        [](TweenDemo* demo) { demo->GreenPingPong(); }};
    // 8 rows above plus 11 entries here make 19 captions. An entry added without a caption, or the
    // reverse, stops the build; an entry in the wrong place does not, and would run under another
    // button's caption.
    static_assert(std::size(texts::kTweenDemoCaptions) == 8 + std::size(kRest));
    for (int32_t i = 0; i < int32_t(std::size(kRest)); ++i)
        if (DemoButtons::Button(8 + i, captions[8 + i]))
            kRest[i](this);
}

namespace
{
void TweenDemo_ctor(TweenDemo* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void TweenDemo_Start(TweenDemo* self, const Method*)
{
    Ref<TweenDemo>(self)->Start();
}
void TweenDemo_OnGUI(TweenDemo* self, const Method*)
{
    Ref<TweenDemo>(self)->OnGUI();
}
} // namespace

// The button handlers are absent because OnGUI calls them directly. Listed are the constructor,
// Start, OnGUI and the five functions that delegates are bound to.
VANTOR_CLASS_BEGIN(TweenDemo, "", "TweenDemo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &TweenDemo_ctor)
VANTOR_METHOD("Start", &TweenDemo_Start)
VANTOR_METHOD("OnGUI", &TweenDemo_OnGUI)
VANTOR_METHOD("SetFadeOut", &TweenDemo_SetFadeOut)
VANTOR_METHOD("SetFadeIn", &TweenDemo_SetFadeIn)
VANTOR_METHOD("OnFadedIn", &TweenDemo_OnFadedIn)
VANTOR_METHOD("OnBlue", &TweenDemo_OnBlue)
VANTOR_METHOD("OnRed", &TweenDemo_OnRed)
VANTOR_CLASS_END()
} // namespace game
