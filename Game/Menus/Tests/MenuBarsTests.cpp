// The menu bars on the player loop: the side menu's slides timed on the virtual clock (frames of 1/60 s,
// one frame of slack for the scaled waits) for four, two, one and no buttons, the click dispatch by the
// button's name, the size queries and ignored calls without bars; the header's balances following the
// account, the car label with and without a brand, the player-name fallback, the navigation lock, the
// header leaving the account's events when destroyed, and a header whose labels are missing.

#include <cmath>
#include <functional>
#include <type_traits>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Widgets/MenuBars.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace menubarstest
{
// The target of the side buttons' actions in these tests: counts its calls and keeps the last object.
struct ClickRecorder : vantor::Object
{
    // Gives the struct its managed type; the field and method table below must name the same
    // members.
    VANTOR_DECLARE_CLASS(ClickRecorder);
    int32_t calls;
    vantor::Ref<kavraengine::GameObject> last;
};

namespace
{
// Bound through MethodOf in the click test. Keeping the argument lets that test check which object
// was passed on, not merely that a call came.
void ClickRecorder_Record(ClickRecorder* self, kavraengine::GameObject* object, const vantor::Method*)
{
    vantor::Ref<ClickRecorder> recorder(self);
    ++recorder->calls;
    recorder->last = object;
}
} // namespace

VANTOR_CLASS_BEGIN(ClickRecorder, "MenuBarsTests", "ClickRecorder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(last, vantor::kFieldPublic)
VANTOR_METHOD("Record", &ClickRecorder_Record)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kMenuBarsTestClasses[] = {&ClickRecorder::VantorDescribe};
// The constant exists for its initialiser: the class is registered during static initialisation,
// before a fixture's SetUp starts the rig.
const bool s_MenuBarsImageHandedOver = kavraengine::AddScriptImage(
    {"KavraMenuBarsTests.dll", kMenuBarsTestClasses, std::size(kMenuBarsTestClasses)});

namespace ke = kavraengine;
namespace t = game::texts;
using game::HeaderBar;
using game::MenuHeader;
using game::PlayerAccount;
using game::SideMenuBar;
using servicestest::S;
using servicestest::Utf8;

// The cast is not checked at run time, so T has to be the managed class of the given native object
// or a base of it; a transform is asked for here both as Transform and as Component.
template <class T> T* Wrapper(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

class MenuBarsTest : public menustest::MenuWidgetTest
{
protected:
    // The account and the screen fader live in statics, which outlast a test, so they are brought
    // to a known state here. The base rig has to be up first, because the objects below are made
    // in it.
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        PlayerAccount::EnsureInitialized();
        PlayerAccount::Reset();
        game::ScreenFader::s_Instance = nullptr;
        MakeObject(t::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        // Fully transparent to begin with, so the overlay starts as a fader that covers nothing.
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        // Served under the prefab's own path, so a load of the screen fader's overlay gets this
        // object.
        AddResource(t::kScreenFaderOverlayPrefab, overlay);
    }
    // Lets go of each static that a bar, a navigator or a test may have set while the rig still
    // runs; the base teardown comes last. The three event fields are cleared separately from the
    // account's Reset, so a handler of this test's header is not called in the next test.
    void TearDown() override
    {
        HeaderBar::instance = nullptr;
        SideMenuBar::instance = nullptr;
        game::SceneNavigator::Current = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        game::RaceController::navigationLocked = false;
        PlayerAccount::Reset();
        PlayerAccount::SoftCurrencyChanged = nullptr;
        PlayerAccount::HardCurrencyChanged = nullptr;
        PlayerAccount::SelectedCarChanged = nullptr;
        game::TweenManager::Teardown();
        MenuWidgetTest::TearDown();
    }

    // The side bar object with four buttons named "0" to "3" (a sprite and a box collider each) and a
    // background child; started.
    void MakeSideBar()
    {
        ::GameObject& bar = MakeObject(t::kSideBarObjectName);
        ::GameObject& back = MakeObject(t::kBarBackgroundName);
        back.GetTransform().SetParent(&bar.GetTransform());
        // Chosen to differ from the 143 reported without a bar, so a test can tell the
        // background's real width from the fallback.
        AddBehaviour<uikit::UISprite>(back)->SetWidth(150);
        side = AddBehaviour<SideMenuBar>(bar);
        side->background = Wrapper<ke::Component>(back.GetTransform());
        backTransform = &back.GetTransform();
        // The object's name is the button's number, and the click dispatch goes by that name. List
        // position, name and the indices of `buttons` and `colliders` must therefore agree.
        for (int i = 0; i < 4; ++i)
        {
            ::GameObject& button = MakeObject(std::to_string(i).c_str());
            button.GetTransform().SetParent(&bar.GetTransform());
            vantor::Ref<SideMenuBar::SpriteList>(side->buttonSprites)
                ->Add(AddBehaviour<uikit::UISprite>(button));
            colliders[i] =
                static_cast<::Collider*>(AddComponent(button, ClassID::BoxCollider, nullptr, nullptr));
            buttons[i] = &button;
        }
        // One frame lets the bar's Start run. Afterwards the bar is the current instance and the
        // buttons are parked at x = -120, so a test that needs them shown calls PlaceShown next.
        RunFrame();
    }
    // Only x tells shown from hidden: 0 is shown, -120 is a parked button and -144 a background
    // that has slid out.
    float ButtonX(int i) { return buttons[i]->GetTransform().GetLocalPosition().x; }
    float BackgroundX() { return backTransform->GetLocalPosition().x; }
    // All buttons and the background shown (as after a slide in).
    void PlaceShown()
    {
        // Rows are 120 apart going down, the same y values that Start gives: 0, -120, -240 and
        // -360.
        for (int i = 0; i < 4; ++i)
            buttons[i]->GetTransform().SetLocalPosition(Vector3f(0.0f, -120.0f * float(i), 0.0f));
        backTransform->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    }
    // The Ref holds the array while the strings are made, but ends with this function. Pass the
    // returned raw pointer straight to the call that takes it, as the tests do. An empty list
    // gives an array of length 0, which is the case of no buttons.
    static SideMenuBar::NameArray* Names(std::initializer_list<const char*> names)
    {
        vantor::Ref<SideMenuBar::NameArray> array(
            SideMenuBar::NameArray::New(static_cast<int32_t>(names.size())));
        int32_t i = 0;
        for (const char* name : names)
            (*array)[i++] = S(name);
        return array.Get();
    }
    // Frames until the predicate first holds (at most 120), counted from the call before.
    int FirstFrame(const std::function<bool()>& done) { return FramesUntil(done, 120); }

    // These pointers stay null until MakeSideBar has run; tests without a side bar must not use
    // ButtonX, BackgroundX or PlaceShown.
    SideMenuBar* side = nullptr;
    ::GameObject* buttons[4] = {};
    ::Collider* colliders[4] = {};
    ::Transform* backTransform = nullptr;
};

// No bar object exists here, so both instances are null and the header has to answer by itself:
// fixed sizes, a null button, and no effect from the other calls, even with a null callback.
TEST_F(MenuBarsTest, WithoutBarsTheSizesAreTheStandardOnesAndEveryCallIsIgnored)
{
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    const auto width = header->GetSideBarWidth();
    const auto height = header->GetHeaderHeight();
    // Pins the return types as well as the values: EXPECT_EQ would also accept 143.0f for the
    // width. The const comes from `const auto`, not from the methods.
    static_assert(std::is_same_v<decltype(width), const int32_t>);
    static_assert(std::is_same_v<decltype(height), const float>);
    EXPECT_EQ(width, 143);
    EXPECT_EQ(height, 134.0f);
    header->SetTitle(S("home"), S("GARAGE"));
    header->SetSideButtonSprites(Names({"a"}));
    header->ShowSideMenu();
    header->HideSideMenu(nullptr);
    header->SetBarsVisible(false);
    EXPECT_EQ(header->GetSideButton(0), nullptr);
}

// Checks the state after the one frame in MakeSideBar, before any slide: x parked, rows in place,
// and the default sprite names carrying the common prefix.
TEST_F(MenuBarsTest, StartParksTheButtonsWithThePrefixedDefaultSpritesAndTheWidthIsTheBackgrounds)
{
    MakeSideBar();
    EXPECT_EQ(SideMenuBar::instance.Get(), side);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ButtonX(i), -120.0f) << i;
        EXPECT_EQ(buttons[i]->GetTransform().GetLocalPosition().y, -120.0f * float(i)) << i;
        vantor::Ref<uikit::UISprite> sprite(vantor::Ref<SideMenuBar::SpriteList>(side->buttonSprites)->At(i));
        EXPECT_EQ(Utf8(sprite->GetSpriteName()),
                  std::string(t::kMenuSpritePrefix) + t::kSideButtonDefaultSprites[i]);
    }
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    EXPECT_EQ(header->GetSideBarWidth(), 150);
    // Pointer equality is enough, as asking twice for the wrapper of one native transform gives
    // the same managed object.
    EXPECT_EQ(header->GetSideButton(2), Wrapper<ke::Transform>(buttons[2]->GetTransform()));
    header->SetBarsVisible(false);
    // Asked of the child and in the hierarchy, so the check holds whether the background itself or
    // an object above it is switched off.
    EXPECT_FALSE(backTransform->GetGameObject().IsActiveInHierarchy());
    header->SetBarsVisible(true);
    EXPECT_TRUE(backTransform->GetGameObject().IsActiveInHierarchy());
}

// The callback must come once, and only when the last slide is over; its time grows with the
// number of names, not with the four buttons that exist.
TEST_F(MenuBarsTest, HidingRunsTheCallbackAfterTheButtonsAndBackgroundHaveGone)
{
    struct Case
    {
        // The backing arrays live as long as `cases` because the members are initialised in place.
        // Filling this member from a constructor's argument would leave it dangling.
        std::initializer_list<const char*> names;
        int callbackFrame; // (n + 3) × 0.15 s
    };
    // 0.15 s is 9 frames, so four names give 7 × 9 = 63, two give 5 × 9 = 45 and none gives 3 × 9
    // = 27. With no names the background still slides out and the callback still runs.
    const Case cases[] = {{{"a", "b", "c", "d"}, 63}, {{"a", "b"}, 45}, {{}, 27}};
    MakeSideBar();
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    for (const Case& c : cases)
    {
        // The case before left its buttons and the background outside; without this the next slide
        // would start where it ends.
        PlaceShown();
        header->SetSideButtonSprites(Names(c.names));
        vantor::Ref<servicestest::CallCounter> hidden(servicestest::NewCounter());
        header->HideSideMenu(servicestest::CountingAction(hidden.Get()));
        EXPECT_NEAR(FirstFrame([&] { return hidden->calls > 0; }), c.callbackFrame, 1) << c.names.size();
        EXPECT_EQ(hidden->calls, 1);
        // Only the named buttons are checked, since those beyond the names stay where PlaceShown
        // put them.
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_NEAR(ButtonX(int(i)), -120.0f, 1e-3f) << i;
        EXPECT_NEAR(BackgroundX(), -144.0f, 1e-3f) << c.names.size();
        // Half a second more, to catch a callback that runs a second time.
        RunFrames(30);
        EXPECT_EQ(hidden->calls, 1);
    }
}

TEST_F(MenuBarsTest, WithTwoButtonsTheSecondLeavesAtAFifteenthAndTheBackgroundAtThreeTenths)
{
    MakeSideBar();
    PlaceShown();
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    header->SetSideButtonSprites(Names({"a", "b"}));
    header->HideSideMenu(nullptr);
    // No frame has run since the call, so the colliders are switched off by HideSideMenu itself; a
    // button on its way out can't be clicked.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(colliders[i]->GetEnabled()) << i; // off before anything moves
    int button1 = 0;
    int backgroundFrame = 0;
    for (int frame = 1; frame <= 60; ++frame)
    {
        RunFrame();
        // Zero means not moved yet, so only the first frame of movement is kept. A button that
        // never moves leaves 0, and the check below then fails with -1 against 9.
        if (button1 == 0 && ButtonX(1) < 0.0f)
            button1 = frame;
        if (backgroundFrame == 0 && BackgroundX() < 0.0f)
            backgroundFrame = frame;
    }
    // The first frame of a tween moves by its first step: the start lies in the frame before.
    EXPECT_NEAR(button1 - 1, 9, 1);
    EXPECT_NEAR(backgroundFrame - 1, 18, 1);
    // Exact comparison is right here: the value is the untouched 0 from PlaceShown, not the end of
    // a tween.
    EXPECT_EQ(ButtonX(2), 0.0f); // beyond the names: not moved
}

TEST_F(MenuBarsTest, ShowingOneButtonMovesAndEnablesOnlyThatOne)
{
    MakeSideBar();
    // Switched off by hand first, so that an enabled collider afterwards can only come from
    // ShowSideMenu.
    for (::Collider* collider : colliders)
        collider->SetEnabled(false);
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    header->SetSideButtonSprites(Names({"home"}));
    header->ShowSideMenu();
    EXPECT_TRUE(colliders[0]->GetEnabled()); // at once
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(colliders[i]->GetEnabled()) << i;
    // 40 frames are about 0.67 s, enough for one button and the background to arrive.
    RunFrames(40);
    EXPECT_NEAR(ButtonX(0), 0.0f, 1e-3f);
    EXPECT_NEAR(BackgroundX(), 0.0f, 1e-3f);
    // Still at the exact position from Start, as no tween has touched them.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(ButtonX(i), -120.0f) << i;
}

// Two actions stand against four buttons, so the name "3" is a valid number without an action,
// while "Back" is no number at all. Both must be refused without running another button's action.
TEST_F(MenuBarsTest, AClickRunsTheActionOfTheButtonsNumberAndOtherNamesRunNothing)
{
    MakeSideBar();
    vantor::Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    vantor::Ref<ClickRecorder> counters[2] = {vantor::New<ClickRecorder>(), vantor::New<ClickRecorder>()};
    for (auto& counter : counters)
        actions->Add(game::GameObjectCallback::New(counter.Get(), vantor::MethodOf<&ClickRecorder_Record>()));
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    header->SetSideButtonActions(actions.Get());
    // The handler is called directly, so neither colliders nor touch input take part.
    side->OnButtonClicked(Wrapper<ke::GameObject>(*buttons[1]));
    EXPECT_EQ(counters[0]->calls, 0);
    EXPECT_EQ(counters[1]->calls, 1);
    EXPECT_EQ(counters[1]->last.Get(), Wrapper<ke::GameObject>(*buttons[1]));
    // Opened after the good click, so the count of 2 below is one entry for each refused click.
    ScopedLogCapture log;
    side->OnButtonClicked(Wrapper<ke::GameObject>(*buttons[3])); // past the actions
    ::GameObject& odd = MakeObject("Back");
    side->OnButtonClicked(Wrapper<ke::GameObject>(odd));
    EXPECT_EQ(counters[0]->calls + counters[1]->calls, 1);
    EXPECT_EQ(log.Count(), 2u);
}

// Adds a complete, started header to the rig. The side bar is not built, and the inherited
// TearDown clears the header's instance and the account's events.
class HeaderBarTest : public MenuBarsTest
{
protected:
    void SetUp() override
    {
        MenuBarsTest::SetUp();
        game::SceneNavigator::HasCurrentScene = true;
        game::SceneNavigator::CurrentScene = game::SceneId::MainMenu;
        ::GameObject& bar = MakeObject(t::kHeaderBarObjectName);
        header = AddBehaviour<HeaderBar>(bar);
        // The parts must be set before the frame at the end: a header that starts without its
        // labels logs an error and stays off the account's events.
        header->iconSprite = AddBehaviour<uikit::UISprite>(MakeObject("Icon"));
        header->titleLabel = AddBehaviour<uikit::UILabel>(MakeObject("Title"));
        header->carLabel = AddBehaviour<uikit::UILabel>(MakeObject("Car"));
        header->softCurrencyLabel = AddBehaviour<uikit::UILabel>(MakeObject("Soft"));
        header->hardCurrencyLabel = AddBehaviour<uikit::UILabel>(MakeObject("Hard"));
        header->playerNameLabel = AddBehaviour<uikit::UILabel>(MakeObject("Name"));
        ::GameObject& badge = MakeObject("Badge");
        game::ClassBadge* classBadge = AddBehaviour<game::ClassBadge>(badge);
        // The badge gets its own swatch and label before the header takes it, so that showing a
        // class has something to draw on.
        classBadge->swatch = AddBehaviour<uikit::UISprite>(MakeObject("Swatch"));
        classBadge->label = AddBehaviour<uikit::UILabel>(MakeObject("Class"));
        header->classBadge = classBadge;
        headerObject = &bar;
        // Runs the header's Start, which sets the instance and joins the account's events; the
        // balance tests rely on both.
        RunFrame();
    }
    static std::string Text(uikit::UILabel* label) { return Utf8(label->GetText()); }

    HeaderBar* header = nullptr;
    ::GameObject* headerObject = nullptr;
};

TEST_F(HeaderBarTest, TheBalancesFollowTheAccountAtOnce)
{
    EXPECT_EQ(HeaderBar::instance.Get(), header);
    // Five digits, so that the thousands separator shows. No frame runs before the label is read,
    // so the text has to be written by the event's handler and not by an update.
    PlayerAccount::AddSoftCurrency(12500);
    EXPECT_EQ(Text(header->softCurrencyLabel.Get()), std::string("12,500") + t::kPopupAmountSuffix);
    EXPECT_EQ(Text(header->hardCurrencyLabel.Get()),
              std::string(t::kHeaderHardPrefix) + "0" + t::kHeaderHardSuffix);
    PlayerAccount::AddHardCurrency(30);
    EXPECT_EQ(Text(header->hardCurrencyLabel.Get()),
              std::string(t::kHeaderHardPrefix) + "30" + t::kHeaderHardSuffix);
}

// SetUp has reset the account, so the first title meets an empty name, a zero balance and no car;
// the fallbacks are what is checked first.
TEST_F(HeaderBarTest, TheTitleSetsIconTitleNameBalancesAndCarAndFallsBackForAnUnnamedPlayer)
{
    header->SetTitle(S("garage"), S("GARAGE"));
    EXPECT_EQ(Utf8(header->iconSprite->GetSpriteName()), std::string(t::kMenuSpritePrefix) + "garage");
    EXPECT_EQ(Text(header->titleLabel.Get()), "GARAGE");
    EXPECT_EQ(Text(header->playerNameLabel.Get()), t::kPlayerNameFallback);
    EXPECT_EQ(Text(header->softCurrencyLabel.Get()), std::string("0") + t::kPopupAmountSuffix);
    EXPECT_EQ(Text(header->carLabel.Get()), t::kHeaderNoCarSuffix); // the unknown key's empty text + suffix
    PlayerAccount::SetPlayerName(S("Mara"));
    // SetTitle reads the player's name on each call, so the second one replaces the fallback.
    header->SetTitle(S("garage"), S("GARAGE"));
    EXPECT_EQ(Text(header->playerNameLabel.Get()), "Mara");
}

TEST_F(HeaderBarTest, TheCarLabelShowsTheModelAloneWithoutABrandAndTheBadgeTheClass)
{
    vantor::Ref<game::GarageCar> car(game::GarageCar::CreateStockCar());
    vantor::Ref<game::CarSpec> spec(car->spec);
    // Kept so that the same car can be shown first without and then with its brand.
    const game::CarBrand brand = spec->brand;
    spec->brand = game::CarBrand::Unbranded;
    // The label is checked with no call to the header in between: the selection's event brings the
    // new car to it.
    PlayerAccount::SetSelectedCar(car.Get());
    EXPECT_EQ(Text(header->carLabel.Get()), Utf8(car->modelName.Get()));
    EXPECT_NE(vantor::Ref<game::ClassBadge>(header->classBadge)->GetCarClass(), nullptr);
    spec->brand = brand;
    // Writing the spec's field raises no event, so the header has to be told to read the car
    // again.
    header->RefreshCarInfo();
    EXPECT_EQ(Text(header->carLabel.Get()), Utf8(car->GetFullName()));
    // Guards the line above: if the full name equalled the model name, that check would pass even
    // with the brand left out.
    EXPECT_NE(Text(header->carLabel.Get()), Utf8(car->modelName.Get()));
}

TEST_F(HeaderBarTest, WhileTheRaceLockIsSetTheButtonsDoNothing)
{
    vantor::Ref<servicestest::CallCounter> after(servicestest::NewCounter());
    // All three buttons share one counter, so a single 0 shows that none of them got through.
    header->onButtonA = servicestest::CountingAction(after.Get());
    header->onButtonB = servicestest::CountingAction(after.Get());
    header->onButtonC = servicestest::CountingAction(after.Get());
    game::RaceController::navigationLocked = true;
    header->OnButtonA();
    header->OnButtonB();
    header->OnButtonC();
    EXPECT_EQ(after->calls, 0);
    game::RaceController::navigationLocked = false;
    // The same callback runs once the lock is off, which shows that the lock held it back and not
    // a missing connection.
    header->OnButtonB();
    EXPECT_EQ(after->calls, 1);
}

TEST_F(HeaderBarTest, ADestroyedHeaderLeavesTheAccountsEvents)
{
    // Destroyed at once rather than at the end of the frame; the frame after it gives any late
    // work a chance to run before the account changes.
    DestroyObjectImmediateChecked(headerObject, false);
    RunFrame();
    // A handler left behind would be called from here and reach for the labels of a destroyed
    // header.
    PlayerAccount::AddSoftCurrency(5);
    PlayerAccount::AddHardCurrency(5);
    PlayerAccount::SetSelectedCar(nullptr);
    // An event without handlers is null, so this shows that the header's was the last one and has
    // been removed.
    EXPECT_EQ(PlayerAccount::SoftCurrencyChanged.Get(), nullptr);
    EXPECT_EQ(PlayerAccount::HardCurrencyChanged.Get(), nullptr);
    EXPECT_EQ(PlayerAccount::SelectedCarChanged.Get(), nullptr);
}

// Built on the plain fixture, because HeaderBarTest would already have started a complete header
// and joined it to the events.
TEST_F(MenuBarsTest, AHeaderWithoutItsLabelsSaysSoOnceAndDoesNothing)
{
    ScopedLogCapture log;
    HeaderBar* bare = AddBehaviour<HeaderBar>(MakeObject("Bare header"));
    RunFrame();
    EXPECT_EQ(log.Count(), 1u);
    // Start gave up before joining the account's events, so later balance changes don't reach the
    // missing labels.
    EXPECT_EQ(PlayerAccount::SoftCurrencyChanged.Get(), nullptr);
    bare->SetTitle(S("x"), S("y"));
    bare->RefreshCarInfo();
    bare->OnButtonA();
    // Still the one entry from Start: the three calls return without logging again.
    EXPECT_EQ(log.Count(), 1u);
}

// Checks the built bars through MenuHeader, the way the menus use them, instead of bars put
// together by the fixture. Sizes are compared with the builder's constants, so changing those
// needs no change here.
TEST_F(MenuBarsTest, TheBuiltBarsServeTheMenuHeader)
{
    vantor::Ref<HeaderBar> built(game::MenuBarPrefabs::BuildHeaderBar());
    vantor::Ref<SideMenuBar> builtSide(game::MenuBarPrefabs::BuildSideMenuBar());
    // Both bars set their instance when they start; before this frame MenuHeader would still
    // answer with the fallback sizes.
    RunFrame();
    EXPECT_EQ(HeaderBar::instance.Get(), built.Get());
    vantor::Ref<MenuHeader> header(MenuHeader::New());
    EXPECT_EQ(header->GetSideBarWidth(), game::MenuBarPrefabs::kSideBarWidth);
    EXPECT_EQ(header->GetHeaderHeight(), float(game::MenuBarPrefabs::kHeaderHeight));
    header->SetTitle(S("home"), S("HOME"));
    EXPECT_EQ(Utf8(built->playerNameLabel->GetText()), t::kPlayerNameFallback);
    header->SetSideButtonSprites(Names({"a", "b", "c", "d"}));
    header->ShowSideMenu();
    // One second, ample time for all four staggered buttons to reach x = 0.
    RunFrames(60);
    for (int i = 0; i < 4; ++i)
    {
        vantor::Ref<ke::Transform> button(header->GetSideButton(i));
        EXPECT_NEAR(button->get_localPosition().x, 0.0f, 1e-3f) << i;
        vantor::Ref<ke::Collider> collider(button->get_collider());
        // Has to stop the test, since the next line uses the collider.
        ASSERT_NE(collider.Get(), nullptr) << i;
        EXPECT_TRUE(collider->get_enabled()) << i;
    }
    vantor::Ref<game::GarageSlotDot> dot(game::MenuBarPrefabs::BuildGarageSlotDot());
    dot->SetCurrent(true);
    EXPECT_TRUE(vantor::Ref<uikit::TweenColor>(dot->pulseTween)->get_enabled());
    dot->SetFilled(false);
    // Reads the mark's own active flag, which doesn't depend on whether the dot's parents are
    // active.
    EXPECT_FALSE(vantor::Ref<ke::GameObject>(vantor::Ref<uikit::UIWidget>(dot->filledMark)->GetGameObject())
                     ->get_activeSelf());
}
} // namespace
} // namespace menubarstest
