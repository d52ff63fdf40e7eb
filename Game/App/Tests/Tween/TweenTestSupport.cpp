/*
 * Gives the tween tests script classes to animate and to be called back on, delegates that run
 * plain C++ lambdas, and a fixture that drives the player loop frame by frame. Delegates need a
 * script object and a registered method, so a lambda is stored in one of three static lists and a
 * hook object carries its index. When the delegate is invoked, the hook's method looks the lambda
 * up and runs it. SetUp makes a manager for each test, and TearDown removes it before emptying the
 * lists, so a delegate must not be invoked after its test.
 */
#include "Game/App/Tests/Tween/TweenTestSupport.h"

#include <utility>

#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace tweentest
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Lambdas behind CallBack. Hooks refer to them by index, so entries are appended and not removed
// singly; taking one out would make later hooks run the wrong lambda.
std::vector<std::function<void(ke::Object*)>>& Hooks()
{
    static std::vector<std::function<void(ke::Object*)>> s_Hooks;
    return s_Hooks;
}
std::vector<std::function<game::Tween*()>>& Factories()
{
    static std::vector<std::function<game::Tween*()>> s_Factories;
    return s_Factories;
}
std::vector<std::function<void()>>& Actions()
{
    static std::vector<std::function<void()>> s_Actions;
    return s_Actions;
}

// These functions are the bodies of the script methods bound in the class tables below. Each takes
// the object first and the method record last, the form in which they are registered.
float Probe_get_speed(TweenProbe* self, const Method*)
{
    return Ref<TweenProbe>(self)->speed;
}
void Probe_set_speed(TweenProbe* self, float value, const Method*)
{
    Ref<TweenProbe>(self)->speed = value;
}
ke::Vector2 Probe_get_offset(TweenProbe* self, const Method*)
{
    return Ref<TweenProbe>(self)->offset;
}
void Probe_set_offset(TweenProbe* self, ke::Vector2 value, const Method*)
{
    Ref<TweenProbe>(self)->offset = value;
}
ke::Vector3 Probe_get_spot(TweenProbe* self, const Method*)
{
    return Ref<TweenProbe>(self)->spot;
}
void Probe_set_spot(TweenProbe* self, ke::Vector3 value, const Method*)
{
    Ref<TweenProbe>(self)->spot = value;
}
ke::Color Probe_get_tint(TweenProbe* self, const Method*)
{
    return Ref<TweenProbe>(self)->tint;
}
void Probe_set_tint(TweenProbe* self, ke::Color value, const Method*)
{
    Ref<TweenProbe>(self)->tint = value;
}
// Keeps the number of calls and the latest target, so a test can check both that a tween completed
// and how often.
void Probe_OnDone(TweenProbe* self, ke::Object* target, const Method*)
{
    Ref<TweenProbe> probe(self);
    ++probe->completions;
    probe->lastTarget = target;
}
// Ignores both numbers and returns speed as the fraction, which lets a test pick the eased value
// itself.
float Probe_Ease(TweenProbe* self, float, float, const Method*)
{
    return Ref<TweenProbe>(self)->speed;
}
float Other_get_speed(OtherProbe* self, const Method*)
{
    return Ref<OtherProbe>(self)->speed;
}
void Other_set_speed(OtherProbe* self, float value, const Method*)
{
    Ref<OtherProbe>(self)->speed = value;
}
void Receiver_Begin(CountingReceiver* self, const Method*)
{
    ++Ref<CountingReceiver>(self)->begins;
}
// Keeps the count and the last fraction; earlier fractions are overwritten.
void Receiver_Apply(CountingReceiver* self, float fraction, const Method*)
{
    Ref<CountingReceiver> receiver(self);
    ++receiver->applies;
    receiver->lastFraction = fraction;
}
void Hook_Call(CallbackHook* self, ke::Object* target, const Method*)
{
    // A copy: the action may add hooks.
    std::function<void(ke::Object*)> action = Hooks().at(size_t(Ref<CallbackHook>(self)->slot));
    // Running the list's own entry would be unsound: a lambda that calls CallBack appends to the
    // list, which can move its storage and destroy the function while it is still running. The
    // at() above throws if the slot is out of range.
    action(target);
}
game::Tween* Hook_Make(CallbackHook* self, const Method*)
{
    // Copied before the call, as in Hook_Call, because the lambda may itself add factories.
    std::function<game::Tween*()> make = Factories().at(size_t(Ref<CallbackHook>(self)->slot));
    return make();
}
void Hook_Run(CallbackHook* self, const Method*)
{
    std::function<void()> run = Actions().at(size_t(Ref<CallbackHook>(self)->slot));
    run();
}
CallbackHook* NewHook(size_t slot)
{
    CallbackHook* hook = vantor::New<CallbackHook>();
    hook->slot = int32_t(slot);
    return hook;
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The methods bound here are the ones later turned into delegates and property accessors through
// MethodOf.
VANTOR_CLASS_BEGIN(TweenProbe, "TweenTests", "TweenProbe", vantor::Object, kTypePublic)
VANTOR_FIELD(speed, kFieldPublic)
VANTOR_FIELD(offset, kFieldPublic)
VANTOR_FIELD(spot, kFieldPublic)
VANTOR_FIELD(tint, kFieldPublic)
VANTOR_FIELD(completions, kFieldPublic)
VANTOR_FIELD(lastTarget, kFieldPublic)
VANTOR_METHOD("get_speed", &Probe_get_speed)
VANTOR_METHOD("set_speed", &Probe_set_speed)
VANTOR_METHOD("get_offset", &Probe_get_offset)
VANTOR_METHOD("set_offset", &Probe_set_offset)
VANTOR_METHOD("get_spot", &Probe_get_spot)
VANTOR_METHOD("set_spot", &Probe_set_spot)
VANTOR_METHOD("get_tint", &Probe_get_tint)
VANTOR_METHOD("set_tint", &Probe_set_tint)
VANTOR_METHOD("OnDone", &Probe_OnDone)
VANTOR_METHOD("Ease", &Probe_Ease)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OtherProbe, "TweenTests", "OtherProbe", vantor::Object, kTypePublic)
VANTOR_FIELD(speed, kFieldPublic)
VANTOR_METHOD("get_speed", &Other_get_speed)
VANTOR_METHOD("set_speed", &Other_set_speed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CountingReceiver, "TweenTests", "CountingReceiver", vantor::Object, kTypePublic)
VANTOR_FIELD(begins, kFieldPublic)
VANTOR_FIELD(applies, kFieldPublic)
VANTOR_FIELD(lastFraction, kFieldPublic)
VANTOR_INTERFACE(game::TweenReceiver)
VANTOR_VIRTUAL_METHOD("Begin", &Receiver_Begin)
VANTOR_VIRTUAL_METHOD("Apply", &Receiver_Apply)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CallbackHook, "TweenTests", "CallbackHook", vantor::Object, kTypePublic)
VANTOR_FIELD(slot, kFieldPublic)
VANTOR_METHOD("Call", &Hook_Call)
VANTOR_METHOD("Make", &Hook_Make)
VANTOR_METHOD("Run", &Hook_Run)
VANTOR_CLASS_END()

