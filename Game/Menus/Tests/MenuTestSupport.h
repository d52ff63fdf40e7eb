#pragma once

// The menus' widget rig: the game services' rig (frames on the virtual clock, resources the tests set,
// behaviours of any image) with kit sprites and labels on objects built in code, a managed test class
// whose callbacks count or start a new fade, and a frame runner that counts frames until a condition.

#include <functional>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"

namespace menustest
{
// The target of the fades' and popups' callbacks: counts its calls; StartFadeIn and StartFadeOut also
// start a fade (in, or out over 1 s) on `fader`, with a counting callback; ShowNextPopup asks for the next
// popup (a single button of the kind below, with the title and message below).
struct FadeListener : vantor::Object
{
    VANTOR_DECLARE_CLASS(FadeListener);
    int32_t calls;
    vantor::Ref<game::UiFader> fader;

    static FadeListener* New();
    vantor::Action* Counting();
    vantor::Action* StartingFadeIn();
    vantor::Action* StartingFadeOut();
    vantor::Action* ShowingNextPopup();

    static constexpr const char* kNextPopupTitle = "Next";
    static constexpr const char* kNextPopupMessage = "Second";
    static constexpr int32_t kNextPopupButtonKind = 3;
};

// A fresh account and profile of no records, saving off, the race settings' mode and variant 0.
void ResetProfile();

class MenuWidgetTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct FaderParts
    {
        ::GameObject* object = nullptr;
        uikit::UISprite* sprite = nullptr;
        uikit::UILabel* label = nullptr;
        game::UiFader* fader = nullptr;
    };
    // An object with a sprite and a label (each when asked) and a widget fader.
    FaderParts MakeFader(const char* name, bool withSprite, bool withLabel);

    // Frames until `done` holds (at most `limit`): the number run, or limit + 1 when it never held.
    int FramesUntil(const std::function<bool()>& done, int limit);

    static void SetTimeScale(float scale) { kavraengine::Time::set_timeScale(scale); }

    // A new object under the parent, and the managed transform of an object (widget fields take it).
    static ::GameObject& Child(::GameObject& parent, const char* name);
    static kavraengine::Transform* TransformOf(::GameObject& object);
    static void FreshProfile() { ResetProfile(); }
};
} // namespace menustest
