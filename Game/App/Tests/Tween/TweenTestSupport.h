#pragma once

// The tween tests' rig: the game's test rig with a tween manager made through GetInstance, frames of a
// fixed frame time, real game objects with transforms, mesh renderers and materials, and the test image
// "KavraTweenTests.dll" with a property holder, a counting receiver and completion callbacks.

#include <functional>
#include <string>
#include <vector>

#include "Game/App/Tween/PropertyTweens.h"
#include "Game/App/Tween/Tween.h"
#include "Game/App/Tween/TweenSequence.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"

namespace tweentest
{
// Public float "speed", two-float "offset", three-float "spot" and colour "tint" properties, entered in
// the accessor registry; counts the completion callbacks it receives.
struct TweenProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(TweenProbe);
    float speed;
    kavraengine::Vector2 offset;
    kavraengine::Vector3 spot;
    kavraengine::Color tint;
    int32_t completions;
    vantor::Ref<kavraengine::Object> lastTarget;
};

// A class with a float property "speed" of its own (another type than the probe).
struct OtherProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(OtherProbe);
    float speed;
};

// Counts Begin and Apply, keeping the last fraction.
struct CountingReceiver : vantor::Object
{
    VANTOR_DECLARE_CLASS(CountingReceiver);
    int32_t begins;
    int32_t applies;
    float lastFraction;
};

// Calls the C++ function set for it: as a completion callback, a tween factory or an action.
struct CallbackHook : vantor::Object
{
    VANTOR_DECLARE_CLASS(CallbackHook);
    int32_t slot;
};

TweenProbe* NewProbe();
// Enters the probe's properties once per process.
void RegisterProbeProperties();
// An ease function bound to the probe: it answers the probe's speed as the fraction.
game::EaseFunction* EaseBy(TweenProbe* probe);
// A completion callback that counts into the probe.
game::TweenCompleteCallback* CountInto(TweenProbe* probe);
// A completion callback that runs `action` with the target.
game::TweenCompleteCallback* CallBack(std::function<void(kavraengine::Object*)> action);
// A tween factory and an action that run the C++ functions.
game::TweenFactory* Factory(std::function<game::Tween*()> make);
vantor::Action* Action(std::function<void()> run);
game::TweenReceiver* AsReceiver(vantor::Object* object);

class TweenTest : public gametest::GameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop after the clock moved `seconds`.
    void Frame(double seconds = 0.1);
    void Frames(int count, double seconds = 0.1);

    // A game object with a transform (and, with a renderer, a mesh renderer with one material whose main
    // colour is `color`): its managed transform.
    static kavraengine::Transform* MakeTransform(const char* name, kavraengine::Vector3 localPosition = {});
    static kavraengine::Transform* MakeRendered(const char* name, kavraengine::Color color);
    static kavraengine::Material* MaterialOf(kavraengine::Transform* transform);
    static vantor::ManagedString* MainColor();

    game::TweenManager* manager = nullptr;
    // Shaders build their programs for the device (nothing is drawn).
    gametest::RenderedObjects rendered;
};

inline game::EaseFunction* Linear()
{
    return game::EaseOf<&game::Easing::Linear>();
}
} // namespace tweentest