namespace
{
// Lists the classes of the test image. A new test class needs an entry here besides its own table.
constexpr vantor::DescribeFn kTestClasses[] = {
    &TweenProbe::VantorDescribe,
    &OtherProbe::VantorDescribe,
    &CountingReceiver::VantorDescribe,
    &CallbackHook::VantorDescribe,
};
// Runs during static initialisation, before any test starts. The result is kept so that
// RegisterProbeProperties can assert it, since no test is running yet that could report a failure.
const bool s_TestImageHandedOver =
    kavraengine::AddScriptImage({"KavraTweenTests.dll", kTestClasses, std::size(kTestClasses)});
} // namespace

TweenProbe* NewProbe()
{
    return vantor::New<TweenProbe>();
}

// Registers the accessors once per process, however many tests call it, because the static is
// initialised on the first call alone. The && chain stops at the first registration that fails.
// OtherProbe's speed is registered under the name "pace", so the property name need not match the
// method names.
void RegisterProbeProperties()
{
    static const bool s_Registered = []
    {
        using game::PropertyAccessor;
        vantor::Class* probe = vantor::ClassOf<TweenProbe>();
        return PropertyAccessor::Register<game::FloatGetter, game::FloatSetter>(
                   probe, "speed", vantor::MethodOf<&Probe_get_speed>(),
                   vantor::MethodOf<&Probe_set_speed>()) &&
               PropertyAccessor::Register<game::Float2Getter, game::Float2Setter>(
                   probe, "offset", vantor::MethodOf<&Probe_get_offset>(),
                   vantor::MethodOf<&Probe_set_offset>()) &&
               PropertyAccessor::Register<game::Float3Getter, game::Float3Setter>(
                   probe, "spot", vantor::MethodOf<&Probe_get_spot>(), vantor::MethodOf<&Probe_set_spot>()) &&
               PropertyAccessor::Register<game::ColorGetter, game::ColorSetter>(
                   probe, "tint", vantor::MethodOf<&Probe_get_tint>(), vantor::MethodOf<&Probe_set_tint>()) &&
               PropertyAccessor::Register<game::FloatGetter, game::FloatSetter>(
                   vantor::ClassOf<OtherProbe>(), "pace", vantor::MethodOf<&Other_get_speed>(),
                   vantor::MethodOf<&Other_set_speed>());
    }();
    ASSERT_TRUE(s_Registered);
    ASSERT_TRUE(s_TestImageHandedOver);
}

