/*
 * Turns plain functions into managed callbacks for fades and popups, and runs the fixture that
 * menu tests build on. Each delegate has the listener as its target; a callback that starts a fade
 * hands that fade a counting delegate of the same listener, so `calls` sums the whole chain. The
 * fixture settles the virtual clock before a test starts, while the profile reset is separate and
 * clears static account, record and race state only for tests that ask for it.
 */
#include "Game/Menus/Tests/MenuTestSupport.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace menustest
{
namespace
{
void Listener_Count(FadeListener* self, const vantor::Method*)
{
    ++vantor::Ref<FadeListener>(self)->calls;
}
// `fader` must be set before this runs. The call counts itself first: `calls` is 1 when the new
// fade starts and 2 when that fade has ended.
void Listener_StartFadeIn(FadeListener* self, const vantor::Method*)
{
    vantor::Ref<FadeListener> held(self);
    ++held->calls;
    held->fader->FadeIn(held->Counting(), 1.0f);
}
void Listener_StartFadeOut(FadeListener* self, const vantor::Method*)
{
    vantor::Ref<FadeListener> held(self);
    ++held->calls;
    held->fader->FadeOut(held->Counting(), 1.0f);
}
// Opens a popup from inside a callback, so a test can see how the manager takes a request while
// another popup's action is running.
void Listener_ShowNextPopup(FadeListener* self, const vantor::Method*)
{
    ++vantor::Ref<FadeListener>(self)->calls;
    vantor::Ref<game::PopupButton> button(
        game::PopupButton::New(nullptr, FadeListener::kNextPopupButtonKind));
    game::PopupManager::GetInstance()->ShowSingle(vantor::StringNew(FadeListener::kNextPopupTitle), 1,
                                                  vantor::StringNew(FadeListener::kNextPopupMessage),
                                                  button.Get());
}
} // namespace

VANTOR_CLASS_BEGIN(FadeListener, "MenusTests", "FadeListener", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(fader, vantor::kFieldPublic)
VANTOR_METHOD("Count", &Listener_Count)
VANTOR_METHOD("StartFadeIn", &Listener_StartFadeIn)
VANTOR_METHOD("StartFadeOut", &Listener_StartFadeOut)
VANTOR_METHOD("ShowNextPopup", &Listener_ShowNextPopup)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kMenuTestClasses[] = {&FadeListener::VantorDescribe};
// SetUp asserts this flag, so a failed registration is reported there and not at the first
// listener.
const bool s_MenuTestImageHandedOver =
    kavraengine::AddScriptImage({"KavraMenusTests.dll", kMenuTestClasses, std::size(kMenuTestClasses)});
} // namespace

FadeListener* FadeListener::New()
{
    return vantor::New<FadeListener>();
}

// Makes a new delegate on each call; they all add to this listener's one counter.
vantor::Action* FadeListener::Counting()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Listener_Count>());
}

vantor::Action* FadeListener::StartingFadeOut()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Listener_StartFadeOut>());
}

vantor::Action* FadeListener::ShowingNextPopup()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Listener_ShowNextPopup>());
}

vantor::Action* FadeListener::StartingFadeIn()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Listener_StartFadeIn>());
}

void MenuWidgetTest::SetUp()
{
    ASSERT_TRUE(s_MenuTestImageHandedOver);
    ServicesTest::SetUp();
    SetTimeScale(1.0f);
    // The rig's first frames do not follow the clock: the real-time step of the next frame would span
    // them. One more frame here, so that every frame of a test is one step of 1/60 s.
    RunFrame();
}

void ResetProfile()
{
    // Both initialisers come first, so the values below are written over statics that are already
    // set up.
    game::PlayerAccount::EnsureInitialized();
    game::GameGlobals::EnsureInitialized();
    game::PlayerAccount::Reset();
    game::PlayerProfile::loaded = false;
    // Empties each record slot, so together with `loaded` at false nothing of an earlier profile
    // remains.
    for (int32_t record = 0; record < game::PlayerProfile::kRecordCount; ++record)
        game::PlayerProfile::Slot(game::PlayerProfile::Record(record)) = nullptr;
    game::GameGlobals::SavingEnabled = false;
    game::RaceController::gameMode = 0;
    game::RaceController::modeVariant = 0;
    game::RaceController::raceOption = 0;
}

void MenuWidgetTest::TearDown()
{
    // A test may have changed the scale, so it goes back to 1 while the rig still runs.
    SetTimeScale(1.0f);
    ServicesTest::TearDown();
}

MenuWidgetTest::FaderParts MenuWidgetTest::MakeFader(const char* name, bool withSprite, bool withLabel)
{
    FaderParts parts;
    parts.object = &MakeObject(name);
    if (withSprite)
        parts.sprite = AddBehaviour<uikit::UISprite>(*parts.object);
    if (withLabel)
        parts.label = AddBehaviour<uikit::UILabel>(*parts.object);
    // Added last, so the sprite and label are already on the object when the fader is created.
    parts.fader = AddBehaviour<game::UiFader>(*parts.object);
    return parts;
}

int MenuWidgetTest::FramesUntil(const std::function<bool()>& done, int limit)
{
    // The frame runs before the check, so a condition that already holds gives 1, never 0. With a
    // limit of 120, a result of 121 means it never held.
    for (int frame = 1; frame <= limit; ++frame)
    {
        RunFrame();
        if (done())
            return frame;
    }
    return limit + 1;
}

::GameObject& MenuWidgetTest::Child(::GameObject& parent, const char* name)
{
    ::GameObject& child = MakeObject(name);
    child.GetTransform().SetParent(&parent.GetTransform());
    return child;
}

kavraengine::Transform* MenuWidgetTest::TransformOf(::GameObject& object)
{
    return static_cast<kavraengine::Transform*>(ScriptingWrapperForObject(&object.GetTransform()));
}
} // namespace menustest