// The delegate is bound to the probe and not to a value, so changing the probe's speed later also
// changes the easing of a running tween.
game::EaseFunction* EaseBy(TweenProbe* probe)
{
    return game::EaseFunction::New(probe, vantor::MethodOf<&Probe_Ease>());
}

game::TweenCompleteCallback* CountInto(TweenProbe* probe)
{
    return game::TweenCompleteCallback::New(probe, vantor::MethodOf<&Probe_OnDone>());
}

// Wraps a lambda as a completion callback. Whatever it captures by reference must live until the
// last frame in which the tween can complete.
game::TweenCompleteCallback* CallBack(std::function<void(ke::Object*)> action)
{
    Hooks().push_back(std::move(action));
    // The lambda is appended first, so its slot is the new size minus one.
    return game::TweenCompleteCallback::New(NewHook(Hooks().size() - 1), vantor::MethodOf<&Hook_Call>());
}

game::TweenFactory* Factory(std::function<game::Tween*()> make)
{
    Factories().push_back(std::move(make));
    return game::TweenFactory::New(NewHook(Factories().size() - 1), vantor::MethodOf<&Hook_Make>());
}

vantor::Action* Action(std::function<void()> run)
{
    Actions().push_back(std::move(run));
    // Follows the same scheme with a list of its own, so a slot number has a meaning only together
    // with the hook method bound to it.
    return vantor::DelegateNew<vantor::Action>(NewHook(Actions().size() - 1), vantor::MethodOf<&Hook_Run>());
}

game::TweenReceiver* AsReceiver(vantor::Object* object)
{
    return vantor::Cast<game::TweenReceiver>(object);
}

// The base rig has to be up before objects and the manager can be made. As TearDown removes the
// manager, each test gets a new one with empty lists and ids from 1.
void TweenTest::SetUp()
{
    GameTest::SetUp();
    rendered.Begin();
    RegisterProbeProperties();
    manager = game::TweenManager::GetInstance();
    ASSERT_NE(manager, nullptr);
}

void TweenTest::TearDown()
{
    // The manager goes first: once it is gone, no tween is left that could call a hook whose
    // lambda has just been cleared.
    game::TweenManager::Teardown();
    manager = nullptr;
    Hooks().clear();
    Factories().clear();
    Actions().clear();
    GameTest::TearDown();
    rendered.End();
}

// One frame is a clock step followed by one pass of the player loop, in which the manager updates.
// The clock must move first, or the loop would see no time passing. ASSERT_TRUE needs a function
// that returns void.
void TweenTest::Frame(double seconds)
{
    clock.AdvanceSeconds(seconds);
    ASSERT_TRUE(PlayerLoop());
}

void TweenTest::Frames(int count, double seconds)
{
    for (int i = 0; i < count; ++i)
        Frame(seconds);
}

// Makes a native object and returns the script wrapper of its transform, which is the type the
// tween calls take. Names need not be unique; several tests make many objects with the same one.
ke::Transform* TweenTest::MakeTransform(const char* name, ke::Vector3 localPosition)
{
    auto* transform = static_cast<ke::Transform*>(
        ScriptingWrapperForObject(MakeObject(name).QueryComponent<::Transform>()));
    transform->set_localPosition(localPosition);
    return transform;
}

ke::Transform* TweenTest::MakeRendered(const char* name, ke::Color color)
{
    return gametest::RenderedObjects::Make(name, color);
}

ke::Material* TweenTest::MaterialOf(ke::Transform* transform)
{
    return gametest::RenderedObjects::MaterialOf(transform);
}

// Makes a new string on each call, so property names have to be matched by their text and not by
// the string object.
vantor::ManagedString* TweenTest::MainColor()
{
    return vantor::StringNew("_Color");
}
} // namespace tweentest
